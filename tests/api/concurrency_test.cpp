// Many requests at once over real HTTP: every reply is the one a request alone
// gets, while a client that never finishes its request holds up no one.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/api/auth_helpers.hpp"

namespace pos {
namespace {

class ConcurrentApi : public apitest::AuthApiTest {};

TEST_F(ConcurrentApi, ManyAuthenticatedReadsAtOnceGetTheSameReplies) {
    auto t = make_tenant();
    const std::string path = "/api/v1/users/" + util::to_string(t.admin.id);
    const auto alone = get(path, t.admin.token);
    ASSERT_EQ(alone.status, 200) << alone.body;

    // A client that sends half a request and then nothing.
    const int hung = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(hung, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const char partial[] = "GET /api/v1/users/x HTTP/1.1\r\nHost: x\r\n";
    ASSERT_GT(::send(hung, partial, sizeof partial - 1, 0), 0);

    constexpr int kClients = 16;
    constexpr int kEach = 25;
    std::atomic<int> same{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            for (int n = 0; n < kEach; ++n) {
                auto r = get(path, t.admin.token);
                if (r.status == alone.status && r.body == alone.body) ++same;
            }
        });
    }
    for (auto& c : clients) c.join();
    ::close(hung);
    EXPECT_EQ(same.load(), kClients * kEach);
}

}  // namespace
}  // namespace pos
