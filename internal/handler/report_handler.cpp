#include "internal/handler/report_handler.hpp"

#include <optional>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/time.hpp"

namespace pos::handler {

namespace {

// The route names itself as the entity of its one failure; only the envelope
// writer logs.
constexpr Route kReport{.method = "ReportHandler::GetDailyTransactionReportPDF",
                        .refuse = &RefuseNamingRoute,
                        .quiet = true};

// YYYY-MM-DD as midnight UTC of that date; anything else gives no day.
std::optional<util::Timestamp> parse_report_day(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    }
    auto t = util::parse_pg_timestamptz(s + " 00:00:00+00");
    if (!t) return std::nullopt;
    return *t;
}

}  // namespace

void ReportHandler::GetDailyTransactionReportPDF(web::Context& c) {
    const auto caller = appcontext::FromGinContext(c).UserID;
    const std::string outlet = c.param("outlet_id");
    // An absent, empty or malformed date means today.
    const auto day = parse_report_day(c.query_or("date", ""));

    std::string generatedBy = util::to_string(caller);
    if (auto user = userService_->GetUserByID(c.app_context(), caller)) generatedBy = user->name;

    auto out = reportService_->GenerateDailyTransactionPDF(
        c.app_context(), util::to_string(appcontext::CallerOrganizationID(c.app_context())), outlet, day, generatedBy);
    ReplyResultWith(c, kReport, out,
                    [](const auto& file) {
                        util::Json data = util::Json::object();
                        data["url"] = file.first;
                        data["file_name"] = file.second;
                        return data;
                    },
                    "failed to generate the report", FailNamingRoute(kReport, util::kCodeInternalError));
}

}  // namespace pos::handler
