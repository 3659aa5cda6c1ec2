/*
 * Produces the daily transaction report of one outlet and uploads it as a PDF. The ids are parsed
 * and looked up first, then the outlet's time zone fixes the day, and two analytics queries over
 * that same day supply the figures. These are formatted as text, rendered by renderTemplateToPDF
 * and sent to the file client. The answer is the pair of URL and file name, and a failure at any
 * step ends the run with an error naming that step.
 */
#include "internal/service/report_service.hpp"

#include <cstdio>
#include <filesystem>

#include "internal/util/shapes.hpp"
#include "internal/util/zone.hpp"

namespace pos::service {

namespace {

std::string printf_text(const char* fmt, auto... args) {
    // Fits 63 characters and the terminator; snprintf cuts anything longer.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string dd_mm_yyyy(const util::CivilTime& c) { return printf_text("%02d/%02d/%04d", c.day, c.month, c.year); }
std::string dd_mm_yyyy_hh_mm(const util::CivilTime& c) {
    return printf_text("%02d/%02d/%04d %02d:%02d", c.day, c.month, c.year, c.hour, c.minute);
}

}  // namespace

// Expects digits with an optional leading minus, because it groups by position only. The sign is
// set aside first so that it is not counted: "-1234" becomes "-1.234", and "123" stays as it is.
std::string addThousandsSep(const std::string& text) {
    if (!text.empty() && text[0] == '-') return "-" + addThousandsSep(text.substr(1));
    if (text.size() < 4) return text;
    std::string out;
    // The leading group takes what does not fill three digits. For "1234567" the size 7 leaves 1,
    // so the groups are 1, 234 and 567, giving "1.234.567".
    const std::size_t first = text.size() % 3;
    if (first != 0) out = text.substr(0, first);
    for (std::size_t i = first; i < text.size(); i += 3) {
        // With a length that divides by three there is no leading group, and this test prevents a
        // dot at the front: "123456" gives "123.456".
        if (!out.empty()) out.push_back('.');
        out.append(text, i, 3);
    }
    return out;
}

// Rounds to whole units before grouping, so 1234567.8 gives "Rp 1.234.568".
std::string formatCurrency(double amount) { return "Rp " + addThousandsSep(printf_text("%.0f", amount)); }

// Only the outlet name is cleaned, one dash for each listed character: "Toko A/B" becomes
// "Toko-A-B". A slash left in would add a folder level to the upload key. Day and stamp are
// inserted as given.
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

    // An outlet with no zone, or an empty one, is treated as being in Asia/Jakarta.
    const auto zone =
        util::load_zone_or_local(outlet.timezone && !outlet.timezone->empty() ? *outlet.timezone : "Asia/Jakarta");

    date::year_month_day day{};
    if (reportDate) {
        // The calendar day is read from the given timestamp as it stands, without moving it into
        // the outlet's zone first.
        const auto c = util::civil_time(*reportDate);
        day = date::year{c.year} / date::month{static_cast<unsigned>(c.month)} / date::day{static_cast<unsigned>(c.day)};
    } else {
        // Without a date the report covers today as the outlet sees it: at 20:00 UTC on 5 March it
        // is already 03:00 on 6 March in Jakarta, so the 6th is used.
        const auto c = util::civil_time(util::in_zone(zone, util::now_local().utc));
        day = date::year{c.year} / date::month{static_cast<unsigned>(c.month)} / date::day{static_cast<unsigned>(c.day)};
    }
    const auto start_utc = util::start_of_day(zone, day);
    // One nanosecond less than 24 hours, so on a 24-hour day the range ends just before the next
    // midnight and prints as 23:59.
    const auto end_utc = start_utc + std::chrono::nanoseconds(86'399'999'999'999LL);
    const auto start = util::in_zone(zone, start_utc);
    const auto end = util::in_zone(zone, end_utc);

    models::SalesAnalyticsRequest salesReq;
    salesReq.OrganizationID = *orgID;
    salesReq.OutletID = *outID;
    salesReq.DateFrom = start;
    salesReq.DateTo = end;
    salesReq.GroupBy = "day";
    // Copied after all fields are set, so both queries cover the same organization, outlet and
    // range; a field set on salesReq below this line would not reach the second query.
    models::ProfitLossAnalyticsRequest plReq = salesReq;

    auto sales = analyticsService_->GetSalesAnalytics(ctx, &salesReq);
    if (!sales) return fail(sales.error().wrap("get sales analytics"));
    auto pl = analyticsService_->GetProfitLossAnalytics(ctx, &plReq);
    if (!pl) return fail(pl.error().wrap("get profit/loss analytics"));

    // The clock is read once for both the print time and the file name, so the two agree.
    const auto now = util::now_local();
    const auto start_c = util::civil_time(start);
    const auto now_c = util::civil_time(now);

    reportTemplateData data;
    data.OrganizationName = org->name;
    data.OutletName = outlet.name;
    data.ReportDate = dd_mm_yyyy(start_c);
    data.StartDate = dd_mm_yyyy_hh_mm(start_c);
    data.EndDate = dd_mm_yyyy_hh_mm(util::civil_time(end));
    data.GeneratedBy = generatedBy;
    data.PrintTime = printf_text("%02d/%02d/%04d %02d:%02d:%02d", now_c.day, now_c.month, now_c.year, now_c.hour,
                                 now_c.minute, now_c.second);
    // Most totals come from the profit and loss summary; the item count and net sales come from
    // the sales summary.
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

    // A relative path, so the process must run from the directory that holds templates.
    auto pdf = renderTemplateToPDF((std::filesystem::path("templates") / "daily_transaction.html").string(), data);
    if (!pdf) return fail(pdf.error().wrap("render pdf"));

    // Carries two times: the day reported on, in the outlet's zone, and the moment of generation,
    // which tells later runs for the same day apart.
    const std::string file_name =
        dailyReportFileName(outlet.name, printf_text("%04d-%02d-%02d", start_c.year, start_c.month, start_c.day),
                            printf_text("%04d%02d%02d-%02d%02d%02d", now_c.year, now_c.month, now_c.day, now_c.hour,
                                        now_c.minute, now_c.second));
    // Built from the parsed ids rather than the caller's text, with one folder per organization
    // and outlet.
    const std::string key = "/reports/" + util::to_string(*orgID) + "/" + util::to_string(*outID) + "/" + file_name;
    auto url = fileClient_->UploadFile(ctx, key, *pdf);
    if (!url) return fail(url.error().wrap("upload pdf"));
    return std::make_pair(*url, file_name);
}

}  // namespace pos::service
