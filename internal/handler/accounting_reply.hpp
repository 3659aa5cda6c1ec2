#pragma once
// The request and reply mechanics of the accounting routes (chart-of-account
// types, charts of accounts, accounts). Their failures, whatever the kind, are
// one envelope error with empty code and entity and the failure's text as
// cause, answered with status 500; their list queries bind as the clients'
// form binder does, failing with the reader's text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/binding.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/uuid.hpp"
#include "internal/web/context.hpp"

namespace pos::handler::accounting {

// {"success":false,"data":null,"errors":[{"code":"","entity":"","cause":cause}]}, status 500.
void ReplyFailure(web::Context& c, std::string_view name, std::string cause);
// {"success":true,"data":data,"errors":null}, status 200.
void ReplyData(web::Context& c, std::string_view name, util::Json data);
// {"message": message}
util::Json MessageData(std::string_view message);

template <class T>
void ReplyResult(web::Context& c, std::string_view name, const Result<T>& r) {
    if (!r) return ReplyFailure(c, name, r.error().text());
    ReplyData(c, name, r->to_json());
}
void ReplyStatus(web::Context& c, std::string_view name, const Status& st, util::Json data);

// The path parameter as a UUID, or the failure cause answered and no value.
std::optional<util::Uuid> ReadPathID(web::Context& c, std::string_view name, std::string_view param,
                                     std::string_view cause);

// The body decoded into T (T::FromJson), whatever the content type; otherwise
// the decoder's text is answered ("EOF" for an empty body) and no value.
template <class T>
std::optional<T> BindBody(web::Context& c, std::string_view name) {
    auto body = contract::DecodeBody(c);
    auto req = body ? T::FromJson(*body) : Result<T>(fail(body.error()));
    if (req) return std::move(*req);
    ReplyFailure(c, name, req.error().text());
    return std::nullopt;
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
    // The first failure's text, or nothing when every value read.
    const std::optional<std::string>& error() const { return error_; }

private:
    const web::Context& c_;
    std::optional<std::string> error_;
};

}  // namespace pos::handler::accounting
