// The daily transaction report over real HTTP, PostgreSQL, s3rver and Chromium:
// the PDF is fetched back from the store and its text read with pdftotext.

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/api/sales_data.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

size_t collect(char* p, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(p, s * n);
    return s * n;
}

// A plain GET (objects are public-read): status and body.
std::pair<long, std::string> fetch(const std::string& url) {
    std::pair<long, std::string> out{0, ""};
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &out.second);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 30L);
    if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.first);
    curl_easy_cleanup(h);
    return out;
}

// Sets an environment variable for the test and puts the old value back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ReportApi : public SalesDataTest {
protected:
    void SetUp() override {
        SalesDataTest::SetUp();
        t_ = make_tenant("Warung Nusantara");
        org_ = util::to_string(t_.organization_id);
        user_ = t_.admin.id;
        outlet_ = util::to_string(t_.outlet_id);
        // A name with HTML's own characters: printed as it is, never read as markup.
        sql("UPDATE outlets SET name = $1 WHERE id = $2", db::Params().add("Kopi <Senja> & Co").add(outlet_));

        // Report folders go to a temporary root of this test, to be checked afterwards.
        tmp_root_ = fs::temp_directory_path() / ("report_test_" + util::to_string(util::new_uuid()));
        fs::create_directories(tmp_root_);
        tmpdir_.emplace("TMPDIR", tmp_root_.string());

        const auto drinks = category("Drinks");
        const auto tea = product("Teh Tarik", drinks);
        const auto coffee = product("Kopi Susu", drinks);
        // The 15th in Jakarta: a paid order and a pending one; the evening before,
        // a paid order that belongs to the 14th.
        auto a2 = order(outlet_, "2025-01-15T00:30:00+07:00", "completed", "completed", 50000, 5000, 0, 55000, 15000,
                        false, false, "");
        line(a2, tea, 5, 10000, 3000);
        auto a3 = order(outlet_, "2025-01-15T10:00:00+07:00", "pending", "pending", 30000, 3000, 0, 33000, 10000,
                        false, false, "");
        line(a3, coffee, 1, 30000, 10000);
        auto a1 = order(outlet_, "2025-01-14T23:30:00+07:00", "completed", "completed", 900000, 90000, 0, 990000,
                        1000, false, false, "");
        line(a1, coffee, 30, 30000, 10000);
    }

    void TearDown() override {
        tmpdir_.reset();
        std::error_code ec;
        fs::remove_all(tmp_root_, ec);
        SalesDataTest::TearDown();
    }

    std::string report_path(const std::string& outlet, const std::string& query = "?date=2025-01-15") {
        return "/api/v1/outlets/" + outlet + "/reports/daily-transaction.pdf" + query;
    }

    // The folders a rendering left in the temporary root.
    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp_root_)) names.push_back(e.path().filename().string());
        return names;
    }

    // The keys the store holds under the organization's report prefix.
    std::string stored_report_keys() {
        char* esc = curl_easy_escape(nullptr, ("reports/" + org_).c_str(), 0);
        const std::string url = cfg().S3.Endpoint + "/pos-test?prefix=" + esc;
        curl_free(esc);
        auto listing = fetch(url).second;
        std::string keys;
        static const std::regex re("<Key>([^<]*)</Key>");
        for (auto it = std::sregex_iterator(listing.begin(), listing.end(), re); it != std::sregex_iterator(); ++it) {
            keys += (*it)[1].str() + "\n";
        }
        return keys;
    }

    std::string pdf_text(const std::string& pdf) {
        const auto in = tmp_root_ / "fetched.pdf";
        const auto out = tmp_root_ / "fetched.txt";
        std::ofstream(in, std::ios::binary) << pdf;
        const std::string cmd = "pdftotext -layout '" + in.string() + "' '" + out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream f(out);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        fs::remove(in);
        fs::remove(out);
        return text;
    }

    TestTenant t_;
    std::string outlet_;
    fs::path tmp_root_;
    std::optional<ScopedEnv> tmpdir_;
};

// On the 15th: one completed, paid order (55.000 with 5.000 tax, cost 15.000)
// makes the transactions and money totals; the sales series adds the pending
// order's items and net sales: 5 + 1 items, (55.000 - 5.000) + (33.000 - 3.000).
TEST_F(ReportApi, RendersTheDayStoresThePdfAndAnswersItsLink) {
    auto r = get(report_path(outlet_), t_.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto j = json::parse(r.body);
    EXPECT_TRUE(j["success"].get<bool>());
    const std::string file_name = j["data"]["file_name"];
    const std::string url = j["data"]["url"];
    EXPECT_TRUE(std::regex_match(file_name,
                                 std::regex(R"(laporan-transaksi-harian-Kopi--Senja--&-Co-2025-01-15-\d{8}-\d{6}\.pdf)")))
        << file_name;
    EXPECT_EQ(url, cfg().S3.HostURL + "pos-test/reports/" + org_ + "/" + outlet_ + "/" + file_name);
    // The reply writer escapes "&" as Go's encoder does.
    auto go = [](std::string s) { return std::regex_replace(s, std::regex("&"), "\\u0026"); };
    EXPECT_EQ(r.body, R"({"success":true,"data":{"url":")" + go(url) + R"(","file_name":")" + go(file_name) +
                          R"("},"errors":null})");

    auto [status, pdf] = fetch(url);
    ASSERT_EQ(status, 200);
    ASSERT_TRUE(pdf.starts_with("%PDF-")) << pdf.substr(0, 40);
    const std::string text = pdf_text(pdf);
    for (const char* expected :
         {"Kopi <Senja> & Co", "Warung Nusantara", "15/01/2025 00:00", "15/01/2025 23:59", "admin user",
          "Rp 55.000", "Rp 5.000", "Rp 80.000", "Rp 15.000", "Rp 40.000", "72.73", "Teh Tarik", "Rp 50.000",
          "Rp 35.000"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Total transactions 1, total items 6; the 14th's big order is not there.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total Transaksi\s+1\b)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total Item\s+6\b)"))) << text;
    EXPECT_EQ(text.find("990.000"), std::string::npos);
    EXPECT_TRUE(leftovers().empty());
}

// The day is the outlet's own: in Asia/Makassar (+08:00) the 15th begins at
// 23:00 of the 14th Jakarta time, so the 990.000 order of 23:30 belongs to it.
TEST_F(ReportApi, TheDayFollowsTheOutletsZone) {
    sql("UPDATE outlets SET timezone = 'Asia/Makassar' WHERE id = $1", db::Params().add(outlet_));
    auto r = get(report_path(outlet_), t_.admin.token);
    ASSERT_EQ(r.status, 200) << r.body;
    auto [status, pdf] = fetch(json::parse(r.body)["data"]["url"].get<std::string>());
    ASSERT_EQ(status, 200);
    const std::string text = pdf_text(pdf);
    EXPECT_NE(text.find("Rp 1.045.000"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total Transaksi\s+2\b)"))) << text;
    EXPECT_NE(text.find("15/01/2025 00:00"), std::string::npos) << text;
}

TEST_F(ReportApi, WithoutAnyConverterItFailsAndLeavesNothingBehind) {
    const auto empty_bin = tmp_root_ / "empty-bin";
    fs::create_directories(empty_bin);
    {
        ScopedEnv path("PATH", empty_bin.string());
        auto r = get(report_path(outlet_), t_.admin.token);
        EXPECT_EQ(r.status, 500);
        auto j = json::parse(r.body);
        EXPECT_EQ(j["errors"][0]["code"], "internal_error");
        EXPECT_EQ(j["errors"][0]["entity"], "ReportHandler::GetDailyTransactionReportPDF");
        EXPECT_EQ(j["errors"][0]["cause"],
                  "render pdf: all PDF generators failed. "
                  "Chrome error: exec: \"google-chrome\": executable file not found in $PATH, "
                  "Chromium error: exec: \"chromium\": executable file not found in $PATH, "
                  "wkhtmltopdf error: exec: \"wkhtmltopdf\": executable file not found in $PATH, "
                  "chrome output: , chromium output: , wkhtmltopdf output: ");
    }
    fs::remove(empty_bin);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(stored_report_keys(), "");
}

TEST_F(ReportApi, TheOutletMustBelongToTheCallersOrganization) {
    auto other = make_tenant("Other Org");
    for (const std::string& outlet : {util::to_string(other.outlet_id), util::to_string(util::new_uuid())}) {
        auto r = get(report_path(outlet), t_.admin.token);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(json::parse(r.body)["errors"][0]["cause"], "outlet not found: record not found") << outlet;
    }
    auto r = get(report_path("not-a-uuid"), t_.admin.token);
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(json::parse(r.body)["errors"][0]["cause"].get<std::string>().starts_with("invalid outlet id: "));
    EXPECT_TRUE(leftovers().empty());
}

}  // namespace
}  // namespace pos::apitest
