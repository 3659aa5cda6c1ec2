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
inline constexpr ErrorCode kCodeNone{"", 500};          // an error without a code (routes that name none)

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
