#pragma once
// The wire form of one page of a list, keyed by the name of its items:
//   {"<items>":[...],"total_count":n,"page":p,"limit":l,"total_pages":t}
// (categories, products, outlets, organizations, converters, inventory, files).
//
//   contract::PagedList<contract::CategoryResponse> page =
//       contract::MakePagedList(std::move(items), paging.page, paging.limit, total);
//   page.to_json("categories");

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/util/json.hpp"
#include "internal/util/shapes.hpp"

namespace pos::contract {

template <class T>
struct PagedList {
    std::vector<T> items;          // in query order; [] when none
    std::int64_t total_count = 0;
    std::int64_t page = 0;
    std::int64_t limit = 0;
    std::int64_t total_pages = 0;

    // Items are written with their own to_json().
    util::Json to_json(std::string_view item_key) const {
        util::Json list = util::Json::array();
        list.get_ptr<util::Json::array_t*>()->reserve(items.size());
        for (const auto& item : items) list.push_back(item.to_json());
        util::Json j = util::Json::object();
        j.get_ptr<util::Json::object_t*>()->reserve(5);
        j[std::string(item_key)] = std::move(list);
        j["total_count"] = total_count;
        j["page"] = page;
        j["limit"] = limit;
        j["total_pages"] = total_pages;
        return j;
    }
};

// total_pages rounded up (0 when nothing matches).
template <class T>
PagedList<T> MakePagedList(std::vector<T> items, std::int64_t page, std::int64_t limit, std::int64_t total_count) {
    PagedList<T> out;
    out.items = std::move(items);
    out.total_count = total_count;
    out.page = page;
    out.limit = limit;
    out.total_pages = util::total_pages(total_count, limit);
    return out;
}

}  // namespace pos::contract
