#pragma once
// Request and reply shapes of the ingredient routes.
//
// Reading: unknown keys are ignored, a missing key leaves the zero value, a
// value of the wrong type fails with the decoder's text
// ("json: cannot unmarshal ... models.<Shape> ...").

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/models/unit_model.hpp"
#include "internal/util/error.hpp"
#include "internal/util/json.hpp"
#include "internal/util/shapes.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::contract {

struct CreateIngredientRequest {
    // Read (a value that is not a UUID fails) but never used: a new ingredient
    // belongs to the caller's organization.
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    util::Uuid unit_id{};
    double cost = 0;
    double stock = 0;
    bool is_semi_finished = false;
    bool is_active = false;
    std::optional<util::JsonMap> metadata;

    static Result<CreateIngredientRequest> FromJson(const nlohmann::json& body);
};

// Every field is replaced; a missing key gives the zero value.
struct UpdateIngredientRequest {
    std::optional<util::Uuid> outlet_id;
    std::string name;
    util::Uuid unit_id{};
    double cost = 0;
    double stock = 0;
    bool is_semi_finished = false;
    bool is_active = false;
    std::optional<util::JsonMap> metadata;

    static Result<UpdateIngredientRequest> FromJson(const nlohmann::json& body);
};

// The whole ingredient, as the ingredient routes answer it (the purchase and
// converter replies carry only its id and name, contract::IngredientResponse).
struct IngredientDetailResponse {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;
    std::string name;
    util::Uuid unit_id{};
    double cost = 0;
    double stock = 0;
    bool is_semi_finished = false;
    bool is_active = true;
    util::JsonMap metadata = util::JsonMap::object();   // may be the JSON null
    util::Timestamp created_at{};
    util::Timestamp updated_at{};
    std::optional<models::UnitResponse> unit;   // left out when not loaded

    // {"id","organization_id","outlet_id","name","unit_id","cost","stock",
    //  "is_semi_finished","is_active","metadata","created_at","updated_at","unit"}
    // (the unit as the unit routes write it)
    util::Json to_json() const;
};

// {"data":[ingredients],"pagination":{"page","limit","total_count","total_pages"}}
struct ListIngredientsResponse {
    std::vector<IngredientDetailResponse> data;
    util::Pagination pagination;

    util::Json to_json() const;
};

}  // namespace pos::contract
