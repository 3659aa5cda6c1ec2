#pragma once
// Checks shared by the request validators, and the declarative field-rule
// errors with their message builder.

#include <string>
#include <string_view>
#include <vector>

#include "internal/util/error.hpp"

namespace pos::validator {

bool isValidEmail(std::string_view s);   // ^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$
bool isValidPhone(std::string_view s);   // ^\+?[1-9]\d{1,14}$

// One failed declarative rule: the record field's declared name, the rule tag
// ("required", "email", "min", "max", "oneof", ...) and its parameter text.
struct FieldError {
    std::string field;
    std::string tag;
    std::string param;
};

// The result of checking a request against its field rules: empty when it passed.
struct ValidationErrors {
    std::vector<FieldError> errors;
    bool empty() const { return errors.empty(); }
    // The validator's own text ("Key: '<Type>.<Field>' Error:Field validation for '<Field>' failed on the '<tag>' tag", joined by "\n").
    std::string text(std::string_view type_name) const;
};

// One message per failed field joined by "; ":
//   required -> "<F> is required", email -> "<F> must be a valid email",
//   min -> "<F> must be at least <p>", max -> "<F> must be at most <p>",
//   oneof -> "<F> must be one of: <p>", other -> "<F> is invalid".
std::string formatValidationError(const ValidationErrors& errs);

}  // namespace pos::validator
