/*
 * Looks up members of a JSON object and copies them into typed variables, and words the failure
 * texts for values of the wrong type. The readers go through Find, then sort out absent, null and
 * mistyped values before they touch the output, so a false return leaves it unchanged. They report
 * only true or false; a caller that wants a message builds it with the text functions, which name
 * the value's kind through JsonKind.
 */
#include "internal/contract/json_fields.hpp"

#include "internal/util/text.hpp"

namespace pos::contract::fields {

// The pointer refers into obj and is valid only while obj lives and that member stays in place.
const nlohmann::json* Find(const nlohmann::json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(std::string(key));
    if (it != obj.end()) return &*it;
    // Reached only without an exact match. The first key that matches wins, and nlohmann::json
    // iterates in sorted key order: for "items", a body with "Items" and "ITEMS" yields "ITEMS".
    for (auto i = obj.begin(); i != obj.end(); ++i) {
        if (util::EqualFoldASCII(i.key(), key)) return &*i;
    }
    return nullptr;
}

bool ReadString(const nlohmann::json& obj, std::string_view key, std::string& out) {
    const auto* v = Find(obj, key);
    if (!v || v->is_null()) return true;
    if (!v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

bool ReadOptString(const nlohmann::json& obj, std::string_view key, std::optional<std::string>& out) {
    const auto* v = Find(obj, key);
    if (!v) return true;
    // Unlike an absent key, an explicit null clears a value that out already held.
    if (v->is_null()) {
        out.reset();
        return true;
    }
    if (!v->is_string()) return false;
    out = v->get<std::string>();
    return true;
}

bool ReadOptBool(const nlohmann::json& obj, std::string_view key, std::optional<bool>& out) {
    const auto* v = Find(obj, key);
    if (!v) return true;
    if (v->is_null()) {
        out.reset();
        return true;
    }
    if (!v->is_boolean()) return false;
    out = v->get<bool>();
    return true;
}

bool ReadUuid(const nlohmann::json& obj, std::string_view key, util::Uuid& out) {
    const auto* v = Find(obj, key);
    if (!v || v->is_null()) return true;
    if (!v->is_string()) return false;
    auto id = util::parse_uuid(v->get<std::string>());
    // Text that is no UUID fails just like a value of the wrong JSON type.
    if (!id) return false;
    out = *id;
    return true;
}

bool ReadOptUuid(const nlohmann::json& obj, std::string_view key, std::optional<util::Uuid>& out) {
    const auto* v = Find(obj, key);
    if (!v) return true;
    if (v->is_null()) {
        out.reset();
        return true;
    }
    if (!v->is_string()) return false;
    auto id = util::parse_uuid(v->get<std::string>());
    if (!id) return false;
    out = *id;
    return true;
}

bool ReadOptObject(const nlohmann::json& obj, std::string_view key, std::optional<util::JsonMap>& out) {
    const auto* v = Find(obj, key);
    if (!v) return true;
    if (v->is_null()) {
        out.reset();
        return true;
    }
    if (!v->is_object()) return false;
    out = *v;
    return true;
}

}  // namespace pos::contract::fields

namespace pos::contract::fields {

const char* JsonKind(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::string: return "string";
        case nlohmann::json::value_t::boolean: return "bool";
        case nlohmann::json::value_t::array: return "array";
        case nlohmann::json::value_t::object: return "object";
        case nlohmann::json::value_t::null: return "null";
        // Signed, unsigned and floating numbers are separate value_t kinds that share one word
        // here.
        default: return "number";
    }
}

std::string ValueTypeErrorText(const nlohmann::json& v, std::string_view go_type) {
    return std::string("json: cannot unmarshal ") + JsonKind(v) + " into Go value of type " + std::string(go_type);
}

std::string FieldTypeErrorText(const nlohmann::json& v, std::string_view field, std::string_view go_type) {
    return std::string("json: cannot unmarshal ") + JsonKind(v) + " into Go struct field " + std::string(field) +
           " of type " + std::string(go_type);
}

}  // namespace pos::contract::fields
