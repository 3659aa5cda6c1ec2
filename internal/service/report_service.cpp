#include "internal/service/report_service.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <date/tz.h>
#include <kainjow/mustache.hpp>

#include "internal/util/process.hpp"
#include "internal/util/shapes.hpp"

namespace pos::service {

namespace mustache = kainjow::mustache;

namespace {

// ---- time zones: the outlet's, or the server's local zone when it cannot be loaded ----

struct ReportZone {
    const date::time_zone* tz = nullptr;  // nullptr: the server's local zone
};

ReportZone load_zone(const std::string& name) {
    try {
        return {date::locate_zone(name)};
    } catch (const std::exception&) {
        return {};
    }
}

int offset_at(const ReportZone& z, util::SysNanos utc) {
    const auto secs = std::chrono::floor<std::chrono::seconds>(utc);
    if (z.tz) return static_cast<int>(z.tz->get_info(secs).offset.count());
    const std::time_t t = static_cast<std::time_t>(secs.time_since_epoch().count());
    std::tm tm{};
    localtime_r(&t, &tm);
    return static_cast<int>(tm.tm_gmtoff);
}

util::Timestamp in_report_zone(const ReportZone& z, util::SysNanos utc) { return {utc, offset_at(z, utc)}; }

// 00:00 of the calendar date in the zone.
util::SysNanos start_of_day(const ReportZone& z, const date::year_month_day& ymd) {
    if (z.tz) {
        return std::chrono::time_point_cast<std::chrono::nanoseconds>(
            z.tz->to_sys(date::local_days{ymd}, date::choose::earliest));
    }
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_isdst = -1;
    return util::SysNanos{std::chrono::seconds(std::mktime(&tm))};
}

struct Civil {
    int year, month, day, hour, minute, second;
};

Civil civil(const util::Timestamp& t) {
    const auto local = std::chrono::floor<std::chrono::seconds>(t.utc) + std::chrono::seconds(t.offset_seconds);
    const auto day = std::chrono::floor<date::days>(local);
    const date::year_month_day ymd{day};
    const auto hms = date::hh_mm_ss<std::chrono::seconds>(local - day);
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

std::string printf_text(const char* fmt, auto... args) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string dd_mm_yyyy(const Civil& c) { return printf_text("%02d/%02d/%04d", c.day, c.month, c.year); }
std::string dd_mm_yyyy_hh_mm(const Civil& c) {
    return printf_text("%02d/%02d/%04d %02d:%02d", c.day, c.month, c.year, c.hour, c.minute);
}

// Go's wording of a failed file operation: "open <path>: no such file or directory".
std::string os_error(const char* op, const std::string& path, int err) {
    std::string reason = std::strerror(err);
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return std::string(op) + " " + path + ": " + reason;
}

Result<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(Error::internal(os_error("open", path, errno)));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- the template ----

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
    root.set("Summary", summary);
    root.set("Items", items);
    // "add": the sum of the whole numbers its rendered section holds; only
    // digits (and a sign) come out of it.
    root.set("add", mustache::lambda2{[](const std::string& text, const mustache::renderer& render) {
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
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string temp_root() {
    const char* env = std::getenv("TMPDIR");
    return env && *env ? env : "/tmp";
}

Status write_file(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Error::internal(os_error("open", path, errno)));
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail(Error::internal(os_error("write", path, err)));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return fail(Error::internal(os_error("close", path, errno)));
    return ok();
}

// The browsers' arguments. The sandbox is switched off only where Chromium
// refuses to start with it: when the server runs as root.
std::vector<std::string> browser_args(const std::string& html, const std::string& pdf) {
    std::vector<std::string> a{"--headless", "--disable-gpu"};
    if (::geteuid() == 0) a.push_back("--no-sandbox");
    a.insert(a.end(), {"--disable-dev-shm-usage", "--print-to-pdf=" + pdf, "--print-to-pdf-no-header",
                       "--print-to-pdf-no-footer", "--print-to-pdf-margin-top=0", "--print-to-pdf-margin-bottom=0",
                       "--print-to-pdf-margin-left=0", "--print-to-pdf-margin-right=0",
                       "--print-to-pdf-paper-width=210mm", "--print-to-pdf-paper-height=297mm", html});
    return a;
}

std::vector<std::string> wkhtmltopdf_args(const std::string& html, const std::string& pdf) {
    return {"--enable-local-file-access", "--dpi", "300", "--page-size", "A4", "--orientation", "Portrait",
            "--margin-top", "0", "--margin-bottom", "0", "--margin-left", "0", "--margin-right", "0", html, pdf};
}

// The error a browser's slot of the failure message shows: set only when the
// program is not on the search path.
std::string lookup_error(const util::ProcessOutcome& o) { return o.found ? "<nil>" : o.error; }

}  // namespace

std::string addThousandsSep(const std::string& text) {
    if (!text.empty() && text[0] == '-') return "-" + addThousandsSep(text.substr(1));
    if (text.size() < 4) return text;
    std::string out;
    const std::size_t first = text.size() % 3;
    if (first != 0) out = text.substr(0, first);
    for (std::size_t i = first; i < text.size(); i += 3) {
        if (!out.empty()) out.push_back('.');
        out.append(text, i, 3);
    }
    return out;
}

std::string formatCurrency(double amount) { return "Rp " + addThousandsSep(printf_text("%.0f", amount)); }

std::string dailyReportFileName(const std::string& outletName, const std::string& day, const std::string& stamp) {
    std::string safe = outletName;
    for (auto& ch : safe) {
        switch (ch) {
            case ' ': case '\\': case '"': case '/': case ':': case '*': case '?': case '<': case '>': case '|':
                ch = '-';
                break;
            default:
                break;
        }
    }
    return "laporan-transaksi-harian-" + safe + "-" + day + "-" + stamp + ".pdf";
}

Result<std::string> renderTemplateToPDF(const std::string& templatePath, const reportTemplateData& data,
                                        std::chrono::milliseconds timeLimit) {
    auto text = read_file(templatePath);
    if (!text) return fail(text.error().wrap("parse template"));
    mustache::mustache tmpl{*text};
    if (!tmpl.is_valid()) return fail(Error::internal(tmpl.error_message()).wrap("parse template"));
    const std::string html = tmpl.render(template_data(data));
    if (!tmpl.error_message().empty()) return fail(Error::internal(tmpl.error_message()).wrap("execute template"));

    TempDir dir;
    std::string pattern = temp_root() + "/daily_report_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return fail(Error::internal(os_error("mkdirtemp", pattern, errno)).wrap("tmp dir"));
    }
    dir.path = pattern;
    const std::string html_path = dir.path + "/report.html";
    const std::string pdf_path = dir.path + "/report.pdf";
    if (auto st = write_file(html_path, html); !st) return fail(st.error().wrap("write html"));

    const auto chrome = util::RunProcess("google-chrome", browser_args(html_path, pdf_path), timeLimit);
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
    auto pdf = read_file(pdf_path);
    if (!pdf) return fail(pdf.error().wrap("read pdf"));
    return pdf;
}

Result<std::pair<std::string, std::string>> ReportServiceImpl::GenerateDailyTransactionPDF(
    const appcontext::Context& ctx, const std::string& organizationID, const std::string& outletID,
    const std::optional<util::Timestamp>& reportDate, const std::string& generatedBy) {
    const auto orgID = util::parse_uuid(organizationID);
    if (!orgID) return fail(Error::invalid(util::uuid_parse_error(organizationID)).wrap("invalid organization id"));
    const auto outID = util::parse_uuid(outletID);
    if (!outID) return fail(Error::invalid(util::uuid_parse_error(outletID)).wrap("invalid outlet id"));

    auto org = organizationRepo_->GetByID(ctx, *orgID);
    if (!org) return fail(org.error().wrap("organization not found"));
    // The outlet is looked up within the organization, so another tenant's
    // outlet is not found, exactly as a missing one.
    auto found = outletRepo_->GetByID(ctx, *outID, org->id);
    if (!found) return fail(found.error().wrap("outlet not found"));
    const auto& outlet = *found;

    const auto zone = load_zone(outlet.timezone && !outlet.timezone->empty() ? *outlet.timezone : "Asia/Jakarta");

    date::year_month_day day{};
    if (reportDate) {
        const auto c = civil(*reportDate);
        day = date::year{c.year} / date::month{static_cast<unsigned>(c.month)} / date::day{static_cast<unsigned>(c.day)};
    } else {
        const auto c = civil(in_report_zone(zone, util::now_local().utc));
        day = date::year{c.year} / date::month{static_cast<unsigned>(c.month)} / date::day{static_cast<unsigned>(c.day)};
    }
    const auto start_utc = start_of_day(zone, day);
    const auto end_utc = start_utc + std::chrono::nanoseconds(86'399'999'999'999LL);
    const auto start = in_report_zone(zone, start_utc);
    const auto end = in_report_zone(zone, end_utc);

    models::SalesAnalyticsRequest salesReq;
    salesReq.OrganizationID = *orgID;
    salesReq.OutletID = *outID;
    salesReq.DateFrom = start;
    salesReq.DateTo = end;
    salesReq.GroupBy = "day";
    models::ProfitLossAnalyticsRequest plReq = salesReq;

    auto sales = analyticsService_->GetSalesAnalytics(ctx, &salesReq);
    if (!sales) return fail(sales.error().wrap("get sales analytics"));
    auto pl = analyticsService_->GetProfitLossAnalytics(ctx, &plReq);
    if (!pl) return fail(pl.error().wrap("get profit/loss analytics"));

    const auto now = util::now_local();
    const auto start_c = civil(start);
    const auto now_c = civil(now);

    reportTemplateData data;
    data.OrganizationName = org->name;
    data.OutletName = outlet.name;
    data.ReportDate = dd_mm_yyyy(start_c);
    data.StartDate = dd_mm_yyyy_hh_mm(start_c);
    data.EndDate = dd_mm_yyyy_hh_mm(civil(end));
    data.GeneratedBy = generatedBy;
    data.PrintTime = printf_text("%02d/%02d/%04d %02d:%02d:%02d", now_c.day, now_c.month, now_c.year, now_c.hour,
                                 now_c.minute, now_c.second);
    const auto& s = pl->Summary;
    data.Summary.TotalTransactions = s.TotalOrders;
    data.Summary.TotalItems = sales->Summary.TotalItems;
    data.Summary.GrossSales = formatCurrency(s.TotalRevenue);
    data.Summary.Discount = formatCurrency(s.TotalDiscount);
    data.Summary.Tax = formatCurrency(s.TotalTax);
    data.Summary.NetSales = formatCurrency(sales->Summary.NetSales);
    data.Summary.COGS = formatCurrency(s.TotalCost);
    data.Summary.GrossProfit = formatCurrency(s.GrossProfit);
    data.Summary.GrossMarginPercent = printf_text("%.2f", s.GrossProfitMargin);
    for (const auto& p : pl->ProductData) {
        reportItem item;
        item.Name = p.ProductName;
        item.Quantity = p.QuantitySold;
        item.GrossSales = formatCurrency(p.Revenue);
        item.Discount = formatCurrency(0);
        item.NetSales = formatCurrency(p.Revenue);
        item.COGS = formatCurrency(p.Cost);
        item.GrossProfit = formatCurrency(p.GrossProfit);
        data.Items.push_back(std::move(item));
    }

    auto pdf = renderTemplateToPDF((std::filesystem::path("templates") / "daily_transaction.html").string(), data);
    if (!pdf) return fail(pdf.error().wrap("render pdf"));

    const std::string file_name =
        dailyReportFileName(outlet.name, printf_text("%04d-%02d-%02d", start_c.year, start_c.month, start_c.day),
                            printf_text("%04d%02d%02d-%02d%02d%02d", now_c.year, now_c.month, now_c.day, now_c.hour,
                                        now_c.minute, now_c.second));
    const std::string key = "/reports/" + util::to_string(*orgID) + "/" + util::to_string(*outID) + "/" + file_name;
    auto url = fileClient_->UploadFile(ctx, key, *pdf);
    if (!url) return fail(url.error().wrap("upload pdf"));
    return std::make_pair(*url, file_name);
}

}  // namespace pos::service
