#pragma once
// The wire form of the accounting lists: every matching item with the count of
// them and the page and limit the request named, keys in this order:
//   {"data":[...],"limit":l,"page":p,"total":n}

#include <cstdint>
#include <utility>
#include <vector>

#include "internal/util/json.hpp"

namespace pos::contract {

// A JSON array of the items' to_json().
template <class T>
util::Json ToJsonArray(const std::vector<T>& items) {
    util::Json list = util::Json::array();
    for (const auto& item : items) list.push_back(item.to_json());
    return list;
}

template <class T>
struct TotalList {
    std::vector<T> data;   // [] when none match
    std::int64_t limit = 0;
    std::int64_t page = 0;
    std::int64_t total = 0;

    // Items are written with their own to_json().
    util::Json to_json() const {
        util::Json j = util::Json::object();
        j["data"] = ToJsonArray(data);
        j["limit"] = limit;
        j["page"] = page;
        j["total"] = total;
        return j;
    }
};

}  // namespace pos::contract
