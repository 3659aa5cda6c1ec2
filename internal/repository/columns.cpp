/*
 * Builds pieces of SQL text: column lists qualified by table, conditions with their placeholder
 * filled in, and the LIMIT/OFFSET tail. Both QualifiedColumns forms go through build, which splits
 * the list and writes it out again column by column.
 */
#include "internal/repository/columns.hpp"

#include <vector>

namespace pos::repository {

namespace {

// The parts are views into the caller's text, so that text must outlive them. Empty parts are
// dropped: "id, , name" gives "id" and "name".
std::vector<std::string_view> split_columns(std::string_view columns) {
    std::vector<std::string_view> out;
    while (!columns.empty()) {
        auto comma = columns.find(',');
        auto part = columns.substr(0, comma);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) out.push_back(part);
        if (comma == std::string_view::npos) break;
        columns.remove_prefix(comma + 1);
    }
    return out;
}

// A null prefix means no aliases at all; an empty one still writes "a.id AS id".
std::string build(std::string_view table, std::string_view columns, const std::string_view* prefix) {
    std::string out;
    for (auto col : split_columns(columns)) {
        if (!out.empty()) out += ", ";
        out.append(table).append(".").append(col);
        if (prefix) out.append(" AS ").append(*prefix).append(col);
    }
    return out;
}

}  // namespace

std::string QualifiedColumns(std::string_view table, std::string_view columns, std::string_view prefix) {
    return build(table, columns, &prefix);
}

std::string QualifiedColumns(std::string_view table, std::string_view columns) {
    return build(table, columns, nullptr);
}

std::string FillPlaceholder(std::string_view fragment, const std::string& placeholder) {
    std::string out(fragment);
    // The search resumes behind the inserted text, so a replacement is never scanned again.
    for (auto pos = out.find("{p}"); pos != std::string::npos; pos = out.find("{p}", pos + placeholder.size())) {
        out.replace(pos, 3, placeholder);
    }
    return out;
}

std::string AddLimitOffset(db::Params& params, std::int64_t limit, std::int64_t offset) {
    // Each placeholder must be taken before its value is added, since adding moves the number on:
    // after two bound values this gives " LIMIT $3 OFFSET $4".
    std::string out = " LIMIT " + params.next_placeholder();
    params.add(limit);
    out += " OFFSET " + params.next_placeholder();
    params.add(offset);
    return out;
}

}  // namespace pos::repository
