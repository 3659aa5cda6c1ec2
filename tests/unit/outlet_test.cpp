// The phone-number rule of outlet changes.

#include <gtest/gtest.h>

#include "internal/util/uuid.hpp"
#include "internal/validator/outlet_validator.hpp"

namespace pos::validator {
namespace {

// A leading 0 is accepted with 7 digits yet refused with 15, so the length decides whether the
// first digit matters. The whole text has to match: spaces inside a number refuse it.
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
    // Each round adds one two-byte character, so a limit counted in bytes would refuse this name
    // at 510. One more character makes 256 and goes over the limit.
    for (int i = 0; i < 255; ++i) name += "\xC3\xA9";   // 255 characters, 510 bytes
    req.name = name;
    EXPECT_FALSE(v.ValidateUpdateOutletRequest(req).has_value());
    req.name = name + "e";
    auto bad = v.ValidateUpdateOutletRequest(req);
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->message, "name must be between 1 and 255 characters");
    EXPECT_EQ(bad->code, "310");
}

// The declared rules are per-field tags such as required, oneof, len and max. Their failures name
// the field and the tag, unlike the plain sentence of the update check, but carry the same code
// 310.
TEST(OutletsCreateCheck, DeclaredRulesComeFirst) {
    OutletValidatorImpl v;
    // Passes the whole check, so each case below fails because of its one change.
    auto valid = [] {
        contract::CreateOutletRequest r;
        r.organization_id = util::new_uuid();
        r.name = "Kopi";
        r.address = "Jl. Merdeka 1";
        r.business_type = "cafe";
        r.currency = "IDR";
        // A fraction, not a percentage: 0.11 passes while 1.5 is above the maximum.
        r.tax_rate = 0.11;
        return r;
    };
    EXPECT_FALSE(v.ValidateCreateOutletRequest(valid()).has_value());

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(contract::CreateOutletRequest&);
        std::string message;
    };
    // An empty business type fails on required and not on oneof, so the first broken rule of the
    // field is the one reported.
    const Case cases[] = {
        {"business type outside the vocabulary", [](contract::CreateOutletRequest& r) { r.business_type = "shop"; },
         "Key: 'CreateOutletRequest.BusinessType' Error:Field validation for 'BusinessType' failed on the 'oneof' tag"},
        {"no business type", [](contract::CreateOutletRequest& r) { r.business_type.clear(); },
         "Key: 'CreateOutletRequest.BusinessType' Error:Field validation for 'BusinessType' failed on the 'required' tag"},
        {"two-letter currency", [](contract::CreateOutletRequest& r) { r.currency = "ID"; },
         "Key: 'CreateOutletRequest.Currency' Error:Field validation for 'Currency' failed on the 'len' tag"},
        {"tax rate above one", [](contract::CreateOutletRequest& r) { r.tax_rate = 1.5; },
         "Key: 'CreateOutletRequest.TaxRate' Error:Field validation for 'TaxRate' failed on the 'max' tag"},
    };
    for (const auto& tc : cases) {
        auto r = valid();
        tc.change(r);
        auto bad = v.ValidateCreateOutletRequest(r);
        ASSERT_TRUE(bad.has_value()) << tc.name;
        EXPECT_EQ(bad->message, tc.message) << tc.name;
        EXPECT_EQ(bad->code, "310") << tc.name;
    }
}

}  // namespace
}  // namespace pos::validator
