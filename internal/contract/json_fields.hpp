#pragma once
// Reading request bodies the way the JSON decoder of the original clients'
// server does: a key is matched exactly, else without regard to ASCII case;
// null leaves a plain field as it is and empties an optional one; a value of
// the wrong type is a binding failure; unknown keys are ignored.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "internal/util/json.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract::fields {

// The member for key, or nullptr when the object has none.
const nlohmann::json* Find(const nlohmann::json& obj, std::string_view key);

// Each gives false on a type mismatch (a binding failure).
bool ReadString(const nlohmann::json& obj, std::string_view key, std::string& out);
bool ReadOptString(const nlohmann::json& obj, std::string_view key, std::optional<std::string>& out);
bool ReadOptBool(const nlohmann::json& obj, std::string_view key, std::optional<bool>& out);
// A UUID in one of the accepted text forms; null leaves out as it is.
bool ReadUuid(const nlohmann::json& obj, std::string_view key, util::Uuid& out);
bool ReadOptUuid(const nlohmann::json& obj, std::string_view key, std::optional<util::Uuid>& out);
// A JSON object; null empties out.
bool ReadOptObject(const nlohmann::json& obj, std::string_view key, std::optional<util::JsonMap>& out);

// A body decodes when it is an object, or the JSON null (which sets nothing).
inline bool IsDecodableBody(const nlohmann::json& body) { return body.is_object() || body.is_null(); }

}  // namespace pos::contract::fields

namespace pos::contract::fields {

// The JSON type word of the decoder's failure texts: "string", "number", "bool",
// "array", "object" or "null".
const char* JsonKind(const nlohmann::json& v);
// "json: cannot unmarshal <kind> into Go value of type <go_type>": the value as a
// whole has the wrong JSON type.
std::string ValueTypeErrorText(const nlohmann::json& v, std::string_view go_type);
// "json: cannot unmarshal <kind> into Go struct field <field> of type <go_type>".
std::string FieldTypeErrorText(const nlohmann::json& v, std::string_view field, std::string_view go_type);

}  // namespace pos::contract::fields
