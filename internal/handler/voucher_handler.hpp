#pragma once
// HTTP handlers of the voucher routes: the spin and rows draws, one voucher by
// id or by code, and the paged list. Every reply is the envelope; every error
// names the entity "request".

#include <memory>

#include "internal/service/voucher_service.hpp"
#include "internal/validator/voucher_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class VoucherHandler {
public:
    VoucherHandler(std::shared_ptr<service::VoucherService> voucherService,
                   std::shared_ptr<validator::VoucherValidator> voucherValidator)
        : voucherService_(std::move(voucherService)), voucherValidator_(std::move(voucherValidator)) {}

    void GetRandomVouchersForSpin(web::Context& c);   // GET /vouchers/spin
    void GetRandomVouchersByRows(web::Context& c);    // GET /vouchers/rows (marks winners)
    void ListVouchers(web::Context& c);               // GET /vouchers
    void GetVoucherByID(web::Context& c);             // GET /vouchers/:id
    void GetVoucherByCode(web::Context& c);           // GET /vouchers/code/:code

private:
    std::shared_ptr<service::VoucherService> voucherService_;
    std::shared_ptr<validator::VoucherValidator> voucherValidator_;
};

}  // namespace pos::handler
