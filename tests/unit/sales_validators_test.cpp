// The request checks of tables, payment methods and customers: each case a
// request and the code and message it gets (none when it passes).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"
#include "internal/validator/customer_validator.hpp"
#include "internal/validator/payment_method_validator.hpp"
#include "internal/validator/table_validator.hpp"

namespace {

using pos::validator::CheckFailure;

// Feeds hand-built requests to the table, payment method and customer validators and compares each
// outcome as one line of text. An absent failure becomes "pass" and a failure becomes its code and
// message, so a single string comparison covers both. Most tests walk a table of named cases and
// print the name on a mismatch. Some validators also rewrite the request they are given, and those
// tests read the changed fields back after the call.
std::string describe(const std::optional<CheckFailure>& f) { return f ? f->code + " | " + f->message : "pass"; }

// Every required field is set to a non-zero value, so a case that changes one field can fail only
// because of that field.
pos::contract::CreateTableRequest valid_table() {
    pos::contract::CreateTableRequest r;
    r.outlet_id = pos::util::new_uuid();
    r.table_name = "T1";
    r.position_x = 1;
    r.position_y = 2;
    r.capacity = 4;
    return r;
}

}  // namespace

TEST(TableValidatorTest, Create) {
    pos::validator::TableValidatorImpl v;
    struct Case {
        const char* name;
        pos::contract::CreateTableRequest req;
        std::string want;
    };
    // Starts from a fresh valid request each time, so changes never leak from one case into the
    // next. The parameter is generic because each case passes a lambda of its own type.
    auto with = [](auto change) {
        auto r = valid_table();
        change(r);
        return r;
    };
    // On creation a zero number counts as missing: position 0 and an absent capacity both report
    // "is required", while capacity -1 is present and fails the lower bound instead. Failures of
    // these field rules are gathered into one message, joined by semicolons. A name of blanks
    // satisfies them and is caught by a separate check with its own wording.
    const Case cases[] = {
        {"valid", valid_table(), "pass"},
        {"empty", {}, "304 | OutletID is required; TableName is required; PositionX is required; "
                      "PositionY is required; Capacity is required"},
        {"position_x 0", with([](auto& r) { r.position_x = 0; }), "304 | PositionX is required"},
        {"capacity 21", with([](auto& r) { r.capacity = 21; }), "304 | Capacity must be at most 20"},
        {"capacity -1", with([](auto& r) { r.capacity = -1; }), "304 | Capacity must be at least 1"},
        {"capacity 20", with([](auto& r) { r.capacity = 20; }), "pass"},
        {"name 101", with([](auto& r) { r.table_name = std::string(101, 'a'); }), "304 | TableName must be at most 100"},
        {"name 100 runes", with([](auto& r) {
             r.table_name.clear();
             // Each round appends one two-byte letter, giving 100 characters in 200 bytes. The
             // case passes only if the limit of 100 counts characters; a byte count would refuse
             // it.
             for (int i = 0; i < 100; ++i) r.table_name += "\xc3\xa9";
         }),
         "pass"},
        {"blank name", with([](auto& r) { r.table_name = "   "; }), "304 | table_name cannot be empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(v.ValidateCreateTableRequest(c.req)), c.want) << c.name;
}

TEST(TableValidatorTest, UpdateOccupyRelease) {
    pos::validator::TableValidatorImpl v;
    struct Case {
        const char* name;
        pos::contract::UpdateTableRequest req;
        std::string want;
    };
    // Fields of an update are optional, and presence is what counts, not the value. Position 0 is
    // therefore accepted here although creation refuses it, and capacity 0 fails the minimum
    // rather than the required rule. An empty status is present too, so it must match the list and
    // fails.
    const Case cases[] = {
        {"empty", {}, "pass"},
        {"position 0", {.position_x = 0.0}, "pass"},
        {"status outside", {.status = "closed"}, "304 | Status must be one of: available occupied reserved cleaning maintenance"},
        {"status empty", {.status = ""}, "304 | Status must be one of: available occupied reserved cleaning maintenance"},
        {"status cleaning", {.status = "cleaning"}, "pass"},
        {"capacity 0", {.capacity = 0}, "304 | Capacity must be at least 1"},
        {"empty name", {.table_name = ""}, "304 | table_name cannot be empty"},
        {"blank name", {.table_name = " \t"}, "304 | table_name cannot be empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(v.ValidateUpdateTableRequest(c.req)), c.want) << c.name;

    EXPECT_EQ(describe(v.ValidateOccupyTableRequest({})), "304 | OrderID is required; StartTime is required");
    auto start = pos::util::parse_rfc3339("2024-05-01T10:00:00+07:00");
    // Stops the test if the text did not parse, because the value is dereferenced further down.
    ASSERT_TRUE(start);
    // A default-constructed timestamp counts as no start time, even though the member is filled
    // in.
    EXPECT_EQ(describe(v.ValidateOccupyTableRequest({pos::util::new_uuid(), pos::util::Timestamp{}})),
              "304 | StartTime is required");
    EXPECT_EQ(describe(v.ValidateOccupyTableRequest({pos::util::new_uuid(), *start})), "pass");

    // Zero is a valid payment here, unlike the zero position on creation, because the rule is a
    // lower bound and not a required check.
    EXPECT_EQ(describe(v.ValidateReleaseTableRequest({0})), "pass");
    EXPECT_EQ(describe(v.ValidateReleaseTableRequest({-5})), "304 | PaymentAmount must be at least 0");
}

TEST(TableValidatorTest, ListQuery) {
    pos::validator::TableValidatorImpl v;
    struct Case {
        const char* name;
        pos::contract::ListTablesQuery q;
        std::string want;
        // Values expected in the query after the call, not the ones passed in.
        std::int64_t page, limit;
    };
    // Paging values outside the range are corrected instead of refused: page 0 becomes 1, and
    // limits 500 and 0 both become 100, while a usable page 3 is kept. The filters are strict, and
    // upper case makes a status or a true/false text invalid. Checking stops at the first bad
    // filter, so a bad outlet hides a bad status.
    const Case cases[] = {
        {"defaults", {}, "pass", 1, 100},
        {"out of range", {.page = 0, .limit = 500}, "pass", 1, 100},
        {"limit 0", {.page = 3, .limit = 0}, "pass", 3, 100},
        {"bad outlet", {.outlet_id = "x"}, "304 | invalid outlet_id format", 1, 100},
        {"status case", {.status = "Available"}, "304 | invalid table status: Available", 1, 100},
        {"is_active TRUE", {.is_active = "TRUE"}, "304 | is_active must be 'true' or 'false'", 1, 100},
        {"is_active false", {.is_active = "false"}, "pass", 1, 100},
        {"first failure only", {.outlet_id = "x", .status = "nope"}, "304 | invalid outlet_id format", 1, 100},
    };
    // Takes a copy because the validator writes the corrected page and limit into the query, and
    // the cases themselves are const.
    for (auto c : cases) {
        EXPECT_EQ(describe(v.ValidateListTablesQuery(c.q)), c.want) << c.name;
        EXPECT_EQ(c.q.page, c.page) << c.name;
        EXPECT_EQ(c.q.limit, c.limit) << c.name;
    }
}

TEST(PaymentMethodValidatorTest, Requests) {
    pos::validator::PaymentMethodValidatorImpl v;
    // Builds the expected message from the request type, the field and the rule that failed. For
    // Name and required on a create request, it begins with "Key:
    // 'CreatePaymentMethodRequest.Name'" and ends with "failed on the 'required' tag".
    auto key = [](const char* shape, const char* field, const char* tag) {
        return std::string("Key: '") + shape + "." + field + "' Error:Field validation for '" + field +
               "' failed on the '" + tag + "' tag";
    };
    struct CreateCase {
        const char* name;
        pos::contract::CreatePaymentMethodRequest req;
        std::string want;
    };
    // Several failures are joined by a line break in field order, Name before Type. A length of
    // 100 is still accepted and 101 is not, for both the name and the optional processor.
    const CreateCase creates[] = {
        {"valid", {.name = "Cash", .type = "cash"}, "pass"},
        {"empty", {}, "304 | " + key("CreatePaymentMethodRequest", "Name", "required") + "\n" +
                          key("CreatePaymentMethodRequest", "Type", "required")},
        {"bad type", {.name = "Cash", .type = "cheque"}, "304 | " + key("CreatePaymentMethodRequest", "Type", "oneof")},
        {"name 101", {.name = std::string(101, 'n'), .type = "qr"},
         "304 | " + key("CreatePaymentMethodRequest", "Name", "max")},
        {"name 100", {.name = std::string(100, 'n'), .type = "qr"}, "pass"},
        {"processor 101", {.name = "A", .type = "edc", .processor = std::string(101, 'p')},
         "304 | " + key("CreatePaymentMethodRequest", "Processor", "max")},
    };
    for (const auto& c : creates) EXPECT_EQ(describe(v.ValidateCreatePaymentMethodRequest(c.req)), c.want) << c.name;

    struct UpdateCase {
        const char* name;
        pos::contract::UpdatePaymentMethodRequest req;
        std::string want;
    };
    // An absent field is skipped, but an empty one is checked: an empty name breaks the minimum
    // length and an empty type is not in the list of allowed values.
    const UpdateCase updates[] = {
        {"empty body", {}, "pass"},
        {"empty name", {.name = ""}, "304 | " + key("UpdatePaymentMethodRequest", "Name", "min")},
        {"empty type", {.type = ""}, "304 | " + key("UpdatePaymentMethodRequest", "Type", "oneof")},
        {"both", {.name = "", .type = "x"}, "304 | " + key("UpdatePaymentMethodRequest", "Name", "min") + "\n" +
                                                key("UpdatePaymentMethodRequest", "Type", "oneof")},
    };
    for (const auto& c : updates) EXPECT_EQ(describe(v.ValidateUpdatePaymentMethodRequest(c.req)), c.want) << c.name;

    struct ListCase {
        const char* name;
        pos::contract::ListPaymentMethodsRequest req;
        std::string want;
    };
    // Paging is refused here when out of range, whereas the table list quietly corrects it. Types
    // are matched with case, so "card" passes and "Card" does not.
    const ListCase lists[] = {
        {"defaults", {}, "pass"},
        {"page 0", {.page = 0}, "304 | " + key("ListPaymentMethodsRequest", "Page", "min")},
        {"limit 0", {.limit = 0}, "304 | " + key("ListPaymentMethodsRequest", "Limit", "min")},
        {"limit 101", {.limit = 101}, "304 | " + key("ListPaymentMethodsRequest", "Limit", "max")},
        {"type", {.type = "card"}, "pass"},
        {"bad type", {.type = "Card"}, "304 | " + key("ListPaymentMethodsRequest", "Type", "oneof")},
    };
    for (const auto& c : lists) EXPECT_EQ(describe(v.ValidateListPaymentMethodsRequest(c.req)), c.want) << c.name;
}

TEST(CustomerValidatorTest, CreateNormalizes) {
    pos::validator::CustomerValidatorImpl v;
    pos::contract::CreateCustomerRequest req{"  Ana  ", "Ana@Example.COM", " 0812 ", std::string("")};
    // The request is changed in place, so the fields below must be read after this call: name and
    // phone lose their outer blanks and the email is lower-cased.
    EXPECT_EQ(describe(v.ValidateCreateCustomerRequest(req)), "pass");
    EXPECT_EQ(req.name, "Ana");
    EXPECT_EQ(req.email, std::optional<std::string>("ana@example.com"));
    EXPECT_EQ(req.phone, std::optional<std::string>("0812"));
    EXPECT_EQ(req.address, std::optional<std::string>(""));   // a present empty text passes untouched
}

TEST(CustomerValidatorTest, Failures) {
    pos::validator::CustomerValidatorImpl v;
    // Shared by the empty and the blank-prefixed email, which break the same rule.
    const std::string email_rule =
        "VALIDATION_ERROR | Key: 'CreateCustomerRequest.Email' Error:Field validation for 'Email' failed on the "
        "'email' tag";
    struct Case {
        const char* name;
        pos::contract::CreateCustomerRequest req;
        std::string want;
    };
    // Two kinds of failure appear: field rules report VALIDATION_ERROR, while the checks on blank
    // and overlong texts have a code per field. A blank name passes the required rule and then
    // fails as INVALID_NAME. The email rule sees the text before any trimming, so a leading blank
    // is refused. An empty phone passes, but one made only of blanks does not.
    const Case cases[] = {
        {"no name", {},
         "VALIDATION_ERROR | Key: 'CreateCustomerRequest.Name' Error:Field validation for 'Name' failed on the "
         "'required' tag"},
        {"blank name", {.name = "   "}, "INVALID_NAME | name cannot be empty or whitespace only"},
        {"long name", {.name = std::string(256, 'a')}, "INVALID_NAME | name cannot exceed 255 characters"},
        {"empty email", {.name = "A", .email = ""}, email_rule},
        {"email with blank", {.name = "A", .email = " a@b.co"}, email_rule},
        {"blank phone", {.name = "A", .phone = "  "}, "INVALID_PHONE | phone cannot be empty or whitespace only"},
        {"long phone", {.name = "A", .phone = std::string(21, '1')}, "INVALID_PHONE | phone cannot exceed 20 characters"},
        {"long address", {.name = "A", .address = std::string(501, 'x')},
         "INVALID_ADDRESS | address cannot exceed 500 characters"},
        {"empty phone", {.name = "A", .phone = ""}, "pass"},
    };
    for (auto c : cases) EXPECT_EQ(describe(v.ValidateCreateCustomerRequest(c.req)), c.want) << c.name;

    pos::contract::UpdateCustomerRequest none;
    EXPECT_EQ(describe(v.ValidateUpdateCustomerRequest(none)),
              "MISSING_FIELDS | at least one field must be provided for update");
    // Setting the flag to false still counts as providing a field, so presence is tested and not
    // truth.
    pos::contract::UpdateCustomerRequest only_active{.is_active = false};
    EXPECT_EQ(describe(v.ValidateUpdateCustomerRequest(only_active)), "pass");
    // An empty name counts as a provided field and passes, although creation refuses it as
    // missing.
    pos::contract::UpdateCustomerRequest empty_name{.name = ""};
    EXPECT_EQ(describe(v.ValidateUpdateCustomerRequest(empty_name)), "pass");

    struct ListCase {
        const char* name;
        pos::contract::ListCustomersRequest req;
        std::string want;
    };
    // The search text is trimmed before it is measured: 100 letters with four blanks around them
    // pass, while 101 letters fail with or without the blanks. Sort names are matched with case.
    const ListCase lists[] = {
        {"defaults", {}, "pass"},
        {"sort NAME", {.sort_by = "NAME"},
         "VALIDATION_ERROR | Key: 'ListCustomersRequest.SortBy' Error:Field validation for 'SortBy' failed on the "
         "'oneof' tag"},
        {"limit 101", {.limit = 101},
         "VALIDATION_ERROR | Key: 'ListCustomersRequest.Limit' Error:Field validation for 'Limit' failed on the "
         "'max' tag"},
        {"long search", {.search = " " + std::string(101, 's') + " "},
         "INVALID_SEARCH | search term cannot exceed 100 characters"},
        {"search 100 after trim", {.search = "  " + std::string(100, 's') + "  "}, "pass"},
    };
    // Works on a mutable copy, since the cases are const.
    for (auto c : lists) EXPECT_EQ(describe(v.ValidateListCustomersRequest(c.req)), c.want) << c.name;

    // Left at its defaults, so the customer id counts as missing.
    pos::contract::SetDefaultCustomerRequest no_id;
    EXPECT_EQ(describe(v.ValidateSetDefaultCustomerRequest(no_id)),
              "VALIDATION_ERROR | Key: 'SetDefaultCustomerRequest.CustomerID' Error:Field validation for "
              "'CustomerID' failed on the 'required' tag");
}
