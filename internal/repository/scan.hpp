#pragma once
// The one place where repositories read columns out of result rows. Each
// record has one scan function, named Scan<Entity>Row, that reads a row selected
// with the record's column list; prefix names the columns when they were
// selected under aliases ("unit_id", ... for a joined unit):
//
//   entities::Unit ScanUnitRow(const db::Row& row, std::string_view prefix) {
//       RowReader r(row, prefix);
//       entities::Unit u;
//       u.id = r.uuid("id");
//       u.outlet_id = r.opt_uuid("outlet_id");
//       ...
//   }
//   auto units = ScanRows(rows, ScanUnitRow);          // Result<vector>: every row
//   auto unit = ScanOne(rows, ScanUnitRow);            // Result: the first row, or Error::not_found()
//
// A scan function may return Result<Entity> when reading can fail (jsonb);
// ScanRows and ScanOne then pass the first failure on.
//
// Only this header and the scan functions touch db::Row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/db/database.hpp"
#include "internal/util/error.hpp"

namespace pos::repository {

class RowReader {
public:
    explicit RowReader(const db::Row& row, std::string_view prefix = "") : row_(row), prefix_(prefix) {}

    std::string text(std::string_view col) const { return db::get_text(row_, name(col).c_str()); }       // NULL -> ""
    std::optional<std::string> opt_text(std::string_view col) const { return db::get_opt_text(row_, name(col).c_str()); }
    std::int64_t integer(std::string_view col) const { return db::get_int(row_, name(col).c_str()); }     // NULL -> 0
    std::optional<std::int64_t> opt_integer(std::string_view col) const { return db::get_opt_int(row_, name(col).c_str()); }
    double number(std::string_view col) const { return db::get_double(row_, name(col).c_str()); }        // NUMERIC too
    std::optional<double> opt_number(std::string_view col) const { return db::get_opt_double(row_, name(col).c_str()); }
    bool boolean(std::string_view col) const { return db::get_bool(row_, name(col).c_str()); }
    util::Uuid uuid(std::string_view col) const { return db::get_uuid(row_, name(col).c_str()); }        // NULL -> nil
    std::optional<util::Uuid> opt_uuid(std::string_view col) const { return db::get_opt_uuid(row_, name(col).c_str()); }
    util::Timestamp time(std::string_view col) const { return db::get_time(row_, name(col).c_str()); }   // NULL -> zero
    std::optional<util::Timestamp> opt_time(std::string_view col) const { return db::get_opt_time(row_, name(col).c_str()); }
    // jsonb: NULL reads as {}; malformed JSON fails.
    Result<util::JsonMap> metadata(std::string_view col) const { return db::get_metadata(row_, name(col).c_str()); }
    bool is_null(std::string_view col) const { return db::is_null(row_, name(col).c_str()); }

private:
    std::string name(std::string_view col) const {
        std::string n;
        n.reserve(prefix_.size() + col.size());
        n.append(prefix_).append(col);
        return n;
    }
    const db::Row& row_;
    std::string_view prefix_;
};

// What a scan function gives for one row: the record, or Result<record> when
// reading it can fail (a jsonb column that does not parse).
template <class T>
struct ScanTraits {
    using value_type = T;
    static constexpr bool can_fail = false;
};
template <class T>
struct ScanTraits<Result<T>> {
    using value_type = T;
    static constexpr bool can_fail = true;
};
template <class Scan>
using ScannedType = typename ScanTraits<std::decay_t<std::invoke_result_t<Scan, const db::Row&, std::string_view>>>::value_type;
template <class Scan>
inline constexpr bool kScanCanFail =
    ScanTraits<std::decay_t<std::invoke_result_t<Scan, const db::Row&, std::string_view>>>::can_fail;

// Every row through scan(row, prefix), in order; the first row that fails to
// read fails the whole.
template <class Scan>
Result<std::vector<ScannedType<Scan>>> ScanRows(const db::Rows& rows, Scan&& scan, std::string_view prefix = "") {
    std::vector<ScannedType<Scan>> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        if constexpr (kScanCanFail<Scan>) {
            auto v = scan(row, prefix);
            if (!v) return fail(v.error());
            out.push_back(std::move(*v));
        } else {
            out.push_back(scan(row, prefix));
        }
    }
    return out;
}

// The first row through scan(row, prefix); no row fails with Error::not_found()
// ("record not found").
template <class Scan>
Result<ScannedType<Scan>> ScanOne(const db::Rows& rows, Scan&& scan, std::string_view prefix = "") {
    if (rows.empty()) return fail(Error::not_found());
    return scan(rows[0], prefix);
}

// The count of a "SELECT count(*) ..." statement.
inline std::int64_t ScanCount(const db::Rows& rows) { return db::first_int(rows); }

// A changing statement that matched no row fails with "no rows affected" (kind NotFound).
inline Error NoRowsAffected() { return Error(ErrorKind::NotFound, "no rows affected"); }
inline Status RequireAffected(const db::Rows& rows) {
    if (rows.affected_rows() == 0) return fail(NoRowsAffected());
    return ok();
}

}  // namespace pos::repository
