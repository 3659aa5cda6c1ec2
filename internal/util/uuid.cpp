/*
 * Creates, prints and parses UUIDs. Creation takes 16 bytes from a generator owned by the calling
 * thread, then stamps the version and variant bits over them. Parsing picks the layout from the
 * text's length, takes off any prefix or braces and hands the rest to one digit reader. The
 * function that words a parse error repeats the parser's length and prefix tests, so a newly
 * accepted form has to be added to both.
 */
#include "internal/util/uuid.hpp"

#include <sys/random.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "internal/util/text.hpp"

namespace pos::util {

namespace {

// "urn:uuid:" in any case.
bool has_urn_prefix(std::string_view s) { return EqualFoldASCII(s.substr(0, 9), "urn:uuid:"); }

// 32 hex digits, with hyphens at 8, 13, 18 and 23 when `hyphens`.
std::optional<Uuid> parse_digits(std::string_view s, bool hyphens) {
    Uuid u{};
    std::size_t pos = 0;
    for (std::size_t byte = 0; byte < 16; ++byte) {
        // pos counts characters, hyphens included: four bytes bring it to 8, the hyphen moves it
        // to 9, and two more bytes bring it to 13.
        if (hyphens && (pos == 8 || pos == 13 || pos == 18 || pos == 23)) {
            if (s[pos] != '-') return std::nullopt;
            ++pos;
        }
        // Reading two characters without a bounds check relies on the caller passing exactly 36
        // characters with hyphens or 32 without; the last byte then ends at index 35 or 31.
        int hi = HexDigitValue(s[pos]);
        int lo = HexDigitValue(s[pos + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        u.data[byte] = static_cast<std::uint8_t>(hi << 4 | lo);
        pos += 2;
    }
    return u;
}

}  // namespace

namespace {

// Random bytes from a per-thread ChaCha20 key stream, keyed once from the
// system's entropy: no system call or lock per identifier, and identifiers no
// one can predict from those already seen.
class ThreadRandom {
public:
    ThreadRandom() {
        unsigned char seed[48];
        std::size_t got = 0;
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what has already arrived.
        while (got < sizeof seed) {
            const ssize_t n = ::getrandom(seed + got, sizeof seed - got, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error("getrandom failed");
            }
            got += static_cast<std::size_t>(n);
        }
        ctx_.reset(EVP_CIPHER_CTX_new());
        // The first 32 seed bytes are the key and the last 16 the cipher's initial counter and
        // nonce.
        if (!ctx_ || EVP_EncryptInit_ex(ctx_.get(), EVP_chacha20(), nullptr, seed, seed + 32) != 1) {
            throw std::runtime_error("cannot start the random generator");
        }
        OPENSSL_cleanse(seed, sizeof seed);
    }
    // Copies from the buffered block and refills it when used up, so one request may span two
    // blocks. A block of 4096 bytes serves 256 UUIDs.
    void fill(unsigned char* out, std::size_t n) {
        while (n > 0) {
            if (used_ == sizeof block_) refill();
            const std::size_t take = std::min(n, sizeof block_ - used_);
            std::memcpy(out, block_ + used_, take);
            // Bytes already handed out are wiped, so the buffer does not keep past identifiers.
            OPENSSL_cleanse(block_ + used_, take);
            used_ += take;
            out += take;
            n -= take;
        }
    }

private:
    void refill() {
        // Encrypting zeros yields the bare key stream. The context keeps its position between
        // calls, so each refill continues the stream instead of repeating it.
        static const unsigned char zeros[sizeof block_] = {};
        int len = 0;
        if (EVP_EncryptUpdate(ctx_.get(), block_, &len, zeros, sizeof zeros) != 1 || len != sizeof block_) {
            throw std::runtime_error("random generator failed");
        }
        used_ = 0;
    }
    struct Free {
        void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    };
    std::unique_ptr<EVP_CIPHER_CTX, Free> ctx_;
    unsigned char block_[4096];
    // Starts as fully used, which makes the first fill() generate a block before copying.
    std::size_t used_ = sizeof block_;
};

}  // namespace

Uuid new_uuid() {
    thread_local ThreadRandom rng;
    Uuid u;
    rng.fill(u.data, sizeof u.data);
    // Version 4, variant RFC 4122.
    u.data[6] = static_cast<std::uint8_t>((u.data[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10, so 0xFF becomes 0xBF.
    u.data[8] = static_cast<std::uint8_t>((u.data[8] & 0x3F) | 0x80);
    return u;
}

Uuid nil_uuid() { return Uuid{}; }

bool is_nil(const Uuid& u) { return u.is_nil(); }

void append_uuid(std::string& out, const Uuid& u) {
    static constexpr char kHex[] = "0123456789abcdef";
    char text[36];
    std::size_t n = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, filling the 36
        // characters exactly.
        if (i == 4 || i == 6 || i == 8 || i == 10) text[n++] = '-';
        text[n++] = kHex[u.data[i] >> 4];
        text[n++] = kHex[u.data[i] & 0x0F];
    }
    out.append(text, sizeof text);
}

std::string to_string(const Uuid& u) {
    std::string out;
    append_uuid(out, u);
    return out;
}

std::optional<Uuid> parse_uuid(std::string_view text) {
    switch (text.size()) {
        case 36:
            return parse_digits(text, true);
        case 36 + 9:
            if (!has_urn_prefix(text)) return std::nullopt;
            return parse_digits(text.substr(9), true);
        case 36 + 2:
            if (text.front() != '{' || text.back() != '}') return std::nullopt;
            return parse_digits(text.substr(1, 36), true);
        case 32:
            return parse_digits(text, false);
        default:
            return std::nullopt;
    }
}

Uuid parse_uuid_or_nil(std::string_view text) {
    auto u = parse_uuid(text);
    return u ? *u : Uuid{};
}

// Meant for a text that parse_uuid has refused: it does not look at the digits, so a valid text
// would also get the format message.
std::string uuid_parse_error(std::string_view text) {
    if (text.size() == 36 + 9) {
        if (!has_urn_prefix(text)) return "invalid urn prefix: " + Quote(text.substr(0, 9), QuoteStyle::Bytes);
    } else if (text.size() != 36 && text.size() != 36 + 2 && text.size() != 32) {
        return "invalid UUID length: " + std::to_string(text.size());
    }
    return "invalid UUID format";
}

}  // namespace pos::util
