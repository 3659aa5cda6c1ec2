// The query-string and path readers and the scalar parsers the handlers use on
// their values: nothing may crash, and what they accept must read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/util/shapes.hpp"
#include "internal/util/uuid.hpp"
#include "internal/web/context.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    using namespace pos;

    for (const auto& [key, value] : web::parse_query_string(in)) {
        // A value parsed by ParseQuery was a valid escape: decoding again must not crash.
        (void)web::query_unescape(value);
        if (auto n = util::parse_int(value)) {
            // An accepted integer prints back to a text that parses to the same number.
            if (util::parse_int(std::to_string(*n)) != n) std::abort();
        }
        (void)util::parse_float(value);
        (void)util::parse_bool(value);
        if (auto id = util::parse_uuid(value)) {
            if (util::parse_uuid(util::to_string(*id)) != id) std::abort();
        } else {
            (void)util::uuid_parse_error(value);
        }
    }
    (void)web::path_unescape(in);

    // The same text as a request target, read through the request object.
    web::Context c("GET", "/x?" + std::string(in));
    (void)c.query("limit");
    (void)c.query_all("page");
    (void)c.query_or("winner_number", "");
    return 0;
}
