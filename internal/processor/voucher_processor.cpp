/*
 * Serves voucher reads and the two random draws. The reads and the spin go straight to the
 * repository and map what comes back, while the draw by rows does its reading and marking inside
 * one transaction and builds its response along the way. Requested sizes are clamped before the
 * draws reach the repository, but the paged list passes its page and limit on without clamping.
 */
#include "internal/processor/voucher_processor.hpp"

#include <utility>

#include "internal/logger/logger.hpp"
#include "internal/mappers/voucher_mapper.hpp"
#include "internal/models/paginated_response.hpp"
#include "internal/util/shapes.hpp"

namespace pos::processor {

Result<models::ListVouchersForSpinResponse> VoucherProcessor::GetRandomVouchersForSpin(
    const appcontext::Context& ctx, const models::ListVouchersForSpinRequest& req) {
    // Bounds the size of the draw whatever the request asks for: 0 gives 10, 30 stays 30 and 75
    // gives 50.
    const std::int64_t limit = models::ClampLimit(req.limit, {.fallback = 10, .max = 50, .above_max = 50});
    auto vouchers = voucherRepo_->GetRandomVouchers(ctx, limit);
    if (!vouchers) return fail(vouchers.error().wrap("failed to get random vouchers"));
    models::ListVouchersForSpinResponse out;
    out.vouchers.reserve(vouchers->size());
    for (const auto& v : *vouchers) out.vouchers.push_back(mappers::VoucherToSpinResponse(v));
    // Counts the vouchers really drawn, which can be fewer than the limit.
    out.count = static_cast<std::int64_t>(out.vouchers.size());
    return out;
}

Result<models::VoucherResponse> VoucherProcessor::GetVoucherByID(const appcontext::Context& ctx, std::int64_t id) {
    auto v = voucherRepo_->GetByID(ctx, id);
    if (!v) return fail(v.error().wrap("voucher not found"));
    return mappers::VoucherToResponse(*v);
}

Result<models::VoucherResponse> VoucherProcessor::GetVoucherByCode(const appcontext::Context& ctx,
                                                                   const std::string& code) {
    auto v = voucherRepo_->GetByVoucherCode(ctx, code);
    if (!v) return fail(v.error().wrap("voucher not found"));
    return mappers::VoucherToResponse(*v);
}

Result<models::PaginatedVoucherResponse> VoucherProcessor::ListVouchers(const appcontext::Context& ctx,
                                                                        std::int64_t page, std::int64_t limit) {
    // The repository wants an offset and not a page number, so the page is converted here. The
    // result is a pair: the rows of the page, then the total count.
    auto listed = voucherRepo_->List(ctx, util::page_offset(page, limit), limit);
    if (!listed) return fail(listed.error().wrap("failed to list vouchers"));
    models::PaginatedVoucherResponse out;
    out.data.reserve(listed->first.size());
    for (const auto& v : listed->first) out.data.push_back(mappers::VoucherToResponse(v));
    out.total_count = listed->second;
    out.page = page;
    out.limit = limit;
    out.total_pages = util::total_pages(listed->second, limit);
    return out;
}

Result<models::ListVouchersByRowsResponse> VoucherProcessor::GetRandomVouchersByRows(
    const appcontext::Context& ctx, const models::ListVouchersByRowsRequest& req) {
    // A request for 0 rows deals 4, one for 7 deals 7 and one for 25 deals 10.
    const std::int64_t rows = models::ClampLimit(req.rows, {.fallback = 4, .max = 10, .above_max = 10});

    models::ListVouchersByRowsResponse out;
    // The repository calls inside take tx and not the outer ctx; with ctx they would not be tied
    // to this transaction.
    auto st = txManager_->WithTransaction(ctx, [&](const appcontext::Context& tx) -> Status {
        auto dealt = voucherRepo_->GetRandomVouchersByRows(tx, rows, req.winner_number);
        if (!dealt) return fail(dealt.error().wrap("failed to get random vouchers by rows"));
        // Starts from an empty response, so that running the body again could not add rows or
        // totals twice.
        out = models::ListVouchersByRowsResponse{};
        for (std::size_t i = 0; i < dealt->size(); ++i) {
            auto& row = (*dealt)[i];
            if (!row.empty()) {
                // The index is drawn from 0 up to size - 1, which is why an empty row must be
                // skipped first. The reference lets the flag below reach the row itself.
                auto& winner = row[static_cast<std::size_t>(rng_.Intn(static_cast<std::int64_t>(row.size())))];
                if (auto marked = voucherRepo_->MarkAsWinner(tx, winner.id); !marked) {
                    logger::Stdout("Failed to mark voucher " + std::to_string(winner.id) +
                                   " as winner: " + marked.error().text());
                    // Nothing of this draw stays marked: a row never lacks its winner.
                    return fail(marked.error().wrap("failed to mark voucher " + std::to_string(winner.id) +
                                                    " as winner"));
                }
                // The row was read before the mark was written, so the copy in memory is brought
                // up to date before it is mapped.
                winner.is_winner = true;
            }
            models::VoucherRow view;
            // Row numbers start at 1: index 0 becomes row 1. An empty row is still listed, with
            // its number and no vouchers.
            view.row_number = static_cast<std::int64_t>(i) + 1;
            view.vouchers.reserve(row.size());
            for (const auto& v : row) view.vouchers.push_back(mappers::VoucherToSpinResponse(v));
            out.total_vouchers += static_cast<std::int64_t>(row.size());
            out.rows.push_back(std::move(view));
        }
        // This is the clamped number of rows asked for, not a count of the rows that hold
        // vouchers.
        out.total_rows = rows;
        return ok();
    });
    // Errors from the body already carry their text, so they are passed on without another wrap.
    if (!st) return fail(st.error());
    return out;
}

}  // namespace pos::processor
