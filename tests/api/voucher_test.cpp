// The voucher lucky draw over real HTTP and PostgreSQL: the spin, the rows draw
// with its candidate groups, dealing and marked winners, masking, the bound
// refusals, reads by id and code, the list, and concurrent rows draws.

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/api/tenancy_fixture.hpp"

namespace pos::apitest {
namespace {

using nlohmann::json;

// Runs the voucher draws and reads over HTTP against rows seeded directly, and compares the
// replies with JSON built from the same naming pattern. A spin answers vouchers and leaves the
// table alone, whereas a rows draw deals candidates into rows and stores its winners, so each one
// changes what the next can draw. For that reason tests that loop over rows draws empty the table
// between cases, and winners_in_db is held against the reply. Where a draw is random, the tests
// check sizes, membership and distinctness instead of fixed contents. SetUp has to run first, as
// it supplies the token that most requests send.
struct NewVoucher {
    std::string code;
    std::int64_t group = 0;
    bool won = false;
    std::string phone = "0812345678";
};

class VouchersApi : public AuthApiTest {
protected:
    // The base SetUp runs first, since the tenant is made with the fixture it prepares.
    void SetUp() override {
        AuthApiTest::SetUp();
        tenant = make_tenant();
        token = tenant.admin.token;
    }

    // Name and e-mail are derived from the code, and spin_json and voucher_json rebuild the same
    // pattern, so a change here must be made there too. Returns the id of the new row.
    std::int64_t add_voucher(const NewVoucher& v) {
        return seed(seed::Voucher{.name = "Holder " + v.code,
                                  .email = v.code + "@mail.test",
                                  .phone_number = v.phone,
                                  .voucher_code = v.code,
                                  .winner_number = v.group,
                                  .is_winner = v.won});
    }
    // Codes run from prefix1 to prefixN and are inserted in that order, which the tests of table
    // order rely on.
    void add_vouchers(const std::string& prefix, int n, std::int64_t group = 0, bool won = false) {
        for (int i = 1; i <= n; ++i) add_voucher({prefix + std::to_string(i), group, won});
    }
    // Reads the stored flags, not a reply. As a set it merges equal codes, so its size is the
    // number of winners just as long as the seeded codes differ.
    std::set<std::string> winners_in_db() {
        std::set<std::string> out;
        for (const auto& r : sql("SELECT voucher_code FROM vouchers WHERE is_winner ORDER BY id")) {
            out.insert(r[0].c_str());
        }
        return out;
    }
    // The shape used by draws: no id, e-mail or group, and a masked phone. The mask is written out
    // for the default number 0812345678, whose 10 characters become 08, six stars and 78, so this
    // fits no voucher seeded with another phone.
    std::string spin_json(const std::string& code, bool won = false) {
        return R"({"voucher_code":")" + code + R"(","name":"Holder )" + code +
               R"(","phone_number":"08******78","is_winner":)" + (won ? "true" : "false") + "}";
    }
    // The full shape used by reads and the list, with the phone as stored. It too assumes the
    // default number.
    std::string voucher_json(std::int64_t id, const std::string& code, std::int64_t group = 0, bool won = false) {
        return R"({"id":)" + std::to_string(id) + R"(,"name":"Holder )" + code + R"(","email":")" + code +
               R"(@mail.test","phone_number":"0812345678","voucher_code":")" + code +
               R"(","winner_number":)" + std::to_string(group) + R"(,"is_winner":)" + (won ? "true" : "false") + "}";
    }

    // A rows draw that must succeed: its rows, each checked to have exactly one
    // voucher reported as winner when it is not empty.
    json draw_rows(const std::string& query) {
        // Although this is a GET, it marks winners in the table, so calling it twice is not the
        // same as calling it once.
        auto r = get("/api/v1/vouchers/rows" + query, token);
        EXPECT_EQ(r.status, 200) << r.body;
        auto data = json::parse(r.body)["data"];
        std::int64_t number = 1, total = 0;
        for (const auto& row : data["rows"]) {
            // Row numbers start at 1 and have no gaps, empty rows included.
            EXPECT_EQ(row["row_number"], number++);
            int marked = 0;
            for (const auto& v : row["vouchers"]) marked += v["is_winner"].get<bool>() ? 1 : 0;
            if (!row["vouchers"].empty()) {
                // A row with vouchers needs at least one mark here; the tests that must have
                // exactly one count for themselves.
                EXPECT_GE(marked, 1) << r.body;
            }
            total += static_cast<std::int64_t>(row["vouchers"].size());
        }
        // total_rows includes rows that got no voucher, while total_vouchers counts what was
        // dealt: 2 vouchers over 4 rows report 4 and 2.
        EXPECT_EQ(data["total_rows"], data["rows"].size());
        EXPECT_EQ(data["total_vouchers"], total);
        return data;
    }
    // Takes the data that draw_rows returns. A code dealt twice is merged, so a size below the
    // number of candidates reveals a repeat or a gap.
    static std::set<std::string> codes_of(const json& rows) {
        std::set<std::string> out;
        for (const auto& row : rows["rows"]) {
            for (const auto& v : row["vouchers"]) out.insert(v["voucher_code"].get<std::string>());
        }
        return out;
    }

    TestTenant tenant;
    std::string token;
};

// ---- spin ----

TEST_F(VouchersApi, SpinWithNoVouchersIsEmpty) {
    // An empty table is a normal answer with an empty array, not an error.
    auto r = get("/api/v1/vouchers/spin", token);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, success_envelope(R"({"vouchers":[],"count":0})"));
}

TEST_F(VouchersApi, SpinAtOrAboveTheCountAnswersEveryVoucherInTableOrder) {
    add_vouchers("S", 5);
    // A voucher that has already won still takes part in a spin and keeps its flag.
    add_voucher({"W", 0, true});
    const std::string all = spin_json("S1") + "," + spin_json("S2") + "," + spin_json("S3") + "," + spin_json("S4") +
                            "," + spin_json("S5") + "," + spin_json("W", true);
    // Six vouchers are stored, so a limit of 6 is the exact boundary. No limit and "abc" both mean
    // 10, which is also enough for all of them, and the answer is then in table order and can be
    // compared as text.
    for (const char* query : {"?limit=6", "?limit=50", "", "?limit=abc"}) {
        auto r = get(std::string("/api/v1/vouchers/spin") + query, token);
        EXPECT_EQ(r.status, 200) << query;
        EXPECT_EQ(r.body, success_envelope(R"({"vouchers":[)" + all + R"(],"count":6})")) << query;
    }
    // W was seeded as won, so finding it alone shows that the spins marked nobody.
    EXPECT_EQ(winners_in_db(), std::set<std::string>{"W"});
}

TEST_F(VouchersApi, SpinBelowTheCountDrawsDistinctVouchersAndWritesNothing) {
    add_vouchers("S", 30);
    struct Case {
        std::string query;
        std::size_t expected;
    } cases[] = {{"?limit=1", 1}, {"?limit=7", 7}, {"", 10}, {"?limit=x", 10}, {"?limit=29", 29}};
    // The limits stay below the 30 stored vouchers, with 29 just under, so the draw has to choose.
    // Without a usable limit it draws 10.
    for (const auto& c : cases) {
        // The choice is random, so a repeated voucher might not show in one try; five rounds make
        // it likelier to be seen.
        for (int round = 0; round < 5; ++round) {
            auto r = get("/api/v1/vouchers/spin" + c.query, token);
            ASSERT_EQ(r.status, 200) << r.body;
            auto data = json::parse(r.body)["data"];
            EXPECT_EQ(data["count"], c.expected);
            std::set<std::string> codes;
            for (const auto& v : data["vouchers"]) {
                codes.insert(v["voucher_code"].get<std::string>());
                // Compares the whole object, so an extra field such as the e-mail would fail as
                // well. Nobody was seeded as won, hence the default flag.
                EXPECT_EQ(v, json::parse(spin_json(v["voucher_code"]))) << "no e-mail, masked phone";
            }
            EXPECT_EQ(codes.size(), c.expected) << "a voucher drawn twice: " << r.body;
        }
    }
    EXPECT_TRUE(winners_in_db().empty());
}

// ---- bounds ----

TEST_F(VouchersApi, RefusesLimitsAndRowsOutOfBounds) {
    // Some unwon vouchers must exist, otherwise a rows draw that wrongly went ahead would leave no
    // winner for the last check to find.
    add_vouchers("S", 3);
    struct Case {
        std::string path, code, cause;
    } cases[] = {
        {"/api/v1/vouchers/spin?limit=0", "INVALID_LIMIT", "limit must be at least 1"},
        {"/api/v1/vouchers/spin?limit=-5", "INVALID_LIMIT", "limit must be at least 1"},
        {"/api/v1/vouchers/spin?limit=51", "INVALID_LIMIT", "limit cannot exceed 50"},
        {"/api/v1/vouchers/rows?rows=0", "INVALID_ROWS", "rows must be at least 1"},
        {"/api/v1/vouchers/rows?rows=-1", "INVALID_ROWS", "rows must be at least 1"},
        {"/api/v1/vouchers/rows?rows=11&winner_number=1", "INVALID_ROWS", "rows cannot exceed 10"},
    };
    // A spin takes 1 to 50 and a rows draw 1 to 10. Numbers outside are refused with their own
    // codes and status 500, and a valid winner_number does not help.
    for (const auto& c : cases) {
        auto r = get(c.path, token);
        EXPECT_EQ(r.status, 500) << c.path;
        EXPECT_EQ(r.body, error_envelope(c.code, "request", c.cause)) << c.path;
    }
    EXPECT_TRUE(winners_in_db().empty());
}

// ---- rows ----

TEST_F(VouchersApi, RowsDealsCandidatesAndMarksOneWinnerPerRow) {
    // Vouchers are dealt as evenly as possible, with the remainder going to the first rows: 10
    // over the default 4 rows is 2 each and 2 left over, so 3, 3, 2, 2. With fewer vouchers than
    // rows the last rows stay empty. "x" is no number and gives the default of 4.
    struct Case {
        int vouchers;
        std::string query;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {10, "", {3, 3, 2, 2}},
        {2, "?rows=4", {1, 1, 0, 0}},
        {0, "?rows=3", {0, 0, 0}},
        {5, "?rows=x", {2, 1, 1, 1}},
        {7, "?rows=1", {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The previous case left winners behind, which would no longer be candidates.
        sql("TRUNCATE vouchers");
        add_vouchers("R", c.vouchers);
        auto data = draw_rows(c.query);
        std::vector<std::size_t> sizes;
        std::set<std::string> reported;
        for (const auto& row : data["rows"]) {
            sizes.push_back(row["vouchers"].size());
            int marked = 0;
            for (const auto& v : row["vouchers"]) {
                EXPECT_EQ(v["phone_number"], "08******78");
                EXPECT_FALSE(v.contains("email"));
                if (v["is_winner"].get<bool>()) {
                    ++marked;
                    reported.insert(v["voucher_code"].get<std::string>());
                }
            }
            // An empty row has no winner; any other has exactly one.
            EXPECT_EQ(marked, row["vouchers"].empty() ? 0 : 1);
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(codes_of(data).size(), static_cast<std::size_t>(c.vouchers)) << "every candidate dealt once";
        // The table started without winners, so the stored flags must be the very ones the reply
        // showed.
        EXPECT_EQ(winners_in_db(), reported);
    }
}

TEST_F(VouchersApi, RowsFallsBackThroughTheCandidateGroups) {
    struct Case {
        std::string name;
        std::vector<NewVoucher> vouchers;
        std::string query;
        std::set<std::string> candidates;
    };
    // The candidates are the first non-empty set of these: unwon vouchers of the named group,
    // unwon ones of group 0, all of group 0, all vouchers. With group 6 and group 0 both won out,
    // for example, the draw takes G0won and G0won2 again and leaves G6won and G1 aside. Without a
    // usable group number the search starts at group 0.
    const std::vector<Case> cases = {
        {"unwon of the named group",
         {{"G5a", 5}, {"G5b", 5}, {"G5won", 5, true}, {"G0a", 0}},
         "?rows=10&winner_number=5",
         {"G5a", "G5b"}},
        {"group all won: unwon of group 0",
         {{"G7won", 7, true}, {"G0a", 0}, {"G0b", 0}, {"G0won", 0, true}, {"G3", 3}},
         "?rows=10&winner_number=7",
         {"G0a", "G0b"}},
        {"group nobody carries: unwon of group 0", {{"G0a", 0}, {"G2", 2}}, "?rows=10&winner_number=99", {"G0a"}},
        {"no group: unwon of group 0", {{"G0a", 0}, {"G0won", 0, true}, {"G2", 2}}, "?rows=10", {"G0a"}},
        {"a group that is no number counts as none", {{"G0a", 0}, {"G4", 4}}, "?rows=10&winner_number=four", {"G0a"}},
        {"the named group's unwon before group 0's",
         {{"G0won", 0, true}, {"G0b", 0}, {"G6", 6}},
         "?rows=10&winner_number=6&x=1",
         {"G6"}},
        {"no group, group 0 all won: every voucher of group 0",
         {{"G0won", 0, true}, {"G0won2", 0, true}, {"G1", 1}},
         "?rows=10",
         {"G0won", "G0won2"}},
        {"group 0 all won, named group all won: group 0 with winners",
         {{"G0won", 0, true}, {"G0won2", 0, true}, {"G6won", 6, true}, {"G1", 1}},
         "?rows=10&winner_number=6",
         {"G0won", "G0won2"}},
        {"no group 0: every voucher", {{"G1", 1}, {"G2won", 2, true}}, "?rows=10", {"G1", "G2won"}},
        {"no group 0, named group all won: every voucher",
         {{"G1won", 1, true}, {"G2", 2}},
         "?rows=10&winner_number=1",
         {"G1won", "G2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case describes the complete table, and a leftover group 0 voucher would change
        // which set is chosen.
        sql("TRUNCATE vouchers");
        for (const auto& v : c.vouchers) add_voucher(v);
        auto data = draw_rows(c.query);
        EXPECT_EQ(codes_of(data), c.candidates);
        // Ten rows, so each candidate sits alone in its row and wins.
        auto won = winners_in_db();
        for (const auto& code : c.candidates) EXPECT_TRUE(won.count(code)) << code;
        for (const auto& v : c.vouchers) {
            if (!c.candidates.count(v.code)) {
                // A voucher outside the candidates keeps the flag it was seeded with: G5won stays
                // won and G0a stays unwon.
                EXPECT_EQ(won.count(v.code), v.won ? 1u : 0u) << v.code;
            }
        }
    }
}

TEST_F(VouchersApi, RepeatedRowsDrawsMarkFurtherWinners) {
    add_vouchers("R", 6);
    // Two rows mark two winners a round, so the rounds deal 6, 4 and 2 vouchers and the table
    // holds 2, 4 and 6 winners. In the third round each row has a single voucher.
    for (int round = 1; round <= 3; ++round) {
        auto data = draw_rows("?rows=2");
        // Unwon vouchers come first, so each round's candidates have not won yet.
        EXPECT_EQ(data["total_vouchers"], 6 - 2 * (round - 1));
        EXPECT_EQ(winners_in_db().size(), static_cast<std::size_t>(2 * round));
    }
    // Every voucher has won: the draw falls back to all of group 0.
    auto data = draw_rows("?rows=2");
    EXPECT_EQ(data["total_vouchers"], 6);
    // The extra draw marked two vouchers that had already won, so the number of winners does not
    // grow.
    EXPECT_EQ(winners_in_db().size(), 6u);
}

TEST_F(VouchersApi, MasksPhoneNumbersByBytesInDrawsOnly) {
    // Up to four characters are hidden completely; from five on, the first two and last two stay.
    // 12345 becomes 12*45, and the 15 characters of the long number keep 4 and show 11 stars. The
    // length is preserved and an empty number stays empty.
    struct Case {
        std::string phone, masked;
    } cases[] = {{"", ""}, {"12", "**"}, {"1234", "****"}, {"12345", "12*45"}, {"+62812345678901", "+6***********01"}};
    std::map<std::string, std::string> by_code;
    int i = 0;
    for (const auto& c : cases) {
        const std::string code = "P" + std::to_string(++i);
        add_voucher({code, 0, false, c.phone});
        by_code[code] = c.masked;
    }
    // The limit is above the five stored vouchers, so each of them is in the reply and gets
    // checked.
    auto r = get("/api/v1/vouchers/spin?limit=50", token);
    ASSERT_EQ(r.status, 200);
    // Held in a named variable because looping over a part of a temporary would, before C++23,
    // read it after its destruction.
    const auto reply = json::parse(r.body);
    for (const auto& v : reply["data"]["vouchers"]) {
        EXPECT_EQ(v["phone_number"], by_code[v["voucher_code"]]) << v;
    }
    // Reads by code show the number as stored.
    r = get("/api/v1/vouchers/code/P5", token);
    EXPECT_EQ(json::parse(r.body)["data"]["phone_number"], "+62812345678901");
}

// ---- reads ----

TEST_F(VouchersApi, ReadsByIdAndByCode) {
    // Codes need not be unique. Reading by DUP must give the first row, so the groups 3 and 4 tell
    // the two apart.
    auto first = add_voucher({"DUP", 3});
    add_voucher({"DUP", 4});
    auto other = add_voucher({"Abc", 0, true});
    // Another organization's manager sees the same vouchers.
    auto foreign = make_tenant("Other Org");
    auto manager = make_user(foreign.organization_id, "manager", foreign.outlet_id);
    struct Case {
        std::string path;
        long status;
        std::string body;
    };
    // Ids are parsed as signed 64-bit style numbers: a leading plus is accepted, while letters, a
    // fraction and a 20-digit value too large to hold are refused with 400. A valid id or code
    // that finds nothing is 500 instead. Codes are case-sensitive, so abc does not find Abc.
    const std::vector<Case> cases = {
        {"/api/v1/vouchers/" + std::to_string(first), 200, success_envelope(voucher_json(first, "DUP", 3))},
        {"/api/v1/vouchers/" + std::to_string(other), 200, success_envelope(voucher_json(other, "Abc", 0, true))},
        {"/api/v1/vouchers/+" + std::to_string(other), 200, success_envelope(voucher_json(other, "Abc", 0, true))},
        {"/api/v1/vouchers/code/DUP", 200, success_envelope(voucher_json(first, "DUP", 3))},
        {"/api/v1/vouchers/code/Abc", 200, success_envelope(voucher_json(other, "Abc", 0, true))},
        {"/api/v1/vouchers/code/abc", 500, error_envelope("900", "request", "voucher not found: record not found")},
        {"/api/v1/vouchers/999999", 500, error_envelope("900", "request", "voucher not found: record not found")},
        {"/api/v1/vouchers/abc", 400, error_envelope("310", "request", "Invalid voucher ID")},
        {"/api/v1/vouchers/1.5", 400, error_envelope("310", "request", "Invalid voucher ID")},
        {"/api/v1/vouchers/99999999999999999999", 400, error_envelope("310", "request", "Invalid voucher ID")},
    };
    for (const auto& c : cases) {
        // Each path is read by both users and must give the same status and body, as vouchers are
        // not bound to an organization. Reads change nothing, so the order does not matter.
        for (const auto* t : {&token, &manager.token}) {
            auto r = get(c.path, *t);
            EXPECT_EQ(r.status, c.status) << c.path;
            EXPECT_EQ(r.body, c.body) << c.path;
        }
    }
}

TEST_F(VouchersApi, ListsPages) {
    std::vector<std::int64_t> ids;
    // The group i % 3 varies from voucher to voucher, so a mixed-up row would show in
    // winner_number too.
    for (int i = 1; i <= 25; ++i) ids.push_back(add_voucher({"L" + std::to_string(i), i % 3}));
    // Builds the expected array text for vouchers from to to, both counted from 1, hence ids[i -
    // 1]. Oldest come first.
    auto page_of = [&](int from, int to) {
        std::string out;
        for (int i = from; i <= to; ++i) {
            if (!out.empty()) out += ",";
            out += voucher_json(ids[i - 1], "L" + std::to_string(i), i % 3);
        }
        return out;
    };
    struct Case {
        std::string query;
        std::string data;
        int page, limit, pages;
    };
    // Unlike the draws, the list refuses nothing here: page 0, limit 1000 and text fall back to 1
    // and 10, while limit 100 is still taken. Page 2 at limit 7 skips 7 rows and shows 8 to 14,
    // and 25 vouchers make 4 such pages. A page past the end keeps its number and has no rows.
    const std::vector<Case> cases = {
        {"", page_of(1, 10), 1, 10, 3},
        {"?page=3&limit=10", page_of(21, 25), 3, 10, 3},
        {"?page=0&limit=1000", page_of(1, 10), 1, 10, 3},
        {"?page=x&limit=y", page_of(1, 10), 1, 10, 3},
        {"?page=2&limit=7", page_of(8, 14), 2, 7, 4},
        {"?limit=100", page_of(1, 25), 1, 100, 1},
        {"?page=9", "", 9, 10, 3},
    };
    for (const auto& c : cases) {
        auto r = get("/api/v1/vouchers" + c.query, token);
        EXPECT_EQ(r.status, 200) << c.query;
        EXPECT_EQ(r.body, success_envelope(R"({"data":[)" + c.data + R"(],"total_count":25,"page":)" +
                                           std::to_string(c.page) + R"(,"limit":)" + std::to_string(c.limit) +
                                           R"(,"total_pages":)" + std::to_string(c.pages) + "}"))
            << c.query;
    }
    // An empty table gives 0 pages, not 1, while page and limit keep their defaults.
    sql("TRUNCATE vouchers");
    EXPECT_EQ(get("/api/v1/vouchers", token).body,
              success_envelope(R"({"data":[],"total_count":0,"page":1,"limit":10,"total_pages":0})"));
}

// ---- concurrency ----

// Draws running at the same time take turns on the candidate rows: no voucher
// is marked by two draws, and each reply's winners are exactly what it marked.
TEST_F(VouchersApi, ConcurrentRowsDrawsNeverShareAWinner) {
    // 24 vouchers are just enough for 8 draws with 3 winners each, so even the last draw finds 3
    // unwon ones and needs no fallback.
    add_vouchers("C", 24, 1);
    // These are what a draw would fall back to if group 1 ran out, and their first letter would
    // give that away.
    add_vouchers("Z", 4, 0);
    constexpr int kDraws = 8;
    // Sized before the threads start, so each thread writes to its own element and no lock is
    // needed.
    std::vector<std::string> bodies(kDraws);
    std::vector<long> statuses(kDraws);
    std::vector<std::thread> threads;
    for (int i = 0; i < kDraws; ++i) {
        // i is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, i] {
            auto r = get("/api/v1/vouchers/rows?rows=3&winner_number=1", token);
            statuses[i] = r.status;
            bodies[i] = r.body;
        });
    }
    // All threads must be joined before the results are read and before any ASSERT, since
    // returning early with a joinable thread would end the program.
    for (auto& t : threads) t.join();

    // A multiset keeps repeats, so a voucher won in two draws counts twice here and once in the
    // set it is compared with below.
    std::multiset<std::string> reported;
    for (int i = 0; i < kDraws; ++i) {
        ASSERT_EQ(statuses[i], 200) << bodies[i];
        auto data = json::parse(bodies[i])["data"];
        for (const auto& row : data["rows"]) {
            int marked = 0;
            for (const auto& v : row["vouchers"]) {
                // Each draw sees only unwon vouchers of group 1 as candidates.
                EXPECT_EQ(v["voucher_code"].get<std::string>()[0], 'C');
                if (v["is_winner"].get<bool>()) {
                    ++marked;
                    reported.insert(v["voucher_code"].get<std::string>());
                }
            }
            // Also rules out empty rows, as each draw has at least three candidates for its three
            // rows.
            EXPECT_EQ(marked, 1);
        }
    }
    EXPECT_EQ(reported.size(), 3u * kDraws);
    EXPECT_EQ(std::set<std::string>(reported.begin(), reported.end()).size(), reported.size())
        << "a voucher was drawn as winner by two draws";
    // No voucher was seeded as won, so the table must hold the reported winners and nothing else.
    EXPECT_EQ(winners_in_db(), std::set<std::string>(reported.begin(), reported.end()));
}

}  // namespace
}  // namespace pos::apitest
