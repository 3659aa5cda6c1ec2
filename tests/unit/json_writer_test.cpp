/*
 * Checks JSON output byte for byte, along with the small parsers and reply helpers used around it.
 * Values reach text by two routes: a Json tree encoded by to_json_text, and a response object that
 * writes itself directly. Both must give the same bytes and the same errors. Object members keep
 * insertion order while a JsonMap is sorted, and a non-finite number makes the whole encoding
 * fail. The last tests cover paging, times, and strict parsing of numbers, booleans and UUIDs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "internal/contract/user_contract.hpp"
#include "internal/util/json.hpp"
#include "internal/util/shapes.hpp"

using pos::util::Json;
using pos::util::JsonMap;

namespace {

// A failure is recorded without stopping, because gtest's fatal assertions need a function that
// returns void. The empty string returned then makes the caller's comparison fail as well.
std::string encode(const Json& j) {
    auto text = pos::util::to_json_text(j);
    EXPECT_TRUE(text.has_value()) << (text ? "" : text.error().text());
    return text ? *text : std::string();
}

}  // namespace

TEST(JsonWriterTest, NumbersAsGoWritesThem) {
    struct Case {
        double value;
        const char* want;
    };
    // Numbers use the shortest digits that read back to the same double. Plain notation runs from
    // 1e-6 up to but not including 1e21, and exponents appear outside that range without zero
    // padding: 1e-7, not 1e-07. Negative zero keeps its sign.
    const Case cases[] = {
        {100, "100"},
        {0.1, "0.1"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {1e-6, "0.000001"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789.123, "123456789.123"},
        {-0.0, "-0"},
        {0.0, "0"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.2e-10, "1.2e-10"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pos::util::format_json_number(c.value), c.want) << c.want;
        // The number formatter and the full encoder must agree on each value.
        EXPECT_EQ(encode(Json(c.value)), c.want) << c.want;
    }
    // The lowest 64-bit integer is written as a subtraction because its magnitude does not fit in
    // a signed literal. Both limits need more digits than a double can hold, so integers must not
    // pass through the floating-point path.
    EXPECT_EQ(encode(Json(std::int64_t{-9223372036854775807LL - 1})), "-9223372036854775808");
    EXPECT_EQ(encode(Json(std::uint64_t{18446744073709551615ULL})), "18446744073709551615");
}

TEST(JsonWriterTest, StringsEscapedLikeGo) {
    struct Case {
        std::string in;
        const char* want;
    };
    const Case cases[] = {
        {"<a href=\"x\">&</a>", R"("\u003ca href=\"x\"\u003e\u0026\u003c/a\u003e")"},
        {"line\u2028next\u2029end", R"("line\u2028next\u2029end")"},
        {std::string("\n\r\t\b\f\x01\x1f", 7) + std::string(1, '\0'), R"("\n\r\t\u0008\u000c\u0001\u001f\u0000")"},
        {"back\\slash \x7f", "\"back\\\\slash \x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"bad\xff", R"("bad\ufffd")"},
        {"cut\xe2\x82", R"("cut\ufffd\ufffd")"},
        {"surrogate\xed\xa0\x80", R"("surrogate\ufffd\ufffd\ufffd")"},
        {"overlong\xc0\xaf", R"("overlong\ufffd\ufffd")"},
    };
    for (const auto& c : cases) {
        std::string out;
        pos::util::append_json_string(out, c.in);
        EXPECT_EQ(out, c.want);
    }
    // Plain text is skipped in blocks: a special byte is found at any place,
    // inside a block, at its edges and in the tail after the last one.
    const Case specials[] = {{"\"", R"(\")"},   {"\\", R"(\\)"},     {"<", R"(\u003c)"},
                             {">", R"(\u003e)"},  {"&", R"(\u0026)"},     {std::string(1, '\0'), R"(\u0000)"},
                             {"\x1f", R"(\u001f)"}, {"\xff", R"(\ufffd)"}, {"\xc3\xa9", "\xc3\xa9"},
                             {" ", " "},           {"\x7f", "\x7f"}};
    for (const auto& c : specials) {
        // The padding adds up to 40 on each pass, so the tested text moves through every offset
        // from 0 to 40 while the total length stays the same.
        for (std::size_t before = 0; before <= 40; ++before) {
            const std::string plain_before(before, 'a'), plain_after(40 - before, 'z');
            std::string out;
            pos::util::append_json_string(out, plain_before + c.in + plain_after);
            EXPECT_EQ(out, "\"" + plain_before + c.want + plain_after + "\"") << before;
        }
    }
}

TEST(JsonWriterTest, CompactWithMembersInInsertionOrder) {
    // The keys are added out of alphabetical order, so a container that sorts would fail here.
    // Keys are escaped in the same way as values.
    Json j = Json::object();
    j["success"] = true;
    j["data"] = Json::array({1, "two", nullptr, 2.5});
    j["errors"] = nullptr;
    j["a<key>"] = Json::object();
    EXPECT_EQ(encode(j), R"({"success":true,"data":[1,"two",null,2.5],"errors":null,"a\u003ckey\u003e":{}})");

    // A free-form map keeps its sorted order when placed in a reply.
    JsonMap meta = {{"zeta", 1}, {"alpha", false}};
    Json reply = Json::object();
    reply["metadata"] = meta;
    EXPECT_EQ(encode(reply), R"({"metadata":{"alpha":false,"zeta":1}})");
}

TEST(JsonWriterTest, NonFiniteNumbersFail) {
    struct Case {
        double value;
        const char* want;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "json: unsupported value: NaN"},
        {std::numeric_limits<double>::infinity(), "json: unsupported value: +Inf"},
        {-std::numeric_limits<double>::infinity(), "json: unsupported value: -Inf"},
    };
    for (const auto& c : cases) {
        Json j = Json::object();
        // The bad number sits inside an array inside an object, so the error has to travel up
        // through both levels.
        j["data"] = Json::array({1, c.value});
        auto text = pos::util::to_json_text(j);
        ASSERT_FALSE(text.has_value());
        EXPECT_EQ(text.error().text(), c.want);
    }
}

// A reply written straight to text says exactly what its tree says, failures included.
TEST(JsonWriterTest, ObjectWriterWritesWhatTheTreeWrites) {
    using pos::contract::UserResponse;
    // Reports a bad literal but still returns a value, since a fatal assertion cannot be used in a
    // lambda with a result.
    auto at = [](const char* text) {
        auto t = pos::util::parse_rfc3339(text);
        EXPECT_TRUE(t.has_value()) << text;
        return t ? *t : pos::util::Timestamp{};
    };
    const auto id = *pos::util::parse_uuid("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    // The baseline for the variants below. The initialisers are positional, so they depend on the
    // field order of UserResponse.
    UserResponse plain{id, pos::util::nil_uuid(), id, "Ann", "ann@example.com", "admin",
                       JsonMap::object(), true, at("2024-05-01T14:03:07.123456+07:00"), at("2024-05-01T07:03:07Z")};
    UserResponse odd = plain;
    odd.outlet_id.reset();
    odd.name = "<b>\"Tom\" & \x01\xff\u2028</b>";
    odd.email = "";
    odd.permissions = nullptr;  // an absent map reads {}
    odd.is_active = false;
    // A default Timestamp stands for an unset time and is written as the start of year one.
    odd.created_at = pos::util::Timestamp{};
    odd.updated_at = at("1999-12-31T23:59:59.999999999-03:30");
    UserResponse nested = plain;
    nested.permissions = {{"zeta", {1, 0.1, 1e21, nullptr, "a<b"}}, {"alpha", {{"x", false}}}, {"mid", ""}};
    for (const UserResponse* u : {&plain, &odd, &nested}) {
        auto text = u->to_json_text();
        ASSERT_TRUE(text.has_value());
        // The expected text comes from the tree and not from a literal. A field added to only one
        // of the two functions makes this fail.
        EXPECT_EQ(*text, encode(u->to_json()));
    }

    UserResponse broken = plain;
    // A NaN deep in the free-form map must stop the direct writer too, with the same message as
    // the tree.
    broken.permissions = {{"n", std::numeric_limits<double>::quiet_NaN()}};
    auto text = broken.to_json_text();
    auto tree = pos::util::to_json_text(broken.to_json());
    ASSERT_FALSE(text.has_value());
    ASSERT_FALSE(tree.has_value());
    EXPECT_EQ(text.error().text(), tree.error().text());

    // A writer that was given no members still produces both braces.
    EXPECT_EQ(pos::util::JsonObjectWriter().finish().value(), "{}");
}

TEST(JsonWriterTest, ShapesHelpers) {
    // 25 rows at 10 per page need 3 pages, the last one partly filled.
    pos::util::Pagination p{2, 10, 25, pos::util::total_pages(25, 10)};
    EXPECT_EQ(encode(p.to_json()), R"({"page":2,"limit":10,"total_count":25,"total_pages":3})");
    // Pages count from 1, so page 3 of 20 skips (3 - 1) * 20 = 40 rows.
    EXPECT_EQ(pos::util::page_offset(3, 20), 40);
    // A huge page number is held at the bound instead of overflowing.
    EXPECT_EQ(pos::util::page_offset(INT64_MAX, 100), INT64_MAX);
    EXPECT_EQ(pos::util::total_pages(0, 10), 0);

    auto t = pos::util::parse_rfc3339("2024-05-01T14:03:07.500+07:00");
    ASSERT_TRUE(t.has_value());
    // Trailing zeros of the fraction are dropped, so .500 is written as .5.
    EXPECT_EQ(encode(pos::util::json_time(*t)), R"("2024-05-01T14:03:07.5+07:00")");
    EXPECT_EQ(encode(pos::util::json_opt_time(std::nullopt)), "null");
    EXPECT_EQ(encode(pos::util::json_time(pos::util::Timestamp{})), R"("0001-01-01T00:00:00Z")");
    EXPECT_EQ(encode(pos::util::json_opt_uuid(std::nullopt)), "null");
}

TEST(JsonWriterTest, GoNumberAndBoolParsing) {
    struct IntCase {
        const char* in;
        std::optional<std::int64_t> want;
    };
    // The whole string must be a decimal integer with an optional sign. Leading zeros do not mean
    // octal, so "-0012" is -12. One above the 64-bit maximum gives no value instead of being
    // clamped.
    const IntCase ints[] = {
        {"42", 42},   {"+7", 7},     {"-0012", -12},          {"9223372036854775807", 9223372036854775807LL},
        {"", {}},     {"+", {}},     {"9223372036854775808", {}}, {"1_000", {}},
        {" 1", {}},   {"0x10", {}},  {"1.0", {}},
    };
    for (const auto& c : ints) EXPECT_EQ(pos::util::parse_int(c.in), c.want) << c.in;

    struct FloatCase {
        const char* in;
        std::optional<double> want;
    };
    // A hexadecimal float needs a binary exponent: 0x1p-2 is 1 * 2^-2 = 0.25, while "0x10" is
    // refused. Too small a value becomes 0, but too large a value is refused.
    const FloatCase floats[] = {
        {"1.5", 1.5}, {"-.5", -0.5}, {"1e3", 1000}, {"5.", 5}, {"0x1p-2", 0.25}, {"1e-400", 0},
        {"1e400", {}}, {"", {}},     {".", {}},     {"1e", {}}, {"abc", {}},    {" 1", {}}, {"0x10", {}},
    };
    for (const auto& c : floats) EXPECT_EQ(pos::util::parse_float(c.in), c.want) << c.in;
    // Infinity and NaN are accepted when spelled out, although the JSON writer refuses them, so
    // callers that pass such values on must check. NaN needs isnan because it does not compare
    // equal even to itself.
    EXPECT_TRUE(std::isinf(*pos::util::parse_float("-Inf")));
    EXPECT_TRUE(std::isnan(*pos::util::parse_float("NaN")));

    for (const char* s : {"1", "t", "T", "TRUE", "true", "True"}) EXPECT_EQ(pos::util::parse_bool(s), true) << s;
    for (const char* s : {"0", "f", "F", "FALSE", "false", "False"}) EXPECT_EQ(pos::util::parse_bool(s), false) << s;
    // Unrecognised text gives no value, which is distinct from false. Mixed case such as "tRUE"
    // and surrounding spaces are not accepted.
    for (const char* s : {"", "yes", "tRUE", " true"}) EXPECT_EQ(pos::util::parse_bool(s), std::nullopt) << s;
}

TEST(JsonWriterTest, UuidLenientParsing) {
    const std::string canonical = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
    // Either letter case, braces, a urn:uuid: prefix and 32 digits without hyphens are all
    // accepted, and each prints in the same canonical form.
    for (const std::string& in : {canonical, std::string("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"),
                                 "{" + canonical + "}", "urn:uuid:" + canonical, "URN:UUID:" + canonical,
                                 std::string("6ba7b8109dad11d180b400c04fd430c8")}) {
        auto u = pos::util::parse_uuid(in);
        ASSERT_TRUE(u.has_value()) << in;
        EXPECT_EQ(pos::util::to_string(*u), canonical) << in;
    }
    // Refused here are an empty string, plain words, a missing first digit, parentheses, an "x"
    // where a hyphen belongs, and "g", which is not a hex digit.
    for (const std::string& in : {std::string(""), std::string("not-a-uuid"), canonical.substr(1),
                                 "(" + canonical + ")", std::string("6ba7b810x9dad-11d1-80b4-00c04fd430c8"),
                                 std::string("6ba7b8109dad11d180b400c04fd430cg")}) {
        EXPECT_FALSE(pos::util::parse_uuid(in).has_value()) << in;
        // This variant turns bad input into the nil UUID, so its caller cannot tell a malformed id
        // from one that really is nil.
        EXPECT_TRUE(pos::util::is_nil(pos::util::parse_uuid_or_nil(in))) << in;
    }
    auto a = pos::util::new_uuid(), b = pos::util::new_uuid();
    EXPECT_NE(a, b);
    // The version field must mark the id as randomly generated.
    EXPECT_EQ(a.version(), boost::uuids::uuid::version_random_number_based);
}
