/*
 * Builds and runs the SQL that stores purchase orders with their lines and attachment links, and
 * turns the rows back into entities. Each repository method opens a session through db_->run,
 * executes one of the statements below and passes the rows to a scan function. Reads that return
 * related data go through load_relations, which fetches vendors, lines and links for the whole set
 * of orders with one statement each and hands them out by id. Create and Update share one
 * parameter order, built in po_params, so the two statements and that function have to change
 * together.
 */
#include "internal/repository/purchase_order_repository.hpp"

#include <map>
#include <string>

#include "internal/db/statement.hpp"
#include "internal/repository/columns.hpp"
#include "internal/repository/scan.hpp"
#include "internal/repository/file_repository.hpp"
#include "internal/repository/ingredient_repository.hpp"
#include "internal/repository/product_repository.hpp"
#include "internal/repository/unit_repository.hpp"
#include "internal/repository/vendor_repository.hpp"
#include "internal/util/calendar_date.hpp"

namespace pos::repository {

namespace {

// Dates are read as their YYYY-MM-DD text and held as midnight UTC.
#define PO_COLUMNS                                                                                              \
    "id, organization_id, vendor_id, po_number, transaction_date::text AS transaction_date, "                  \
    "due_date::text AS due_date, reference, status, message, total_amount, created_at, updated_at"

// Holds the column list past the #undef below, for List, which hands it to PagedQuery at run time.
// The statements use the macro itself because adjacent string literals join at compile time.
constexpr const char* kPOColumns = PO_COLUMNS;
constexpr const char* kItemColumns =
    "id, purchase_order_id, ingredient_id, description, quantity, unit_id, amount, created_at, updated_at";
constexpr const char* kAttachmentColumns = "id, purchase_order_id, file_id, created_at";

// A joined row carries several columns of the same name, such as id and created_at. The prefixes
// give each related table its own aliases, so the ingredient's id is read as i_id, the unit's as
// u_id and the file's as f_id, beside the plain id of the line or link.
constexpr const char* kIngredientPrefix = "i_";
constexpr const char* kUnitPrefix = "u_";
constexpr const char* kFilePrefix = "f_";

// The numbering $1 to $10 matches kUpdatePO: seven values from po_params, then status, message and
// total_amount. Both times are now(), which PostgreSQL fixes at the start of the transaction, so
// orders inserted in one transaction share the same created_at.
const db::Statement kInsertPO{
    "purchase_order_insert",
    "INSERT INTO purchase_orders (id, organization_id, vendor_id, po_number, transaction_date, due_date, reference, "
    "status, message, total_amount, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5::date, $6::date, $7, $8, $9, $10, now(), now()) RETURNING " PO_COLUMNS};
// Lines and links take the time of their own insertion, so they read back in
// the order they were written even within one transaction.
const db::Statement kInsertItem{
    "purchase_order_item_insert",
    std::string("INSERT INTO purchase_order_items (id, purchase_order_id, ingredient_id, description, quantity, "
                "unit_id, amount, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, clock_timestamp(), clock_timestamp()) RETURNING ") +
        kItemColumns};
const db::Statement kInsertAttachment{
    "purchase_order_attachment_insert",
    std::string("INSERT INTO purchase_order_attachments (id, purchase_order_id, file_id, created_at) "
                "VALUES ($1, $2, $3, clock_timestamp()) RETURNING ") +
        kAttachmentColumns};
// The organization condition means that another organization's order is left alone even when its
// id is known.
const db::Statement kDeletePO{"purchase_order_delete",
                              "DELETE FROM purchase_orders WHERE id = $1 AND organization_id = $2"};
// Selects by order id alone, as does the delete of links below, so the caller must have checked
// the order's organization first.
const db::Statement kDeleteItemsOfPO{"purchase_order_items_delete",
                                     "DELETE FROM purchase_order_items WHERE purchase_order_id = $1"};
const db::Statement kDeleteAttachmentsOfPO{"purchase_order_attachments_delete",
                                           "DELETE FROM purchase_order_attachments WHERE purchase_order_id = $1"};
const db::Statement kSelectPOById{
    "purchase_order_by_id",
    "SELECT " PO_COLUMNS " FROM purchase_orders WHERE id = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
// FOR UPDATE makes other transactions that want to change or lock this row wait until the holder's
// transaction ends, so what was read stays true until then.
const db::Statement kLockPOById{
    "purchase_order_lock_by_id",
    "SELECT " PO_COLUMNS " FROM purchase_orders WHERE id = $1 AND organization_id = $2 FOR UPDATE"};
// The number is compared exactly, case included. If several orders of the organization carried it,
// the one with the lowest id would be returned.
const db::Statement kSelectPOByNumber{
    "purchase_order_by_number",
    "SELECT " PO_COLUMNS
    " FROM purchase_orders WHERE po_number = $1 AND organization_id = $2 ORDER BY id LIMIT 1"};
const db::Statement kSelectPOsByStatus{
    "purchase_orders_by_status",
    "SELECT " PO_COLUMNS " FROM purchase_orders WHERE organization_id = $1 AND status = $2 ORDER BY created_at, id"};
// The due date is compared with an instant, so it counts as its midnight in the session's time
// zone: at 09:00 on the 10th, an order due on the 10th already matches. Orders in a status outside
// the three listed are left out however old they are.
const db::Statement kSelectOverduePOs{
    "purchase_orders_overdue",
    "SELECT " PO_COLUMNS
    " FROM purchase_orders WHERE organization_id = $1 AND due_date < $2::timestamptz"
    " AND status IN ('draft', 'sent', 'approved') ORDER BY due_date, id"};
// The id and organization only select the row and are not written, so an order cannot move to
// another organization here. RETURNING gives a row back only when one matched, which is how Update
// notices a missing order.
const db::Statement kUpdatePO{
    "purchase_order_update",
    "UPDATE purchase_orders SET vendor_id = $3, po_number = $4, transaction_date = $5::date, due_date = $6::date, "
    "reference = $7, status = $8, message = $9, total_amount = $10, updated_at = now() "
    "WHERE id = $1 AND organization_id = $2 RETURNING " PO_COLUMNS};
// Has no RETURNING, so a call that matches no order looks the same to UpdateStatus as one that
// changed a row.
const db::Statement kUpdatePOStatus{
    "purchase_order_update_status",
    "UPDATE purchase_orders SET status = $3, updated_at = now() WHERE id = $1 AND organization_id = $2"};

// Related rows of a set of orders, each read by id alone.
const db::Statement kSelectVendorsByIds{"purchase_order_vendors",
                                        std::string("SELECT ") + kVendorColumns +
                                            " FROM vendors WHERE id = ANY($1::uuid[])"};
// LEFT JOIN keeps a line whose ingredient or unit is not found; its prefixed columns then come
// back null. The sort runs across all the requested orders together, which still leaves the lines
// of any single order in the order they were written.
const db::Statement kSelectItemsOfPOs{
    "purchase_order_items_of",
    "SELECT " + QualifiedColumns("purchase_order_items", kItemColumns) + ", " +
        QualifiedColumns("ingredients", kIngredientColumns, kIngredientPrefix) + ", " +
        QualifiedColumns("units", kUnitColumns, kUnitPrefix) +
        " FROM purchase_order_items"
        " LEFT JOIN ingredients ON ingredients.id = purchase_order_items.ingredient_id"
        " LEFT JOIN units ON units.id = purchase_order_items.unit_id"
        " WHERE purchase_order_items.purchase_order_id = ANY($1::uuid[])"
        " ORDER BY purchase_order_items.created_at, purchase_order_items.id"};
// As with the lines, a link whose file row is absent is still returned, with null f_ columns.
const db::Statement kSelectAttachmentsOfPOs{
    "purchase_order_attachments_of",
    "SELECT " + QualifiedColumns("purchase_order_attachments", kAttachmentColumns) + ", " +
        QualifiedColumns("files", kFileColumns, kFilePrefix) +
        " FROM purchase_order_attachments"
        " LEFT JOIN files ON files.id = purchase_order_attachments.file_id"
        " WHERE purchase_order_attachments.purchase_order_id = ANY($1::uuid[])"
        " ORDER BY purchase_order_attachments.created_at, purchase_order_attachments.id"};

#undef PO_COLUMNS

// Fills the order's own columns only. Vendor, items and attachments stay unset until
// load_relations adds them.
entities::PurchaseOrder ScanPurchaseOrderRow(const db::Row& row, std::string_view prefix = "") {
    RowReader r(row, prefix);
    auto date = [&](std::string_view col) {
        // Text that does not parse as a calendar date becomes the default timestamp instead of
        // failing the whole read.
        return util::ParseCalendarDate(r.text(col)).value_or(util::Timestamp{});
    };
    entities::PurchaseOrder po;
    po.id = r.uuid("id");
    po.organization_id = r.uuid("organization_id");
    po.vendor_id = r.uuid("vendor_id");
    po.po_number = r.text("po_number");
    po.transaction_date = date("transaction_date");
    po.due_date = date("due_date");
    po.reference = r.opt_text("reference");
    po.status = r.text("status");
    po.message = r.opt_text("message");
    po.total_amount = r.number("total_amount");
    po.created_at = r.time("created_at");
    po.updated_at = r.time("updated_at");
    return po;
}

entities::PurchaseOrderItem ScanPurchaseOrderItemRow(const db::Row& row, std::string_view prefix = "") {
    RowReader r(row, prefix);
    entities::PurchaseOrderItem it;
    it.id = r.uuid("id");
    it.purchase_order_id = r.uuid("purchase_order_id");
    it.ingredient_id = r.uuid("ingredient_id");
    it.description = r.opt_text("description");
    it.quantity = r.number("quantity");
    it.unit_id = r.uuid("unit_id");
    it.amount = r.number("amount");
    it.created_at = r.time("created_at");
    it.updated_at = r.time("updated_at");
    return it;
}

// A line with its ingredient and unit, as kSelectItemsOfPOs reads it.
Result<entities::PurchaseOrderItem> ScanPurchaseOrderItemWithRelationsRow(const db::Row& row,
                                                                           std::string_view prefix = "") {
    auto it = ScanPurchaseOrderItemRow(row, prefix);
    // This reader has no prefix because the names tested below already include theirs.
    RowReader r(row);
    // A null i_id means the LEFT JOIN found no ingredient, so the line keeps its ingredient unset.
    // Without the test, a row of nulls would be scanned as if it were a real ingredient.
    if (!r.is_null(std::string(kIngredientPrefix) + "id")) {
        auto ingredient = ScanIngredientRow(row, kIngredientPrefix);
        // An ingredient that cannot be read fails the line, not just its relation.
        if (!ingredient) return fail(ingredient.error());
        it.ingredient = std::move(*ingredient);
    }
    if (!r.is_null(std::string(kUnitPrefix) + "id")) it.unit = ScanUnitRow(row, kUnitPrefix);
    return it;
}

entities::PurchaseOrderAttachment ScanPurchaseOrderAttachmentRow(const db::Row& row, std::string_view prefix = "") {
    RowReader r(row, prefix);
    entities::PurchaseOrderAttachment a;
    a.id = r.uuid("id");
    a.purchase_order_id = r.uuid("purchase_order_id");
    a.file_id = r.uuid("file_id");
    a.created_at = r.time("created_at");
    return a;
}

// A link with its file, as kSelectAttachmentsOfPOs reads it.
Result<entities::PurchaseOrderAttachment> ScanPurchaseOrderAttachmentWithFileRow(const db::Row& row,
                                                                                 std::string_view prefix = "") {
    auto a = ScanPurchaseOrderAttachmentRow(row, prefix);
    // The same test as for ingredients: a null f_id means no file was joined, and the link is
    // returned without one.
    if (!RowReader(row).is_null(std::string(kFilePrefix) + "id")) {
        auto file = ScanFileRow(row, kFilePrefix);
        if (!file) return fail(file.error());
        a.file = std::move(*file);
    }
    return a;
}

// Takes a list so that the lines of many orders cost one statement. The result is one flat list,
// and purchase_order_id tells which order a line belongs to.
Result<std::vector<entities::PurchaseOrderItem>> read_items(db::Session& s, const std::vector<util::Uuid>& po_ids) {
    return ScanRows(s.exec(kSelectItemsOfPOs, db::Params().add(UuidArrayParam(po_ids))),
                    ScanPurchaseOrderItemWithRelationsRow);
}

// Gives each order its vendor and lines and, with attachments, its links.
Status load_relations(db::Session& s, std::vector<entities::PurchaseOrder>& pos, bool with_attachments) {
    // No orders means nothing to relate, so no statement is sent.
    if (pos.empty()) return ok();
    std::vector<util::Uuid> po_ids, vendor_ids;
    std::map<util::Uuid, std::size_t> index;
    for (std::size_t i = 0; i < pos.size(); ++i) {
        po_ids.push_back(pos[i].id);
        vendor_ids.push_back(pos[i].vendor_id);
        // Maps an order's id to its position, so that rows read for the whole set can be handed to
        // their order. The positions hold because pos is not resized or reordered below.
        index[pos[i].id] = i;
        // Creates an empty list up front, so an order without lines shows an empty list and not an
        // unset one. Attachments get the same only when asked for; otherwise they stay unset,
        // which tells "not loaded" apart from "none".
        pos[i].items.emplace();
        if (with_attachments) pos[i].attachments.emplace();
    }
    std::map<util::Uuid, entities::Vendor> vendors;
    // Orders may share a vendor, so vendor_ids can hold repeats. ANY still returns each matching
    // vendor row once.
    auto vendor_rows =
        ScanRows(s.exec(kSelectVendorsByIds, db::Params().add(UuidArrayParam(vendor_ids))), ScanVendorRow);
    if (!vendor_rows) return fail(vendor_rows.error());
    for (auto& v : *vendor_rows) vendors.emplace(v.id, std::move(v));
    for (auto& po : pos) {
        // Copied and not moved, since a later order may need the same vendor. An order whose
        // vendor was not found keeps vendor unset.
        if (auto it = vendors.find(po.vendor_id); it != vendors.end()) po.vendor = it->second;
    }
    auto items = read_items(s, po_ids);
    if (!items) return fail(items.error());
    // The statement returns only lines of the ids in po_ids, so the lookup in index finds an
    // existing entry. With order A at 0 and B at 1, rows A1, B1, A2 leave A with A1, A2 and B with
    // B1.
    for (auto& it : *items) pos[index[it.purchase_order_id]].items->push_back(std::move(it));
    if (!with_attachments) return ok();
    auto attachments = ScanRows(s.exec(kSelectAttachmentsOfPOs, db::Params().add(UuidArrayParam(po_ids))),
                                ScanPurchaseOrderAttachmentWithFileRow);
    if (!attachments) return fail(attachments.error());
    for (auto& a : *attachments) pos[index[a.purchase_order_id]].attachments->push_back(std::move(a));
    return ok();
}

using POList = std::vector<entities::PurchaseOrder>;

// Scans the orders first, since their ids and vendor ids drive the related reads, then loads those
// in the same session. A failure in either step fails the whole result, so no partly loaded list
// is returned.
Result<POList> read_loaded(db::Session& s, const db::Rows& rows, bool with_attachments) {
    auto out = ScanRows(rows, ScanPurchaseOrderRow);
    if (!out) return fail(out.error());
    if (auto st = load_relations(s, *out, with_attachments); !st) return fail(st.error());
    return out;
}

// Gives $1 to $7 in the order kInsertPO and kUpdatePO expect; callers must then add status,
// message and total_amount as $8 to $10. Dates go as calendar text for the ::date casts, so no
// time of day reaches the database.
db::Params po_params(const entities::PurchaseOrder& po) {
    db::Params p;
    p.add(po.id)
        .add(po.organization_id)
        .add(po.vendor_id)
        .add(po.po_number)
        .add(util::FormatCalendarDate(po.transaction_date))
        .add(util::FormatCalendarDate(po.due_date))
        .add(po.reference);
    return p;
}

}  // namespace

Status PurchaseOrderRepositoryImpl::Create(const appcontext::Context& ctx, entities::PurchaseOrder& po) {
    // Runs before the insert because the statement sends the id and the table row is created with
    // it.
    po.BeforeCreate();
    auto stored = db_->run<entities::PurchaseOrder>(ctx, [&](db::Session& s) -> Result<entities::PurchaseOrder> {
        auto p = po_params(po);
        p.add(po.status).add(po.message).add(po.total_amount);
        return ScanOne(s.exec(kInsertPO, p), ScanPurchaseOrderRow);
    });
    if (!stored) return fail(stored.error());
    // The whole record is replaced by the stored row, so a vendor, lines or links the caller had
    // set on it are gone afterwards. On failure this line is not reached.
    po = std::move(*stored);
    return ok();
}

Status PurchaseOrderRepositoryImpl::CreateAttachment(const appcontext::Context& ctx,
                                                     entities::PurchaseOrderAttachment& a) {
    a.BeforeCreate();
    auto stored = db_->run<entities::PurchaseOrderAttachment>(
        ctx, [&](db::Session& s) -> Result<entities::PurchaseOrderAttachment> {
            return ScanOne(s.exec(kInsertAttachment, db::Params().add(a.id).add(a.purchase_order_id).add(a.file_id)),
                           ScanPurchaseOrderAttachmentRow);
        });
    if (!stored) return fail(stored.error());
    // The stored row has no file attached, so a file the caller had set on the link is dropped.
    a = std::move(*stored);
    return ok();
}

Status PurchaseOrderRepositoryImpl::CreateItem(const appcontext::Context& ctx, entities::PurchaseOrderItem& it) {
    it.BeforeCreate();
    auto stored = db_->run<entities::PurchaseOrderItem>(ctx, [&](db::Session& s) -> Result<entities::PurchaseOrderItem> {
        return ScanOne(s.exec(kInsertItem, db::Params()
                                               .add(it.id)
                                               .add(it.purchase_order_id)
                                               .add(it.ingredient_id)
                                               .add(it.description)
                                               .add(it.quantity)
                                               .add(it.unit_id)
                                               .add(it.amount)),
                       ScanPurchaseOrderItemRow);
    });
    if (!stored) return fail(stored.error());
    // Replaces the line with its stored columns, including the times set by the database;
    // ingredient and unit are unset afterwards.
    it = std::move(*stored);
    return ok();
}

Status PurchaseOrderRepositoryImpl::Delete(const appcontext::Context& ctx, const util::Uuid& id,
                                           const util::Uuid& organization_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // The number of deleted rows is not looked at, so an id that matches nothing in the
        // organization also returns ok.
        s.exec(kDeletePO, db::Params().add(id).add(organization_id));
        return ok();
    });
}

Status PurchaseOrderRepositoryImpl::DeleteAttachmentsByPurchaseOrderID(const appcontext::Context& ctx,
                                                                       const util::Uuid& purchase_order_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // An order without links is not an error; the delete then removes nothing.
        s.exec(kDeleteAttachmentsOfPO, db::Params().add(purchase_order_id));
        return ok();
    });
}

Status PurchaseOrderRepositoryImpl::DeleteItemsByPurchaseOrderID(const appcontext::Context& ctx,
                                                                 const util::Uuid& purchase_order_id) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        s.exec(kDeleteItemsOfPO, db::Params().add(purchase_order_id));
        return ok();
    });
}

Result<entities::PurchaseOrder> PurchaseOrderRepositoryImpl::GetByIDAndOrganizationID(
    const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) {
    return db_->run<entities::PurchaseOrder>(ctx, [&](db::Session& s) -> Result<entities::PurchaseOrder> {
        auto list = read_loaded(s, s.exec(kSelectPOById, db::Params().add(id).add(organization_id)), true);
        if (!list) return fail(list.error());
        // An unknown id and an order of another organization both give an empty list here, so the
        // caller cannot tell them apart. read_loaded has sent no related statements in that case.
        if (list->empty()) return fail(Error::not_found());
        return std::move(list->front());
    });
}

Result<entities::PurchaseOrder> PurchaseOrderRepositoryImpl::LockByIDAndOrganizationID(
    const appcontext::Context& ctx, const util::Uuid& id, const util::Uuid& organization_id) {
    return db_->run<entities::PurchaseOrder>(ctx, [&](db::Session& s) -> Result<entities::PurchaseOrder> {
        // Returns the bare row: vendor, lines and links are not loaded and their rows are not
        // locked.
        return ScanOne(s.exec(kLockPOById, db::Params().add(id).add(organization_id)), ScanPurchaseOrderRow);
    });
}

Result<entities::PurchaseOrder> PurchaseOrderRepositoryImpl::GetByPONumber(const appcontext::Context& ctx,
                                                                           const std::string& po_number,
                                                                           const util::Uuid& organization_id) {
    return db_->run<entities::PurchaseOrder>(ctx, [&](db::Session& s) -> Result<entities::PurchaseOrder> {
        return ScanOne(s.exec(kSelectPOByNumber, db::Params().add(po_number).add(organization_id)),
                       ScanPurchaseOrderRow);
    });
}

Result<std::vector<entities::PurchaseOrder>> PurchaseOrderRepositoryImpl::GetByStatus(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const std::string& status) {
    return db_->run<POList>(ctx, [&](db::Session& s) -> Result<POList> {
        // The false leaves attachments unset on each order. No match gives an empty list, not an
        // error.
        return read_loaded(s, s.exec(kSelectPOsByStatus, db::Params().add(organization_id).add(status)), false);
    });
}

Result<std::vector<entities::PurchaseOrderItem>> PurchaseOrderRepositoryImpl::GetItemsByPurchaseOrderID(
    const appcontext::Context& ctx, const util::Uuid& purchase_order_id) {
    return db_->run<std::vector<entities::PurchaseOrderItem>>(
        ctx, [&](db::Session& s) -> Result<std::vector<entities::PurchaseOrderItem>> {
            // The braces make a list of one id, reusing the statement of the full load. An order
            // that does not exist gives an empty list, the same as one without lines.
            return read_items(s, {purchase_order_id});
        });
}

Result<std::vector<entities::PurchaseOrder>> PurchaseOrderRepositoryImpl::GetOverdue(
    const appcontext::Context& ctx, const util::Uuid& organization_id) {
    return db_->run<POList>(ctx, [&](db::Session& s) -> Result<POList> {
        // The current time comes from this process and not from the database's now().
        return read_loaded(
            s, s.exec(kSelectOverduePOs, db::Params().add(organization_id).add(util::now_local())), false);
    });
}

Result<PagedRows<entities::PurchaseOrder>> PurchaseOrderRepositoryImpl::List(
    const appcontext::Context& ctx, const util::Uuid& organization_id, const models::PurchaseOrderFilters& filters,
    std::int64_t page, std::int64_t limit) {
    PagedQuery q("purchase_orders", kPOColumns);
    // Set before any filter, so the page and its filters stay within one organization.
    q.where("organization_id = {p}", organization_id);
    // One group beside the organization condition, so no other organization's row can match.
    if (filters.search && !filters.search->empty()) {
        // Both {p} marks stand for the single value given, so a search for "ab" looks for "%ab%"
        // in either column. An order with a null reference can still match by its number.
        q.where("(LOWER(po_number) LIKE LOWER({p}) OR LOWER(reference) LIKE LOWER({p}))", "%" + *filters.search + "%");
    }
    // An empty status counts as no filter, as an empty search does.
    if (filters.status && !filters.status->empty()) q.where("status = {p}", *filters.status);
    if (filters.vendor_id) q.where("vendor_id = {p}", *filters.vendor_id);
    // Compared as calendar dates: the filters name days, not instants.
    if (filters.start_date) q.where("transaction_date >= {p}::date", util::FormatCalendarDate(*filters.start_date));
    // Both ends are included: with start and end on the same day, that day's orders match.
    if (filters.end_date) q.where("transaction_date <= {p}::date", util::FormatCalendarDate(*filters.end_date));
    // Orders created in one transaction share created_at, so id settles their order. Without it,
    // rows with equal times could change places between requests and show up on two pages or on
    // none.
    q.order_by("created_at DESC, id");
    return db_->run<PagedRows<entities::PurchaseOrder>>(
        ctx, [&](db::Session& s) -> Result<PagedRows<entities::PurchaseOrder>> {
            auto out = q.run(s, PageRequest{page, limit}, ScanPurchaseOrderRow);
            if (!out) return fail(out.error());
            // Runs after paging, so related rows are read only for the orders on this page.
            if (auto st = load_relations(s, out->rows, true); !st) return fail(st.error());
            return out;
        });
}

Status PurchaseOrderRepositoryImpl::Update(const appcontext::Context& ctx, entities::PurchaseOrder& po) {
    auto stored = db_->run<entities::PurchaseOrder>(ctx, [&](db::Session& s) -> Result<entities::PurchaseOrder> {
        // Binds the same ten values in the same order as Create. The record must hold its full set
        // of columns, since each one written takes the record's value, changed or not.
        auto p = po_params(po);
        p.add(po.status).add(po.message).add(po.total_amount);
        return ScanOne(s.exec(kUpdatePO, p), ScanPurchaseOrderRow);
    });
    // When no row matched, ScanOne reports it as not found, and the caller's record is left as it
    // was.
    if (!stored) return fail(stored.error());
    // Only the order's own columns were written; the related rows it carries stay.
    po.updated_at = stored->updated_at;
    return ok();
}

Status PurchaseOrderRepositoryImpl::UpdateStatus(const appcontext::Context& ctx, const util::Uuid& id,
                                                 const util::Uuid& organization_id, const std::string& status) {
    return db_->run<void>(ctx, [&](db::Session& s) -> Status {
        // Writes the status as given, without comparing it with the current one. A caller that
        // depends on the old status can lock the order first with LockByIDAndOrganizationID in the
        // same transaction.
        s.exec(kUpdatePOStatus, db::Params().add(id).add(organization_id).add(status));
        return ok();
    });
}

}  // namespace pos::repository
