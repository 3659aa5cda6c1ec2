// Token codec and password hashing.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

#include "internal/service/token_cache.hpp"
#include "internal/util/jwt.hpp"
#include "internal/util/password.hpp"

namespace {

using namespace pos;
using namespace std::chrono;

// Parse is handed the current time as an argument, so the time bounds are tested at exact seconds
// without a real clock. Most tokens come from sign() over claims(); Parse answers with the claims
// and their bounds, or with an error text that is compared whole. TimeRefusal and VerifiedTokens
// cover the reuse of a token already verified: one checks the kept bounds again, the other finds
// the kept claims by secret and token. The password tests make a hash and try matching and
// non-matching passwords against it.
util::SysNanos at(std::int64_t secs) { return util::SysNanos{seconds(secs)}; }

// With exp 1000 and nbf 900, a token is accepted at 950 and 999 but refused at 899 and already at
// 1000: exp is the first second that no longer counts.
util::Json claims(std::int64_t exp, std::int64_t nbf) {
    util::Json c = util::Json::object();
    c["user_id"] = "0b6a4c5e-9a3f-4f4e-8c1d-2f3e4a5b6c7d";
    c["exp"] = exp;
    c["nbf"] = nbf;
    return c;
}

// The result is dereferenced unchecked, so alg must be one that Sign can handle. Tokens with other
// algorithms are put together with Encode, which takes the signature as given.
std::string sign(const std::string& alg, const util::Json& c, const std::string& secret = "s3cret") {
    return *util::jwt::Sign(util::Json{{"alg", alg}, {"typ", "JWT"}}, c, secret);
}

TEST(AuthJwt, Base64UrlRoundTripsWithoutPadding) {
    // Lengths 0 to 6 cover each remainder modulo 3, where padding would differ: "f" becomes "Zg",
    // "fo" "Zm8" and "foo" "Zm9v". The last string needs its explicit length because it holds a
    // NUL byte.
    for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\xff\xfe\x00", 3)}) {
        auto enc = util::jwt::Base64UrlEncode(s);
        EXPECT_EQ(enc.find('='), std::string::npos);
        EXPECT_EQ(*util::jwt::Base64UrlDecode(enc), s);
    }
    // The bits 11111011 11111111 split into 62, 63 and 60, which are "-", "_" and "8". The
    // standard alphabet would give "+/8=" instead.
    EXPECT_EQ(util::jwt::Base64UrlEncode("\xfb\xff"), "-_8");
    EXPECT_FALSE(util::jwt::Base64UrlDecode("ab=="));
    EXPECT_FALSE(util::jwt::Base64UrlDecode("a+b/"));
    // Five characters leave one over after a group of four, and its 6 bits cannot make a byte.
    EXPECT_FALSE(util::jwt::Base64UrlDecode("abcde"));
}

TEST(AuthJwt, KnownHs256Vector) {
    // RFC 7515-style check: header and payload written in member order, HMAC-SHA256 over "h.p".
    util::Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    // Member order matters: sorted keys would put iat first and change both the payload and the
    // signature.
    util::Json payload = {{"sub", "1234567890"}, {"name", "John Doe"}, {"iat", 1516239022}};
    EXPECT_EQ(*util::jwt::Sign(header, payload, "your-256-bit-secret"),
              "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIiwiaWF0IjoxNTE2MjM5MDIyfQ."
              "SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c");
}

TEST(AuthJwt, AcceptsEveryHmacSha2AlgorithmWithinItsTimes) {
    for (std::string alg : {"HS256", "HS384", "HS512"}) {
        // 999 is the last whole second before the token expires.
        auto parsed = util::jwt::Parse(sign(alg, claims(1000, 900)), "s3cret", at(999));
        ASSERT_TRUE(parsed) << alg << ": " << parsed.error().text();
        EXPECT_EQ(parsed->claims["exp"], 1000);
    }
}

TEST(AuthJwt, RefusesWithReason) {
    const std::string good = sign("HS256", claims(1000, 900));
    // The last dot parts the signature from what it signs. Cutting before it leaves two segments;
    // cutting after it lets another signature be attached.
    const auto dot = good.rfind('.');
    util::Json noTimes = {{"user_id", "x"}};
    // Cases that are not about time run at 950, inside the window, so only the named defect can
    // refuse them. The none, RS256 and XX1 tokens carry no valid signature, yet the error names
    // the algorithm, so that is checked first.
    struct Case {
        std::string name;
        std::string token;
        util::SysNanos now;
        std::string reason;
    } cases[] = {
        {"expired at exp exactly", good, at(1000), "token has invalid claims: token is expired"},
        {"one second past exp", good, at(1001), "token has invalid claims: token is expired"},
        {"before nbf", good, at(899), "token has invalid claims: token is not valid yet"},
        {"other secret", sign("HS256", claims(1000, 900), "other"), at(950),
         "token signature is invalid: signature is invalid"},
        {"tampered signature", good.substr(0, dot + 1) + "AAAA", at(950),
         "token signature is invalid: signature is invalid"},
        {"two segments", good.substr(0, dot), at(950),
         "token is malformed: token contains an invalid number of segments"},
        {"four segments", good + ".x", at(950), "token is malformed: token contains an invalid number of segments"},
        {"header not base64", "%%." + good.substr(good.find('.') + 1), at(950),
         "token is malformed: could not base64 decode header"},
        {"none", *util::jwt::Encode({{"alg", "none"}, {"typ", "JWT"}}, claims(1000, 900), ""), at(950),
         "token is unverifiable: error while executing keyfunc: unexpected signing method: none"},
        {"RS256", *util::jwt::Encode({{"alg", "RS256"}, {"typ", "JWT"}}, claims(1000, 900), "sig"), at(950),
         "token is unverifiable: error while executing keyfunc: unexpected signing method: RS256"},
        {"unknown alg", *util::jwt::Encode({{"alg", "XX1"}}, claims(1000, 900), "sig"), at(950),
         "token is unverifiable: signing method (alg) is unavailable"},
        {"exp not a number", sign("HS256", {{"exp", "1000"}}), at(950),
         "token is malformed: could not JSON decode claim"},
    };
    for (const auto& c : cases) {
        auto parsed = util::jwt::Parse(c.token, "s3cret", c.now);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_EQ(parsed.error().text(), c.reason) << c.name;
    }
    // Both time claims are optional: a token with neither is accepted.
    EXPECT_TRUE(util::jwt::Parse(sign("HS256", noTimes), "s3cret", at(1)));
    // Far-off times keep their meaning instead of overflowing.
    EXPECT_TRUE(util::jwt::Parse(sign("HS256", claims(std::numeric_limits<std::int64_t>::max(), 0)), "s3cret", at(950)));
    // 1e300 fits no 64-bit integer, and casting it to one is undefined in C++, so it must act as a
    // far future. A fractional nbf is allowed.
    EXPECT_TRUE(util::jwt::Parse(sign("HS256", {{"exp", 1e300}, {"nbf", 1.5}}), "s3cret", at(950)));
    // The negative counterpart must stay in the far past; ending up on the other side would make
    // an expired token valid.
    auto past = util::jwt::Parse(sign("HS256", {{"exp", -1e300}}), "s3cret", at(950));
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().text(), "token has invalid claims: token is expired");
}

// A token verified once is later checked against its time bounds only, so
// the bounds Parse gives must refuse exactly as Parse itself would.
TEST(AuthJwt, KeptBoundsRefuseAsParseDoes) {
    auto parsed = util::jwt::Parse(sign("HS256", claims(1000, 900)), "s3cret", at(950));
    ASSERT_TRUE(parsed);
    // The times sit on and around both bounds: just before nbf, at it, the last second before exp,
    // at exp and after it.
    for (std::int64_t now : {899, 900, 999, 1000, 1001}) {
        auto again = util::jwt::Parse(sign("HS256", claims(1000, 900)), "s3cret", at(now));
        const std::string kept = util::jwt::TimeRefusal(parsed->expires_at, parsed->not_before, at(now));
        // TimeRefusal gives the bare reason, or an empty text when nothing refuses, so the prefix
        // that Parse puts in front is added before comparing.
        EXPECT_EQ(kept.empty() ? "" : "token has invalid claims: " + kept, again ? "" : again.error().text()) << now;
    }
    auto open = util::jwt::Parse(sign("HS256", {{"user_id", "x"}}), "s3cret", at(1));
    ASSERT_TRUE(open);
    // Bounds that were absent from the token must not refuse, even at a time of 2147483647
    // seconds.
    EXPECT_EQ(util::jwt::TimeRefusal(open->expires_at, open->not_before, at(std::numeric_limits<std::int32_t>::max())), "");
}

TEST(AuthVerifiedTokens, AnswersOnlyForTheSameSecretAndTheWholeToken) {
    service::VerifiedTokens tokens;
    const std::string token = sign("HS256", claims(1000, 900));
    service::Claims c;
    c.email = "a@example.com";
    tokens.remember({"s3cret", token, c, std::nullopt, std::nullopt});

    // A miss gives a null pointer, hence the assertion before the claims are read.
    const auto* hit = tokens.find("s3cret", token);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->claims.email, "a@example.com");
    std::string tampered = token;
    // The last character is swapped for one that surely differs; a fixed replacement would change
    // nothing in a token that already ends with it.
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    EXPECT_EQ(tokens.find("other", token), nullptr);
    EXPECT_EQ(tokens.find("s3cret", tampered), nullptr);
    EXPECT_EQ(tokens.find("s3cret", token.substr(0, token.size() - 1)), nullptr);
    // Forgetting takes the token alone, without the secret it was kept under.
    tokens.forget(token);
    EXPECT_EQ(tokens.find("s3cret", token), nullptr);
}

TEST(AuthPassword, HashesAtCostTenAndVerifies) {
    auto hash = util::HashPassword("correct horse");
    ASSERT_TRUE(hash);
    // The 7 characters of version and cost are followed by 22 of salt and 31 of hash, which makes
    // the 60 checked next.
    EXPECT_EQ(hash->substr(0, 7), "$2a$10$");
    EXPECT_EQ(hash->size(), 60u);
    EXPECT_TRUE(util::CheckPassword(*hash, "correct horse"));
    EXPECT_FALSE(util::CheckPassword(*hash, "correct horsE"));
    // Since equal passwords give different hashes, a password can be checked only through
    // CheckPassword, not by comparing hashes.
    EXPECT_NE(*util::HashPassword("correct horse"), *hash);  // fresh salt
}

TEST(AuthPassword, VerifiesEveryBcryptPrefix) {
    auto hash = *util::HashPassword("secret1");
    // Only the four-character version mark is exchanged; salt and hash stay, and must verify under
    // each mark.
    for (std::string prefix : {"$2a$", "$2b$", "$2y$"}) {
        EXPECT_TRUE(util::CheckPassword(prefix + hash.substr(4), "secret1")) << prefix;
    }
    // Text that is no bcrypt hash gives a plain false, also when hash and password are both empty.
    EXPECT_FALSE(util::CheckPassword("not a hash", "secret1"));
    EXPECT_FALSE(util::CheckPassword("", ""));
    EXPECT_FALSE(util::CheckPassword("$1$abcdefgh$abcdefghijklmnopqrstuv", "secret1"));
}

TEST(AuthPassword, RefusesPasswordsOverSeventyTwoBytes) {
    const std::string p72(72, 'a');
    auto hash = util::HashPassword(p72);
    ASSERT_TRUE(hash);
    EXPECT_TRUE(util::CheckPassword(*hash, p72));
    // At 73 bytes hashing fails with an error instead of quietly cutting the password to 72.
    auto tooLong = util::HashPassword(p72 + "a");
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().text(), "bcrypt: password length exceeds 72 bytes");
    // bcrypt itself reads only 72 bytes; a longer password must not log in.
    EXPECT_FALSE(util::CheckPassword(*hash, p72 + "a"));
}

// A C-style bcrypt stops at the first NUL, so "abc\0def" would match the hash of "abc". The length
// 7 is passed because the string would otherwise end after "abc".
TEST(AuthPassword, RefusesNulBytes) {
    auto hash = *util::HashPassword("abc");
    EXPECT_FALSE(util::HashPassword(std::string("abc\0def", 7)));
    EXPECT_FALSE(util::CheckPassword(hash, std::string("abc\0def", 7)));
}

}  // namespace
