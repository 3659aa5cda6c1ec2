/*
 * Stores request facts in an array indexed by key and shared between contexts through a pointer,
 * so copying a context is cheap and a write copies the array unless the caller gives up its sole
 * owner. The open transaction travels beside the array and survives value changes. Snapshots read
 * the array back as text and parse the three ids into UUIDs.
 */
#include "internal/appcontext/appcontext.hpp"

#include "internal/web/context.hpp"

namespace pos::appcontext {

namespace {

constexpr const char* kKeyNames[] = {
    "CorrelationID", "UserID",   "OrganizationIDKey", "OutletID",   "AppVersion", "AppID",
    "AppType",       "platform", "deviceOS",          "userLocale", "userRole",
};
// This checks the count only. The names must also stand in the order of Key, since key_name
// indexes the table by enumerator value.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count_));

}  // namespace

const char* key_name(Key k) {
    const auto i = static_cast<std::size_t>(k);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "";
}

Context Context::with_value(Key k, std::string value) && {
    const auto i = static_cast<std::size_t>(k);
    // In-place change needs a valid key and an array owned by this context alone; otherwise the
    // copying overload does the work. The cast selects that overload, as a plain call could come
    // back here.
    if (i >= static_cast<std::size_t>(Key::Count_) || !values_ || values_.use_count() != 1) {
        return static_cast<const Context&>(*this).with_value(k, std::move(value));
    }
    // Nothing else sees these values, so changing them in place changes no other context.
    (*std::const_pointer_cast<Values>(values_))[i] = std::move(value);
    return std::move(*this);
}

Context Context::with_value(Key k, std::string value) const& {
    const auto i = static_cast<std::size_t>(k);
    Context next = *this;
    // An unknown key, Count_ included, is ignored: the result equals this context and still shares
    // its array.
    if (i >= static_cast<std::size_t>(Key::Count_)) return next;
    auto values = values_ ? std::make_shared<Values>(*values_) : std::make_shared<Values>();
    (*values)[i] = std::move(value);
    next.values_ = std::move(values);
    return next;
}

const std::string* Context::value(Key k) const {
    const auto i = static_cast<std::size_t>(k);
    // The pointer leads into the shared array, so it must not outlive the contexts holding that
    // array. A stored empty string gives a non-null pointer, a distinction text() loses.
    if (!values_ || i >= static_cast<std::size_t>(Key::Count_)) return nullptr;
    const auto& v = (*values_)[i];
    return v ? &*v : nullptr;
}

std::string Context::text(Key k) const {
    const std::string* v = value(k);
    return v ? *v : std::string();
}

Context Context::with_transaction(std::shared_ptr<db::TxState> tx) const {
    // The copy shares the value array, so a later with_value on either context makes its own array
    // first.
    Context next = *this;
    next.tx_ = std::move(tx);
    return next;
}

ContextInfo FromGinContext(const Context& ctx) {
    ContextInfo info;
    info.CorrelationID = ctx.text(Key::CorrelationID);
    info.UserID = util::parse_uuid_or_nil(ctx.text(Key::UserID));
    info.OrganizationID = util::parse_uuid_or_nil(ctx.text(Key::OrganizationID));
    info.OutletID = util::parse_uuid_or_nil(ctx.text(Key::OutletID));
    info.AppVersion = ctx.text(Key::AppVersion);
    info.AppID = ctx.text(Key::AppID);
    info.AppType = ctx.text(Key::AppType);
    info.Platform = ctx.text(Key::Platform);
    info.DeviceOS = ctx.text(Key::DeviceOS);
    info.UserLocale = ctx.text(Key::UserLocale);
    info.UserRole = ctx.text(Key::UserRole);
    return info;
}

ContextInfo FromGinContext(const web::Context& c) { return FromGinContext(c.app_context()); }

util::Uuid CallerOrganizationID(const Context& ctx) { return util::parse_uuid_or_nil(ctx.text(Key::OrganizationID)); }

}  // namespace pos::appcontext
