#pragma once
// The rendering of the daily transaction report: the figures laid into the
// HTML template and printed to PDF by an outside converter.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/util/error.hpp"

namespace pos::service {

struct reportSummary {
    std::int64_t TotalTransactions = 0;
    std::int64_t TotalItems = 0;
    std::string GrossSales;
    std::string Discount;
    std::string Tax;
    std::string NetSales;
    std::string COGS;
    std::string GrossProfit;
    std::string GrossMarginPercent;
};

struct reportItem {
    std::string Name;
    std::int64_t Quantity = 0;
    std::string GrossSales;
    std::string Discount;
    std::string NetSales;
    std::string COGS;
    std::string GrossProfit;
};

// What the template receives; every text is ready to print.
struct reportTemplateData {
    std::string OrganizationName;
    std::string OutletName;
    std::string ReportDate;     // DD/MM/YYYY
    std::string StartDate;      // DD/MM/YYYY HH:MM
    std::string EndDate;        // DD/MM/YYYY HH:MM
    std::string GeneratedBy;
    std::string PrintTime;      // DD/MM/YYYY HH:MM:SS, server's local zone
    reportSummary Summary;
    std::vector<reportItem> Items;
};

// How long one converter may run before it is killed and counted as failed.
inline constexpr std::chrono::seconds kConverterTimeLimit{60};

// Renders the template file with the data (every value HTML-escaped; the
// function "add" sums the integers of its section, as in {{#add}}{{Index}} 1{{/add}};
// each item carries its position from 0 as "Index"), prints it with
// "google-chrome", then "chromium", then "wkhtmltopdf" (the first that exits
// with status 0 within the time limit wins) in a fresh temporary folder
// "daily_report_*" that is removed on every way out, and answers the PDF bytes.
Result<std::string> renderTemplateToPDF(const std::string& templatePath, const reportTemplateData& data,
                                        std::chrono::milliseconds timeLimit = kConverterTimeLimit);

}  // namespace pos::service
