#include "internal/app/app.hpp"

#include <csignal>
#include <future>
#include <thread>

#include "internal/db/tx_manager.hpp"
#include "internal/handler/health_handler.hpp"
#include "internal/logger/logger.hpp"
#include "internal/middleware/middleware.hpp"
#include "internal/router/router.hpp"
#include "internal/web/server.hpp"
// ---- includes (one block per domain) ----
#include "internal/client/file_client.hpp"
#include "internal/handler/file_handler.hpp"
#include "internal/handler/outlet_setting_handler.hpp"
#include "internal/processor/file_processor.hpp"
#include "internal/processor/outlet_setting_processor.hpp"
#include "internal/repository/file_repository.hpp"
#include "internal/repository/outlet_setting_repository.hpp"
#include "internal/service/file_service.hpp"
#include "internal/service/outlet_setting_service.hpp"
#include "internal/util/response.hpp"
#include "internal/validator/file_validator.hpp"
#include "internal/handler/auth_handler.hpp"
#include "internal/handler/user_handler.hpp"
#include "internal/processor/user_processor.hpp"
#include "internal/repository/user_repository.hpp"
#include "internal/service/auth_service.hpp"
#include "internal/service/user_service.hpp"
#include "internal/validator/user_validator.hpp"
#include "internal/handler/organization_handler.hpp"
#include "internal/handler/outlet_handler.hpp"
#include "internal/processor/organization_processor.hpp"
#include "internal/processor/outlet_processor.hpp"
#include "internal/repository/organization_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/service/organization_service.hpp"
#include "internal/service/outlet_service.hpp"
#include "internal/validator/organization_validator.hpp"
#include "internal/validator/outlet_validator.hpp"

namespace pos::app {

// Every object the wiring builds, once, in stage order. Shared instances are
// held once and handed to each user.
struct Components {
    // Stage 1: repositories.
    std::shared_ptr<db::TxManager> txManager;
    // ---- repositories ----
    std::shared_ptr<repository::OutletSettingRepositoryImpl> outletSettingRepo;
    std::shared_ptr<repository::FileRepositoryImpl> fileRepo;
    std::shared_ptr<repository::UserRepositoryImpl> userRepo;
    std::shared_ptr<repository::OrganizationRepositoryImpl> organizationRepo;
    std::shared_ptr<repository::OutletRepositoryImpl> outletRepo;

    // Stage 2: processors (and the object-store client and movement service they hold).
    // ---- processors ----
    std::shared_ptr<client::FileClient> fileClient;
    std::shared_ptr<processor::OutletSettingProcessorImpl> outletSettingProcessor;
    std::shared_ptr<processor::FileProcessorImpl> fileProcessor;
    std::shared_ptr<processor::UserProcessorImpl> userProcessor;
    std::shared_ptr<processor::OrganizationProcessorImpl> organizationProcessor;
    std::shared_ptr<processor::OutletProcessorImpl> outletProcessor;

    // Stage 3: services.
    // ---- services ----
    std::shared_ptr<service::OutletSettingServiceImpl> outletSettingService;
    std::shared_ptr<service::FileServiceImpl> fileService;
    std::shared_ptr<service::AuthService> authService;
    std::shared_ptr<service::UserServiceImpl> userService;
    std::shared_ptr<service::OrganizationServiceImpl> organizationService;
    std::shared_ptr<service::OutletServiceImpl> outletService;

    // Stage 4: validators.
    // ---- validators ----
    std::shared_ptr<validator::FileValidatorImpl> fileValidator;
    std::shared_ptr<validator::UserValidatorImpl> userValidator;
    std::shared_ptr<validator::OrganizationValidatorImpl> organizationValidator;
    std::shared_ptr<validator::OutletValidatorImpl> outletValidator;

    // Stage 5: the authentication middleware.
    std::shared_ptr<middleware::AuthMiddleware> authMiddleware;
};

App::App(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}
App::~App() = default;

Status App::Initialize(const config::Config& cfg) {
    auto p = std::make_unique<Components>();
    const auto& db = db_;

    // Stage 1: repositories over the one database handle.
    // ---- build repositories ----
    p->outletSettingRepo = std::make_shared<repository::OutletSettingRepositoryImpl>(db);
    p->fileRepo = std::make_shared<repository::FileRepositoryImpl>(db);
    p->userRepo = std::make_shared<repository::UserRepositoryImpl>(db);
    p->organizationRepo = std::make_shared<repository::OrganizationRepositoryImpl>(db);
    p->outletRepo = std::make_shared<repository::OutletRepositoryImpl>(db);
    p->txManager = std::make_shared<db::TxManager>(db);

    // Stage 2: processors.
    // ---- build processors ----
    // A store that cannot be set up is reported and leaves every upload failing; start-up goes on.
    p->fileClient = client::NewFileClient(client::S3FileConfig(cfg.S3));
    p->outletSettingProcessor =
        std::make_shared<processor::OutletSettingProcessorImpl>(p->outletSettingRepo, p->outletRepo);
    p->fileProcessor = std::make_shared<processor::FileProcessorImpl>(p->fileRepo, p->fileClient);
    p->userProcessor = std::make_shared<processor::UserProcessorImpl>(p->userRepo, p->organizationRepo, p->outletRepo);
    p->organizationProcessor = std::make_shared<processor::OrganizationProcessorImpl>(
        p->organizationRepo, p->outletRepo, p->userRepo, p->txManager);
    p->outletProcessor = std::make_shared<processor::OutletProcessorImpl>(p->outletRepo);

    // Stage 3: services.
    // ---- build services ----
    p->outletSettingService = std::make_shared<service::OutletSettingServiceImpl>(p->outletSettingProcessor);
    p->fileService = std::make_shared<service::FileServiceImpl>(p->fileProcessor);
    p->authService = std::make_shared<service::AuthServiceImpl>(p->userProcessor, cfg.jwt.token.Secret);
    p->userService = std::make_shared<service::UserServiceImpl>(p->userProcessor);
    p->organizationService = std::make_shared<service::OrganizationServiceImpl>(p->organizationProcessor);
    p->outletService = std::make_shared<service::OutletServiceImpl>(p->outletProcessor);

    // Stage 4: validators.
    // ---- build validators ----
    p->fileValidator = std::make_shared<validator::FileValidatorImpl>();
    p->userValidator = std::make_shared<validator::UserValidatorImpl>();
    p->organizationValidator = std::make_shared<validator::OrganizationValidatorImpl>();
    p->outletValidator = validator::NewOutletValidator();

    // Stage 5: the authentication middleware.
    // ---- build auth middleware ----
    p->authMiddleware = std::make_shared<middleware::AuthMiddleware>(p->authService);

    // Stage 6: the router with one handler per domain.
    router::Handlers h;
    h.healthHandler = std::make_shared<handler::HealthHandler>();
    // ---- build handlers ----
    h.outletSettingHandler = std::make_shared<handler::OutletSettingHandlerImpl>(p->outletSettingService);
    h.fileHandler = std::make_shared<handler::FileHandler>(p->fileService, p->fileValidator,
                                                           std::make_shared<util::ResponseTransformer>());
    h.authHandler = std::make_shared<handler::AuthHandler>(p->authService);
    h.userHandler = std::make_shared<handler::UserHandler>(p->userService, p->userValidator);
    h.organizationHandler =
        std::make_shared<handler::OrganizationHandler>(p->organizationService, p->organizationValidator);
    h.outletHandler = std::make_shared<handler::OutletHandler>(p->outletService, p->outletValidator);

    router_ = std::make_unique<router::Router>(cfg, std::move(h), p->authMiddleware);
    parts_ = std::move(p);
    (void)db;
    return ok();
}

web::Engine& App::engine() {
    if (!engine_) engine_ = router_->Init();
    return *engine_;
}

}  // namespace pos::app
