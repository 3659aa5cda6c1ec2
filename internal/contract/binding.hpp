#pragma once
// Reading JSON request bodies into request shapes where the reply names the
// decoder's failure: keys are matched as contract::fields::Find does, unknown
// keys are ignored, a missing key or null leaves the field as it is, and a
// value of the wrong JSON type fails with
// "json: cannot unmarshal <json type> into Go struct field <Shape>.<key> of type <type>".

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "internal/util/error.hpp"

namespace pos::web {
class Context;
}

namespace pos::contract {

// The request body as JSON: an empty body fails with "EOF", text that is not
// JSON with the parser's text.
Result<nlohmann::json> DecodeBody(const web::Context& c);

class BodyReader {
public:
    // A body that is neither an object nor null fails with
    // "json: cannot unmarshal <json type> into Go value of type <package>.<Shape>",
    // the package being the layer that declares the shape.
    static Result<BodyReader> Of(const nlohmann::json& body, std::string shape,
                                 std::string_view package = "contract");

    Status Text(std::string_view key, std::string& out) const;
    Status OptText(std::string_view key, std::optional<std::string>& out) const;
    Status OptNumber(std::string_view key, std::optional<double>& out) const;
    Status OptBool(std::string_view key, std::optional<bool>& out) const;

private:
    BodyReader(const nlohmann::json& body, std::string shape) : body_(&body), shape_(std::move(shape)) {}
    // The value under the key, or nothing when absent or null.
    const nlohmann::json* find(std::string_view key) const;
    Error type_error(std::string_view key, const nlohmann::json& v, std::string_view go_type) const;

    const nlohmann::json* body_;
    std::string shape_;
};

}  // namespace pos::contract
