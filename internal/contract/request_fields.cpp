/*
 * Reads a JSON body one key at a time into typed fields, giving a Status per key. Of is the only
 * way in and settles the body's own type; after that each reader looks up its key, deals with
 * absent and null, checks the JSON type and only then writes to out, so a failed read leaves out
 * as it was. The object keeps a pointer to the body, not a copy, so the body must outlive it. The
 * readers share no other state than body and shape name, and can be called in any order.
 */
#include "internal/contract/request_fields.hpp"

#include "internal/contract/json_fields.hpp"

#include <cstdint>

namespace pos::contract {

// Meant for a text that parse_uuid has already refused. The length 45 is the 9 characters of the
// prefix plus the 36 of a dashed UUID; a text of that length starting with "URN:UUID:" is reported
// with that prefix.
std::string UuidParseErrorText(std::string_view text) {
    // Request bodies have always named any prefix other than the exact lower-case
    // "urn:uuid:", unescaped; every other reason is the parser's own.
    if (text.size() == 45 && text.substr(0, 9) != "urn:uuid:") {
        return "invalid urn prefix: \"" + std::string(text.substr(0, 9)) + "\"";
    }
    return util::uuid_parse_error(text);
}

// Null counts as a body with no keys. The package appears only in this failure text, which is why
// it is not kept, while the shape is stored for the field errors.
Result<RequestFields> RequestFields::Of(const nlohmann::json& body, std::string package, std::string shape) {
    if (!body.is_object() && !body.is_null()) {
        return fail(Error::invalid(fields::ValueTypeErrorText(body, package + "." + shape)));
    }
    return RequestFields(body, std::move(shape));
}

const nlohmann::json* RequestFields::find(std::string_view key) const { return fields::Find(*body_, key); }

Error RequestFields::type_error(std::string_view key, const nlohmann::json& v, std::string_view go_type) const {
    return Error::invalid(fields::FieldTypeErrorText(v, shape_ + "." + std::string(key), go_type));
}

// Absent and null are treated alike, so the caller's starting value serves as the default.
Status RequestFields::Text(std::string_view key, std::string& out) const {
    const auto* v = find(key);
    if (!v || v->is_null()) return ok();
    if (!v->is_string()) return fail(type_error(key, *v, "string"));
    out = v->get<std::string>();
    return ok();
}

// Here absent and null differ: absent keeps what out holds, null clears it. For a freshly made
// request both end up empty.
Status RequestFields::OptText(std::string_view key, std::optional<std::string>& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (v->is_null()) {
        out.reset();
        return ok();
    }
    if (!v->is_string()) return fail(type_error(key, *v, "string"));
    out = v->get<std::string>();
    return ok();
}

// Whole numbers are accepted too, so 3 becomes 3.0; integers beyond 2^53 may be rounded.
Status RequestFields::Number(std::string_view key, double& out) const {
    const auto* v = find(key);
    if (!v || v->is_null()) return ok();
    if (!v->is_number()) return fail(type_error(key, *v, "float64"));
    out = v->get<double>();
    return ok();
}

Status RequestFields::OptNumber(std::string_view key, std::optional<double>& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (v->is_null()) {
        out.reset();
        return ok();
    }
    if (!v->is_number()) return fail(type_error(key, *v, "float64"));
    out = v->get<double>();
    return ok();
}

namespace {

// The whole number a JSON number holds, or nothing for a fraction or a value
// outside the signed 64-bit range.
std::optional<std::int64_t> whole_number(const nlohmann::json& v) {
    // nlohmann's is_number_integer is also true for unsigned values, hence the second test. Its
    // parser stores -5 as signed and 7 as unsigned, so 7 takes the branch below, where
    // 9223372036854775808, one above INT64_MAX, is turned away.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
    }
    // Floats end here whatever their value, so 3.0 is refused just like 2.5.
    return std::nullopt;
}

}  // namespace

Status RequestFields::Int(std::string_view key, std::int64_t& out) const {
    const auto* v = find(key);
    if (!v || v->is_null()) return ok();
    if (!v->is_number()) return fail(type_error(key, *v, "int"));
    auto n = whole_number(*v);
    // A wrong JSON type was handled above; this failure is for a number that does not fit, and its
    // text includes the number.
    if (!n) {
        return fail(Error::invalid("json: cannot unmarshal number " + util::format_json_number(v->get<double>()) +
                                   " into Go struct field " + shape_ + "." + std::string(key) + " of type int"));
    }
    out = *n;
    return ok();
}

Status RequestFields::OptInt(std::string_view key, std::optional<std::int64_t>& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (v->is_null()) {
        out.reset();
        return ok();
    }
    // Null has to be dealt with before this call: Int would succeed on it without writing, and the
    // 0 in n would be stored as if sent.
    std::int64_t n = 0;
    if (auto st = Int(key, n); !st) return st;
    out = n;
    return ok();
}

Status RequestFields::Bool(std::string_view key, bool& out) const {
    const auto* v = find(key);
    if (!v || v->is_null()) return ok();
    if (!v->is_boolean()) return fail(type_error(key, *v, "bool"));
    out = v->get<bool>();
    return ok();
}

Status RequestFields::OptBool(std::string_view key, std::optional<bool>& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (v->is_null()) {
        out.reset();
        return ok();
    }
    if (!v->is_boolean()) return fail(type_error(key, *v, "bool"));
    out = v->get<bool>();
    return ok();
}

// There are two kinds of failure: a non-string names the field, while a string that does not parse
// gives only the UUID reason, without the key.
Status RequestFields::Uuid(std::string_view key, util::Uuid& out) const {
    const auto* v = find(key);
    if (!v || v->is_null()) return ok();
    if (!v->is_string()) return fail(type_error(key, *v, "uuid.UUID"));
    const auto text = v->get<std::string>();
    auto id = util::parse_uuid(text);
    if (!id) return fail(Error::invalid(UuidParseErrorText(text)));
    out = *id;
    return ok();
}

Status RequestFields::OptUuid(std::string_view key, std::optional<util::Uuid>& out) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (v->is_null()) {
        out.reset();
        return ok();
    }
    // The type name carries a star here, unlike in Uuid, so the two readers' texts differ for the
    // same wrong value.
    if (!v->is_string()) return fail(type_error(key, *v, "*uuid.UUID"));
    const auto text = v->get<std::string>();
    auto id = util::parse_uuid(text);
    if (!id) return fail(Error::invalid(UuidParseErrorText(text)));
    out = *id;
    return ok();
}

Status RequestFields::OptObject(std::string_view key, std::optional<util::JsonMap>& out,
                                std::string_view go_type) const {
    const auto* v = find(key);
    if (!v) return ok();
    if (v->is_null()) {
        out.reset();
        return ok();
    }
    if (!v->is_object()) return fail(type_error(key, *v, go_type));
    // The whole object is copied with its nested values unchecked; {} gives a present but empty
    // map.
    out = *v;
    return ok();
}

}  // namespace pos::contract
