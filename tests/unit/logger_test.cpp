/*
 * Checks the logger by comparing whole output lines. The fixture points it at a string stream and
 * masks the time, so a test calls Setup, logs and compares; the last test instead puts a temporary
 * file behind the standard output descriptor and reads back what eight threads wrote. Level,
 * format and output target outlive a single test, so the fixture puts them back after each of its
 * own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "internal/appcontext/appcontext.hpp"
#include "internal/logger/logger.hpp"

using pos::appcontext::Context;
using pos::appcontext::Key;

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override { pos::logger::SetOutputForTest(&out_); }
    void TearDown() override {
        // Detach first: out_ is destroyed with the fixture, and a pointer left behind would dangle
        // for later tests such as the one that needs real standard output.
        pos::logger::SetOutputForTest(nullptr);
        ASSERT_TRUE(pos::logger::Setup("info", "text").has_value());
    }
    // The captured lines with the time value replaced by TIME.
    std::string lines() const {
        // Whole seconds with Z or a numeric offset match, so the result is the same in every time
        // zone. A time with a fraction stays unmasked and fails the comparison.
        static const std::regex json_time(R"re("time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)")re");
        static const std::regex text_time(R"re(time="\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)")re");
        std::string s = std::regex_replace(out_.str(), json_time, R"("time":"TIME")");
        return std::regex_replace(s, text_time, "time=TIME");
    }
    std::ostringstream out_;
};

// OutletID is malformed and UserID absent: log lines show them as raw text and as an empty string,
// while FromGinContext gives nil identifiers for both.
Context request_context() {
    return Context()
        .with_value(Key::CorrelationID, "corr-1")
        .with_value(Key::OrganizationID, "6ba7b810-9dad-11d1-80b4-00c04fd430c8")
        .with_value(Key::OutletID, "not-a-uuid")
        .with_value(Key::UserRole, "admin");
}

}  // namespace

TEST_F(LoggerTest, JsonLinesHaveSortedKeys) {
    ASSERT_TRUE(pos::logger::Setup("info", "json").has_value());
    auto log = pos::logger::NewContextLogger(request_context(), "UnitHandler::Create");
    log.Errorf(nullptr, "UnitHandler::Create -> failed <x>");
    pos::Error err = pos::Error::not_found().wrap("unit not found");
    log.Errorf(&err, "boom");
    // An entry from FromContext carries none of the context's values: the expected line has only
    // count, error, level, msg and time. with_error uses the lowercase key, Errorf the capital
    // one.
    pos::logger::FromContext(request_context()).with_field("count", 3).with_error(err).info("plain");

    // The keys are in byte order, capitals before small letters, so Error falls between
    // CorrelationID and Method and the shared text splits there.
    const std::string before = R"("AppID":"","AppType":"","AppVersion":"","CorrelationID":"corr-1",)";
    const std::string after =
        R"("Method":"UnitHandler::Create","OrganizationIDKey":"6ba7b810-9dad-11d1-80b4-00c04fd430c8",)"
        R"("OutletID":"not-a-uuid","UserID":"","deviceOS":"",)";
    EXPECT_EQ(lines(),
              "{" + before + R"("Error":null,)" + after +
                  R"("level":"error","msg":"UnitHandler::Create -\u003e failed \u003cx\u003e","platform":"",)"
                  R"("time":"TIME","userLocale":""})"
                  "\n{" +
                  before + R"("Error":"unit not found: record not found",)" + after +
                  R"("level":"error","msg":"boom","platform":"","time":"TIME","userLocale":""})"
                  "\n"
                  R"({"count":3,"error":"unit not found: record not found","level":"info","msg":"plain","time":"TIME"})"
                  "\n");
}

TEST_F(LoggerTest, TextLinesQuoteWhereNeeded) {
    ASSERT_TRUE(pos::logger::Setup("DEBUG", "JSON").has_value());  // capitals: text lines
    // After time, level and msg the fields come sorted by name, not in call order. A space, a
    // double quote or angle brackets bring quotes; an empty value stays bare.
    pos::logger::Entry()
        .with_field("plain", "abc-1.2_x/y@z")
        .with_field("spaced", "a b")
        .with_field("quoted", "say \"hi\"")
        .with_field("empty", "")
        .with_field("n", 1.5)
        .with_field("nothing", nullptr)
        .info("Server starting");
    // A field named msg would clash with the message's own key, so it is written as fields.msg. An
    // empty message writes no msg at all.
    pos::logger::Entry().with_field("msg", "clash").debug("");
    EXPECT_EQ(lines(),
              "time=TIME level=info msg=\"Server starting\" empty= n=1.5 nothing=\"<nil>\" plain=abc-1.2_x/y@z "
              "quoted=\"say \\\"hi\\\"\" spaced=\"a b\"\n"
              "time=TIME level=debug fields.msg=clash\n");
}

TEST_F(LoggerTest, LevelFilter) {
    ASSERT_TRUE(pos::logger::Setup("WARN", "json").has_value());
    EXPECT_TRUE(pos::logger::enabled(pos::logger::Level::Error));
    EXPECT_TRUE(pos::logger::enabled(pos::logger::Level::Warn));
    EXPECT_FALSE(pos::logger::enabled(pos::logger::Level::Info));
    pos::logger::NonContext().Infof("hidden");
    pos::logger::NonContext().entry().warn("shown");
    pos::logger::NonContext().Errorf(nullptr, "also shown");
    EXPECT_EQ(lines(),
              R"({"level":"warning","msg":"shown","time":"TIME"})"
              "\n"
              R"({"Error":null,"level":"error","msg":"also shown","time":"TIME"})"
              "\n");
}

TEST_F(LoggerTest, LevelWords) {
    for (const char* word : {"panic", "Fatal", "error", "warn", "Warning", "info", "debug", "TRACE"}) {
        EXPECT_TRUE(pos::logger::Setup(word, "json").has_value()) << word;
    }
    auto bad = pos::logger::Setup("verbose", "json");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().text(), R"(not a valid logrus Level: "verbose")");
    EXPECT_FALSE(pos::logger::Setup("", "json").has_value());
}

TEST_F(LoggerTest, ContextFieldsAndInfo) {
    auto fields = pos::logger::LogFields(request_context());
    // These ten are the keys of the Errorf lines in the JSON test, less Error, Method, level, msg
    // and time.
    EXPECT_EQ(fields.size(), 10u);
    EXPECT_EQ(fields.at("OutletID"), "not-a-uuid");
    EXPECT_EQ(fields.count("userRole"), 0u);

    auto info = pos::appcontext::FromGinContext(request_context());
    EXPECT_EQ(info.CorrelationID, "corr-1");
    EXPECT_EQ(pos::util::to_string(info.OrganizationID), "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    EXPECT_TRUE(pos::util::is_nil(info.OutletID));  // malformed text reads as all zeros
    EXPECT_TRUE(pos::util::is_nil(info.UserID));
    EXPECT_EQ(info.UserRole, "admin");

    // Deriving leaves the original unchanged.
    Context base = request_context();
    Context derived = base.with_value(Key::UserRole, "cashier");
    EXPECT_EQ(base.text(Key::UserRole), "admin");
    EXPECT_EQ(derived.text(Key::UserRole), "cashier");
    EXPECT_EQ(Context().value(Key::UserID), nullptr);
}

// Lines written from many threads at once reach standard output whole, in
// each thread's order, and none is lost: those of threads that have ended and
// those still buffered are written by Flush (as on shutdown).
TEST(LoggerOutput, ManyThreadsLinesArriveWholeAndFlushWritesTheRest) {
    ASSERT_TRUE(pos::logger::Setup("info", "json").has_value());
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    char path[] = "/tmp/pos-logger-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    // Text still in stdio's buffer would otherwise reach the temporary file after the switch and
    // fail to parse as JSON.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file, STDOUT_FILENO);

    const std::string padding(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads run; the references
        // stay valid since the threads are joined in this scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                pos::logger::Entry().with_field("t", t).with_field("i", i).with_field("pad", padding).info("line");
            }
        });
    }
    for (auto& th : threads) th.join();
    pos::logger::Entry().with_field("t", -1).info("last");   // still in this thread's buffer
    // Flush must run before standard output is restored; lines still buffered would otherwise miss
    // the file and total would fall short of 16000.
    pos::logger::Flush();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);

    std::ifstream in(path);
    std::string line;
    std::vector<int> next(kThreads, 0);
    int total = 0;
    bool last = false;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line.substr(0, 200);
        const int t = j.at("t").get<int>();
        // The main thread's line has t = -1, which would index outside next.
        if (t < 0) {
            last = true;
            continue;
        }
        EXPECT_EQ(j.at("pad").get<std::string>(), padding);
        // next[t] holds the number expected from thread t, so a lost, repeated or swapped line
        // shows up here.
        EXPECT_EQ(j.at("i").get<int>(), next[t]++);
        ++total;
    }
    ::close(file);
    ::unlink(path);
    EXPECT_EQ(total, kThreads * kLines);
    EXPECT_TRUE(last);
}
