// The JSON body reader, the lenient request decoders over what it reads, and
// the reply writer over the same values: nothing may crash or throw, and what
// the writer emits must read back as JSON.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/contract/category_contract.hpp"
#include "internal/contract/ingredient_unit_converter_contract.hpp"
#include "internal/contract/organization_contract.hpp"
#include "internal/contract/outlet_contract.hpp"
#include "internal/contract/product_contract.hpp"
#include "internal/contract/product_recipe_contract.hpp"
#include "internal/contract/file_contract.hpp"
#include "internal/contract/ingredient_contract.hpp"
#include "internal/contract/unit_contract.hpp"
#include "internal/handler/handler_helpers.hpp"
#include "internal/util/json.hpp"
#include "internal/web/context.hpp"

namespace {

template <class... Req>
void decode_all(const nlohmann::json& body) {
    ((void)Req::FromJson(body), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pos;
    web::Context c("POST", "/");
    c.set_request_body(std::string(reinterpret_cast<const char*>(data), size));
    auto body = handler::ReadJsonBody(c);
    if (!body) return 0;

    decode_all<contract::CreateCategoryRequest, contract::UpdateCategoryRequest,
               contract::CreateIngredientUnitConverterRequest, contract::UpdateIngredientUnitConverterRequest,
               contract::ConvertUnitRequest, contract::CreateOrganizationRequest, contract::UpdateOrganizationRequest,
               contract::UpdateOutletRequest, contract::CreateProductRequest, contract::UpdateProductRequest,
               contract::CreateProductRecipeRequest, contract::BulkCreateProductRecipeRequest,
               contract::UpdateProductRecipeRequest, contract::CreateIngredientRequest,
               contract::UpdateIngredientRequest>(*body);
    (void)contract::DecodeCreateUnitRequest(*body);
    (void)contract::DecodeUpdateUnitRequest(*body);
    (void)contract::DecodeUpdateFileRequest(*body);

    // The writer: sorted (free-form) and ordered forms of the same value.
    for (const auto& text : {util::to_json_text(util::Json(*body)), util::to_json_text(util::Json(util::JsonMap(*body)))}) {
        if (!text) continue;   // NaN/Inf cannot be read from JSON text, but stay lenient
        if (!nlohmann::json::accept(*text)) std::abort();
    }
    return 0;
}
