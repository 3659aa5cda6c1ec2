/*
 * Reads optional query values for the accounting lists and keeps the first one that fails to
 * parse. A handler chains the binder calls, each returning the binder itself, and must end with
 * Refused, which answers the request if anything failed. A missing key is never an error and
 * leaves the target untouched.
 */
#include "internal/handler/accounting_reply.hpp"

#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler::accounting {

std::optional<util::Uuid> QueryOutlet(const web::Context& c) {
    auto v = c.query("outlet_id");
    if (!v) return std::nullopt;
    return util::parse_uuid(*v);
}

QueryBinder& QueryBinder::Uuid(std::string_view key, std::optional<util::Uuid>& out) {
    // Once an error is set every later call does nothing, so the reported failure follows the
    // order of the chain, not that of the query string.
    if (error_) return *this;
    auto v = c_.query(key);
    if (!v) return *this;
    if (auto id = util::parse_uuid(*v)) {
        out = *id;
    } else {
        error_ = Error::invalid(util::uuid_parse_error(*v));
    }
    return *this;
}

QueryBinder& QueryBinder::Bool(std::string_view key, std::optional<bool>& out) {
    if (error_) return *this;
    auto v = c_.query(key);
    if (!v) return *this;
    if (v->empty()) {
        out = false;
    } else if (auto b = util::parse_bool(*v)) {
        out = *b;
    } else {
        error_ = Error::invalid("strconv.ParseBool: parsing \"" + *v + "\": invalid syntax");
    }
    return *this;
}

QueryBinder& QueryBinder::Int(std::string_view key, std::int64_t& out) {
    if (error_) return *this;
    auto v = c_.query(key);
    if (!v) return *this;
    if (v->empty()) {
        out = 0;
    } else if (auto n = util::parse_int(*v)) {
        out = *n;
    } else {
        error_ = Error::invalid("strconv.ParseInt: parsing \"" + *v + "\": invalid syntax");
    }
    return *this;
}

QueryBinder& QueryBinder::Text(std::string_view key, std::optional<std::string>& out) {
    if (error_) return *this;
    // Text cannot fail: an empty value is stored as a present empty string, unlike a missing key.
    if (auto v = c_.query(key)) out = *v;
    return *this;
}

bool QueryBinder::Refused(web::Context& c, const Route& route) const {
    if (!error_) return false;
    // Only here is the stored error answered; a caller that skips this would go on with defaults
    // in place of the refused value.
    handler::Refuse(c, route, util::kCodeNone, error_->text(), *error_, "request binding failed");
    return true;
}

}  // namespace pos::handler::accounting
