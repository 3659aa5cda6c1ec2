#pragma once
// HTTP handlers of the unit converter routes: path id, then body, then the
// validator, then one service call whose envelope is written as it is.

#include <memory>

#include "internal/service/ingredient_unit_converter_service.hpp"
#include "internal/validator/ingredient_unit_converter_validator.hpp"
#include "internal/web/context.hpp"

namespace pos::handler {

class IngredientUnitConverterHandler {
public:
    IngredientUnitConverterHandler(std::shared_ptr<service::IngredientUnitConverterService> converterService,
                                   std::shared_ptr<validator::IngredientUnitConverterValidator> converterValidator)
        : converterService_(std::move(converterService)), converterValidator_(std::move(converterValidator)) {}

    void CreateIngredientUnitConverter(web::Context& c);   // POST /unit-converters
    void ListIngredientUnitConverters(web::Context& c);    // GET /unit-converters
    void GetConvertersForIngredient(web::Context& c);      // GET /unit-converters/ingredient/:ingredient_id
    void GetUnitsByIngredientID(web::Context& c);          // GET /unit-converters/ingredient/:ingredient_id/units
    void ConvertUnit(web::Context& c);                     // POST /unit-converters/convert
    void GetIngredientUnitConverter(web::Context& c);      // GET /unit-converters/:id
    void UpdateIngredientUnitConverter(web::Context& c);   // PUT /unit-converters/:id
    void DeleteIngredientUnitConverter(web::Context& c);   // DELETE /unit-converters/:id

private:
    std::shared_ptr<service::IngredientUnitConverterService> converterService_;
    std::shared_ptr<validator::IngredientUnitConverterValidator> converterValidator_;
};

}  // namespace pos::handler
