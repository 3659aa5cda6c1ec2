#pragma once
// Errors as values: every failure travels as a pos::Error inside a Result.

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace pos {

enum class ErrorKind {
    Internal,      // a failure of the store, a peer or the code
    NotFound,      // the row does not exist (text "record not found" from the store)
    InvalidInput,  // the caller sent something the rules refuse
    Conflict,      // a uniqueness rule was broken
    Unauthorized,  // a login, token or access check failed
};

class Error {
public:
    Error() = default;
    Error(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    explicit Error(std::string text) : kind_(ErrorKind::Internal), text_(std::move(text)) {}

    static Error internal(std::string text) { return {ErrorKind::Internal, std::move(text)}; }
    static Error not_found(std::string text = "record not found") { return {ErrorKind::NotFound, std::move(text)}; }
    static Error invalid(std::string text) { return {ErrorKind::InvalidInput, std::move(text)}; }
    static Error conflict(std::string text) { return {ErrorKind::Conflict, std::move(text)}; }
    static Error unauthorized(std::string text) { return {ErrorKind::Unauthorized, std::move(text)}; }

    const std::string& text() const { return text_; }
    ErrorKind kind() const { return kind_; }
    bool is(ErrorKind k) const { return kind_ == k; }
    bool is_not_found() const { return kind_ == ErrorKind::NotFound; }

    // "prefix: text", keeping the kind.
    Error wrap(std::string_view prefix) const {
        std::string t;
        t.reserve(prefix.size() + 2 + text_.size());
        t.append(prefix).append(": ").append(text_);
        return {kind_, std::move(t)};
    }

private:
    ErrorKind kind_ = ErrorKind::Internal;
    std::string text_;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }
inline std::unexpected<Error> fail(ErrorKind k, std::string text) {
    return std::unexpected<Error>(Error(k, std::move(text)));
}
inline Status ok() { return {}; }

}  // namespace pos
