#pragma once
// The outlet scope of the caller: its outlet, or none when the request context
// holds the all-zero UUID (a user whose row names no outlet).

#include <optional>

#include "internal/appcontext/appcontext.hpp"
#include "internal/util/uuid.hpp"

namespace pos::processor {

inline std::optional<util::Uuid> CallerOutlet(const appcontext::ContextInfo& info) {
    if (util::is_nil(info.OutletID)) return std::nullopt;
    return info.OutletID;
}

}  // namespace pos::processor
