/*
 * Gives each catalogue test two separate tenants, inserts catalogue rows for either of them, and
 * builds the JSON that replies are compared with. SetUp fills the shared members first, and the
 * insert helpers rely on them or on ids passed in. Those helpers return ids as text, so a unit's
 * id feeds an ingredient, and both feed a converter. For the comparison, unit_value reads a row
 * back and writes placeholders where times stand, while masked puts the same placeholders into the
 * actual reply.
 */
#pragma once
// Shared set-up of the catalogue API tests (units, ingredients, unit converters,
// categories): two tenants and rows written with SQL.

#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/api/tenancy_fixture.hpp"   // error_envelope, success_envelope

namespace pos::apitest {

// The envelope texts under the names other catalogue tests use.
inline std::string failure_envelope(const std::string& code, const std::string& entity, const std::string& cause) {
    return error_envelope(code, entity, cause);
}
inline std::string ok_envelope(const std::string& data_json) { return success_envelope(data_json); }

// MaskVolatile, also writing every "deleted_at" value as "<deleted>".
inline std::string masked(const std::string& body) {
    // The pattern needs a quoted value, so "deleted_at":null is left as it is and a live row stays
    // distinguishable from a deleted one.
    static const std::regex deleted(R"re("deleted_at":"[^"]*")re");
    return std::regex_replace(MaskVolatile(body), deleted, "\"deleted_at\":\"<deleted>\"");
}

inline std::string id_text(const util::Uuid& id) { return util::to_string(id); }

class CatalogueApiTest : public AuthApiTest {
protected:
    // A derived fixture with its own SetUp must call this one first, or the tenants, token and org
    // stay empty. The base call comes before make_tenant because that already writes rows.
    void SetUp() override {
        AuthApiTest::SetUp();
        a = make_tenant("Kopi");
        b = make_tenant("Teh");
        token = a.admin.token;
        org = id_text(a.organization_id);
    }

    // A unit row of the organization; age_s seconds old (newer rows list first).
    std::string insert_unit(const util::Uuid& organization_id, const std::string& name,
                            const std::optional<std::string>& abbreviation = std::nullopt,
                            const std::optional<util::Uuid>& outlet_id = std::nullopt, int age_s = 0) {
        // Units are always active. Rows meant to be listed in a known order need different ages:
        // one with age_s 10 comes after one with age_s 0.
        return id_text(seed(seed::Unit{.organization_id = organization_id,
                                       .outlet_id = outlet_id,
                                       .name = name,
                                       .abbreviation = abbreviation,
                                       .is_active = true,
                                       .age_s = age_s}));
    }

    std::string insert_ingredient(const util::Uuid& organization_id, const std::string& name, const std::string& unit_id,
                                  double stock = 0, int age_s = 0, bool semi_finished = false) {
        // The cost is fixed at 1.5, so tests that compare whole ingredients must expect that
        // value.
        return id_text(seed(seed::Ingredient{.organization_id = organization_id,
                                             .name = name,
                                             .unit_id = util::parse_uuid_or_nil(unit_id),
                                             .cost = 1.5,
                                             .stock = stock,
                                             .is_semi_finished = semi_finished,
                                             .age_s = age_s}));
    }

    std::string insert_converter(const util::Uuid& organization_id, const std::string& ingredient_id,
                                 const std::string& from_unit, const std::string& to_unit, const std::string& factor,
                                 bool active = true, int age_s = 0) {
        // The factor is passed on as text, so its digits never go through a double. created_by is
        // a's administrator whichever organization is given.
        return id_text(seed(seed::IngredientUnitConverter{.organization_id = organization_id,
                                                          .ingredient_id = util::parse_uuid_or_nil(ingredient_id),
                                                          .from_unit_id = util::parse_uuid_or_nil(from_unit),
                                                          .to_unit_id = util::parse_uuid_or_nil(to_unit),
                                                          .conversion_factor = factor,
                                                          .is_active = active,
                                                          .created_by = a.admin.id,
                                                          .age_s = age_s}));
    }

    // The reply form of a stored unit, timestamps masked (as MaskVolatile leaves them).
    nlohmann::ordered_json unit_value(const std::string& id) {
        // The id must belong to a stored row, as row[0] is read directly. Deleted rows are found
        // too, because the query does not filter on deleted_at.
        auto row = sql("SELECT organization_id, outlet_id, name, abbreviation, is_active, deleted_at IS NOT NULL "
                       "FROM units WHERE id = $1",
                       db::Params().add(id));
        // Keys come out in the order they are assigned, so the assignments below must follow the
        // order of the reply or comparisons of the dumped text fail.
        nlohmann::ordered_json j;
        j["id"] = id;
        j["organization_id"] = row[0][0].c_str();
        // SQL NULL has to become JSON null rather than a string; both branches are wrapped so that
        // the conditional has a single type.
        j["outlet_id"] = row[0][1].is_null() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(row[0][1].c_str());
        j["name"] = row[0][2].c_str();
        j["abbreviation"] = row[0][3].is_null() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(row[0][3].c_str());
        j["is_active"] = row[0][4].as<bool>();
        // The key exists only for a deleted row. Its placeholder is the one masked() writes, so
        // replies with deleted units must go through masked(), not MaskVolatile alone.
        if (row[0][5].as<bool>()) j["deleted_at"] = "<deleted>";
        j["created_at"] = "<time>";
        j["updated_at"] = "<time>";
        return j;
    }
    std::string unit_json(const std::string& id) { return unit_value(id).dump(); }

    // A stored number as the replies write it (whole numbers without ".0").
    static nlohmann::ordered_json number(double v) {
        // 2.0 equals its integer form and is written as 2, while 1.5 truncates to 1, differs, and
        // stays 1.5. The value must fit in a long long for the cast to be defined.
        if (v == static_cast<double>(static_cast<long long>(v))) return static_cast<long long>(v);
        return v;
    }

    TestTenant a, b;
    std::string token;   // a's administrator
    std::string org;     // a's organization id
};

}  // namespace pos::apitest
