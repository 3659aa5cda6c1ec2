// The sign-up check: what counts as blank and how lengths are measured.

#include <gtest/gtest.h>

#include "internal/validator/organization_validator.hpp"

namespace pos::validator {
namespace {

// Passes the check as it stands, so a failure after a change is due to that change.
contract::CreateOrganizationRequest valid() {
    contract::CreateOrganizationRequest r;
    r.organization_name = "Kopi";
    r.plan_type = "basic";
    r.admin_name = "Ayu";
    r.admin_email = "ayu@kopi.test";
    r.admin_password = "secret123";
    r.outlet_name = "Kopi Main";
    r.outlet_currency = "IDR";
    return r;
}

TEST(OrganizationsSignUpCheck, UnicodeWhiteSpaceIsBlank) {
    OrganizationValidatorImpl v;
    // The last three are UTF-8 for the no-break space, the ideographic space, and an em space
    // followed by a plain one; a byte-wise test for ASCII white space would miss them.
    for (const char* blank : {"", " ", "\t\n\r\v\f", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x83 "}) {
        auto r = valid();
        r.organization_name = blank;
        auto bad = v.ValidateCreateOrganizationRequest(&r);
        ASSERT_TRUE(bad.has_value());
        EXPECT_EQ(bad->message, "organization_name is required");
        EXPECT_EQ(bad->code, "303");
    }
    auto r = valid();
    // White space around other text does not make a name blank.
    r.organization_name = "\xC2\xA0x\xC2\xA0";
    EXPECT_FALSE(v.ValidateCreateOrganizationRequest(&r).has_value());
}

TEST(OrganizationsSignUpCheck, NoRequestAndByteLengths) {
    OrganizationValidatorImpl v;
    auto none = v.ValidateCreateOrganizationRequest(nullptr);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->message, "request body is required");

    auto r = valid();
    // The currency must be three long, counted in bytes: the euro sign alone takes three and
    // passes, while with an A it is four and refused.
    r.outlet_currency = "\xE2\x82\xAC";   // one character, three bytes
    EXPECT_FALSE(v.ValidateCreateOrganizationRequest(&r).has_value());
    r.outlet_currency = "\xE2\x82\xAC" "A";
    ASSERT_TRUE(v.ValidateCreateOrganizationRequest(&r).has_value());

    r = valid();
    r.organization_email = "   ";   // given but blank: not checked
    r.organization_phone_number = "";
    EXPECT_FALSE(v.ValidateCreateOrganizationRequest(&r).has_value());
}

}  // namespace
}  // namespace pos::validator
