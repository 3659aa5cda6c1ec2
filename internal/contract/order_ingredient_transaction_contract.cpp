/*
 * Turns request bodies and query strings into the ingredient-use request shapes and writes the
 * reply shapes back as JSON. The single and bulk create readers share decode_create, which differs
 * between them only in the path it puts in type errors. Each reader collects one Status per field
 * and returns the first failure, so callers get either a complete request or one error text, not a
 * half-filled struct. The query helpers follow the same pattern but differ in how they treat an
 * empty value. Nothing here keeps state between calls.
 */
#include "internal/contract/order_ingredient_transaction_contract.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/contract/json_fields.hpp"
#include "internal/contract/request_fields.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/text.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"
#include "internal/web/context.hpp"

namespace pos::contract {

namespace {

// These names become part of the error texts sent back for badly typed values, so renaming one
// changes what clients see.
constexpr const char* kCreateShape = "CreateOrderIngredientTransactionRequest";
constexpr const char* kBulkShape = "BulkCreateOrderIngredientTransactionsRequest";
constexpr const char* kUpdateShape = "UpdateOrderIngredientTransactionRequest";

// An RFC 3339 time under the key; absent or null leaves out as it is.
Status read_time(const nlohmann::json& body, std::string_view key, std::optional<util::Timestamp>& out) {
    // Null has to be ruled out before the string test, or a null time would fail instead of
    // counting as not sent. The string test in turn guards get<std::string>(), which throws on any
    // other JSON type.
    const auto* v = fields::Find(body, key);
    if (!v || v->is_null()) return ok();
    if (!v->is_string()) return fail(Error::invalid("Time.UnmarshalJSON: input is not a JSON string"));
    auto t = util::parse_rfc3339(v->get<std::string>());
    if (!t) return fail(t.error());
    out = *t;
    return ok();
}

// Reads one create body; shape names the field path in type errors.
Result<CreateOrderIngredientTransactionRequest> decode_create(const nlohmann::json& body, std::string shape) {
    auto f = RequestFields::Of(body, "contract", std::move(shape));
    if (!f) return fail(f.error());
    CreateOrderIngredientTransactionRequest r;
    // The braced list is evaluated in full, left to right, before the loop starts, so every field
    // is read even after one fails. The loop then reports the first failure in list order: with
    // both order_id and unit malformed, the error is about order_id. Reordering the entries
    // changes which error is returned.
    for (auto st : {f->Uuid("order_id", r.order_id), f->OptUuid("order_item_id", r.order_item_id),
                    f->Uuid("product_id", r.product_id), f->OptUuid("product_variant_id", r.product_variant_id),
                    f->Uuid("ingredient_id", r.ingredient_id), f->Number("gross_qty", r.gross_qty),
                    f->Number("net_qty", r.net_qty), f->Number("waste_qty", r.waste_qty), f->Text("unit", r.unit),
                    read_time(body, "transaction_date", r.transaction_date)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

// An absent or empty value leaves out as the caller set it. The error text is built from the raw
// value, sign included.
Status read_query_int(const web::Context& c, std::string_view key, std::int64_t& out) {
    auto v = c.query(key);
    if (!v || v->empty()) return ok();
    if (auto n = util::parse_int(*v)) {
        out = *n;
        return ok();
    }
    // Digits with an optional sign that do not fit are out of range; anything else is no number.
    std::string_view digits = *v;
    // Only the view is shortened, so the message below still quotes the sign.
    // "99999999999999999999" is all digits and gives "value out of range"; "12a" gives "invalid
    // syntax", and so does a lone "-", because nothing is left after the sign.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    const bool all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    return fail(Error::invalid("strconv.ParseInt: parsing " + util::Quote(*v, util::QuoteStyle::StrconvKeepRunes) + ": " +
                               (all_digits ? "value out of range" : "invalid syntax")));
}

// Empty counts as not given, so "OrderID=" sets no filter and is no error.
Status read_query_uuid(const web::Context& c, std::string_view key, std::optional<util::Uuid>& out) {
    auto v = c.query(key);
    if (!v || v->empty()) return ok();
    auto id = util::parse_uuid(*v);
    if (!id) return fail(Error::invalid(UuidParseErrorText(*v)));
    out = *id;
    return ok();
}

Status read_query_time(const web::Context& c, std::string_view key, std::optional<util::Timestamp>& out) {
    auto v = c.query(key);
    if (!v) return ok();
    // Unlike the UUID and number helpers, an empty value is not the same as an absent one:
    // "StartDate=" sets out to the zero time, so the optional holds a value, while a missing key
    // leaves it untouched.
    if (v->empty()) {
        out = util::Timestamp{};
        return ok();
    }
    auto t = util::parse_rfc3339(*v);
    if (!t) return fail(t.error());
    out = *t;
    return ok();
}

}  // namespace

Result<CreateOrderIngredientTransactionRequest> DecodeCreateOrderIngredientTransactionRequest(
    const nlohmann::json& body) {
    return decode_create(body, kCreateShape);
}

Result<std::vector<CreateOrderIngredientTransactionRequest>> DecodeBulkCreateOrderIngredientTransactionsRequest(
    const nlohmann::json& body) {
    // Checked first so that a body of the wrong type is reported under the bulk shape's own name,
    // not that of a field.
    if (!fields::IsDecodableBody(body)) {
        return fail(Error::invalid(fields::ValueTypeErrorText(body, std::string("contract.") + kBulkShape)));
    }
    std::vector<CreateOrderIngredientTransactionRequest> out;
    const auto* list = fields::Find(body, "transactions");
    // No list is a success with zero entries, the same result as []; a caller that needs at least
    // one entry must check for it.
    if (!list || list->is_null()) return out;
    // The path carries no index, so an error inside an entry names the list but not the position
    // of the entry.
    const std::string field = std::string(kBulkShape) + ".transactions";
    if (!list->is_array()) {
        return fail(Error::invalid(fields::FieldTypeErrorText(*list, field, std::string("[]contract.") + kCreateShape)));
    }
    out.reserve(list->size());
    for (const auto& item : *list) {
        // An entry of the wrong type is reported here with the list's path and the single create
        // type, before decode_create looks at its fields.
        if (!fields::IsDecodableBody(item)) {
            return fail(
                Error::invalid(fields::FieldTypeErrorText(item, field, std::string("contract.") + kCreateShape)));
        }
        auto req = decode_create(item, field);
        // One bad entry fails the whole bulk request: if the second of three fails, the decoded
        // first is dropped and the third is not read.
        if (!req) return fail(req.error());
        out.push_back(std::move(*req));
    }
    return out;
}

Result<UpdateOrderIngredientTransactionRequest> DecodeUpdateOrderIngredientTransactionRequest(
    const nlohmann::json& body) {
    auto f = RequestFields::Of(body, "contract", kUpdateShape);
    if (!f) return fail(f.error());
    UpdateOrderIngredientTransactionRequest r;
    // As in decode_create, all fields are read and the first failure in this order is returned.
    for (auto st : {f->OptNumber("gross_qty", r.gross_qty), f->OptNumber("net_qty", r.net_qty),
                    f->OptNumber("waste_qty", r.waste_qty), f->OptText("unit", r.unit),
                    read_time(body, "transaction_date", r.transaction_date)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

// The first failure in the order OrderID to Limit decides the error. Each value is checked alone;
// the start and end dates are not compared here.
Result<ListOrderIngredientTransactionsRequest> ReadListOrderIngredientTransactionsQuery(const web::Context& c) {
    ListOrderIngredientTransactionsRequest r;
    for (auto st : {read_query_uuid(c, "OrderID", r.order_id), read_query_uuid(c, "OrderItemID", r.order_item_id),
                    read_query_uuid(c, "ProductID", r.product_id),
                    read_query_uuid(c, "ProductVariantID", r.product_variant_id),
                    read_query_uuid(c, "IngredientID", r.ingredient_id), read_query_time(c, "StartDate", r.start_date),
                    read_query_time(c, "EndDate", r.end_date), read_query_int(c, "Page", r.page),
                    read_query_int(c, "Limit", r.limit)}) {
        if (!st) return fail(st.error());
    }
    return r;
}

util::Json ToJson(const OrderIngredientTransactionResponse& r) {
    util::Json j = util::Json::object();
    j["id"] = util::json_uuid(r.id);
    j["organization_id"] = util::json_uuid(r.organization_id);
    j["outlet_id"] = util::json_opt_uuid(r.outlet_id);
    j["order_id"] = util::json_uuid(r.order_id);
    j["order_item_id"] = util::json_opt_uuid(r.order_item_id);
    j["product_id"] = util::json_uuid(r.product_id);
    j["product_variant_id"] = util::json_opt_uuid(r.product_variant_id);
    j["ingredient_id"] = util::json_uuid(r.ingredient_id);
    j["gross_qty"] = r.gross_qty;
    j["net_qty"] = r.net_qty;
    j["waste_qty"] = r.waste_qty;
    j["unit"] = r.unit;
    j["transaction_date"] = util::json_time(r.transaction_date);
    j["created_by"] = util::json_uuid(r.created_by);
    j["created_at"] = util::json_time(r.created_at);
    j["updated_at"] = util::json_time(r.updated_at);
    // The response struct supplies nothing for these relations, so the keys are written as null
    // rather than left out, and the reply keeps a fixed set of keys.
    for (const char* relation : {"organization", "outlet", "order", "order_item", "product", "product_variant",
                                 "ingredient", "created_by_user"}) {
        j[relation] = nullptr;
    }
    return j;
}

util::Json ToJson(const std::vector<OrderIngredientTransactionResponse>& rows) {
    // Starting from an array rather than a default value, which would be null, makes an empty
    // result come out as [].
    util::Json j = util::Json::array();
    for (const auto& r : rows) j.push_back(ToJson(r));
    return j;
}

util::Json ToJson(const OrderIngredientTransactionSummary& s) {
    util::Json j = util::Json::object();
    j["ingredient_id"] = util::json_uuid(s.ingredient_id);
    j["ingredient_name"] = s.ingredient_name;
    j["total_gross_qty"] = s.total_gross_qty;
    j["total_net_qty"] = s.total_net_qty;
    j["total_waste_qty"] = s.total_waste_qty;
    j["waste_percentage"] = s.waste_percentage;
    j["unit"] = s.unit;
    return j;
}

// Keeps two cases apart: no value gives null, an empty vector gives [].
util::Json ToJson(const std::optional<std::vector<OrderIngredientTransactionSummary>>& summaries) {
    if (!summaries) return nullptr;
    util::Json j = util::Json::array();
    for (const auto& s : *summaries) j.push_back(ToJson(s));
    return j;
}

}  // namespace pos::contract
