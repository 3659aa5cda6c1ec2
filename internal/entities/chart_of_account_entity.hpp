#pragma once
// The chart_of_accounts table: an organization's classification entries, of the
// whole organization (no outlet) or of one outlet, each of one type and nested
// under an optional parent entry. There are no postings: an entry only classifies.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/entities/chart_of_account_type_entity.hpp"
#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct ChartOfAccount {
    util::Uuid id{};
    util::Uuid organization_id{};
    std::optional<util::Uuid> outlet_id;         // null for an entry of the whole organization
    util::Uuid chart_of_account_type_id{};
    std::optional<util::Uuid> parent_id;         // null for a top-level entry
    std::string name;                            // at most 255 characters
    std::string code;                            // at most 20; unique within (organization, outlet or none)
    std::optional<std::string> description;
    bool is_active = true;
    bool is_system = false;                      // a system entry cannot be deleted
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    // Relations, loaded on request; a loaded parent or child carries none of its own.
    std::optional<ChartOfAccountType> chart_of_account_type;
    std::shared_ptr<const ChartOfAccount> parent;   // empty when not loaded or gone
    std::vector<ChartOfAccount> children;        // direct children only

    static constexpr const char* TableName() { return "chart_of_accounts"; }

    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
