/*
 * Builds and checks tokens of three dot-joined parts, the third being an HMAC over the text of the
 * first two. Signing writes header and claims as JSON, encodes both and passes the joined text to
 * Hmac. Parsing splits at the dots, decodes both objects, recomputes the MAC over the received
 * text and weighs the time bounds last, so the order of its checks decides which failure a token
 * with several defects reports. The HMAC contexts kept between calls belong to one thread each, so
 * they need no lock.
 */
#include "internal/util/jwt.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <memory>
#include <cmath>
#include <optional>

namespace pos::util::jwt {

namespace {

// The position of a character is its 6-bit value. decode_char holds the inverse as arithmetic, so
// the two must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int decode_char(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// The null result doubles as the test for "not an HMAC algorithm": Hmac and Parse both branch on
// it.
const EVP_MD* hmac_digest(std::string_view alg) {
    if (alg == "HS256") return EVP_sha256();
    if (alg == "HS384") return EVP_sha384();
    if (alg == "HS512") return EVP_sha512();
    return nullptr;
}

// Algorithms a token may name that are known but not accepted here.
bool is_known_algorithm(std::string_view alg) {
    // Parse uses this list only to choose a failure text: "RS256" or "none" passes here and is
    // then refused for having no HMAC digest, while a name not listed is reported as unavailable.
    static constexpr std::array<std::string_view, 14> known = {
        "HS256", "HS384", "HS512", "RS256", "RS384", "RS512", "ES256",
        "ES384", "ES512", "PS256", "PS384", "PS512", "EdDSA", "none"};
    for (auto k : known)
        if (k == alg) return true;
    return false;
}

Error malformed(std::string_view what) { return Error::unauthorized("token is malformed: " + std::string(what)); }

// The value as Go's %v prints a decoded JSON value.
std::string plain_text(const nlohmann::json& v) {
    // dump() would put quotes around a string. Parse calls this only after "alg" has proved to be
    // a string, so this is the branch it takes.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "<nil>";
    if (v.is_number()) return format_json_number(v.get<double>());
    return v.dump();
}

// A NumericDate claim: absent/null gives nothing; a number gives the instant.
// Values beyond what nanosecond time points hold (about the years 1678 to 2262)
// are clamped to that range, which keeps their order against now.
Result<std::optional<SysNanos>> numeric_date(const nlohmann::json& claims, const char* key) {
    // In nanoseconds this is 9.0e18, just below the 9.22e18 a signed 64-bit count can hold.
    constexpr double kLimit = 9.0e9;   // seconds
    auto it = claims.find(key);
    if (it == claims.end() || it->is_null()) return std::optional<SysNanos>{};
    if (!it->is_number()) return fail(malformed("could not JSON decode claim"));
    double secs = it->is_number_integer() ? static_cast<double>(it->get<std::int64_t>()) : it->get<double>();
    // is_number_integer() is true for unsigned values too, and one above 2^63-1 would come out
    // negative when read as signed. Reading it again as unsigned keeps it large, so that it is
    // clamped at the upper end.
    if (it->is_number_unsigned()) secs = static_cast<double>(it->get<std::uint64_t>());
    if (std::isnan(secs)) return fail(malformed("could not JSON decode claim"));
    if (secs > kLimit) secs = kLimit;
    if (secs < -kLimit) secs = -kLimit;
    // Whole seconds inside the limits skip the floating-point split below. Clamped values must not
    // enter here, since this branch reads the original integer again.
    if (it->is_number_integer() && secs > -kLimit && secs < kLimit) {
        return std::optional<SysNanos>{SysNanos{std::chrono::seconds(it->get<std::int64_t>())}};
    }
    // trunc rounds toward zero, so the fraction keeps the sign of the whole: 1.5 becomes 1 s plus
    // 500,000,000 ns, and -1.5 becomes -1 s minus 500,000,000 ns.
    double whole = std::trunc(secs);
    auto ns = std::chrono::seconds(static_cast<std::int64_t>(whole)) +
              std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround((secs - whole) * 1e9)));
    return std::optional<SysNanos>{SysNanos{ns}};
}

Result<nlohmann::json> decode_object(std::string_view part, const char* what) {
    auto raw = Base64UrlDecode(part);
    if (!raw) return fail(malformed(std::string("could not base64 decode ") + what));
    // The last argument turns parse exceptions off; bad text yields a discarded value instead.
    // Arrays and bare values are refused as well, so callers can look up members directly.
    auto j = nlohmann::json::parse(*raw, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail(malformed(std::string("could not JSON decode ") + what));
    return j;
}

}  // namespace

std::string Base64UrlEncode(std::string_view in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                     static_cast<unsigned char>(in[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte fills two characters and two leftover bytes fill three, with zero bits at
    // the end. "M" is 77: its upper six bits are 19 (T), its lower two followed by four zeros are
    // 16 (Q), giving "TQ".
    if (i + 1 == in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (i + 2 == in.size()) {
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

Result<std::string> Base64UrlDecode(std::string_view in) {
    // A single character beyond a multiple of four carries six bits, too few for a byte, so no
    // encoder output has this length.
    if (in.size() % 4 == 1) return fail(Error::invalid("illegal base64 data"));
    std::string out;
    out.reserve(in.size() * 3 / 4);
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        int v = decode_char(c);
        if (v < 0) return fail(Error::invalid("illegal base64 data"));
        // Bits already written out stay in acc and are shifted off the top in time; only the
        // lowest `bits` of them still count. For "TQ", 19 * 64 + 16 = 1232 holds 12 bits, and
        // dropping the last four gives 77, "M".
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

namespace {

// HMAC contexts with their key already set, one per algorithm and thread: the
// key is prepared once (the token check signs under the same secret every
// time) and each message only re-initialises the context. A different key
// replaces the prepared one.
struct PreparedHmac {
    struct Free {
        void operator()(HMAC_CTX* c) const { HMAC_CTX_free(c); }
    };
    std::unique_ptr<HMAC_CTX, Free> ctx;
    std::string key;
    // True only while ctx is set up with `key`. The key alone could not tell, because before first
    // use it is empty and would equal an empty secret.
    bool ready = false;
};

// Any name other than the first two lands in the third slot, so hmac_digest must have accepted the
// name beforehand, as Hmac makes sure.
PreparedHmac& prepared_for(std::string_view alg) {
    thread_local PreparedHmac by_alg[3];
    return by_alg[alg == "HS256" ? 0 : alg == "HS384" ? 1 : 2];
}

}  // namespace

Result<std::string> Hmac(std::string_view alg, std::string_view key, std::string_view data) {
    const EVP_MD* md = hmac_digest(alg);
    if (!md) return fail(Error::invalid("unsupported HMAC algorithm: " + std::string(alg)));
    PreparedHmac& p = prepared_for(alg);
    if (!p.ctx) p.ctx.reset(HMAC_CTX_new());
    if (!p.ctx) return fail(Error::internal("HMAC failed"));
    int ok = 0;
    if (p.ready && p.key == key) {
        ok = HMAC_Init_ex(p.ctx.get(), nullptr, 0, nullptr, nullptr);   // same key: reuse it
    } else {
        // Cleared before the new key goes in, so that a failed set-up cannot leave the context
        // marked as ready for the old key.
        p.ready = false;
        ok = HMAC_Init_ex(p.ctx.get(), key.data(), static_cast<int>(key.size()), md, nullptr);
        if (ok) {
            p.key.assign(key);
            p.ready = true;
        }
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!ok || HMAC_Update(p.ctx.get(), reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
        HMAC_Final(p.ctx.get(), mac, &len) != 1) {
        // After a failure the state of the context is unknown; the next call then sets key and
        // digest again in full.
        p.ready = false;
        return fail(Error::internal("HMAC failed"));
    }
    return std::string(reinterpret_cast<const char*>(mac), len);
}

// Takes the signature as raw bytes and encodes it here. The "alg" in the header is neither read
// nor checked against it.
Result<std::string> Encode(const Json& header, const Json& claims, std::string_view signature) {
    auto h = to_json_text(header);
    if (!h) return fail(h.error());
    auto p = to_json_text(claims);
    if (!p) return fail(p.error());
    return Base64UrlEncode(*h) + "." + Base64UrlEncode(*p) + "." + Base64UrlEncode(signature);
}

Result<std::string> Sign(const Json& header, const Json& claims, std::string_view secret) {
    auto h = to_json_text(header);
    if (!h) return fail(h.error());
    auto p = to_json_text(claims);
    if (!p) return fail(p.error());
    std::string signing_input = Base64UrlEncode(*h) + "." + Base64UrlEncode(*p);
    // A missing or non-string "alg" becomes the empty name, which Hmac refuses, so signing fails
    // rather than falling back to a default algorithm.
    std::string alg = header.contains("alg") && header["alg"].is_string() ? header["alg"].get<std::string>() : "";
    auto mac = Hmac(alg, secret, signing_input);
    if (!mac) return fail(mac.error());
    return signing_input + "." + Base64UrlEncode(*mac);
}

Result<Parsed> Parse(std::string_view token, std::string_view secret, SysNanos now,
                     const std::function<Status(const nlohmann::json& claims)>& decode_claims) {
    // For "a.b.c" the dots are at 1 and 3. Without a first dot d2 takes npos too, and a third dot
    // is refused. Empty parts get past this split: an empty header or claims part then fails as
    // JSON, an empty signature at the size comparison.
    const auto d1 = token.find('.');
    const auto d2 = d1 == std::string_view::npos ? d1 : token.find('.', d1 + 1);
    if (d1 == std::string_view::npos || d2 == std::string_view::npos ||
        token.find('.', d2 + 1) != std::string_view::npos)
        return fail(malformed("token contains an invalid number of segments"));
    const auto headerPart = token.substr(0, d1);
    const auto claimsPart = token.substr(d1 + 1, d2 - d1 - 1);
    const auto signaturePart = token.substr(d2 + 1);

    Parsed out;
    auto header = decode_object(headerPart, "header");
    if (!header) return fail(header.error());
    out.header = std::move(*header);
    auto claims = decode_object(claimsPart, "claim");
    if (!claims) return fail(claims.error());
    out.claims = std::move(*claims);

    // A time claim of the wrong type makes the token malformed whatever its signature; whether the
    // times fit now is judged only at the end. "iat" is checked for its type and then dropped.
    auto exp = numeric_date(out.claims, "exp");
    if (!exp) return fail(exp.error());
    auto nbf = numeric_date(out.claims, "nbf");
    if (!nbf) return fail(nbf.error());
    if (auto iat = numeric_date(out.claims, "iat"); !iat) return fail(iat.error());
    // This runs before the signature is compared, so what the callback stores counts only once
    // Parse returns a value. Its own error text is replaced by the fixed one.
    if (decode_claims) {
        if (auto st = decode_claims(out.claims); !st) return fail(malformed("could not JSON decode claim"));
    }

    auto algIt = out.header.find("alg");
    if (algIt == out.header.end() || !algIt->is_string())
        return fail(Error::unauthorized("token is unverifiable: signing method (alg) is unspecified"));
    const std::string alg = algIt->get<std::string>();
    if (!is_known_algorithm(alg))
        return fail(Error::unauthorized("token is unverifiable: signing method (alg) is unavailable"));

    auto signature = Base64UrlDecode(signaturePart);
    if (!signature) return fail(malformed("could not base64 decode signature"));

    if (!hmac_digest(alg))
        return fail(Error::unauthorized("token is unverifiable: error while executing keyfunc: "
                                        "unexpected signing method: " + plain_text(*algIt)));

    // The MAC covers the first two parts and their dot exactly as received. Writing the decoded
    // JSON out again could change spacing or member order and so the bytes.
    std::string signing_input(token.substr(0, d2));
    auto mac = Hmac(alg, secret, signing_input);
    if (!mac) return fail(mac.error());
    // The sizes must be compared first, since CRYPTO_memcmp reads the same count from both sides.
    // Its running time does not depend on where the bytes differ.
    if (mac->size() != signature->size() || CRYPTO_memcmp(mac->data(), signature->data(), mac->size()) != 0)
        return fail(Error::unauthorized("token signature is invalid: signature is invalid"));

    out.expires_at = *exp;
    out.not_before = *nbf;
    if (std::string reasons = TimeRefusal(out.expires_at, out.not_before, now); !reasons.empty())
        return fail(Error::unauthorized("token has invalid claims: " + reasons));
    return out;
}

std::string TimeRefusal(const std::optional<SysNanos>& expires_at, const std::optional<SysNanos>& not_before,
                        SysNanos now) {
    std::string reasons;
    // At the exact instant of a bound, "exp" already refuses and "nbf" already admits. With exp
    // 100, nbf 200 and now 150 both reasons apply and are joined by a newline.
    if (expires_at && !(now < *expires_at)) reasons = "token is expired";
    if (not_before && now < *not_before) reasons += (reasons.empty() ? "" : "\n") + std::string("token is not valid yet");
    return reasons;
}

}  // namespace pos::util::jwt
