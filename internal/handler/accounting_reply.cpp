#include "internal/handler/accounting_reply.hpp"

#include "internal/util/response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::handler::accounting {

void ReplyFailure(web::Context& c, std::string_view name, std::string cause) {
    util::HandleResponse(c, util::BuildErrorResponse({util::NewResponseError("", "", std::move(cause))}), name);
}

void ReplyData(web::Context& c, std::string_view name, util::Json data) {
    util::HandleResponse(c, util::BuildSuccessResponse(std::move(data)), name);
}

util::Json MessageData(std::string_view message) {
    util::Json j = util::Json::object();
    j["message"] = std::string(message);
    return j;
}

void ReplyStatus(web::Context& c, std::string_view name, const Status& st, util::Json data) {
    if (!st) return ReplyFailure(c, name, st.error().text());
    ReplyData(c, name, std::move(data));
}

std::optional<util::Uuid> ReadPathID(web::Context& c, std::string_view name, std::string_view param,
                                     std::string_view cause) {
    auto id = util::parse_uuid(c.param(param));
    if (!id) ReplyFailure(c, name, std::string(cause));
    return id;
}

std::optional<util::Uuid> QueryOutlet(const web::Context& c) {
    auto v = c.query("outlet_id");
    if (!v) return std::nullopt;
    return util::parse_uuid(*v);
}

QueryBinder& QueryBinder::Uuid(std::string_view key, std::optional<util::Uuid>& out) {
    if (error_) return *this;
    auto v = c_.query(key);
    if (!v) return *this;
    auto id = util::parse_uuid(*v);
    if (!id) {
        error_ = util::uuid_parse_error(*v);
        return *this;
    }
    out = *id;
    return *this;
}

QueryBinder& QueryBinder::Bool(std::string_view key, std::optional<bool>& out) {
    if (error_) return *this;
    auto v = c_.query(key);
    if (!v) return *this;
    if (v->empty()) {
        out = false;
        return *this;
    }
    auto b = util::parse_bool(*v);
    if (!b) {
        error_ = "strconv.ParseBool: parsing \"" + *v + "\": invalid syntax";
        return *this;
    }
    out = *b;
    return *this;
}

QueryBinder& QueryBinder::Int(std::string_view key, std::int64_t& out) {
    if (error_) return *this;
    auto v = c_.query(key);
    if (!v) return *this;
    if (v->empty()) {
        out = 0;
        return *this;
    }
    auto n = util::parse_int(*v);
    if (!n) {
        error_ = "strconv.ParseInt: parsing \"" + *v + "\": invalid syntax";
        return *this;
    }
    out = *n;
    return *this;
}

QueryBinder& QueryBinder::Text(std::string_view key, std::optional<std::string>& out) {
    if (error_) return *this;
    if (auto v = c_.query(key)) out = *v;
    return *this;
}

}  // namespace pos::handler::accounting
