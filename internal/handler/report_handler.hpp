#pragma once
// GET /api/v1/outlets/:outlet_id/reports/daily-transaction.pdf: renders the
// day's report, stores it and answers its link (JSON, not the PDF itself).

#include <memory>

#include "internal/service/report_service.hpp"
#include "internal/service/user_service.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class ReportHandler {
public:
    ReportHandler(std::shared_ptr<service::ReportService> reportService,
                  std::shared_ptr<service::UserService> userService)
        : reportService_(std::move(reportService)), userService_(std::move(userService)) {}

    void GetDailyTransactionReportPDF(web::Context& c);

private:
    std::shared_ptr<service::ReportService> reportService_;
    std::shared_ptr<service::UserService> userService_;
};

}  // namespace pos::handler
