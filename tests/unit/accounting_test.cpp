// The accounting shapes: whole-second times, nested type, parent and children,
// request decoding and the balance amount check.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "internal/contract/total_list.hpp"
#include "internal/mappers/account_mapper.hpp"
#include "internal/mappers/chart_of_account_mapper.hpp"
#include "internal/validator/account_validator.hpp"

namespace pos {
namespace {

// The tests build entities, request bodies and lists in memory and compare the JSON text character
// for character, so a moved key, a dropped null or a different escape fails like a wrong value. An
// entity passes through two mappers, first to a response model and then to a contract response,
// before to_json writes it. Requests run the other way: FromJson turns a parsed body into a
// request or an error text, and the balance amount goes on to the validator. The small helpers
// dereference their results unchecked, so they take well-formed literals only.
std::string text(const util::Json& j) { return *util::to_json_text(j); }

util::Timestamp at(const char* rfc3339) { return *util::parse_rfc3339(rfc3339); }

util::Uuid id(const char* s) { return *util::parse_uuid(s); }

// The fraction goes while the offset stays as given, with no shift to UTC. The -03:30 case shows
// why cutting matters: 23:59:59.5 rounded up would land on the next day. Expected values carry
// quotes because a time is written as a JSON string.
TEST(AccountingShapes, TimesAreWholeSecondsInTheirZone) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"2024-05-01T10:04:05.9+07:00", "\"2024-05-01T10:04:05+07:00\""},   // cut off, not rounded
        {"2024-05-01T10:04:05.999999999Z", "\"2024-05-01T10:04:05Z\""},
        {"2024-05-01T23:59:59.5-03:30", "\"2024-05-01T23:59:59-03:30\""},
        {"2024-05-01T00:00:00+07:00", "\"2024-05-01T00:00:00+07:00\""},
    };
    for (const auto& c : cases) EXPECT_EQ(text(contract::AccountingTime(at(c.in))), c.out) << c.in;
}

// Outlet, parent, description and the relations stay unset, as do is_active and is_system, so the
// expected texts also pin what an untouched entity gives: null, null, null, true and false.
entities::ChartOfAccount chart(const char* uuid, const char* code) {
    entities::ChartOfAccount c;
    c.id = id(uuid);
    c.organization_id = id("11111111-1111-1111-1111-111111111111");
    c.chart_of_account_type_id = id("22222222-2222-2222-2222-222222222222");
    c.name = std::string("Chart ") + code;
    c.code = code;
    // The fractions .9 and .1 must both vanish. Rounding would give 10:04:06 here and leave
    // updated_at unchanged.
    c.created_at = at("2024-05-01T10:04:05.9+07:00");
    c.updated_at = at("2024-05-02T08:00:00.1+07:00");
    return c;
}

// The text of chart("aaaaaaaa-0000-0000-0000-000000000001", "1000"), to be changed together with
// that helper. It lacks the closing brace on purpose: a user adds "}" to end the object, or could
// go on with more keys.
constexpr const char* kChartA =
    R"({"id":"aaaaaaaa-0000-0000-0000-000000000001","organization_id":"11111111-1111-1111-1111-111111111111",)"
    R"("outlet_id":null,"chart_of_account_type_id":"22222222-2222-2222-2222-222222222222","parent_id":null,)"
    R"("name":"Chart 1000","code":"1000","description":null,"is_active":true,"is_system":false,)"
    R"("created_at":"2024-05-01T10:04:05+07:00","updated_at":"2024-05-02T08:00:00+07:00")";

// An unset relation has no key at all, whereas an unset plain field such as outlet_id or parent_id
// is still written as null.
TEST(AccountingShapes, ChartWithoutRelationsLeavesThemOut) {
    auto model = mappers::ChartOfAccountEntityToResponse(chart("aaaaaaaa-0000-0000-0000-000000000001", "1000"));
    EXPECT_EQ(text(mappers::ModelToContractChartOfAccountResponse(model).to_json()), std::string(kChartA) + "}");
}

TEST(AccountingShapes, ChartNestsTypeParentAndChildrenOneLevel) {
    auto c = chart("aaaaaaaa-0000-0000-0000-000000000002", "1100");
    c.outlet_id = id("33333333-3333-3333-3333-333333333333");
    c.parent_id = id("aaaaaaaa-0000-0000-0000-000000000001");
    c.description = "cash <&>";
    entities::ChartOfAccountType type;
    // The id has to be set, since a type whose id is nil is left out of the response.
    type.id = c.chart_of_account_type_id;
    type.name = "Asset";
    type.code = "AST";
    type.created_at = at("2024-01-01T00:00:00.5Z");
    type.updated_at = at("2024-01-01T00:00:00.5Z");
    c.chart_of_account_type = type;
    // An entity cannot contain itself by value, so the parent hangs on a shared pointer and the
    // children sit in a vector.
    c.parent = std::make_shared<const entities::ChartOfAccount>(chart("aaaaaaaa-0000-0000-0000-000000000001", "1000"));
    // This child keeps a null parent_id although it hangs under c: the mapper writes the field as
    // stored and does not derive it from the nesting.
    c.children.push_back(chart("aaaaaaaa-0000-0000-0000-000000000003", "1110"));

    const std::string child =
        R"({"id":"aaaaaaaa-0000-0000-0000-000000000003","organization_id":"11111111-1111-1111-1111-111111111111",)"
        R"("outlet_id":null,"chart_of_account_type_id":"22222222-2222-2222-2222-222222222222","parent_id":null,)"
        R"("name":"Chart 1110","code":"1110","description":null,"is_active":true,"is_system":false,)"
        R"("created_at":"2024-05-01T10:04:05+07:00","updated_at":"2024-05-02T08:00:00+07:00"})";
    // Relations follow the plain fields in the order type, parent, children. The brace that opens
    // the piece after kChartA closes the parent object.
    const std::string want =
        R"({"id":"aaaaaaaa-0000-0000-0000-000000000002","organization_id":"11111111-1111-1111-1111-111111111111",)"
        R"("outlet_id":"33333333-3333-3333-3333-333333333333","chart_of_account_type_id":"22222222-2222-2222-2222-222222222222",)"
        R"("parent_id":"aaaaaaaa-0000-0000-0000-000000000001","name":"Chart 1100","code":"1100",)"
        R"("description":"cash \u003c\u0026\u003e","is_active":true,"is_system":false,)"
        R"("created_at":"2024-05-01T10:04:05+07:00","updated_at":"2024-05-02T08:00:00+07:00",)"
        R"("chart_of_account_type":{"id":"22222222-2222-2222-2222-222222222222","name":"Asset","code":"AST",)"
        R"("description":null,"is_active":true,"created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-01T00:00:00Z"},)"
        R"("parent":)" + std::string(kChartA) + R"(},"children":[)" + child + "]}";
    auto model = mappers::ChartOfAccountEntityToResponse(c);
    EXPECT_EQ(text(mappers::ModelToContractChartOfAccountResponse(model).to_json()), want);
}

// The optional does hold a type here, but its id is nil. Testing for presence alone would nest an
// empty type, so the mapper has to look at the id too.
TEST(AccountingShapes, TypeWithNilIdIsNotNested) {
    auto c = chart("aaaaaaaa-0000-0000-0000-000000000001", "1000");
    c.chart_of_account_type = entities::ChartOfAccountType{};   // a type row that is gone
    EXPECT_FALSE(mappers::ChartOfAccountEntityToResponse(c).chart_of_account_type);
}

// Balances are written as they are, so 100.555 keeps its third decimal and 250.5 gains no trailing
// zero. The same account is mapped twice, first without its chart and then with it.
TEST(AccountingShapes, AccountWithChart) {
    entities::Account a;
    a.id = id("bbbbbbbb-0000-0000-0000-000000000001");
    a.organization_id = id("11111111-1111-1111-1111-111111111111");
    a.chart_of_account_id = id("aaaaaaaa-0000-0000-0000-000000000001");
    a.name = "Till";
    a.number = "001";
    a.account_type = "cash";
    a.opening_balance = 100.555;
    a.current_balance = 250.5;
    a.created_at = at("2024-05-01T10:04:05.9+07:00");
    a.updated_at = at("2024-05-01T10:04:05.9+07:00");
    auto plain = mappers::ModelToContractAccountResponse(mappers::AccountEntityToResponse(a));
    EXPECT_EQ(text(plain.to_json()),
              R"({"id":"bbbbbbbb-0000-0000-0000-000000000001","organization_id":"11111111-1111-1111-1111-111111111111",)"
              R"("outlet_id":null,"chart_of_account_id":"aaaaaaaa-0000-0000-0000-000000000001","name":"Till",)"
              R"("number":"001","account_type":"cash","opening_balance":100.555,"current_balance":250.5,)"
              R"("description":null,"is_active":true,"is_system":false,)"
              R"("created_at":"2024-05-01T10:04:05+07:00","updated_at":"2024-05-01T10:04:05+07:00"})");
    a.chart_of_account = chart("aaaaaaaa-0000-0000-0000-000000000001", "1000");
    auto nested = mappers::ModelToContractAccountResponse(mappers::AccountEntityToResponse(a));
    EXPECT_EQ(text(nested.to_json()["chart_of_account"]), std::string(kChartA) + "}");
}

TEST(AccountingShapes, ListEnvelopeKeysAndEmptyData) {
    // The braces fill data, limit, page and total in that order. Empty data must be written as [],
    // not null.
    contract::TotalList<contract::AccountBalanceResponse> list{{}, 10, 1, 0};
    EXPECT_EQ(text(list.to_json()), R"({"data":[],"limit":10,"page":1,"total":0})");
    list.data.push_back({0.01});
    // The total is set by hand because it does not follow from the length of data; a page can hold
    // fewer rows than the total counts.
    list.total = 1;
    EXPECT_EQ(text(list.to_json()), R"({"data":[{"balance":0.01}],"limit":10,"page":1,"total":1})");
}

// Decoding checks types, not presence, so {} and null both pass. The error texts follow Go's JSON
// decoder, naming the field and the type it wanted, and are compared whole. "abc" fails as a UUID
// by its length, 3.
TEST(AccountingRequests, Decoding) {
    struct Case {
        const char* body;
        const char* error;   // "" when it decodes
    } cases[] = {
        {R"({})", ""},
        {R"(null)", ""},
        {R"({"chart_of_account_id":"abc"})", "invalid UUID length: 3"},
        {R"({"opening_balance":"10"})",
         "json: cannot unmarshal string into Go struct field CreateAccountRequest.opening_balance of type float64"},
        {R"({"name":5})", "json: cannot unmarshal number into Go struct field CreateAccountRequest.name of type string"},
        {R"([])", "json: cannot unmarshal array into Go value of type contract.CreateAccountRequest"},
    };
    for (const auto& c : cases) {
        // The parse call throws on broken JSON, so a body added here must be valid JSON; only its
        // shape may be wrong.
        auto r = contract::CreateAccountRequest::FromJson(nlohmann::json::parse(c.body));
        EXPECT_EQ(r ? "" : r.error().text(), c.error) << c.body;
    }
    // An update has to tell a field that was sent from one that was not. A null parent_id reads
    // the same as the name that is missing from the body.
    auto upd = contract::UpdateChartOfAccountRequest::FromJson(
        nlohmann::json::parse(R"({"parent_id":null,"code":"","is_active":false})"));
    ASSERT_TRUE(upd);
    EXPECT_FALSE(upd->parent_id);
    EXPECT_EQ(upd->code, std::string(""));   // an empty text is present
    // Compared with false rather than negated: an absent value would also pass a negated check,
    // but it does not equal false.
    EXPECT_EQ(upd->is_active, false);
    EXPECT_FALSE(upd->name);
}

// The required rule counts zero as missing, so an absent amount, null and 0 get the same refusal.
// Negative amounts pass, as -5 shows.
TEST(AccountingRequests, BalanceAmountIsRequiredAndNotZero) {
    validator::AccountValidatorImpl v;
    const std::string refused =
        "Key: 'UpdateAccountBalanceRequest.Amount' Error:Field validation for 'Amount' failed on the 'required' tag";
    struct Case {
        const char* body;
        bool refused;
    } cases[] = {{R"({})", true}, {R"({"amount":0})", true}, {R"({"amount":null})", true},
                 {R"({"amount":0.01})", false}, {R"({"amount":-5})", false}};
    for (const auto& c : cases) {
        auto req = contract::UpdateAccountBalanceRequest::FromJson(nlohmann::json::parse(c.body));
        // Even the refused bodies must decode, because turning down the amount is the validator's
        // part and not the decoder's.
        ASSERT_TRUE(req) << c.body;
        auto bad = v.ValidateUpdateAccountBalanceRequest(*req);
        ASSERT_EQ(bad.has_value(), c.refused) << c.body;
        if (bad) {
            EXPECT_EQ(bad->message, refused);
            EXPECT_EQ(bad->code, "");
        }
    }
}

}  // namespace
}  // namespace pos
