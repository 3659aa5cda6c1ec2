// Rendering the report: the template with escaped values, the converters tried
// in order with their argument arrays and time limit, and the temporary folder
// removed on every way out. Stand-in converters are small shell scripts on a
// search path of their own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "internal/service/report_service.hpp"
#include "internal/util/uuid.hpp"

namespace pos::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Prints what it was given to $ARGS_OUT and copies the HTML (its last argument)
// to the --print-to-pdf= path, so the "PDF" is the rendered page.
constexpr const char* kCopyingBrowser = R"(#!/bin/sh
printf '%s\n' "$@" > "$ARGS_OUT"
for a; do
  case "$a" in --print-to-pdf=*) out="${a#--print-to-pdf=}";; esac
  last="$a"
done
/bin/cat "$last" > "$out"
)";

class ReportRender : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("report_render_" + util::to_string(util::new_uuid()));
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "tmp");
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (root_ / "bin").c_str(), 1);
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        ::setenv("ARGS_OUT", (root_ / "args.txt").c_str(), 1);
        write(root_ / "report.html",
              "<h1>{{OutletName}}</h1>{{#Items}}<p>{{#add}}{{Index}} 1{{/add}}. {{Name}} {{Quantity}}</p>{{/Items}}"
              "{{#Summary}}<b>{{GrossSales}}</b>{{/Summary}}");
        data_.OutletName = "<script>alert('x')</script> & \"Co\"";
        data_.Items = {{"Teh <b>", 2, "", "", "", "", ""}, {"Kopi", 3, "", "", "", "", ""}};
        data_.Summary.GrossSales = "Rp 1.000";
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        ::unsetenv("TMPDIR");
        ::unsetenv("ARGS_OUT");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    void program(const std::string& name, const std::string& script) {
        write(root_ / "bin" / name, script);
        fs::permissions(root_ / "bin" / name, fs::perms::owner_all);
    }
    std::string read(const fs::path& p) {
        std::ifstream f(p);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    bool temp_folders_left() { return !fs::is_empty(root_ / "tmp"); }

    fs::path root_;
    std::string old_path_;
    reportTemplateData data_;
};

TEST_F(ReportRender, EscapesEveryValueAndNumbersTheLines) {
    program("chromium", kCopyingBrowser);
    auto html = renderTemplateToPDF((root_ / "report.html").string(), data_, 10s);
    ASSERT_TRUE(html) << html.error().text();
    EXPECT_EQ(*html,
              "<h1>&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt; &amp; &quot;Co&quot;</h1>"
              "<p>1. Teh &lt;b&gt; 2</p><p>2. Kopi 3</p><b>Rp 1.000</b>");
    EXPECT_FALSE(temp_folders_left());
}

// A hung first browser is killed at the time limit and the next one tried,
// with the argument array as given: the HTML and PDF paths inside one fresh
// "daily_report_" folder.
TEST_F(ReportRender, TriesTheConvertersInOrderWithinTheTimeLimit) {
    program("google-chrome", "#!/bin/sh\nexec /bin/sleep 30\n");
    program("chromium", kCopyingBrowser);
    auto pdf = renderTemplateToPDF((root_ / "report.html").string(), data_, 500ms);
    ASSERT_TRUE(pdf) << pdf.error().text();
    EXPECT_TRUE(pdf->starts_with("<h1>"));

    std::istringstream args(read(root_ / "args.txt"));
    std::vector<std::string> got;
    for (std::string a; std::getline(args, a);) got.push_back(a);
    ASSERT_EQ(got.size(), ::geteuid() == 0 ? 14u : 13u);
    const std::string html = got.back();
    const fs::path dir = fs::path(html).parent_path();
    EXPECT_TRUE(dir.filename().string().starts_with("daily_report_")) << dir;
    EXPECT_EQ(dir.parent_path(), root_ / "tmp");
    EXPECT_EQ(fs::path(html).filename(), "report.html");
    std::vector<std::string> want{"--headless", "--disable-gpu"};
    if (::geteuid() == 0) want.push_back("--no-sandbox");
    for (const char* a : {"--disable-dev-shm-usage"}) want.push_back(a);
    want.push_back("--print-to-pdf=" + (dir / "report.pdf").string());
    for (const char* a : {"--print-to-pdf-no-header", "--print-to-pdf-no-footer", "--print-to-pdf-margin-top=0",
                          "--print-to-pdf-margin-bottom=0", "--print-to-pdf-margin-left=0",
                          "--print-to-pdf-margin-right=0", "--print-to-pdf-paper-width=210mm",
                          "--print-to-pdf-paper-height=297mm"}) {
        want.push_back(a);
    }
    want.push_back(html);
    EXPECT_EQ(got, want);
    EXPECT_FALSE(temp_folders_left());
}

TEST_F(ReportRender, ReportsEveryConvertersFailure) {
    // google-chrome is missing; chromium runs and fails; wkhtmltopdf is killed at the limit.
    program("chromium", "#!/bin/sh\necho chromium broke\nexit 1\n");
    program("wkhtmltopdf", "#!/bin/sh\necho starting; exec /bin/sleep 30\n");
    auto pdf = renderTemplateToPDF((root_ / "report.html").string(), data_, 300ms);
    ASSERT_FALSE(pdf);
    EXPECT_EQ(pdf.error().text(),
              "all PDF generators failed. Chrome error: exec: \"google-chrome\": executable file not found in $PATH, "
              "Chromium error: <nil>, wkhtmltopdf error: killed after the time limit of 300ms, chrome output: , "
              "chromium output: chromium broke\n, wkhtmltopdf output: starting\n");
    EXPECT_FALSE(temp_folders_left());
}

TEST_F(ReportRender, OtherFailures) {
    auto missing = renderTemplateToPDF((root_ / "none.html").string(), data_, 1s);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), "parse template: open " + (root_ / "none.html").string() +
                                          ": no such file or directory");

    write(root_ / "bad.html", "{{#Items}} never closed");
    auto bad = renderTemplateToPDF((root_ / "bad.html").string(), data_, 1s);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().text().starts_with("parse template: ")) << bad.error().text();

    // Exit status 0 without a PDF.
    program("google-chrome", "#!/bin/sh\nexit 0\n");
    auto silent = renderTemplateToPDF((root_ / "report.html").string(), data_, 1s);
    ASSERT_FALSE(silent);
    EXPECT_TRUE(silent.error().text().starts_with("read pdf: open ")) << silent.error().text();
    EXPECT_FALSE(temp_folders_left());
}

}  // namespace
}  // namespace pos::service
