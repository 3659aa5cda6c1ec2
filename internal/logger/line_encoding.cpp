/*
 * Builds one log line in a caller's string, either as a JSON object or as space-separated
 * key=value pairs. Both forms first gather the fields into an array of views, renaming those that
 * clash with the line's own keys, and sort that array by key. JSON sorts level, msg and time in
 * among the fields, while text writes them ahead of the sorted fields. Nothing is emitted here,
 * and the views stay valid only while the arguments and the renamed keys live.
 */
#include "internal/logger/line_encoding.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "internal/util/json.hpp"
#include "internal/util/text.hpp"

namespace pos::logger {

namespace {

// Indexed by the numeric value of Level, so the order must match the enumerators.
constexpr const char* kLevelNames[] = {"panic", "fatal", "error", "warning", "info", "debug", "trace"};

// Go's default text form of a value (fmt.Sprint).
void append_sprint(std::string& out, const util::JsonMap& v) {
    using nlohmann::detail::value_t;
    // Nested values recurse into the same string, and strings inside them stay unquoted:
    // {"a":[1,null]} becomes map[a:[1 <nil>]]. Quoting is decided later, for the finished text as
    // a whole.
    switch (v.type()) {
        case value_t::null: out += "<nil>"; break;
        case value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        case value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
        case value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
        case value_t::number_float: out += util::format_go_float(v.get<double>()); break;
        case value_t::string: out += v.get_ref<const std::string&>(); break;
        case value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& item : v) {
                if (!first) out.push_back(' ');
                first = false;
                append_sprint(out, item);
            }
            out.push_back(']');
            break;
        }
        case value_t::object: {
            out += "map[";
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out.push_back(' ');
                first = false;
                out += it.key();
                out.push_back(':');
                append_sprint(out, it.value());
            }
            out.push_back(']');
            break;
        }
        // Kinds with no text form here, such as binary, add nothing.
        default: break;
    }
}

// Tells whether a text value needs quotes to stay one token. A space, '=', ':' or any non-ASCII
// byte asks for them, so "a b" is quoted and "v1.2" is not. Empty text returns false and is
// written as a bare key=.
bool needs_quoting(std::string_view text) {
    for (char ch : text) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '.' || ch == '_' || ch == '/' || ch == '@' || ch == '^' ||
                           ch == '+';
        if (!plain) return true;
    }
    return false;
}

void append_text_pair(std::string& out, std::string_view key, std::string_view value) {
    // The separator goes before a pair, not after it, so the line must start empty and gets no
    // trailing space.
    if (!out.empty()) out.push_back(' ');
    out.append(key);
    out.push_back('=');
    if (needs_quoting(value)) {
        out += util::Quote(value);
    } else {
        out.append(value);
    }
}

// One key of a line: an entry's field (its name "level", "msg" or "time"
// moved to "fields.level", ... so that it cannot overwrite the line's own
// keys) or one of those three.
struct LineItem {
    // Both views borrow their characters: the key from the field or from a renamed copy, the text
    // from encode_line's arguments.
    std::string_view key;
    const Entry::Field* field;   // null: text below
    std::string_view text;
};

bool is_fixed_key(std::string_view k) { return k == "level" || k == "msg" || k == "time"; }

}  // namespace

const char* level_name(Level l) {
    // A negative level turns into a huge index in this cast, so the single upper bound below
    // covers both ends.
    const auto i = static_cast<std::size_t>(l);
    return i < std::size(kLevelNames) ? kLevelNames[i] : "unknown";
}

Status encode_line(std::string& line, bool json, Level level, std::string_view msg, std::string_view time,
                   const std::vector<Entry::Field>& fields) {
    // The keys of the line in sorted order, without building a map or a JSON value.
    constexpr std::size_t kInline = 24;
    LineItem inline_items[kInline];  // only the first `count` are ever set and read
    std::vector<LineItem> heap_items;
    // Three places are added for level, msg and time: 21 fields make 24 items and stay on the
    // stack, 22 make 25 and use the heap. The text form leaves those three places unused.
    const std::size_t n = fields.size() + 3;
    LineItem* items = inline_items;
    if (n > kInline) {
        heap_items.resize(n);
        items = heap_items.data();
    }
    // The renamed keys; reserved up front so that the views into them stay valid.
    std::vector<std::string> renamed;
    const auto fixed = static_cast<std::size_t>(
        std::count_if(fields.begin(), fields.end(), [](const Entry::Field& f) { return is_fixed_key(f.key); }));
    renamed.reserve(fixed);
    std::size_t count = 0;
    for (const Entry::Field& f : fields) {
        std::string_view key = f.key;
        // The view must point at the stored copy in renamed, since the concatenated string itself
        // is a temporary.
        if (is_fixed_key(key)) key = renamed.emplace_back("fields." + f.key);
        items[count++] = LineItem{key, &f, {}};
    }
    // The caller's string is emptied but keeps its capacity, so a line used again rarely
    // allocates.
    line.clear();

    if (json) {
        items[count++] = LineItem{"level", nullptr, level_name(level)};
        items[count++] = LineItem{"msg", nullptr, msg};
        items[count++] = LineItem{"time", nullptr, time};
        // Sorting comes after the renaming because a new name can move a field: "time" turned into
        // "fields.time" now precedes "host".
        std::sort(items, items + count, [](const LineItem& a, const LineItem& b) { return a.key < b.key; });
        line.push_back('{');
        for (std::size_t i = 0; i < count; ++i) {
            if (i) line.push_back(',');
            util::append_json_string(line, items[i].key);
            line.push_back(':');
            const LineItem& it = items[i];
            if (!it.field) {
                util::append_json_string(line, it.text);
            } else if (it.field->is_text) {
                util::append_json_string(line, it.field->text);
            } else {
                auto text = util::to_json_text(util::Json(it.field->json));
                // The line is left half written at this point, so a caller must not emit it after
                // a failure.
                if (!text) return fail(text.error());
                line += *text;
            }
        }
        line += "}\n";
        return ok();
    }

    std::sort(items, items + count, [](const LineItem& a, const LineItem& b) { return a.key < b.key; });
    append_text_pair(line, "time", time);
    append_text_pair(line, "level", level_name(level));
    // An empty message leaves out the msg pair here, whereas the JSON form always carries the key.
    if (!msg.empty()) append_text_pair(line, "msg", msg);
    // Scratch text for non-string values, kept per thread to reuse its memory; append_text_pair
    // copies it before the next field clears it.
    thread_local std::string value;
    for (std::size_t i = 0; i < count; ++i) {
        // The fixed keys were never put into items on this path, so field is never null here.
        const Entry::Field& f = *items[i].field;
        if (f.is_text) {
            append_text_pair(line, items[i].key, f.text);
        } else {
            value.clear();
            append_sprint(value, f.json);
            append_text_pair(line, items[i].key, value);
        }
    }
    line.push_back('\n');
    return ok();
}

}  // namespace pos::logger
