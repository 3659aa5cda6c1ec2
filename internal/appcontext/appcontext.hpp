#pragma once
// The request context: text values under fixed keys and, while a unit of work
// runs, the open transaction. A Context is a value: deriving one gives a new
// object and leaves the old one unchanged.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "internal/util/uuid.hpp"

namespace pos::db {
class TxState;  // an open transaction (internal/db)
}
namespace pos::web {
class Context;
}

namespace pos::appcontext {

enum class Key : std::size_t {
    CorrelationID,
    UserID,
    OrganizationID,
    OutletID,
    AppVersion,
    AppID,
    AppType,
    Platform,
    DeviceOS,
    UserLocale,
    UserRole,
    Count_
};

// The text of each key: "CorrelationID", "UserID", "OrganizationIDKey", "OutletID",
// "AppVersion", "AppID", "AppType", "platform", "deviceOS", "userLocale", "userRole".
const char* key_name(Key k);

class Context {
public:
    Context() = default;

    Context with_value(Key k, std::string value) const&;
    // The same from a context given up: its values are reused when no other
    // context shares them (the request's own context, set key by key).
    Context with_value(Key k, std::string value) &&;
    // The text under the key, or nothing when none was stored.
    const std::string* value(Key k) const;
    std::string text(Key k) const;  // empty when absent

    Context with_transaction(std::shared_ptr<db::TxState> tx) const;
    const std::shared_ptr<db::TxState>& transaction() const { return tx_; }

private:
    using Values = std::array<std::optional<std::string>, static_cast<std::size_t>(Key::Count_)>;
    std::shared_ptr<const Values> values_;
    std::shared_ptr<db::TxState> tx_;
};

// A snapshot of the caller's facts, read from a context.
struct ContextInfo {
    std::string CorrelationID;
    util::Uuid UserID{};
    util::Uuid OrganizationID{};
    util::Uuid OutletID{};
    std::string AppVersion;
    std::string AppID;
    std::string AppType;
    std::string Platform;
    std::string DeviceOS;
    std::string UserLocale;
    std::string UserRole;
};

ContextInfo FromGinContext(const Context& ctx);
ContextInfo FromGinContext(const web::Context& c);  // reads c.app_context()
// The caller's organization: the one every read, change and delete by id is scoped to.
util::Uuid CallerOrganizationID(const Context& ctx);

}  // namespace pos::appcontext
