// Bind parameters, result rows and the column readers of the repositories.

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "internal/db/database.hpp"

namespace pos::db {

// ---------------------------------------------------------------- Params

Params& Params::add(std::nullopt_t) {
    // An empty optional stands for SQL NULL, which is distinct from an empty string, and still
    // takes up one parameter position.
    values_.emplace_back(std::nullopt);
    return *this;
}

Params& Params::add(std::string v) {
    values_.emplace_back(std::move(v));
    return *this;
}

Params& Params::add(bool v) {
    values_.emplace_back(v ? "true" : "false");
    return *this;
}

Params& Params::add(std::int64_t v) {
    values_.emplace_back(std::to_string(v));
    return *this;
}

Params& Params::add(double v) {
    // NaN is the one value that differs from itself. The words are wrapped in std::string because
    // a bare literal converts to bool more readily than to std::string.
    if (v != v) return add(std::string("NaN"));
    if (v == std::numeric_limits<double>::infinity()) return add(std::string("Infinity"));
    if (v == -std::numeric_limits<double>::infinity()) return add(std::string("-Infinity"));
    // The shortest text that reads back as the same double.
    char buf[64];
    // The shortest form of a double fits well within 64 bytes, so res.ec needs no check. to_chars
    // writes no terminating zero, hence the string is built from the pointer range: 0.1 gives
    // "0.1".
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    values_.emplace_back(std::string(buf, res.ptr));
    return *this;
}

Params& Params::add(const util::Uuid& v) {
    values_.emplace_back(util::to_string(v));
    return *this;
}

Params& Params::add(const util::Timestamp& v) {
    values_.emplace_back(util::to_pg_text(v));
    return *this;
}

Params& Params::add_json(const util::JsonMap& v) {
    auto text = util::to_json_text(util::Json(v));
    if (text) {
        values_.emplace_back(std::move(*text));
    } else {
        // A NaN or infinity inside the map: the library writes those as null.
        values_.emplace_back(v.dump(-1, ' ', false, util::JsonMap::error_handler_t::replace));
    }
    return *this;
}

// ---------------------------------------------------------------- rows

std::size_t Rows::size() const { return res_ ? static_cast<std::size_t>(PQntuples(res_.get())) : 0; }

std::int64_t Rows::affected_rows() const {
    if (!res_) return 0;
    const char* n = PQcmdTuples(res_.get());
    std::int64_t out = 0;
    // PQcmdTuples answers in text: "3" after an UPDATE of three rows, and an empty string for a
    // command without a count, which leaves out at 0.
    if (n && *n) std::from_chars(n, n + std::strlen(n), out);
    return out;
}

std::size_t Row::size() const { return res_ ? static_cast<std::size_t>(PQnfields(res_.get())) : 0; }

namespace {

// PQfnumber's answer without its copy of the name: a name in lower case with
// no quotes is its own folded form, so the first column of exactly that name
// is the one PQfnumber would find. Any other name goes to PQfnumber.
int column_number(const PGresult* res, const char* name) {
    for (const char* p = name; *p; ++p) {
        if ((*p >= 'A' && *p <= 'Z') || *p == '"') return PQfnumber(res, name);
    }
    const int n = PQnfields(res);
    for (int i = 0; i < n; ++i) {
        const char* field = PQfname(res, i);
        // Comparing the first byte rejects many names without a call to strcmp.
        if (field[0] == name[0] && std::strcmp(field, name) == 0) return i;
    }
    return -1;
}

}  // namespace

// Turns a name into a column number and checks the row as well, so that a caller can pass the
// number straight to is_null and text, which do no checks of their own. A Row without a result
// throws as if the column were missing.
int Row::column(const char* name) const {
    const int i = res_ ? column_number(res_.get(), name) : -1;
    if (i < 0) throw std::out_of_range(std::string("column \"") + name + "\" does not exist in the result");
    if (index_ < 0 || index_ >= PQntuples(res_.get())) throw std::out_of_range("row index out of range");
    return i;
}

bool Row::is_null(int col) const { return PQgetisnull(res_.get(), index_, col) != 0; }

std::string_view Row::text(int col) const {
    // NULL and an empty string both come out as an empty view; a caller that must tell them apart
    // asks is_null first.
    if (is_null(col)) return {};
    // The view borrows the memory of the PGresult and must not outlive it.
    return std::string_view(PQgetvalue(res_.get(), index_, col),
                            static_cast<std::size_t>(PQgetlength(res_.get(), index_, col)));
}

// ---------------------------------------------------------------- readers

namespace {

// The text of a column, or nullopt for NULL.
std::optional<std::string_view> field(const Row& r, const char* col) {
    // An unknown column name throws here, so nullopt from this function means NULL and nothing
    // else.
    const int i = r.column(col);
    if (r.is_null(i)) return std::nullopt;
    return r.text(i);
}

}  // namespace

// Reads the first column of the first row by position, whatever its name, as suits a count. No
// row, no column and NULL all give 0, while text that is not a whole integer throws.
std::int64_t first_int(const Rows& rows) {
    if (rows.empty()) return 0;
    const Row r = rows[0];
    if (r.empty() || r.is_null(0)) return 0;
    const std::string_view t = r.text(0);
    std::int64_t out = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), out);
    // from_chars stops at the first character it cannot use, so success alone is not enough:
    // "12.5" yields 12 with ptr at the dot, and the end check turns that into an error. Empty text
    // and values beyond 64 bits fail through ec.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) {
        throw std::runtime_error("cannot read \"" + std::string(t) + "\" as an integer");
    }
    return out;
}

bool is_null(const Row& r, const char* col) { return r.is_null(r.column(col)); }

std::string get_text(const Row& r, const char* col) {
    auto f = field(r, col);
    // NULL becomes an empty string. The text is copied, so the result stays valid after the rows
    // are gone.
    return f ? std::string(*f) : std::string();
}

std::optional<std::string> get_opt_text(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    return std::string(*f);
}

// NULL and a stored 0 look alike here; get_opt_int keeps them apart. Malformed text still throws.
std::int64_t get_int(const Row& r, const char* col) {
    auto v = get_opt_int(r, col);
    return v ? *v : 0;
}

std::optional<std::int64_t> get_opt_int(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    std::int64_t out = 0;
    const char* b = f->data();
    const char* e = b + f->size();
    auto res = std::from_chars(b, e, out);
    // The same whole-text rule as in first_int, with the column named in the message.
    if (res.ec != std::errc() || res.ptr != e) {
        throw std::runtime_error("cannot read \"" + std::string(*f) + "\" of column " + col + " as an integer");
    }
    return out;
}

double get_double(const Row& r, const char* col) {
    auto v = get_opt_double(r, col);
    return v ? *v : 0.0;
}

std::optional<double> get_opt_double(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    // NUMERIC arrives as its decimal text ("12.500"); from_chars reads it
    // without regard to the process locale.
    double out = 0;
    const char* b = f->data();
    const char* e = b + f->size();
    // from_chars also accepts "NaN" and "Infinity", so the special values written by
    // Params::add(double) read back.
    auto res = std::from_chars(b, e, out);
    // Too large and too small share this one error code, and out is left untouched at 0. std::stod
    // then decides: for "1e400" it throws std::out_of_range instead of letting 0 pass as the
    // value.
    if (res.ec == std::errc::result_out_of_range) return std::stod(std::string(b, e));
    if (res.ec != std::errc() || res.ptr != e) {
        throw std::runtime_error("cannot read \"" + std::string(*f) + "\" of column " + col + " as a number");
    }
    return out;
}

bool get_bool(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return false;
    // PostgreSQL sends a boolean as "t" or "f"; the other two spellings cover a value that arrives
    // as text or as an integer. Anything else reads as false without an error, unlike in the
    // number readers.
    return *f == "t" || *f == "true" || *f == "1";
}

util::Uuid get_uuid(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return util::nil_uuid();
    return util::parse_uuid_or_nil(*f);
}

std::optional<util::Uuid> get_opt_uuid(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    // The optional is empty only for NULL; text that is present always yields a value, whatever
    // parse_uuid_or_nil makes of it.
    return util::parse_uuid_or_nil(*f);
}

util::Timestamp get_time(const Row& r, const char* col) {
    auto v = get_opt_time(r, col);
    // NULL becomes a default Timestamp; use get_opt_time where a missing time matters.
    return v ? *v : util::Timestamp{};
}

std::optional<util::Timestamp> get_opt_time(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f) return std::nullopt;
    auto t = util::parse_pg_timestamptz(*f);
    // The parser reports failure as a value; it is rethrown as an exception so that this reader
    // fails the same way as the number readers.
    if (!t) throw std::runtime_error(t.error().text());
    return *t;
}

Result<util::JsonMap> get_metadata(const Row& r, const char* col) {
    auto f = field(r, col);
    if (!f || *f == "{}") return util::JsonMap::object();  // the column default, without a parse
    // Malformed JSON comes back as an Error in the Result, but the column lookup above lies
    // outside the try, so an unknown column name still throws.
    try {
        // Well-formed text that is not an object, such as null, is returned as parsed.
        return util::JsonMap::parse(*f);
    } catch (const std::exception& e) {
        return fail(Error::internal(e.what()));
    }
}

}  // namespace pos::db
