// The phone-number rule of outlet changes.

#include <gtest/gtest.h>

#include "internal/validator/outlet_validator.hpp"

namespace pos::validator {
namespace {

TEST(OutletsPhoneRule, AcceptsPlusAndSevenToFifteenDigits) {
    struct Case {
        const char* phone;
        bool ok;
    };
    const Case cases[] = {
        {"+1234567", true},            // 7 digits
        {"+0234567", true},            // short numbers may begin with 0
        {"+123456789012345", true},    // 15 digits
        {"+023456789012345", false},   // 15 digits may not begin with 0
        {"+123456", false},            // 6 digits
        {"+1234567890123456", false},  // 16 digits
        {"6281234567", false},         // no plus
        {"+62 812 3456", false},
        {"+", false},
        {"", false},
    };
    for (const auto& tc : cases) EXPECT_EQ(IsE164(tc.phone), tc.ok) << tc.phone;
}

TEST(OutletsUpdateCheck, CountsCharactersNotBytes) {
    OutletValidatorImpl v;
    contract::UpdateOutletRequest req;
    std::string name;
    for (int i = 0; i < 255; ++i) name += "\xC3\xA9";   // 255 characters, 510 bytes
    req.name = name;
    EXPECT_FALSE(v.ValidateUpdateOutletRequest(req).has_value());
    req.name = name + "e";
    auto bad = v.ValidateUpdateOutletRequest(req);
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->message, "name must be between 1 and 255 characters");
    EXPECT_EQ(bad->code, "310");
}

}  // namespace
}  // namespace pos::validator
