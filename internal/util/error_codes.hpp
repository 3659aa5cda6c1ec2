#pragma once
// The one table of reply codes: each code clients read in an envelope's
// "errors" (or in "details.error_code"), the HTTP status it answers with, and
// the code an error of each kind answers with unless its route says otherwise.
//
//   util::kCodeBinding.code    -> "303"   (400)
//   util::CodeFor(err).status  -> 404 for an ErrorKind::NotFound
//
// Handlers, services and validators name codes only through these constants.

#include <string_view>

#include "internal/util/error.hpp"

namespace pos::util {

struct ErrorCode {
    std::string_view code;
    int status;
};

inline constexpr ErrorCode kCodeInternal{"900", 500};   // a failure of the store, a peer or the code
inline constexpr ErrorCode kCodeBinding{"303", 400};    // the body does not bind, or a required value is missing
inline constexpr ErrorCode kCodeRule{"304", 400};       // a rule of the request is broken
inline constexpr ErrorCode kCodeRefused{"305", 400};    // the request is refused as it stands
inline constexpr ErrorCode kCodeInvalid{"310", 400};    // a value (path id, query value, field) is invalid
inline constexpr ErrorCode kCodeNotFound{"404", 404};   // the row does not exist (in the caller's organization)
// An error without a code: the accounting and order-ingredient routes, and the
// account balance check.
inline constexpr ErrorCode kCodeNone{"", 500};

// Every code below is outside the map, so each answers with 500.

// Textual codes of the analytics, daily report, order and payment routes.
inline constexpr ErrorCode kCodeInvalidRequest{"invalid_request", 500};  // the query string or body does not bind
inline constexpr ErrorCode kCodeInternalError{"internal_error", 500};    // a check or the operation failed
// The order and payment routes' own.
inline constexpr ErrorCode kCodeOrderInvalidID{"invalid_id", 500};
inline constexpr ErrorCode kCodeOrderInvalidQuery{"invalid_query_parameters", 500};
inline constexpr ErrorCode kCodeOrderValidationFailed{"validation_failed", 500};
inline constexpr ErrorCode kCodeOrderUnauthorized{"unauthorized", 500};

// The payment-method routes: every failure of one operation answers its code.
inline constexpr ErrorCode kCodePaymentMethodCreate{"PAYMENT_METHOD_CREATE_ERROR", 500};
inline constexpr ErrorCode kCodePaymentMethodNotFound{"PAYMENT_METHOD_NOT_FOUND", 500};
inline constexpr ErrorCode kCodePaymentMethodList{"PAYMENT_METHOD_LIST_ERROR", 500};
inline constexpr ErrorCode kCodePaymentMethodUpdate{"PAYMENT_METHOD_UPDATE_ERROR", 500};
inline constexpr ErrorCode kCodePaymentMethodDelete{"PAYMENT_METHOD_DELETE_ERROR", 500};

// The customer checks.
inline constexpr ErrorCode kCodeValidationError{"VALIDATION_ERROR", 500};  // a field rule is broken
inline constexpr ErrorCode kCodeInvalidName{"INVALID_NAME", 500};
inline constexpr ErrorCode kCodeInvalidEmail{"INVALID_EMAIL", 500};
inline constexpr ErrorCode kCodeInvalidPhone{"INVALID_PHONE", 500};
inline constexpr ErrorCode kCodeInvalidAddress{"INVALID_ADDRESS", 500};
inline constexpr ErrorCode kCodeInvalidSearch{"INVALID_SEARCH", 500};
inline constexpr ErrorCode kCodeMissingFields{"MISSING_FIELDS", 500};  // an update that names no field

// The voucher draws' checks.
inline constexpr ErrorCode kCodeInvalidLimit{"INVALID_LIMIT", 500};
inline constexpr ErrorCode kCodeInvalidRows{"INVALID_ROWS", 500};

// The code an error of this kind answers with by default:
// NotFound -> "404", InvalidInput -> "310", every other kind -> "900".
constexpr const ErrorCode& CodeFor(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::NotFound: return kCodeNotFound;
        case ErrorKind::InvalidInput: return kCodeInvalid;
        default: return kCodeInternal;
    }
}
inline const ErrorCode& CodeFor(const Error& err) { return CodeFor(err.kind()); }

// The status of a code text from the table; an unknown code answers 500.
constexpr int StatusForCode(std::string_view code) {
    for (const auto* c : {&kCodeInternal, &kCodeBinding, &kCodeRule, &kCodeRefused, &kCodeInvalid, &kCodeNotFound}) {
        if (c->code == code) return c->status;
    }
    return 500;
}

}  // namespace pos::util
