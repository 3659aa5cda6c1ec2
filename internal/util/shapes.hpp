#pragma once
// Shared mechanics of every domain: paging arithmetic and the JSON forms of the
// common value types, so that no domain re-types them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/util/json.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::util {

struct Pagination {
    std::int64_t page = 1;
    std::int64_t limit = 10;
    std::int64_t total_count = 0;
    std::int64_t total_pages = 0;
    Json to_json() const;   // {"page","limit","total_count","total_pages"}
};

// (page - 1) * limit; a product beyond the 64-bit range is held at its bound, so a
// huge page number reads an empty page instead of overflowing.
inline std::int64_t page_offset(std::int64_t page, std::int64_t limit) {
    std::int64_t before = 0, offset = 0;
    if (__builtin_sub_overflow(page, 1, &before)) return limit < 0 ? INT64_MAX : INT64_MIN;
    if (__builtin_mul_overflow(before, limit, &offset)) return (before < 0) != (limit < 0) ? INT64_MIN : INT64_MAX;
    return offset;
}
// Rounded up; 0 when total is 0 (callers that answer at least 1 say so).
inline std::int64_t total_pages(std::int64_t total, std::int64_t limit) {
    return limit <= 0 ? 0 : (total + limit - 1) / limit;
}

// Go's strconv.Atoi: optional sign, decimal digits only, within int64.
std::optional<std::int64_t> parse_int(std::string_view s);
// Go's strconv.ParseFloat(s, 64) for plain decimal/exponent text.
std::optional<double> parse_float(std::string_view s);
// Go's strconv.ParseBool: 1 t T TRUE true True 0 f F FALSE false False.
std::optional<bool> parse_bool(std::string_view s);

Json json_uuid(const Uuid& u);                       // canonical text
Json json_opt_uuid(const std::optional<Uuid>& u);    // text or null
Json json_time(const Timestamp& t);                  // RFC 3339
Json json_opt_time(const std::optional<Timestamp>& t);
template <class T>
Json json_opt(const std::optional<T>& v) { return v ? Json(*v) : Json(nullptr); }

// One object written straight to text, member by member: the same text as
// to_json_text of a Json object with the same members in the same order, each
// member as the json_ helper of its kind writes it. For a reply on a busy path,
// where building the tree costs more than the writing.
class JsonObjectWriter {
public:
    explicit JsonObjectWriter(std::size_t expected_size = 256);
    JsonObjectWriter& text(std::string_view key, std::string_view value);
    JsonObjectWriter& boolean(std::string_view key, bool value);
    JsonObjectWriter& uuid(std::string_view key, const Uuid& value);                 // json_uuid
    JsonObjectWriter& uuid(std::string_view key, const std::optional<Uuid>& value);  // json_opt_uuid
    JsonObjectWriter& time(std::string_view key, const Timestamp& value);            // json_time
    JsonObjectWriter& value(std::string_view key, const JsonMap& value);
    // The object's text, or the first failure of a value (a NaN or an infinity).
    Result<std::string> finish() &&;

private:
    void key(std::string_view k);
    std::string out_;
    std::optional<Error> failure_;
};

}  // namespace pos::util
