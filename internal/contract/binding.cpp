/*
 * Decodes a request body into JSON and reads typed fields from it, turning each mismatch into an
 * invalid-input error. DecodeBody yields the document, BodyReader::Of checks its top level, and
 * the field readers then look up keys through find. They treat a missing key and a null alike: the
 * read succeeds and the target keeps its earlier value.
 */
#include "internal/contract/binding.hpp"

#include "internal/contract/json_fields.hpp"
#include "internal/util/text.hpp"
#include "internal/web/context.hpp"

namespace pos::contract {

Result<nlohmann::json> DecodeBody(const web::Context& c) {
    // A body of white space alone is caught before parsing, so it gets this fixed text instead of
    // the parser's message.
    if (util::TrimSpace(c.body()).empty()) return fail(Error::invalid("EOF"));
    auto body = c.json_body();
    if (!body) return fail(Error::invalid(body.error().text()));
    return body;
}

Result<BodyReader> BodyReader::Of(const nlohmann::json& body, std::string shape, std::string_view package) {
    // Null passes along with objects; an array, text or number is refused under the
    // package-qualified name, such as "contract.CreateAccountRequest". Field errors use the shape
    // without the package.
    if (!body.is_object() && !body.is_null()) {
        return fail(Error::invalid(fields::ValueTypeErrorText(body, std::string(package) + "." + shape)));
    }
    return BodyReader(body, std::move(shape));
}

const nlohmann::json* BodyReader::find(std::string_view key) const {
    const auto* found = fields::Find(*body_, key);
    if (found && found->is_null()) return nullptr;
    return found;
}

Error BodyReader::type_error(std::string_view key, const nlohmann::json& v, std::string_view go_type) const {
    return Error::invalid(fields::FieldTypeErrorText(v, shape_ + "." + std::string(key), go_type));
}

Status BodyReader::Text(std::string_view key, std::string& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (!v->is_string()) return fail(type_error(key, *v, "string"));
    out = v->get<std::string>();
    return ok();
}

Status BodyReader::OptText(std::string_view key, std::optional<std::string>& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (!v->is_string()) return fail(type_error(key, *v, "string"));
    out = v->get<std::string>();
    return ok();
}

Status BodyReader::OptNumber(std::string_view key, std::optional<double>& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    // Whole numbers pass as well, so 5 is stored as 5.0, but the text "5" is refused.
    if (!v->is_number()) return fail(type_error(key, *v, "float64"));
    out = v->get<double>();
    return ok();
}

Status BodyReader::OptBool(std::string_view key, std::optional<bool>& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (!v->is_boolean()) return fail(type_error(key, *v, "bool"));
    out = v->get<bool>();
    return ok();
}

}  // namespace pos::contract
