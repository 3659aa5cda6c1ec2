/*
 * Builds the server's object graph by hand and gives it out as one web engine. Initialize works
 * upward in stages: repositories over the database handle, then processors, services, validators,
 * the authentication middleware and last the handlers, with constructors taking what earlier steps
 * made. A request in general runs the other way, from router to handler to service to processor to
 * repository. The objects are collected in one Components record, which App takes over at the end
 * together with the router. Initialize must run before engine(), which builds the engine from the
 * router on its first call and returns that one afterwards.
 */
#include "internal/app/app.hpp"

#include "internal/client/file_client.hpp"
#include "internal/db/tx_manager.hpp"
#include "internal/handler/auth_handler.hpp"
#include "internal/handler/category_handler.hpp"
#include "internal/handler/file_handler.hpp"
#include "internal/handler/health_handler.hpp"
#include "internal/handler/ingredient_handler.hpp"
#include "internal/handler/ingredient_unit_converter_handler.hpp"
#include "internal/handler/inventory_handler.hpp"
#include "internal/handler/order_handler.hpp"
#include "internal/handler/order_ingredient_transaction_handler.hpp"
#include "internal/handler/organization_handler.hpp"
#include "internal/handler/outlet_handler.hpp"
#include "internal/handler/outlet_setting_handler.hpp"
#include "internal/handler/product_handler.hpp"
#include "internal/handler/product_recipe_handler.hpp"
#include "internal/handler/unit_handler.hpp"
#include "internal/handler/user_handler.hpp"
#include "internal/handler/voucher_handler.hpp"
#include "internal/logger/logger.hpp"
#include "internal/middleware/middleware.hpp"
#include "internal/processor/category_processor.hpp"
#include "internal/processor/file_processor.hpp"
#include "internal/processor/ingredient_processor.hpp"
#include "internal/processor/ingredient_unit_converter_processor.hpp"
#include "internal/processor/inventory_processor.hpp"
#include "internal/processor/order_ingredient_transaction_processor.hpp"
#include "internal/processor/order_processor.hpp"
#include "internal/processor/organization_processor.hpp"
#include "internal/processor/outlet_processor.hpp"
#include "internal/processor/outlet_setting_processor.hpp"
#include "internal/processor/product_processor.hpp"
#include "internal/processor/product_recipe_processor.hpp"
#include "internal/processor/product_variant_processor.hpp"
#include "internal/processor/unit_processor.hpp"
#include "internal/processor/user_processor.hpp"
#include "internal/processor/voucher_processor.hpp"
#include "internal/repository/category_repository.hpp"
#include "internal/repository/file_repository.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/ingredient_unit_converter_repository.hpp"
#include "internal/repository/inventory_movement_repository.hpp"
#include "internal/repository/inventory_repository.hpp"
#include "internal/repository/order_ingredient_transaction_repository.hpp"
#include "internal/repository/order_item_repository.hpp"
#include "internal/repository/order_repository.hpp"
#include "internal/repository/payment_repository.hpp"
#include "internal/repository/organization_repository.hpp"
#include "internal/repository/outlet_repository.hpp"
#include "internal/repository/outlet_setting_repository.hpp"
#include "internal/repository/product_recipe_repository.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/product_variant_repository.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/repository/user_repository.hpp"
#include "internal/repository/voucher_repository.hpp"
#include "internal/router/router.hpp"
#include "internal/service/auth_service.hpp"
#include "internal/service/category_service.hpp"
#include "internal/service/file_service.hpp"
#include "internal/service/ingredient_service.hpp"
#include "internal/service/ingredient_unit_converter_service.hpp"
#include "internal/service/inventory_movement_service.hpp"
#include "internal/service/inventory_service.hpp"
#include "internal/service/order_ingredient_transaction_service.hpp"
#include "internal/service/order_service.hpp"
#include "internal/service/organization_service.hpp"
#include "internal/service/outlet_service.hpp"
#include "internal/service/outlet_setting_service.hpp"
#include "internal/service/product_recipe_service.hpp"
#include "internal/service/product_service.hpp"
#include "internal/service/product_variant_service.hpp"
#include "internal/service/unit_service.hpp"
#include "internal/service/user_service.hpp"
#include "internal/service/voucher_service.hpp"
#include "internal/util/random.hpp"
#include "internal/util/response.hpp"
#include "internal/validator/category_validator.hpp"
#include "internal/validator/file_validator.hpp"
#include "internal/validator/ingredient_unit_converter_validator.hpp"
#include "internal/validator/inventory_validator.hpp"
#include "internal/validator/order_ingredient_transaction_validator.hpp"
#include "internal/validator/order_validator.hpp"
#include "internal/validator/organization_validator.hpp"
#include "internal/validator/outlet_validator.hpp"
#include "internal/validator/product_validator.hpp"
#include "internal/validator/user_validator.hpp"
#include "internal/validator/voucher_validator.hpp"
#include "internal/web/server.hpp"
// Analytics and the daily report.
#include "internal/handler/analytics_handler.hpp"
#include "internal/handler/report_handler.hpp"
#include "internal/processor/analytics_processor.hpp"
#include "internal/repository/analytics_repository.hpp"
#include "internal/service/analytics_service.hpp"
#include "internal/service/report_service.hpp"
// Sales: payment methods, customers, tables.
#include "internal/handler/customer_handler.hpp"
#include "internal/handler/payment_method_handler.hpp"
#include "internal/handler/table_handler.hpp"
#include "internal/processor/customer_processor.hpp"
#include "internal/processor/payment_method_processor.hpp"
#include "internal/processor/table_processor.hpp"
#include "internal/repository/customer_repository.hpp"
#include "internal/repository/payment_method_repository.hpp"
#include "internal/repository/table_order_repository.hpp"
#include "internal/repository/table_repository.hpp"
#include "internal/service/customer_service.hpp"
#include "internal/service/payment_method_service.hpp"
#include "internal/service/table_service.hpp"
#include "internal/validator/customer_validator.hpp"
#include "internal/validator/payment_method_validator.hpp"
#include "internal/validator/table_validator.hpp"

// Accounting.
#include "internal/handler/account_handler.hpp"
#include "internal/handler/chart_of_account_handler.hpp"
#include "internal/handler/chart_of_account_type_handler.hpp"
#include "internal/processor/account_processor.hpp"
#include "internal/processor/chart_of_account_processor.hpp"
#include "internal/processor/chart_of_account_type_processor.hpp"
#include "internal/repository/account_repository.hpp"
#include "internal/repository/chart_of_account_repository.hpp"
#include "internal/repository/chart_of_account_type_repository.hpp"
#include "internal/service/account_service.hpp"
#include "internal/service/chart_of_account_service.hpp"
#include "internal/service/chart_of_account_type_service.hpp"
#include "internal/validator/account_validator.hpp"
// Purchasing.
#include "internal/handler/purchase_order_handler.hpp"
#include "internal/handler/vendor_handler.hpp"
#include "internal/processor/purchase_order_processor.hpp"
#include "internal/processor/vendor_processor.hpp"
#include "internal/repository/purchase_order_repository.hpp"
#include "internal/repository/vendor_repository.hpp"
#include "internal/service/purchase_order_service.hpp"
#include "internal/service/vendor_service.hpp"
#include "internal/validator/purchase_order_validator.hpp"
#include "internal/validator/vendor_validator.hpp"

namespace pos::app {

// Every object the wiring builds, once, in stage order. Shared instances (the
// transaction manager, the object-store client, the movement service) are held
// once and handed to each user.
struct Components {
    // Stage 1: repositories.
    std::shared_ptr<repository::UserRepositoryImpl> userRepo;
    // The fields start as null pointers, and a constructor is given whatever value a field has at
    // that moment. A consumer wired before its dependency would still compile but receive null, so
    // a new field has to be filled before the first constructor that takes it.
    std::shared_ptr<repository::OrganizationRepositoryImpl> organizationRepo;
    // The most widely shared store along with the ingredient one: user, organization, outlet,
    // outlet setting, product, inventory, split-bill and order processors take it, and so does the
    // report service. A change to its interface touches all of these.
    std::shared_ptr<repository::OutletRepositoryImpl> outletRepo;
    std::shared_ptr<repository::OutletSettingRepositoryImpl> outletSettingRepo;
    std::shared_ptr<repository::CategoryRepositoryImpl> categoryRepo;
    std::shared_ptr<repository::ProductRepositoryImpl> productRepo;
    std::shared_ptr<repository::ProductVariantRepositoryImpl> productVariantRepo;
    std::shared_ptr<repository::InventoryRepositoryImpl> inventoryRepo;
    // Goes to three consumers: the movement service, the inventory processor and the order
    // processor. The last two take the store itself and do not pass through the service.
    std::shared_ptr<repository::InventoryMovementRepositoryImpl> inventoryMovementRepo;
    std::shared_ptr<repository::FileRepositoryImpl> fileRepo;
    std::shared_ptr<repository::UnitRepositoryImpl> unitRepo;
    std::shared_ptr<repository::IngredientRepositoryImpl> ingredientRepo;
    // Used at two levels: by the recipe, order and order-ingredient processors, and directly by
    // the order service.
    std::shared_ptr<repository::ProductRecipeRepositoryImpl> productRecipeRepo;
    std::shared_ptr<repository::IngredientUnitConverterRepositoryImpl> unitConverterRepo;
    std::shared_ptr<repository::OrderIngredientTransactionRepositoryImpl> orderIngredientTransactionRepo;
    std::shared_ptr<repository::PaymentMethodRepositoryImpl> paymentMethodRepo;
    std::shared_ptr<repository::CustomerRepositoryImpl> customerRepo;
    // Taken by the table processor and also directly by the order service, so table changes made
    // for an order do not pass through the table processor.
    std::shared_ptr<repository::TableRepository> tableRepo;
    std::shared_ptr<repository::TableOrderRepositoryImpl> tableOrderRepo;
    std::shared_ptr<repository::VoucherRepository> voucherRepo;
    // One manager for the processors and services that are given a transaction. Built over the
    // same database handle as the repositories, so that their work can be grouped in its
    // transactions.
    std::shared_ptr<db::TxManager> txManager;
    // Sales: orders and payments.
    std::shared_ptr<repository::OrderRepositoryImpl> orderRepo;
    std::shared_ptr<repository::OrderItemRepositoryImpl> orderItemRepo;
    std::shared_ptr<repository::PaymentRepositoryImpl> paymentRepo;
    // Shared by the split-bill processor and the order processor, which both also hold the order,
    // order item and payment stores.
    std::shared_ptr<repository::PaymentOrderItemRepositoryImpl> paymentOrderItemRepo;
    // Accounting.
    std::shared_ptr<repository::ChartOfAccountTypeRepositoryImpl> chartOfAccountTypeRepo;
    std::shared_ptr<repository::ChartOfAccountRepositoryImpl> chartOfAccountRepo;
    std::shared_ptr<repository::AccountRepositoryImpl> accountRepo;

    // Stage 2: processors, with the object-store client and the movement service they hold.
    std::shared_ptr<client::FileClient> fileClient;
    // A service by type but built among the processors, because the purchase order processor takes
    // it as a constructor argument and the other services come later.
    std::shared_ptr<service::InventoryMovementServiceImpl> inventoryMovementService;
    std::shared_ptr<processor::UserProcessorImpl> userProcessor;
    std::shared_ptr<processor::OrganizationProcessorImpl> organizationProcessor;
    std::shared_ptr<processor::OutletProcessorImpl> outletProcessor;
    std::shared_ptr<processor::OutletSettingProcessorImpl> outletSettingProcessor;
    std::shared_ptr<processor::CategoryProcessorImpl> categoryProcessor;
    std::shared_ptr<processor::ProductProcessorImpl> productProcessor;
    std::shared_ptr<processor::ProductVariantProcessorImpl> productVariantProcessor;
    std::shared_ptr<processor::InventoryProcessorImpl> inventoryProcessor;
    std::shared_ptr<processor::FileProcessorImpl> fileProcessor;
    std::shared_ptr<processor::UnitProcessorImpl> unitProcessor;
    std::shared_ptr<processor::IngredientProcessorImpl> ingredientProcessor;
    std::shared_ptr<processor::ProductRecipeProcessorImpl> productRecipeProcessor;
    std::shared_ptr<processor::IngredientUnitConverterProcessorImpl> unitConverterProcessor;
    std::shared_ptr<processor::OrderIngredientTransactionProcessorImpl> orderIngredientTransactionProcessor;
    // Has to exist before orderProcessor, which receives it as one of its collaborators.
    std::shared_ptr<processor::SplitBillProcessorImpl> splitBillProcessor;
    std::shared_ptr<processor::OrderProcessorImpl> orderProcessor;
    std::shared_ptr<processor::PaymentMethodProcessorImpl> paymentMethodProcessor;
    std::shared_ptr<processor::CustomerProcessor> customerProcessor;
    std::shared_ptr<processor::TableProcessorImpl> tableProcessor;
    // Accounting.
    std::shared_ptr<processor::ChartOfAccountTypeProcessorImpl> chartOfAccountTypeProcessor;
    std::shared_ptr<processor::ChartOfAccountProcessorImpl> chartOfAccountProcessor;
    std::shared_ptr<processor::AccountProcessorImpl> accountProcessor;
    std::shared_ptr<processor::VoucherProcessor> voucherProcessor;

    // Stage 3: services.
    std::shared_ptr<service::AuthService> authService;
    std::shared_ptr<service::OrganizationServiceImpl> organizationService;
    std::shared_ptr<service::OutletServiceImpl> outletService;
    std::shared_ptr<service::OutletSettingServiceImpl> outletSettingService;
    std::shared_ptr<service::CategoryServiceImpl> categoryService;
    std::shared_ptr<service::ProductServiceImpl> productService;
    std::shared_ptr<service::ProductVariantServiceImpl> productVariantService;
    std::shared_ptr<service::InventoryServiceImpl> inventoryService;
    std::shared_ptr<service::FileServiceImpl> fileService;
    std::shared_ptr<service::UnitServiceImpl> unitService;
    std::shared_ptr<service::IngredientServiceImpl> ingredientService;
    std::shared_ptr<service::ProductRecipeServiceImpl> productRecipeService;
    std::shared_ptr<service::IngredientUnitConverterServiceImpl> unitConverterService;
    // The instance that the order service uses. The HTTP handler for the same domain gets a
    // separate one, built in place in stage 6, so state added to this class would not be common to
    // the two.
    std::shared_ptr<service::OrderIngredientTransactionService> orderIngredientTransactionService;
    std::shared_ptr<service::OrderServiceImpl> orderService;
    // Used by two handlers, the user handler and the report handler.
    std::shared_ptr<service::UserServiceImpl> userService;
    std::shared_ptr<service::PaymentMethodServiceImpl> paymentMethodService;
    std::shared_ptr<service::CustomerServiceImpl> customerService;
    std::shared_ptr<service::TableServiceImpl> tableService;
    // Accounting.
    std::shared_ptr<service::ChartOfAccountTypeServiceImpl> chartOfAccountTypeService;
    std::shared_ptr<service::ChartOfAccountServiceImpl> chartOfAccountService;
    std::shared_ptr<service::AccountServiceImpl> accountService;
    std::shared_ptr<service::VoucherServiceImpl> voucherService;

    // Stage 4: validators.
    std::shared_ptr<validator::UserValidatorImpl> userValidator;
    // The validators are given no store or service, so they depend on nothing else in this record
    // and could be built at any point before the handlers.
    std::shared_ptr<validator::OrganizationValidatorImpl> organizationValidator;
    std::shared_ptr<validator::OutletValidatorImpl> outletValidator;
    std::shared_ptr<validator::CategoryValidatorImpl> categoryValidator;
    std::shared_ptr<validator::ProductValidatorImpl> productValidator;
    std::shared_ptr<validator::ProductVariantValidatorImpl> productVariantValidator;
    std::shared_ptr<validator::InventoryValidatorImpl> inventoryValidator;
    std::shared_ptr<validator::FileValidatorImpl> fileValidator;
    std::shared_ptr<validator::IngredientUnitConverterValidatorImpl> unitConverterValidator;
    std::shared_ptr<validator::OrderIngredientTransactionValidatorImpl> orderIngredientTransactionValidator;
    std::shared_ptr<validator::OrderValidatorImpl> orderValidator;
    std::shared_ptr<validator::PaymentMethodValidatorImpl> paymentMethodValidator;
    std::shared_ptr<validator::CustomerValidatorImpl> customerValidator;
    std::shared_ptr<validator::TableValidatorImpl> tableValidator;
    // Accounting.
    std::shared_ptr<validator::AccountValidatorImpl> accountValidator;
    std::shared_ptr<validator::VoucherValidatorImpl> voucherValidator;

    // Stage 5: the authentication middleware.
    std::shared_ptr<middleware::AuthMiddleware> authMiddleware;

    // Purchasing, stage by stage.
    std::shared_ptr<repository::VendorRepositoryImpl> vendorRepo;
    // Kept as a group here, but filled in the matching stages of Initialize: the repositories in
    // stage 1, the processors in stage 2 and so on. The place of a field in this struct says
    // nothing about when it is built.
    std::shared_ptr<repository::PurchaseOrderRepositoryImpl> purchaseOrderRepo;
    std::shared_ptr<processor::VendorProcessorImpl> vendorProcessor;
    std::shared_ptr<processor::PurchaseOrderProcessorImpl> purchaseOrderProcessor;
    std::shared_ptr<service::VendorServiceImpl> vendorService;
    std::shared_ptr<service::PurchaseOrderServiceImpl> purchaseOrderService;
    std::shared_ptr<validator::VendorValidatorImpl> vendorValidator;
    std::shared_ptr<validator::PurchaseOrderValidatorImpl> purchaseOrderValidator;
    // Analytics and the daily report (stages 1 to 3).
    std::shared_ptr<repository::AnalyticsRepositoryImpl> analyticsRepo;
    std::shared_ptr<processor::AnalyticsProcessorImpl> analyticsProcessor;
    // Serves both its own handler and the report service, so it has to be built before
    // reportService.
    std::shared_ptr<service::AnalyticsServiceImpl> analyticsService;
    std::shared_ptr<service::ReportServiceImpl> reportService;
};

// Only stores the handle; no component exists yet. The pointer is taken by value and moved, so a
// caller that passes a temporary pays for no extra reference count. router_ stays empty until
// Initialize has run.
App::App(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}
// Defaulted here, below the definition of Components, because deleting the record behind parts_
// needs the complete type. Objects that are also held elsewhere through a shared_ptr live on until
// the last holder lets go.
App::~App() = default;

// Wires everything in one pass. The work is done on the local p, and the members are set only at
// the very end, so an exception on the way, such as a failed allocation, frees what was built and
// leaves router_ and parts_ as they were. It has no error return: the result is ok() whenever the
// end is reached. From cfg it uses the S3 section and the token secret, and it passes the whole
// configuration to the router.
Status App::Initialize(const config::Config& cfg) {
    auto p = std::make_unique<Components>();
    // Just a shorter name for the member. The repositories are passed this same shared pointer, so
    // they work on one database object and not on a connection setup each.
    const auto& db = db_;

    // Stage 1: repositories over the one database handle.
    p->userRepo = std::make_shared<repository::UserRepositoryImpl>(db);
    // Repositories take the database and not each other, so their order within this stage is free.
    // What counts is that the stage is finished before the processors start.
    p->organizationRepo = std::make_shared<repository::OrganizationRepositoryImpl>(db);
    p->outletRepo = std::make_shared<repository::OutletRepositoryImpl>(db);
    p->outletSettingRepo = std::make_shared<repository::OutletSettingRepositoryImpl>(db);
    p->categoryRepo = std::make_shared<repository::CategoryRepositoryImpl>(db);
    p->productRepo = std::make_shared<repository::ProductRepositoryImpl>(db);
    p->productVariantRepo = std::make_shared<repository::ProductVariantRepositoryImpl>(db);
    p->inventoryRepo = std::make_shared<repository::InventoryRepositoryImpl>(db);
    p->inventoryMovementRepo = std::make_shared<repository::InventoryMovementRepositoryImpl>(db);
    p->fileRepo = std::make_shared<repository::FileRepositoryImpl>(db);
    p->unitRepo = std::make_shared<repository::UnitRepositoryImpl>(db);
    p->ingredientRepo = std::make_shared<repository::IngredientRepositoryImpl>(db);
    p->productRecipeRepo = std::make_shared<repository::ProductRecipeRepositoryImpl>(db);
    p->unitConverterRepo = std::make_shared<repository::IngredientUnitConverterRepositoryImpl>(db);
    p->orderIngredientTransactionRepo = std::make_shared<repository::OrderIngredientTransactionRepositoryImpl>(db);
    p->paymentMethodRepo = std::make_shared<repository::PaymentMethodRepositoryImpl>(db);
    p->customerRepo = std::make_shared<repository::CustomerRepositoryImpl>(db);
    p->tableRepo = std::make_shared<repository::TableRepository>(db);
    p->tableOrderRepo = std::make_shared<repository::TableOrderRepositoryImpl>(db);
    // The one repository with a second argument, a source of random numbers. The voucher processor
    // gets its own from a second SystemRandom() call, so a change of source has to be made in both
    // places.
    p->voucherRepo = std::make_shared<repository::VoucherRepository>(db, util::SystemRandom());
    // Built with the repositories because stage 2 already needs it: the movement service is the
    // first to take it.
    p->txManager = std::make_shared<db::TxManager>(db);
    p->orderRepo = std::make_shared<repository::OrderRepositoryImpl>(db);
    p->orderItemRepo = std::make_shared<repository::OrderItemRepositoryImpl>(db);
    p->paymentRepo = std::make_shared<repository::PaymentRepositoryImpl>(db);
    p->paymentOrderItemRepo = std::make_shared<repository::PaymentOrderItemRepositoryImpl>(db);
    // Accounting.
    p->chartOfAccountTypeRepo = std::make_shared<repository::ChartOfAccountTypeRepositoryImpl>(db);
    p->chartOfAccountRepo = std::make_shared<repository::ChartOfAccountRepositoryImpl>(db);
    p->accountRepo = std::make_shared<repository::AccountRepositoryImpl>(db);
    // Two consumers follow: the vendor processor and the purchase order processor, which takes the
    // vendor store directly.
    p->vendorRepo = std::make_shared<repository::VendorRepositoryImpl>(db);
    p->purchaseOrderRepo = std::make_shared<repository::PurchaseOrderRepositoryImpl>(db);

    // Stage 2: processors.
    // A store that cannot be set up is reported and leaves every upload failing; start-up goes on.
    p->fileClient = client::NewFileClient(client::S3FileConfig(cfg.S3));
    // Depends on repositories and the transaction manager only, so it can come before all
    // processors. It has to come before purchaseOrderProcessor, which would otherwise be handed a
    // null pointer.
    p->inventoryMovementService = std::make_shared<service::InventoryMovementServiceImpl>(
        p->inventoryMovementRepo, p->ingredientRepo, p->txManager);
    // Ends up behind two services: authService for sign-in and tokens, and userService for user
    // management. Both therefore read users through the same rules.
    p->userProcessor = std::make_shared<processor::UserProcessorImpl>(p->userRepo, p->organizationRepo, p->outletRepo);
    // Reaches beyond its own table: it also takes the outlet and user stores, and the transaction
    // manager with which writes to several of them can succeed or fail together.
    p->organizationProcessor = std::make_shared<processor::OrganizationProcessorImpl>(
        p->organizationRepo, p->outletRepo, p->userRepo, p->txManager);
    p->outletProcessor = std::make_shared<processor::OutletProcessorImpl>(p->outletRepo);
    // Takes the outlet store beside its own, unlike the outlet processor above, which works on the
    // outlet store alone.
    p->outletSettingProcessor =
        std::make_shared<processor::OutletSettingProcessorImpl>(p->outletSettingRepo, p->outletRepo);
    p->categoryProcessor = std::make_shared<processor::CategoryProcessorImpl>(p->categoryRepo);
    // Holds the inventory and variant stores as well as the product one, plus the transaction
    // manager for work that spans them. It uses these stores directly and not the inventory or
    // variant processors, so rules added to those processors do not apply here by themselves.
    p->productProcessor = std::make_shared<processor::ProductProcessorImpl>(
        p->productRepo, p->categoryRepo, p->productVariantRepo, p->inventoryRepo, p->outletRepo, p->txManager);
    // Takes the product store but no transaction manager, in contrast to the product processor
    // above.
    p->productVariantProcessor =
        std::make_shared<processor::ProductVariantProcessorImpl>(p->productVariantRepo, p->productRepo);
    // Covers both kinds of stock, since it takes the product and the ingredient store. The
    // movement store is passed directly, next to the transaction manager, so a stock change and
    // its movement record can share one transaction.
    p->inventoryProcessor = std::make_shared<processor::InventoryProcessorImpl>(
        p->inventoryRepo, p->productRepo, p->outletRepo, p->ingredientRepo, p->inventoryMovementRepo, p->txManager);
    // Joins the two halves of a file: the database record in fileRepo and the object store behind
    // fileClient. The same client later goes to the report service, so both depend on one store
    // setup.
    p->fileProcessor = std::make_shared<processor::FileProcessorImpl>(p->fileRepo, p->fileClient);
    p->unitProcessor = std::make_shared<processor::UnitProcessorImpl>(p->unitRepo);
    // Needs the unit store next to its own; the unit processor above needs only the unit store.
    p->ingredientProcessor = std::make_shared<processor::IngredientProcessorImpl>(p->ingredientRepo, p->unitRepo);
    p->productRecipeProcessor = std::make_shared<processor::ProductRecipeProcessorImpl>(
        p->productRecipeRepo, p->productRepo, p->ingredientRepo, p->txManager);
    // A converter ties an ingredient to units, hence the two extra stores. The converter store
    // itself is also given to the purchase order processor further down.
    p->unitConverterProcessor = std::make_shared<processor::IngredientUnitConverterProcessorImpl>(
        p->unitConverterRepo, p->ingredientRepo, p->unitRepo);
    // Gets no transaction manager. The service built on top of it in stage 3 receives that
    // instead, so for this domain the transaction is a matter of the service layer.
    p->orderIngredientTransactionProcessor = std::make_shared<processor::OrderIngredientTransactionProcessorImpl>(
        p->orderIngredientTransactionRepo, p->productRecipeRepo, p->ingredientRepo, p->unitRepo);
    // Receives no transaction manager either. The order processor, to which it is handed next, has
    // one, so a caller that needs a split payment to be atomic has to open the transaction itself.
    p->splitBillProcessor = std::make_shared<processor::SplitBillProcessorImpl>(
        p->orderRepo, p->orderItemRepo, p->paymentRepo, p->paymentOrderItemRepo, p->outletRepo);
    // The collaborators are bundled in one struct and not passed as fifteen constructor arguments.
    // The braces carry no field names, so position decides: the order has to match the declaration
    // of OrderProcessorStores. Since the stores are unrelated types, two swapped entries are
    // normally stopped by the compiler. The split-bill processor is the one entry that is not a
    // store or the transaction manager.
    p->orderProcessor = std::make_shared<processor::OrderProcessorImpl>(processor::OrderProcessorStores{
        p->orderRepo, p->orderItemRepo, p->paymentRepo, p->productRepo, p->paymentMethodRepo, p->inventoryRepo,
        p->inventoryMovementRepo, p->productVariantRepo, p->outletRepo, p->txManager, p->productRecipeRepo,
        p->ingredientRepo, p->customerRepo, p->splitBillProcessor, p->paymentOrderItemRepo});
    p->paymentMethodProcessor = std::make_shared<processor::PaymentMethodProcessorImpl>(p->paymentMethodRepo);
    // Works on the customer store alone. The order processor above reads the same store directly
    // and does not go through this object.
    p->customerProcessor = std::make_shared<processor::CustomerProcessor>(p->customerRepo);
    // Sees both the tables and the link between tables and orders. The order service later takes
    // tableRepo but not tableOrderRepo.
    p->tableProcessor = std::make_shared<processor::TableProcessorImpl>(p->tableRepo, p->tableOrderRepo);
    // Accounting.
    p->chartOfAccountTypeProcessor = std::make_shared<processor::ChartOfAccountTypeProcessorImpl>(p->chartOfAccountTypeRepo);
    // The accounting processors form a chain: this one also takes the store of types, and the
    // account processor below also takes the store of charts. Each takes the neighbour's
    // repository and not its processor, so only stage 1 has to come first.
    p->chartOfAccountProcessor =
        std::make_shared<processor::ChartOfAccountProcessorImpl>(p->chartOfAccountRepo, p->chartOfAccountTypeRepo);
    p->accountProcessor = std::make_shared<processor::AccountProcessorImpl>(p->accountRepo, p->chartOfAccountRepo);
    p->vendorProcessor = std::make_shared<processor::VendorProcessorImpl>(p->vendorRepo);
    // The shared movement service; the transaction manager makes a receipt one unit of work.
    p->purchaseOrderProcessor = std::make_shared<processor::PurchaseOrderProcessorImpl>(
        p->purchaseOrderRepo, p->vendorRepo, p->ingredientRepo, p->unitRepo, p->fileRepo, p->inventoryMovementService,
        p->unitConverterRepo, p->txManager);
    // Both the store and the processor of vouchers hold a random source. The transaction manager
    // is passed along for steps that need more than one statement to hold together.
    p->voucherProcessor = std::make_shared<processor::VoucherProcessor>(p->voucherRepo, p->txManager,
                                                                        util::SystemRandom());

    // Stage 3: services.
    p->authService = std::make_shared<service::AuthServiceImpl>(p->userProcessor, cfg.jwt.token.Secret);
    // This and most of the services below wrap exactly one processor and take nothing else.
    // Exceptions are the order, order-ingredient and report services, which need further parts and
    // so depend on the order of the lines here.
    p->organizationService = std::make_shared<service::OrganizationServiceImpl>(p->organizationProcessor);
    p->outletService = std::make_shared<service::OutletServiceImpl>(p->outletProcessor);
    p->outletSettingService = std::make_shared<service::OutletSettingServiceImpl>(p->outletSettingProcessor);
    p->categoryService = std::make_shared<service::CategoryServiceImpl>(p->categoryProcessor);
    p->productService = std::make_shared<service::ProductServiceImpl>(p->productProcessor);
    p->productVariantService = std::make_shared<service::ProductVariantServiceImpl>(p->productVariantProcessor);
    p->inventoryService = std::make_shared<service::InventoryServiceImpl>(p->inventoryProcessor);
    p->fileService = std::make_shared<service::FileServiceImpl>(p->fileProcessor);
    p->unitService = std::make_shared<service::UnitServiceImpl>(p->unitProcessor);
    p->ingredientService = std::make_shared<service::IngredientServiceImpl>(p->ingredientProcessor);
    p->productRecipeService = std::make_shared<service::ProductRecipeServiceImpl>(p->productRecipeProcessor);
    p->unitConverterService = std::make_shared<service::IngredientUnitConverterServiceImpl>(p->unitConverterProcessor);
    // Pairs the processor with the transaction manager that the processor itself lacks. It has to
    // be built before orderService, its only user in this function.
    p->orderIngredientTransactionService = std::make_shared<service::OrderIngredientTransactionService>(
        p->orderIngredientTransactionProcessor, p->txManager);
    // The widest service: besides its processor it takes three repositories' worth of access
    // through tables, recipes and units, the order-ingredient service and the transaction manager.
    // An order can thus touch the table and the ingredient use around the processor's own work.
    // The order processor holds the same manager, so a change to transaction handling has to
    // consider both levels.
    p->orderService = std::make_shared<service::OrderServiceImpl>(
        p->orderProcessor, p->tableRepo, p->orderIngredientTransactionService, p->productRecipeRepo, p->unitRepo,
        p->txManager);
    // Built on the same processor as authService above, so a user changed here is seen by sign-in
    // through the same store.
    p->userService = std::make_shared<service::UserServiceImpl>(p->userProcessor);
    p->paymentMethodService = std::make_shared<service::PaymentMethodServiceImpl>(p->paymentMethodProcessor);
    p->customerService = std::make_shared<service::CustomerServiceImpl>(p->customerProcessor);
    p->tableService = std::make_shared<service::TableServiceImpl>(p->tableProcessor);
    // Accounting.
    p->chartOfAccountTypeService = std::make_shared<service::ChartOfAccountTypeServiceImpl>(p->chartOfAccountTypeProcessor);
    p->chartOfAccountService = std::make_shared<service::ChartOfAccountServiceImpl>(p->chartOfAccountProcessor);
    p->accountService = std::make_shared<service::AccountServiceImpl>(p->accountProcessor);
    p->vendorService = std::make_shared<service::VendorServiceImpl>(p->vendorProcessor);
    // Takes just the processor. The transaction around a receipt is handled one level down, where
    // the manager was passed in, so this layer does not need it.
    p->purchaseOrderService = std::make_shared<service::PurchaseOrderServiceImpl>(p->purchaseOrderProcessor);

    // Analytics and the daily report: store, rules and services (stages 1 to 3).
    p->analyticsRepo = std::make_shared<repository::AnalyticsRepositoryImpl>(db);
    // The analytics chain is built here from repository to service in one block. That is possible
    // because no earlier object depends on it; only the report service and two handlers come
    // after.
    p->analyticsProcessor = std::make_shared<processor::AnalyticsProcessorImpl>(p->analyticsRepo);
    p->analyticsService = std::make_shared<service::AnalyticsServiceImpl>(p->analyticsProcessor);
    // Combines a service, two repositories and the object-store client. It takes its figures from
    // analyticsService, so that must already exist, and it looks up organization and outlet in
    // their stores without their processors. When the client could not be set up, report uploads
    // fail just like file uploads.
    p->reportService = std::make_shared<service::ReportServiceImpl>(p->analyticsService, p->organizationRepo,
                                                                    p->outletRepo, p->fileClient);
    p->voucherService = std::make_shared<service::VoucherServiceImpl>(p->voucherProcessor);

    // Stage 4: validators.
    p->userValidator = std::make_shared<validator::UserValidatorImpl>();
    // Nothing is passed to the validators, so the checks can rest on the request alone. Rules that
    // need stored data belong to the processors, which hold the repositories.
    p->organizationValidator = std::make_shared<validator::OrganizationValidatorImpl>();
    // Some validators come from a factory function and others from make_shared. Both give a shared
    // pointer, and the handlers treat them the same way.
    p->outletValidator = validator::NewOutletValidator();
    p->categoryValidator = std::make_shared<validator::CategoryValidatorImpl>();
    p->productValidator = std::make_shared<validator::ProductValidatorImpl>();
    p->productVariantValidator = std::make_shared<validator::ProductVariantValidatorImpl>();
    p->inventoryValidator = std::make_shared<validator::InventoryValidatorImpl>();
    p->fileValidator = std::make_shared<validator::FileValidatorImpl>();
    p->unitConverterValidator = std::make_shared<validator::IngredientUnitConverterValidatorImpl>();
    p->orderIngredientTransactionValidator = std::make_shared<validator::OrderIngredientTransactionValidatorImpl>();
    p->orderValidator = std::make_shared<validator::OrderValidatorImpl>();
    p->paymentMethodValidator = validator::NewPaymentMethodValidator();
    p->customerValidator = validator::NewCustomerValidator();
    p->tableValidator = validator::NewTableValidator();
    // Accounting.
    p->accountValidator = std::make_shared<validator::AccountValidatorImpl>();
    p->vendorValidator = std::make_shared<validator::VendorValidatorImpl>();
    p->purchaseOrderValidator = std::make_shared<validator::PurchaseOrderValidatorImpl>();
    p->voucherValidator = std::make_shared<validator::VoucherValidatorImpl>();

    // Stage 5: the authentication middleware.
    p->authMiddleware = std::make_shared<middleware::AuthMiddleware>(p->authService);

    // Stage 6: the router with one handler per domain.
    router::Handlers h;
    // Takes no argument, so it answers without any service or database behind it that was wired
    // here.
    h.healthHandler = std::make_shared<handler::HealthHandler>();
    // Shares authService with the middleware built in stage 5. Tokens handled by the sign-in
    // routes and tokens checked on protected routes therefore depend on the same secret.
    h.authHandler = std::make_shared<handler::AuthHandler>(p->authService);
    // The usual pattern: a handler gets the service for its domain and the validator for its
    // requests. Both come from p, so they are shared with it and not owned by the handler alone.
    h.userHandler = std::make_shared<handler::UserHandler>(p->userService, p->userValidator);
    h.organizationHandler =
        std::make_shared<handler::OrganizationHandler>(p->organizationService, p->organizationValidator);
    h.outletHandler = std::make_shared<handler::OutletHandler>(p->outletService, p->outletValidator);
    // Receives no validator. The same holds for the unit, ingredient, product recipe, analytics
    // and the two chart of account handlers, so for these the constructor offers no place for one
    // until it is extended.
    h.outletSettingHandler = std::make_shared<handler::OutletSettingHandlerImpl>(p->outletSettingService);
    h.categoryHandler = std::make_shared<handler::CategoryHandler>(p->categoryService, p->categoryValidator);
    h.productHandler = std::make_shared<handler::ProductHandler>(p->productService, p->productValidator);
    h.inventoryHandler = std::make_shared<handler::InventoryHandler>(p->inventoryService, p->inventoryValidator);
    h.fileHandler = std::make_shared<handler::FileHandler>(p->fileService, p->fileValidator);
    h.unitHandler = std::make_shared<handler::UnitHandler>(p->unitService);
    h.ingredientHandler = std::make_shared<handler::IngredientHandler>(p->ingredientService);
    h.productRecipeHandler = std::make_shared<handler::ProductRecipeHandler>(p->productRecipeService);
    h.unitConverterHandler = std::make_shared<handler::IngredientUnitConverterHandler>(p->unitConverterService,
                                                                                      p->unitConverterValidator);
    // The handler's own service over the same processor and transaction manager.
    h.orderIngredientTransactionHandler = std::make_shared<handler::OrderIngredientTransactionHandler>(
        std::make_shared<service::OrderIngredientTransactionService>(p->orderIngredientTransactionProcessor,
                                                                     p->txManager),
        p->orderIngredientTransactionValidator);
    // Gives the handler the order service only. Split bills, recipes and table access are reached
    // through that service and not from here.
    h.orderHandler = std::make_shared<handler::OrderHandler>(p->orderService, p->orderValidator);

    // Analytics and the daily report.
    h.analyticsHandler = std::make_shared<handler::AnalyticsHandler>(p->analyticsService);
    // Takes the user service in place of a validator. Together with the report service it is the
    // only handler here with two services.
    h.reportHandler = std::make_shared<handler::ReportHandler>(p->reportService, p->userService);

    h.paymentMethodHandler =
        std::make_shared<handler::PaymentMethodHandler>(p->paymentMethodService, p->paymentMethodValidator);
    h.customerHandler = std::make_shared<handler::CustomerHandler>(p->customerService, p->customerValidator);
    h.tableHandler = std::make_shared<handler::TableHandler>(p->tableService, p->tableValidator);
    // Accounting.
    h.chartOfAccountTypeHandler = std::make_shared<handler::ChartOfAccountTypeHandler>(p->chartOfAccountTypeService);
    // Like the type handler above it works without a validator, whereas the account handler below
    // has one.
    h.chartOfAccountHandler = std::make_shared<handler::ChartOfAccountHandler>(p->chartOfAccountService);
    h.accountHandler = std::make_shared<handler::AccountHandler>(p->accountService, p->accountValidator);

    h.vendorHandler = std::make_shared<handler::VendorHandler>(p->vendorService, p->vendorValidator);
    h.purchaseOrderHandler =
        std::make_shared<handler::PurchaseOrderHandler>(p->purchaseOrderService, p->purchaseOrderValidator);
    // The last handler to be set. A new domain needs its line before the move below; a field of h
    // that is not assigned reaches the router unset.
    h.voucherHandler = std::make_shared<handler::VoucherHandler>(p->voucherService, p->voucherValidator);

    // The handlers are moved, so h must not be used after this line. The router gets the
    // middleware as a separate argument, not as a handler, and its routes are not built yet: that
    // happens when engine() calls Init().
    router_ = std::make_unique<router::Router>(cfg, std::move(h), p->authMiddleware);
    // Comes last because p is empty after the move, and the line above still reads
    // p->authMiddleware. From here on App keeps the components for its own lifetime.
    parts_ = std::move(p);
    // A failed object-store setup does not show up here, since start-up goes on without it.
    return ok();
}

// Gives a reference to the engine that App keeps, so the reference is valid only while the App
// lives and must not be deleted by the caller.
web::Engine& App::engine() {
    // Init() runs on the first call only, and later calls reuse engine_. router_ is dereferenced
    // without a check, so Initialize must have finished. There is no lock, so the first call has
    // to be complete before other threads use this method. Once engine_ is set, running Initialize
    // again does not change what is returned.
    if (!engine_) engine_ = router_->Init();
    return *engine_;
}

}  // namespace pos::app
