// The token decoder and verifier: any text must give a token or an error, and a
// token it accepts must be one our own signer would have produced under the secret.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/util/jwt.hpp"

namespace {
constexpr std::string_view kSecret = "fuzz-secret";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pos::util;
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    (void)jwt::Base64UrlDecode(in);
    // A fixed instant: the claims' times are checked against it.
    const SysNanos now{std::chrono::seconds(1'700'000'000)};
    auto parsed = jwt::Parse(in, kSecret, now);
    if (parsed) {
        // Accepted: the signature must be the HMAC of the first two parts.
        const auto dot = in.rfind('.');
        if (dot == std::string_view::npos) std::abort();
        const auto alg_it = parsed->header.find("alg");
        if (alg_it == parsed->header.end() || !alg_it->is_string()) std::abort();
        const auto alg = alg_it->get<std::string>();
        auto mac = jwt::Hmac(alg, kSecret, in.substr(0, dot));
        if (!mac || jwt::Base64UrlEncode(*mac) != in.substr(dot + 1)) std::abort();
    }
    // The same input as a token whose signature part is ours.
    const auto dot = in.rfind('.');
    if (dot != std::string_view::npos) {
        if (auto mac = jwt::Hmac("HS256", kSecret, in.substr(0, dot))) {
            const std::string signed_token = std::string(in.substr(0, dot)) + "." + jwt::Base64UrlEncode(*mac);
            (void)jwt::Parse(signed_token, kSecret, now, [](const nlohmann::json& claims) -> pos::Status {
                (void)claims.dump();
                return {};
            });
        }
    }
    return 0;
}
