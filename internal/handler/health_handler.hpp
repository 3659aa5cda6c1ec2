#pragma once

#include "internal/web/context.hpp"

namespace pos::handler {

// Answers the health check; it touches neither the database nor the object store.
class HealthHandler {
public:
    void HealthCheck(web::Context& c);
};

}  // namespace pos::handler
