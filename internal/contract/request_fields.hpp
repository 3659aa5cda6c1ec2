#pragma once
// Reading a JSON request body into a request shape field by field, with the
// failure texts clients of the original server read as the cause of a "303":
//   - a key is matched exactly, else without regard to ASCII case; unknown keys are ignored;
//   - null leaves a plain field as it is and empties an optional one;
//   - a value of the wrong JSON type fails with
//     "json: cannot unmarshal <json type> into Go struct field <Shape>.<key> of type <type>";
//   - a UUID text that does not parse fails with the UUID parser's own text
//     ("invalid UUID length: 3", "invalid UUID format").
// A body that is neither an object nor null fails with
// "json: cannot unmarshal <json type> into Go value of type <package>.<Shape>".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "internal/contract/json_fields.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

// The JSON type word of the decoder's failure texts (see fields::JsonKind).
using fields::JsonKind;

// The reason Go's uuid.Parse gives for a text it refuses.
std::string UuidParseErrorText(std::string_view text);

class RequestFields {
public:
    // package: "models" or "contract"; shape: the request type's name.
    static Result<RequestFields> Of(const nlohmann::json& body, std::string package, std::string shape);

    Status Text(std::string_view key, std::string& out) const;
    Status OptText(std::string_view key, std::optional<std::string>& out) const;
    Status Number(std::string_view key, double& out) const;
    Status OptNumber(std::string_view key, std::optional<double>& out) const;
    // A whole number (Go type "int"); a fraction or a number out of range fails
    // with "json: cannot unmarshal number <n> into Go struct field ...".
    Status Int(std::string_view key, std::int64_t& out) const;
    Status OptInt(std::string_view key, std::optional<std::int64_t>& out) const;
    Status Bool(std::string_view key, bool& out) const;
    Status OptBool(std::string_view key, std::optional<bool>& out) const;
    Status Uuid(std::string_view key, util::Uuid& out) const;
    Status OptUuid(std::string_view key, std::optional<util::Uuid>& out) const;
    // A JSON object (go_type names the field's type in the failure text).
    Status OptObject(std::string_view key, std::optional<util::JsonMap>& out,
                     std::string_view go_type = "map[string]interface {}") const;

private:
    RequestFields(const nlohmann::json& body, std::string shape) : body_(&body), shape_(std::move(shape)) {}
    const nlohmann::json* find(std::string_view key) const;
    Error type_error(std::string_view key, const nlohmann::json& v, std::string_view go_type) const;

    const nlohmann::json* body_;
    std::string shape_;
};

}  // namespace pos::contract
