#pragma once
// What the accounting routes (chart-of-account types, charts of accounts,
// accounts) answer differently from the shared handler helpers: every failure,
// whatever its kind, is one envelope error with empty code and entity and the
// failure's text as cause, with status 500; their list queries bind as the
// clients' form binder does, failing with the reader's text.
//
//   constexpr Route kRoute = accounting::MakeRoute("AccountHandler");
//   auto id = ReadPathID(c, kRoute, "Invalid ID format");
//   ReplyResult(c, kRoute, accountService_->GetAccountByID(c.app_context(), *id),
//               "Failed to get account from service", kFailWithoutCode);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/total_list.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/error_codes.hpp"
#include "internal/util/uuid.hpp"
#include "internal/web/context.hpp"

namespace pos::handler::accounting {

// Every refusal and failure without a code (RefuseWithoutCode, kFailWithoutCode).
constexpr Route MakeRoute(std::string_view name) { return Route{name, &RefuseWithoutCode}; }

// Answers a list of shapes as a JSON array ([] when empty).
template <class T>
void ReplyList(web::Context& c, const Route& route, const Result<std::vector<T>>& r, std::string_view failure_log) {
    if (!r) return ReplyFailure(c, route, r.error(), failure_log, kFailWithoutCode);
    ReplyData(c, route, contract::ToJsonArray(*r));
}

// The optional "outlet_id" query value of the by-organization reads: missing,
// empty or not a UUID reads as none.
std::optional<util::Uuid> QueryOutlet(const web::Context& c);

// Binds list query values in turn; the first that does not read keeps its
// failure text and the rest are skipped.
class QueryBinder {
public:
    explicit QueryBinder(const web::Context& c) : c_(c) {}
    // A present value must be UUID text (the empty value included).
    QueryBinder& Uuid(std::string_view key, std::optional<util::Uuid>& out);
    // 1 t T TRUE true True / 0 f F FALSE false False; an empty value reads as false.
    QueryBinder& Bool(std::string_view key, std::optional<bool>& out);
    // A decimal integer with optional sign; an empty value reads as 0; a missing one keeps out.
    QueryBinder& Int(std::string_view key, std::int64_t& out);
    QueryBinder& Text(std::string_view key, std::optional<std::string>& out);
    // The first failure, or nothing when every value read.
    const std::optional<Error>& error() const { return error_; }
    // Refuses with the first failure's text; true when there was one.
    bool Refused(web::Context& c, const Route& route) const;

private:
    const web::Context& c_;
    std::optional<Error> error_;
};

}  // namespace pos::handler::accounting
