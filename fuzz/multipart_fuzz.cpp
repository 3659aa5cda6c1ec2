// The multipart/form-data reader. The input's first line is the Content-Type
// header value, the rest the body; the reader must give parts or an error, and
// every part it gives must lie within the body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/web/context.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const auto nl = in.find('\n');
    const std::string_view content_type = nl == std::string_view::npos ? in : in.substr(0, nl);
    const std::string_view body = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);

    auto form = pos::web::parse_multipart(content_type, body);
    if (!form) return 0;
    std::size_t total = 0;
    for (const auto& part : form->parts) total += part.data.size();
    if (total > body.size()) std::abort();
    (void)form->file("file");
    (void)form->value("name");
    return 0;
}
