#pragma once
// The daily transaction report of an outlet: the day's figures from the
// analytics service laid into the HTML template, printed to PDF by an outside
// converter, stored in the object store and answered as a link.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/appcontext/appcontext.hpp"
#include "internal/client/file_client.hpp"
#include "internal/repository/organization_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/service/analytics_service.hpp"
#include "internal/util/error.hpp"
#include "internal/util/time.hpp"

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

// "Rp " and the amount rounded to whole units (half to even) with "." between thousands.
std::string formatCurrency(double amount);
// "1234567" -> "1.234.567"; a leading minus sign stays in front of the groups.
std::string addThousandsSep(const std::string& text);

// "laporan-transaksi-harian-<outlet>-<YYYY-MM-DD>-<YYYYMMDD-HHMMSS>.pdf", the
// outlet name with blanks and \ " / : * ? < > | replaced by "-".
std::string dailyReportFileName(const std::string& outletName, const std::string& day, const std::string& stamp);

class ReportService {
public:
    virtual ~ReportService() = default;
    // Answers the public URL and the file name.
    virtual Result<std::pair<std::string, std::string>> GenerateDailyTransactionPDF(
        const appcontext::Context& ctx, const std::string& organizationID, const std::string& outletID,
        const std::optional<util::Timestamp>& reportDate, const std::string& generatedBy) = 0;
};

class ReportServiceImpl : public ReportService {
public:
    ReportServiceImpl(std::shared_ptr<AnalyticsService> analyticsService,
                      std::shared_ptr<repository::OrganizationRepository> organizationRepo,
                      std::shared_ptr<repository::OutletRepository> outletRepo,
                      std::shared_ptr<client::FileClient> fileClient)
        : analyticsService_(std::move(analyticsService)),
          organizationRepo_(std::move(organizationRepo)),
          outletRepo_(std::move(outletRepo)),
          fileClient_(std::move(fileClient)) {}

    Result<std::pair<std::string, std::string>> GenerateDailyTransactionPDF(
        const appcontext::Context& ctx, const std::string& organizationID, const std::string& outletID,
        const std::optional<util::Timestamp>& reportDate, const std::string& generatedBy) override;

private:
    std::shared_ptr<AnalyticsService> analyticsService_;
    std::shared_ptr<repository::OrganizationRepository> organizationRepo_;
    std::shared_ptr<repository::OutletRepository> outletRepo_;
    std::shared_ptr<client::FileClient> fileClient_;
};

}  // namespace pos::service
