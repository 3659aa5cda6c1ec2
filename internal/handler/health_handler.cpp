/*
 * Logs the call, then answers 200 with a fixed status body; no service is asked, so the reply
 * never varies.
 */
#include "internal/handler/health_handler.hpp"

#include "internal/logger/logger.hpp"

namespace pos::handler {

void HealthHandler::HealthCheck(web::Context& c) {
    logger::NewContextLogger(c.app_context(), "healthCheck").Infof("Health Check success");
    util::Json body = util::Json::object();
    body["status"] = "Healthy!!";
    c.write_json(200, body, "HealthHandler");
}

}  // namespace pos::handler
