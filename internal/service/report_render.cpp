/*
 * Turns report figures into PDF bytes through files and outside programs. The template is read and
 * rendered to HTML in memory, the HTML is written into a private temporary folder, and converters
 * are tried in turn until one prints it. The PDF is then read back into a string before the folder
 * disappears, so the caller never deals with paths. Each stage wraps its error with a short label,
 * which tells from the message where the rendering stopped.
 */
#include "internal/service/report_render.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <kainjow/mustache.hpp>

#include "internal/util/process.hpp"

namespace pos::service {

namespace mustache = kainjow::mustache;

namespace {

// Go's wording of a failed file operation: "open <path>: no such file or directory".
std::string os_error(const char* op, const std::string& path, int err) {
    std::string reason = std::strerror(err);
    // strerror starts with a capital, so "No such file" becomes "no such file". The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return std::string(op) + " " + path + ": " + reason;
}

// Reads the whole file in binary mode, since it serves the PDF as well as the template and the
// bytes must not change. An empty file gives an empty string, not an error.
Result<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(Error::internal(os_error("open", path, errno)));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds the tree of names the template can use. The keys are a contract with the template file: a
// key renamed here leaves its tag there with nothing to print. Counts are turned into text because
// mustache data holds strings, not numbers.
mustache::data template_data(const reportTemplateData& d) {
    mustache::data summary{mustache::data::type::object};
    summary.set("TotalTransactions", std::to_string(d.Summary.TotalTransactions));
    summary.set("TotalItems", std::to_string(d.Summary.TotalItems));
    summary.set("GrossSales", d.Summary.GrossSales);
    summary.set("Discount", d.Summary.Discount);
    summary.set("Tax", d.Summary.Tax);
    summary.set("NetSales", d.Summary.NetSales);
    summary.set("COGS", d.Summary.COGS);
    summary.set("GrossProfit", d.Summary.GrossProfit);
    summary.set("GrossMarginPercent", d.Summary.GrossMarginPercent);

    mustache::data items{mustache::data::type::list};
    for (std::size_t i = 0; i < d.Items.size(); ++i) {
        const auto& it = d.Items[i];
        mustache::data row{mustache::data::type::object};
        row.set("Index", std::to_string(i));
        row.set("Name", it.Name);
        row.set("Quantity", std::to_string(it.Quantity));
        row.set("GrossSales", it.GrossSales);
        row.set("Discount", it.Discount);
        row.set("NetSales", it.NetSales);
        row.set("COGS", it.COGS);
        row.set("GrossProfit", it.GrossProfit);
        items.push_back(row);
    }

    mustache::data root{mustache::data::type::object};
    root.set("OrganizationName", d.OrganizationName);
    root.set("OutletName", d.OutletName);
    root.set("ReportDate", d.ReportDate);
    root.set("StartDate", d.StartDate);
    root.set("EndDate", d.EndDate);
    root.set("GeneratedBy", d.GeneratedBy);
    root.set("PrintTime", d.PrintTime);
    // Summary and items are copied into the root, so both must be complete by now.
    root.set("Summary", summary);
    root.set("Items", items);
    // "add": the sum of the whole numbers its rendered section holds; only
    // digits (and a sign) come out of it.
    root.set("add", mustache::lambda2{[](const std::string& text, const mustache::renderer& render) {
        // The section arrives as raw template text and has to be rendered before its numbers can
        // be read. For the first item "{{Index}} 1" becomes "0 1" and the sum is 1, so rows can be
        // numbered from 1. Reading stops at the first word that is not a whole number, and an
        // empty section gives 0.
        std::istringstream in(render(text));
        long long sum = 0, v = 0;
        while (in >> v) sum += v;
        return std::to_string(sum);
    }});
    return root;
}

// The temporary folder of one rendering; removed with everything in it when
// this goes out of scope.
struct TempDir {
    std::string path;
    ~TempDir() {
        // An empty path means that no folder was made, so there is nothing to remove.
        if (path.empty()) return;
        std::error_code ec;
        // The error_code form reports a failed removal in ec instead of throwing from a
        // destructor; the failure is ignored.
        std::filesystem::remove_all(path, ec);
    }
};

std::string temp_root() {
    const char* env = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return env && *env ? env : "/tmp";
}

Status write_file(const std::string& path, const std::string& content) {
    // O_CLOEXEC keeps the descriptor from being inherited by a program started while the file is
    // open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Error::internal(os_error("open", path, errno)));
    std::size_t done = 0;
    // One write may take only part of the data. If 4096 of 10000 bytes go out, done becomes 4096
    // and the next call offers the remaining 5904 from there.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            // Interrupted by a signal before anything was written, so the same piece is tried
            // again.
            if (errno == EINTR) continue;
            // Saved first because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            return fail(Error::internal(os_error("write", path, err)));
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close, so the file counts as written only if
    // this succeeds too.
    if (::close(fd) != 0) return fail(Error::internal(os_error("close", path, errno)));
    return ok();
}

// The browsers' arguments. The sandbox is switched off only where Chromium
// refuses to start with it: when the server runs as root.
std::vector<std::string> browser_args(const std::string& html, const std::string& pdf) {
    std::vector<std::string> a{"--headless", "--disable-gpu"};
    if (::geteuid() == 0) a.push_back("--no-sandbox");
    // The paper size, 210 by 297 mm, is A4, matching what wkhtmltopdf is given. The HTML path
    // comes last, as the page to open.
    a.insert(a.end(), {"--disable-dev-shm-usage", "--print-to-pdf=" + pdf, "--print-to-pdf-no-header",
                       "--print-to-pdf-no-footer", "--print-to-pdf-margin-top=0", "--print-to-pdf-margin-bottom=0",
                       "--print-to-pdf-margin-left=0", "--print-to-pdf-margin-right=0",
                       "--print-to-pdf-paper-width=210mm", "--print-to-pdf-paper-height=297mm", html});
    return a;
}

// Here the input and output paths are the last two plain arguments, in that order, unlike the
// browsers, which take the output as an option.
std::vector<std::string> wkhtmltopdf_args(const std::string& html, const std::string& pdf) {
    return {"--enable-local-file-access", "--dpi", "300", "--page-size", "A4", "--orientation", "Portrait",
            "--margin-top", "0", "--margin-bottom", "0", "--margin-left", "0", "--margin-right", "0", html, pdf};
}

// The error a browser's slot of the failure message shows: set only when the
// program is not on the search path.
std::string lookup_error(const util::ProcessOutcome& o) { return o.found ? "<nil>" : o.error; }

}  // namespace

// The time limit holds for each converter, not for the whole call: with 60 seconds, three that
// hang can take about 180 seconds before the failure comes back.
Result<std::string> renderTemplateToPDF(const std::string& templatePath, const reportTemplateData& data,
                                        std::chrono::milliseconds timeLimit) {
    auto text = read_file(templatePath);
    if (!text) return fail(text.error().wrap("parse template"));
    mustache::mustache tmpl{*text};
    if (!tmpl.is_valid()) return fail(Error::internal(tmpl.error_message()).wrap("parse template"));
    const std::string html = tmpl.render(template_data(data));
    // Rendering reports its errors through the same message as parsing, so it has to be checked
    // again after render.
    if (!tmpl.error_message().empty()) return fail(Error::internal(tmpl.error_message()).wrap("execute template"));

    // Declared before the folder exists, so that each return after its creation removes it.
    TempDir dir;
    std::string pattern = temp_root() + "/daily_report_XXXXXX";
    // mkdtemp replaces the X characters in the string itself, which is why pattern is not const.
    // The folder it makes is open to the current user only.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return fail(Error::internal(os_error("mkdirtemp", pattern, errno)).wrap("tmp dir"));
    }
    dir.path = pattern;
    const std::string html_path = dir.path + "/report.html";
    const std::string pdf_path = dir.path + "/report.pdf";
    if (auto st = write_file(html_path, html); !st) return fail(st.error().wrap("write html"));

    const auto chrome = util::RunProcess("google-chrome", browser_args(html_path, pdf_path), timeLimit);
    // The next converter runs only if this one failed. They all write to the same PDF path, so the
    // code after this block need not know which one succeeded.
    if (!chrome.ok()) {
        const auto chromium = util::RunProcess("chromium", browser_args(html_path, pdf_path), timeLimit);
        if (!chromium.ok()) {
            const auto wk = util::RunProcess("wkhtmltopdf", wkhtmltopdf_args(html_path, pdf_path), timeLimit);
            if (!wk.ok()) {
                return fail(Error::internal("all PDF generators failed. Chrome error: " + lookup_error(chrome) +
                                            ", Chromium error: " + lookup_error(chromium) +
                                            ", wkhtmltopdf error: " + wk.error + ", chrome output: " +
                                            chrome.output + ", chromium output: " + chromium.output +
                                            ", wkhtmltopdf output: " + wk.output));
            }
        }
    }
    // Must happen while dir is still in scope. A converter that reported success but left no file
    // fails here.
    auto pdf = read_file(pdf_path);
    if (!pdf) return fail(pdf.error().wrap("read pdf"));
    return pdf;
}

}  // namespace pos::service
