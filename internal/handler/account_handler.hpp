#pragma once
// HTTP handlers of the account routes. Beyond path ids, JSON decoding, the list
// query and the balance amount nothing is checked here: the rules decide.

#include <memory>

#include "internal/service/account_service.hpp"
#include "internal/validator/account_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class AccountHandler {
public:
    AccountHandler(std::shared_ptr<service::AccountService> accountService,
                   std::shared_ptr<validator::AccountValidator> accountValidator)
        : accountService_(std::move(accountService)), accountValidator_(std::move(accountValidator)) {}

    void CreateAccount(web::Context& c);                 // POST /accounts
    void ListAccounts(web::Context& c);                  // GET /accounts
    void GetAccountByID(web::Context& c);                // GET /accounts/:id
    void UpdateAccount(web::Context& c);                 // PUT /accounts/:id
    void DeleteAccount(web::Context& c);                 // DELETE /accounts/:id
    void GetAccountsByOrganization(web::Context& c);     // GET /accounts/organization/:organization_id
    void GetAccountsByChartOfAccount(web::Context& c);   // GET /accounts/chart-of-account/:chart_of_account_id
    void UpdateAccountBalance(web::Context& c);          // PUT /accounts/:id/balance
    void GetAccountBalance(web::Context& c);             // GET /accounts/:id/balance

private:
    std::shared_ptr<service::AccountService> accountService_;
    std::shared_ptr<validator::AccountValidator> accountValidator_;
};

}  // namespace pos::handler
