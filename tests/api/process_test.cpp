// The server binary as a process: start-up failures and graceful shutdown.
// Each case runs the real executable in a temporary working directory with an
// infra/local.yaml of its own.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/api/fixture.hpp"
#include "tests/test_ports.hpp"

// Starts the server executable as a child process and judges it from outside, by its exit status,
// its output files and its answers on a socket. A test writes the configuration first, because the
// server is started in that directory, then calls start and waits either for readiness or for the
// end. The small socket helpers speak plain HTTP, which lets a test hold a request half sent.
// ServerProcess owns the child and kills it if a test leaves while it still runs.
extern char** environ;

namespace pos {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Returns a connected socket that the caller must close, or -1 if nothing accepts on the loopback
// port.
int connect_to(std::uint16_t port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    // Limits each receive to 20 seconds, so a server that never answers makes read_until_close
    // return instead of hanging the test.
    timeval tv{20, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
}

bool send_all(int s, std::string_view data) {
    while (!data.empty()) {
        // send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL
        // turns a closed connection into an error return; otherwise SIGPIPE could end the test
        // program.
        ssize_t n = ::send(s, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string read_until_close(int s) {
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(s, buf, sizeof buf, 0);
        // Zero means the peer closed; a negative value is an error or the receive timeout. In each
        // case the text received so far is returned, so requests ask for Connection: close to end
        // the read promptly.
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A run of the server binary in a working directory of its own.
class ServerProcess {
public:
    explicit ServerProcess(fs::path dir) : dir_(std::move(dir)) {}
    ~ServerProcess() {
        // Once status_ is set the child has been reaped and its pid may belong to another process,
        // so it must not be signalled. Otherwise the child is killed and then waited for, so no
        // zombie stays behind.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void start() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            // Drops an inherited ENV_MODE, whose name and equals sign make 9 characters, so the
            // value added below is the only one.
            if (std::strncmp(*e, "ENV_MODE=", 9) != 0) env.emplace_back(*e);
        }
        env.emplace_back("ENV_MODE=local");
        std::vector<char*> envp;
        // The pointers refer into the strings of env, so env must be complete before this loop: a
        // later insertion could move them.
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child changes directory, so the server finds the infra/local.yaml of this test. The
        // parent's directory stays as it is.
        posix_spawn_file_actions_addchdir_np(&fa, dir_.c_str());
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        // O_TRUNC empties the file at each start, so out() and err() show only the latest run in
        // this directory.
        posix_spawn_file_actions_addopen(&fa, 1, (dir_ / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, (dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string bin = POS_SERVER_BINARY;
        char* argv[] = {bin.data(), nullptr};
        int rc = posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&fa);
        // posix_spawn returns the error number itself, which is why rc and not errno is put into
        // words.
        ASSERT_EQ(rc, 0) << "cannot start " << bin << ": " << std::strerror(rc);
    }

    // The exit status once the process has ended (nothing while it runs).
    std::optional<int> poll() {
        // A child can be reaped only once, so the status is kept and returned from here on later
        // calls.
        if (status_) return status_;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
        return status_;
    }
    std::optional<int> wait_for(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!poll() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
        return status_;
    }
    // Waits until the server answers GET /health.
    bool wait_ready(std::uint16_t port) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        // Stops early when the process has ended, so a failed start does not cost the full 20
        // seconds.
        while (std::chrono::steady_clock::now() < until && !poll()) {
            int s = connect_to(port);
            if (s >= 0) {
                send_all(s, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
                std::string reply = read_until_close(s);
                ::close(s);
                if (reply.starts_with("HTTP/1.1 200")) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void signal(int sig) { ::kill(pid_, sig); }
    std::string err() const { return slurp(dir_ / "stderr.txt"); }
    std::string out() const { return slurp(dir_ / "stdout.txt"); }

private:
    fs::path dir_;
    // Stays at -1 until start, which keeps the destructor from signalling anything if the server
    // was never started.
    pid_t pid_ = -1;
    // The raw wait status, not the exit code: read it with WIFEXITED and WEXITSTATUS.
    std::optional<int> status_;
};

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pos-process-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string itself, so dir_ is taken from tmpl only
        // afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The error code overload does not throw on a failed removal. The servers are locals of
        // the test body, so they have ended by now.
        fs::remove_all(dir_, ec);
    }

    // infra/local.yaml for a server on `port` against database `db`.
    void write_config(std::uint16_t port, const std::string& db, const std::string& pg_port) {
        // The database port is a parameter while the other access values come from the
        // environment, so a test can point the server at a port where nothing listens.
        const auto& env = apitest::TestEnv::get();
        fs::create_directories(dir_ / "infra");
        std::ofstream f(dir_ / "infra" / "local.yaml");
        f << "server:\n  port: \"" << port << "\"\n"
          << "postgresql:\n  host: " << env.pg_host << "\n  port: \"" << pg_port << "\"\n  db: " << db
          << "\n  username: " << env.pg_user << "\n  password: " << env.pg_password
          << "\n  ssl-mode: disable\n  max-idle-connections-in-second: 2\n"
          << "  max-open-connections-in-second: 4\n  connection-max-life-time-in-second: 0\n"
          << "jwt:\n  token:\n    expires-ttl: 60\n    secret: process-test-secret\n"
          << "log:\n  log_format: json\n  log_level: error\n"
          << "s3:\n  access_key_id: " << env.s3_access_key << "\n  access_key_secret: " << env.s3_secret_key
          << "\n  endpoint: " << env.s3_endpoint << "\n  bucket_name: " << env.s3_bucket
          << "\n  host_url: " << env.s3_endpoint << "/\n";
    }

    fs::path dir_;
};

struct StartFailure {
    const char* label;
    bool with_config;
    const char* expected_stderr;
};

TEST_F(ProcessTest, StartUpFailuresEndTheProcess) {
    const StartFailure cases[] = {
        {"no configuration file", false, "failed to read config file: "},
        // Nothing listens on the database port: the driver's text ends it.
        {"database unreachable", true, "Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::error_code ec;
        // Removes the configuration of the previous case; otherwise a case without one could find
        // it.
        fs::remove_all(dir_ / "infra", ec);
        if (c.with_config) write_config(testports::FreePort(), "pos", std::to_string(testports::FreePort()));
        ServerProcess p(dir_);
        p.start();
        auto st = p.wait_for(20s);
        ASSERT_TRUE(st.has_value()) << "the server did not end";
        // The server must have ended by itself with a failure code, not by a signal, and before it
        // reported that it was starting.
        EXPECT_TRUE(WIFEXITED(*st));
        EXPECT_NE(WEXITSTATUS(*st), 0);
        EXPECT_NE(p.err().find(c.expected_stderr), std::string::npos) << p.err();
        EXPECT_EQ(p.err().find("Server starting"), std::string::npos);
    }
}

TEST_F(ProcessTest, TerminateWaitsForTheRequestInFlight) {
    apitest::ScratchDatabase db;
    // The port was free when chosen; another test process may bind it first,
    // and then the server is started again on another one.
    std::uint16_t port = 0;
    std::optional<ServerProcess> started;
    bool ready = false;
    for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
        port = testports::FreePort();
        write_config(port, db.name(), apitest::TestEnv::get().pg_port);
        // emplace destroys the server of the previous attempt first, which kills it if it still
        // runs.
        started.emplace(dir_);
        started->start();
        ready = started->wait_ready(port);
        // Only a port taken by someone else is worth another attempt; any other failure ends the
        // loop and is shown by the assertion below.
        if (!ready && !testports::AddressInUse(started->err())) break;
    }
    ServerProcess& p = *started;
    ASSERT_TRUE(ready) << p.err();

    // A client that sends its body slowly: the request is in flight while the
    // server reads it, and SIGTERM arrives in the middle.
    int s = connect_to(port);
    ASSERT_GE(s, 0);
    // Announces 100 bytes, sent as ten chunks of 10: one before SIGTERM and nine after it. The
    // server cannot have the whole body until the last chunk.
    ASSERT_TRUE(send_all(s,
                         "POST /health HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                         "Content-Length: 100\r\nConnection: close\r\n\r\n"));
    const std::string chunk(10, ' ');
    ASSERT_TRUE(send_all(s, chunk));
    // Gives the server time to start reading the request before the signal arrives.
    std::this_thread::sleep_for(200ms);
    p.signal(SIGTERM);
    for (int i = 1; i < 10; ++i) {
        std::this_thread::sleep_for(200ms);
        // Checked before each chunk is sent, while the body is still incomplete. The nine rounds
        // keep the request open for about 1.8 seconds after SIGTERM.
        EXPECT_FALSE(p.poll().has_value()) << "ended with the request unfinished";
        ASSERT_TRUE(send_all(s, chunk));
    }
    const std::string reply = read_until_close(s);
    ::close(s);
    // Any status will do; what counts is that the request was answered after SIGTERM.
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 ")) << reply;

    auto st = p.wait_for(35s);
    ASSERT_TRUE(st.has_value()) << "the server did not end";
    ASSERT_TRUE(WIFEXITED(*st));
    EXPECT_EQ(WEXITSTATUS(*st), 0) << p.err();
    const std::string err = p.err();
    EXPECT_NE(err.find("Shutting down server..."), std::string::npos) << err;
    EXPECT_NE(err.find("Server exited gracefully"), std::string::npos) << err;
    // This message is looked for in standard output, the shutdown messages in standard error.
    EXPECT_NE(p.out().find("Successfully connected to PostgreSQL database"), std::string::npos);
}

}  // namespace
}  // namespace pos
