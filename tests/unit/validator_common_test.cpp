/*
 * Checks the email and phone checks and the error texts of the validator helpers. Tables fix the
 * edge cases first; then random short texts are judged both by the helper and by a std::regex
 * holding the intended pattern, and the two verdicts must be the same. Megabyte-long inputs go to
 * the helpers alone. The last test builds lists of field errors and compares two renderings: a
 * short readable sentence and a longer text that names the request type.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "internal/validator/common.hpp"

using pos::validator::FieldError;
using pos::validator::ValidationErrors;

TEST(ValidatorCommonTest, Email) {
    struct Case {
        std::string in;
        bool want;
    };
    const Case cases[] = {
        {"user@example.com", true},
        {"first.last+tag%x_y-z@sub.example.co.id", true},
        {"a@b.cd", true},
        {"user@example.c", false},      // last part of one letter
        {"user@localhost", false},      // no dot in the domain
        {"us er@example.com", false},   // blank
        {"user@example.com ", false},
        {"user@example.com\n", false},  // a trailing newline does not pass
        {"user@example.c0m", false},
        {"@example.com", false},
        {"user@@example.com", false},
        {"us\xc3\xa9r@example.com", false},  // ASCII letters only
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pos::validator::isValidEmail(c.in), c.want) << c.in;
}

TEST(ValidatorCommonTest, Phone) {
    struct Case {
        std::string in;
        bool want;
    };
    const Case cases[] = {
        {"+62812345678901", true},   // plus and 14 digits
        {"08123456789", false},      // first digit 0
        {"81234567890", true},       // 11 digits, no plus
        {"12", true},
        {"+1", false},               // a single digit
        {"1", false},
        {"0812 3456789", false},     // blank inside
        {"1234567890123456", false}, // 16 digits
        {"123456789012345", true},   // 15 digits
        {"+62-812-3456", false},
        {"(021)123456", false},
        {"12345\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pos::validator::isValidPhone(c.in), c.want) << c.in;
}

// The checks decide exactly what their patterns match, on many short texts
// built from the characters that matter, and long texts do not break them.
TEST(ValidatorCommonTest, ChecksAgreeWithTheirPatterns) {
    const std::regex email(R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)");
    const std::regex phone(R"(^\+?[1-9]\d{1,14}$)");
    // Texts shaped like addresses, each character now and then from anywhere.
    const std::string any = "aZ09._%+-@. \n\xc3";
    // A fixed seed makes a failing text come up again on the next run.
    std::mt19937 rng(20240501);
    // Appends 0 to max_len characters. About one in five comes from the wider set, so the shape of
    // an address usually survives while a blank, newline or non-ASCII byte turns up in odd places.
    auto piece = [&](std::string& s, std::string_view cls, int max_len) {
        const int len = static_cast<int>(rng() % static_cast<unsigned>(max_len + 1));
        for (int k = 0; k < len; ++k) s.push_back(rng() % 5 == 0 ? any[rng() % any.size()] : cls[rng() % cls.size()]);
    };
    int valid = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string s;
        piece(s, "aZ09._%+-", 3);
        if (rng() % 8 != 0) s.push_back('@');
        piece(s, "aZ09.-", 4);
        if (rng() % 8 != 0) s.push_back('.');
        piece(s, "aZ", 3);
        const bool want = std::regex_match(s, email);
        valid += want;
        ASSERT_EQ(pos::validator::isValidEmail(s), want) << s;
    }
    // Guards against an empty comparison: if nearly all texts were invalid, a check that refuses
    // everything would pass the loop.
    EXPECT_GT(valid, 10000);
    const std::string digits = "0123456789+ -";
    for (int i = 0; i < 200000; ++i) {
        std::string s;
        // Lengths run from 0 to 17, past the longest valid number, which is a plus and 15 digits,
        // 16 characters.
        const int len = static_cast<int>(rng() % 18);
        for (int k = 0; k < len; ++k) s.push_back(digits[rng() % digits.size()]);
        ASSERT_EQ(pos::validator::isValidPhone(s), std::regex_match(s, phone)) << s;
    }
    // 1 << 20 is 1048576 letters. The regexes are left out here because some std::regex
    // implementations recurse along the input and can exhaust the stack.
    const std::string long_local(1 << 20, 'a');
    EXPECT_TRUE(pos::validator::isValidEmail(long_local + "@example.com"));
    EXPECT_FALSE(pos::validator::isValidEmail(long_local + "@example"));
    EXPECT_FALSE(pos::validator::isValidPhone(std::string(1 << 20, '1')));
}

TEST(ValidatorCommonTest, FormatValidationError) {
    ValidationErrors two{{FieldError{"Name", "required", ""}, FieldError{"Description", "max", "100"}}};
    EXPECT_EQ(pos::validator::formatValidationError(two), "Name is required; Description must be at most 100");

    ValidationErrors all{{
        FieldError{"Email", "email", ""},
        FieldError{"Password", "min", "8"},
        FieldError{"BusinessType", "oneof", "restaurant cafe bar"},
        FieldError{"TableName", "uuid", ""},
    }};
    // The uuid tag has no wording of its own and ends as "is invalid"; the oneof parameter is
    // copied with its blanks.
    EXPECT_EQ(pos::validator::formatValidationError(all),
              "Email must be a valid email; Password must be at least 8; BusinessType must be one of: "
              "restaurant cafe bar; TableName is invalid");

    EXPECT_EQ(two.text("CreateUnitRequest"),
              "Key: 'CreateUnitRequest.Name' Error:Field validation for 'Name' failed on the 'required' tag\n"
              "Key: 'CreateUnitRequest.Description' Error:Field validation for 'Description' failed on the 'max' tag");
    EXPECT_TRUE(ValidationErrors{}.empty());
}
