// The printer-setting routes over real HTTP and PostgreSQL: defaults for
// settings never stored, changes of single fields, the decoding order of the
// change route, and another organization's outlet answered as a missing one.

#include <string>

#include <nlohmann/json.hpp>

#include "tests/api/auth_helpers.hpp"

namespace pos::apitest {
namespace {

// Checks how the printer-setting routes lay an outlet's stored key-value rows over a set of
// defaults, and which rows a change leaves behind. Tests place rows directly or through the change
// route, compare the reply as text and then look at the table, because a reply alone cannot tell a
// stored value from a default. The constant is the data for an outlet without rows; its
// outlet_name is the name of the outlet itself, not a fixed text.
constexpr const char* kDefaults =
    R"({"outlet_name":"Main Outlet","address":"","phone_number":"","paper_size":"80mm",)"
    R"("footer":"Thank you for your purchase!","footer_hashtag":"#ThankYou"})";

// The data is pasted in as text, so its key order has to match the reply exactly.
std::string settings_reply(const std::string& data) { return R"({"message":"","data":)" + data + "}"; }

// ordered_json keeps error, message and code in this order. The code is 0 whatever the HTTP status
// is.
std::string error_reply(const std::string& error, const std::string& message) {
    nlohmann::ordered_json j;
    j["error"] = error;
    j["message"] = message;
    j["code"] = 0;
    return j.dump();
}

class PrinterSettingsApi : public AuthApiTest {
protected:
    // The tenant has to exist before the path is built, since the path contains its outlet's id.
    void SetUp() override {
        AuthApiTest::SetUp();
        t_ = make_tenant();
        path_ = "/api/v1/outlets/printer-setting/" + util::to_string(t_.outlet_id);
    }

    // "key=value" of the outlet's setting rows, ordered by key.
    std::string rows() {
        // string_agg gives NULL for no rows, which the outer coalesce turns into an empty string,
        // and it skips NULL values, which the inner one makes visible. An empty footer therefore
        // reads "printer_footer=", while no row reads as nothing. Sorting by key keeps the text
        // stable.
        return scalar("SELECT coalesce(string_agg(key || '=' || coalesce(value, '<null>'), ',' ORDER BY key), '') "
                      "FROM outlet_settings WHERE outlet_id = $1",
                      db::Params().add(t_.outlet_id));
    }

    // Writes the row without going through the route, so a test can also place keys that the route
    // does not handle.
    void store(const std::string& key, const std::string& value) {
        seed(seed::OutletSetting{.outlet_id = t_.outlet_id, .key = key, .value = value});
    }

    TestTenant t_;
    std::string path_;
};

TEST_F(PrinterSettingsApi, FirstReadAnswersTheDefaults) {
    auto r = get(path_, t_.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, settings_reply(kDefaults));
    // Reading must not store the defaults it answers with.
    EXPECT_EQ(rows(), "");
}

TEST_F(PrinterSettingsApi, StoredRowsWinOverDefaultsEvenWhenEmpty) {
    // Row keys are the field names with printer_ in front. An empty value still counts as stored,
    // so it hides the default footer.
    store("printer_footer", "");
    store("printer_address", "Jl. Sudirman 5");
    store("receipt_logo", "logo.png");   // other keys are neither read nor answered
    auto r = get(path_, t_.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, settings_reply(R"({"outlet_name":"Main Outlet","address":"Jl. Sudirman 5","phone_number":"",)"
                                     R"("paper_size":"80mm","footer":"","footer_hashtag":"#ThankYou"})"));
}

TEST_F(PrinterSettingsApi, OutletNameDefaultFollowsTheOutletUntilStored) {
    // The default name is taken from the outlet at each read, so a rename shows at once. After a
    // name has been stored, the second rename no longer reaches the reply.
    sql("UPDATE outlets SET name = 'Renamed' WHERE id = $1", db::Params().add(t_.outlet_id));
    auto r = get(path_, t_.admin.token);
    EXPECT_EQ(nlohmann::json::parse(r.body)["data"]["outlet_name"], "Renamed");

    put(path_, R"({"outlet_name":"Printed Name"})", t_.admin.token);
    sql("UPDATE outlets SET name = 'Renamed Again' WHERE id = $1", db::Params().add(t_.outlet_id));
    r = get(path_, t_.admin.token);
    EXPECT_EQ(nlohmann::json::parse(r.body)["data"]["outlet_name"], "Printed Name");
}

TEST_F(PrinterSettingsApi, UpdateWritesOnlyTheGivenFields) {
    store("receipt_logo", "logo.png");

    auto r = put(path_, R"({"paper_size":"58mm"})", t_.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, settings_reply(R"({"outlet_name":"Main Outlet","address":"","phone_number":"",)"
                                     R"("paper_size":"58mm","footer":"Thank you for your purchase!",)"
                                     R"("footer_hashtag":"#ThankYou"})"));
    // The reply lists all six settings, but only the one that was sent gets a row; the defaults
    // stay unstored.
    EXPECT_EQ(rows(), "printer_paper_size=58mm,receipt_logo=logo.png");

    // A second change of the same field changes its row; null and unknown keys are ignored.
    r = put(path_, R"({"paper_size":"A4","footer":"","address":null,"colour":"red","FOOTER_HASHTAG":"#Hi"})",
            t_.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, settings_reply(R"({"outlet_name":"Main Outlet","address":"","phone_number":"",)"
                                     R"("paper_size":"A4","footer":"","footer_hashtag":"#Hi"})"));
    // The empty footer gets a row and the null address does not. FOOTER_HASHTAG is stored under
    // the usual key, so field names match without regard to case.
    EXPECT_EQ(rows(), "printer_footer=,printer_footer_hashtag=#Hi,printer_paper_size=A4,receipt_logo=logo.png");
    EXPECT_EQ(scalar("SELECT count(*) FROM outlet_settings WHERE key = 'printer_paper_size'"), "1");

    // All six at once.
    r = put(path_,
            R"({"outlet_name":"Kopi Kenangan","address":"Jl. Melati 2","phone_number":"+6281234567",)"
            R"("paper_size":"80mm","footer":"Terima kasih","footer_hashtag":"#Kopi"})",
            t_.admin.token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, settings_reply(R"({"outlet_name":"Kopi Kenangan","address":"Jl. Melati 2",)"
                                     R"("phone_number":"+6281234567","paper_size":"80mm","footer":"Terima kasih",)"
                                     R"("footer_hashtag":"#Kopi"})"));
    // Six printer settings plus the receipt_logo row, which the changes never touched.
    EXPECT_EQ(scalar("SELECT count(*) FROM outlet_settings WHERE outlet_id = $1", db::Params().add(t_.outlet_id)),
              "7");
}

TEST_F(PrinterSettingsApi, EmptyUpdateWritesNothing) {
    // Both bodies decode to a change without fields, which is answered with the current settings
    // and not refused.
    for (const char* body : {"{}", "null"}) {
        auto r = put(path_, body, t_.admin.token);
        EXPECT_EQ(r.status, 200) << body;
        EXPECT_EQ(r.body, settings_reply(kDefaults)) << body;
    }
    EXPECT_EQ(rows(), "");
}

TEST_F(PrinterSettingsApi, BadRequestsChangeNothing) {
    const std::string bad_id = "/api/v1/outlets/printer-setting/not-a-uuid";
    // The texts for wrong JSON types name the request type, once with the field and once with its
    // package, so they must match to the letter.
    const std::vector<Refusal> rows = {
        {"GET", bad_id, "", 400, error_reply("Invalid outlet ID", "Outlet ID must be a valid UUID")},
        {"PUT", bad_id, R"({"footer":"x"})", 400, error_reply("Invalid outlet ID", "Outlet ID must be a valid UUID")},
        // The body is decoded before the path is looked at.
        {"PUT", bad_id, "{not json", 400,
         error_reply("Invalid request body", "invalid character 'n' looking for beginning of object key string")},
        {"PUT", path_, "", 400, error_reply("Invalid request body", "EOF")},
        {"PUT", path_, R"({"footer":5})", 400,
         error_reply("Invalid request body", "json: cannot unmarshal number into Go struct field "
                                             "UpdateOutletPrinterSettingsRequest.footer of type string")},
        {"PUT", path_, R"(["footer"])", 400,
         error_reply("Invalid request body", "json: cannot unmarshal array into Go value of type "
                                             "models.UpdateOutletPrinterSettingsRequest")},
        {"PUT", path_, R"("footer")", 400,
         error_reply("Invalid request body", "json: cannot unmarshal string into Go value of type "
                                             "models.UpdateOutletPrinterSettingsRequest")},
    };
    expect_refusals(rows, t_.admin.token);
    // Counts the whole table instead of one outlet's rows, so a row written under any other id
    // would show too.
    EXPECT_EQ(scalar("SELECT count(*) FROM outlet_settings"), "0");
}

TEST_F(PrinterSettingsApi, AnotherOrganizationsOutletAnswersAsAMissingOne) {
    auto other = make_tenant("Other Org");
    const std::string theirs = "/api/v1/outlets/printer-setting/" + util::to_string(other.outlet_id);
    const std::string missing = "/api/v1/outlets/printer-setting/" + util::to_string(util::new_uuid());

    // Both paths must give the same status and text; a difference would tell the caller that the
    // other organization's outlet exists.
    for (const auto& path : {theirs, missing}) {
        auto r = get(path, t_.admin.token);
        EXPECT_EQ(r.status, 500) << path;
        EXPECT_EQ(r.body, error_reply("Failed to get printer settings", "outlet not found: record not found"));

        r = put(path, R"({"footer":"mine now"})", t_.admin.token);
        EXPECT_EQ(r.status, 500) << path;
        EXPECT_EQ(r.body, error_reply("Failed to update printer settings", "outlet not found: record not found"));
    }
    // No filter by outlet, because a wrong write would land on the other organization's outlet and
    // not on the caller's.
    EXPECT_EQ(scalar("SELECT count(*) FROM outlet_settings"), "0");

    // Their own administrator still reads their defaults.
    auto r = get(theirs, other.admin.token);
    // This proves that the outlet exists and can be read, so the errors above came from who was
    // asking.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, settings_reply(kDefaults));
}

}  // namespace
}  // namespace pos::apitest
