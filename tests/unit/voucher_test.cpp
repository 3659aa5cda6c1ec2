// The pure rules of the voucher draw: phone masking, dealing candidates into
// rows, the shuffle, the bound checks, the reply shapes and the per-thread
// generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/contract/voucher_contract.hpp"
#include "internal/mappers/voucher_mapper.hpp"
#include "internal/repository/voucher_repository.hpp"
#include "internal/util/json.hpp"
#include "internal/util/random.hpp"
#include "internal/validator/voucher_validator.hpp"

namespace pos {
namespace {

// Answers the scripted values in turn (each reduced below the bound).
class ScriptedRandom : public util::Random {
public:
    explicit ScriptedRandom(std::deque<std::int64_t> values) : values_(std::move(values)) {}
    // Records the bound before answering, so a test can check both the count and the order of
    // draws. Once the script has run out the answer is 0, which is in range for a positive bound.
    std::int64_t Intn(std::int64_t n) override {
        bounds.push_back(n);
        if (values_.empty()) return 0;
        auto v = values_.front();
        values_.pop_front();
        return v % n;
    }
    std::vector<std::int64_t> bounds;

private:
    std::deque<std::int64_t> values_;
};

// Ids run from 1 to n in order, so the dealing test can spot a lost, repeated or moved candidate.
std::vector<entities::Voucher> Vouchers(int n) {
    std::vector<entities::Voucher> out;
    for (int i = 1; i <= n; ++i) {
        entities::Voucher v;
        v.id = i;
        out.push_back(v);
    }
    return out;
}

TEST(VoucherMask, CountsBytes) {
    struct Case {
        // Up to four bytes are masked whole; longer numbers keep two bytes at each end. Ten bytes
        // give 2 kept, 6 stars, 2 kept, and the 14 bytes of the number with a plus give 10 stars.
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"1", "*"},
        {"1234", "****"},
        {"12345", "12*45"},
        {"0812345678", "08******78"},
        {"+6281234567890", "+6**********90"},
        // Bytes, not characters: "é" is two bytes.
        {"\xc3\xa9" "12", "****"},
        {"a\xc3\xa9" "bc", "a\xc3*bc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mappers::maskPhoneNumber(c.in), c.out) << c.in;
        EXPECT_EQ(mappers::maskPhoneNumber(c.in).size(), c.in.size());
    }
}

TEST(VoucherDeal, SizesAndOrder) {
    struct Case {
        int candidates;
        int rows;
        // Sizes differ by at most one, larger rows first: 10 candidates in 4 rows is 2 each with 2
        // left over, so 3, 3, 2, 2. With fewer candidates than rows the last rows stay empty but
        // are still returned.
        std::vector<std::size_t> sizes;
    } cases[] = {
        {10, 4, {3, 3, 2, 2}}, {2, 4, {1, 1, 0, 0}}, {0, 3, {0, 0, 0}}, {7, 1, {7}},
        {10, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, {11, 3, {4, 4, 3}}, {5, 2, {3, 2}},
    };
    for (const auto& c : cases) {
        auto rows = repository::DealIntoRows(Vouchers(c.candidates), c.rows);
        std::vector<std::size_t> sizes;
        // Not reset between rows, so ids must carry on from the end of one row to the start of the
        // next.
        std::int64_t next = 1;
        for (const auto& row : rows) {
            sizes.push_back(row.size());
            // Dealt in order: the candidates follow one another across the rows.
            for (const auto& v : row) EXPECT_EQ(v.id, next++);
        }
        EXPECT_EQ(sizes, c.sizes) << c.candidates << " in " << c.rows;
    }
}

TEST(VoucherShuffle, FisherYatesDrivenByTheGenerator) {
    std::vector<int> items{1, 2, 3, 4};
    // Four items need three draws. The list goes 1 2 3 4, then 4 2 3 1, then 3 2 4 1, then 2 3 4
    // 1.
    ScriptedRandom rng({0, 0, 0});
    util::Shuffle(items, rng);
    // i = 3: swap(items[3], items[0]); i = 2: swap(items[2], items[0]); i = 1: swap(items[1], items[0]).
    EXPECT_EQ(items, (std::vector<int>{2, 3, 4, 1}));
    // The bound at index i is i + 1, so an item may also be swapped with itself and stay put.
    EXPECT_EQ(rng.bounds, (std::vector<std::int64_t>{4, 3, 2}));

    // The process generator permutes without losing or repeating an item.
    std::vector<int> many(100);
    for (int i = 0; i < 100; ++i) many[i] = i;
    auto shuffled = many;
    util::Shuffle(shuffled, util::SystemRandom());
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, many);
}

TEST(VoucherRandom, ThreadGeneratorsStayInRange) {
    std::vector<std::thread> threads;
    // Sized before the threads start, and thread t touches only seen[t], so no lock is needed. The
    // sets are read after the joins.
    std::vector<std::set<std::int64_t>> seen(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                auto v = util::SystemRandom().Intn(7);
                ASSERT_GE(v, 0);
                ASSERT_LT(v, 7);
                seen[t].insert(v);
            }
        });
    }
    for (auto& th : threads) th.join();
    // With 2000 draws, the chance of missing one of 7 even values is about (6/7)^2000, too small
    // to matter.
    for (const auto& s : seen) EXPECT_EQ(s.size(), 7u);
    EXPECT_EQ(util::SystemRandom().Intn(1), 0);
}

TEST(VoucherValidator, Bounds) {
    validator::VoucherValidatorImpl v;
    struct Case {
        // One value goes to both checks. 11 and 50 show that the bounds differ: they pass as a
        // limit and fail as rows.
        std::int64_t value;
        std::string limit_message, rows_message;
    } cases[] = {
        {-1, "limit must be at least 1", "rows must be at least 1"},
        {0, "limit must be at least 1", "rows must be at least 1"},
        {1, "", ""},
        {10, "", ""},
        {11, "", "rows cannot exceed 10"},
        {50, "", "rows cannot exceed 10"},
        {51, "limit cannot exceed 50", "rows cannot exceed 10"},
    };
    for (const auto& c : cases) {
        auto spin = v.ValidateListVouchersForSpinRequest({c.value});
        // An empty result means the request passed, which the table writes as an empty message.
        EXPECT_EQ(spin ? spin->message : "", c.limit_message) << c.value;
        if (spin) {
            EXPECT_EQ(spin->code, "INVALID_LIMIT");
        }
        auto rows = v.ValidateListVouchersByRowsRequest({c.value, std::nullopt});
        EXPECT_EQ(rows ? rows->message : "", c.rows_message) << c.value;
        if (rows) {
            EXPECT_EQ(rows->code, "INVALID_ROWS");
        }
    }
}

TEST(VoucherContract, ReplyShapes) {
    contract::ListVouchersByRowsResponse rows;
    rows.rows.push_back({1, {{"C1", "Ann", "08**45", true}}});
    rows.rows.push_back({2, {}});
    rows.total_rows = 2;
    rows.total_vouchers = 1;
    EXPECT_EQ(*util::to_json_text(rows.to_json()),
              R"({"rows":[{"row_number":1,"vouchers":[{"voucher_code":"C1","name":"Ann","phone_number":"08**45","is_winner":true}]},{"row_number":2,"vouchers":[]}],"total_rows":2,"total_vouchers":1})");
    EXPECT_EQ(*util::to_json_text(contract::ListVouchersForSpinResponse{}.to_json()), R"({"vouchers":[],"count":0})");
    contract::PaginatedVoucherResponse page;
    // The id is 2^53 + 1, which a double cannot hold, so the exact digits show that it is written
    // as an integer. The angle brackets must come out escaped.
    page.data.push_back({9007199254740993, "A<b>", "a@x", "0812", "C", 3, false});
    page.total_count = 1;
    page.page = 1;
    page.limit = 10;
    page.total_pages = 1;
    EXPECT_EQ(*util::to_json_text(page.to_json()),
              R"({"data":[{"id":9007199254740993,"name":"A\u003cb\u003e","email":"a@x","phone_number":"0812","voucher_code":"C","winner_number":3,"is_winner":false}],"total_count":1,"page":1,"limit":10,"total_pages":1})");
}

}  // namespace
}  // namespace pos
