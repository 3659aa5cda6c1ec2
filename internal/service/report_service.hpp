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
#include "internal/service/report_render.hpp"
#include "internal/util/error.hpp"
#include "internal/util/time.hpp"

namespace pos::service {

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
