#pragma once
// The outlet_settings table: key/value texts of an outlet.

#include <string>

#include "internal/util/time.hpp"
#include "internal/util/uuid.hpp"

namespace pos::entities {

struct OutletSetting {
    util::Uuid id{};
    util::Uuid outlet_id{};
    std::string key;
    std::string value;
    util::Timestamp created_at{};
    util::Timestamp updated_at{};

    static constexpr const char* TableName() { return "outlet_settings"; }

    // Gives a record without id a fresh random one before it is inserted.
    void BeforeCreate() {
        if (util::is_nil(id)) id = util::new_uuid();
    }
};

}  // namespace pos::entities
