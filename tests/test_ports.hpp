#pragma once
// Ports for the listeners that the tests and fuzz targets start. A listener
// bound to port 0 gets one of the kernel's ephemeral ports (32768-60999 on
// Linux), the same range that outgoing connections draw from, so a busy machine
// can hold the port of a service that is about to start. Test listeners take a
// random port of 20000-32767 instead; since many test processes run at once, a
// port another listener holds is given up for another one.
//
//   auto server = pos::testports::ListenOnTestPort(engine, opts);   // opts.port is chosen here
//   if (!server) FAIL() << server.error().text();

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "internal/util/error.hpp"
#include "internal/web/server.hpp"

namespace pos::testports {

inline constexpr std::uint16_t kFirstPort = 20000;
inline constexpr std::uint16_t kLastPort = 32767;
inline constexpr int kTries = 200;

// A random port of the test range (a generator per thread, seeded apart).
inline std::uint16_t RandomPort() {
    thread_local std::mt19937 gen{std::random_device{}()};
    return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(kFirstPort, kLastPort)(gen));
}

// Whether a listen failure says that another socket holds the port.
inline bool AddressInUse(std::string_view failure) {
    return failure.find("address already in use") != std::string_view::npos;
}

// The server on a random port of the test range, listening (not yet started).
// A port that is taken is given up for another; any other failure is returned.
inline Result<std::unique_ptr<web::Server>> ListenOnTestPort(const web::Engine& engine, web::ServerOptions opts) {
    Error last("no port tried");
    for (int i = 0; i < kTries; ++i) {
        opts.port = RandomPort();
        auto server = std::make_unique<web::Server>(engine, opts);
        auto st = server->listen();
        if (st) return server;
        if (!AddressInUse(st.error().text())) return fail(st.error());
        last = st.error();
    }
    return fail(last);
}

// A port of the test range that no loopback socket holds at this moment, for a
// listener in another process (which must still try again when the port is
// taken before it binds).
inline std::uint16_t FreePort() {
    for (int i = 0; i < kTries; ++i) {
        const std::uint16_t port = RandomPort();
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) continue;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (free) return port;
    }
    return RandomPort();
}

}  // namespace pos::testports
