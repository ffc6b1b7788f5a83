#include "TestService.h"

#include "http/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using HttpServerTest = ServiceTest;

namespace {

int connectTo(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

}

// A client that sends its headers a byte at a time, each well within the
// time a single read may wait, is still cut off once its headers are late.
TEST_F(HttpServerTest, AClientTricklingItsHeadersIsDroppedAtTheDeadline)
{
    const int socket = connectTo(port());
    ASSERT_GE(socket, 0);
    const auto started = std::chrono::steady_clock::now();
    const std::string opening = "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    ASSERT_EQ(::send(socket, opening.data(), opening.size(), MSG_NOSIGNAL), static_cast<ssize_t>(opening.size()));

    bool dropped = false;
    while (!dropped && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
        pollfd watched { socket, POLLIN, 0 };
        if (::poll(&watched, 1, 500) > 0) {
            char answer[512];
            dropped = ::recv(socket, answer, sizeof answer, 0) <= 0;
            EXPECT_TRUE(dropped) << "answered a request whose headers never ended";
        } else {
            dropped = ::send(socket, "x", 1, MSG_NOSIGNAL) != 1;
        }
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    ::close(socket);
    EXPECT_TRUE(dropped);
    EXPECT_GE(waited, HttpServer::kHeaderDeadline - std::chrono::seconds(1));
    EXPECT_EQ(get("/api/workspaces/mine").status, 401);
}

TEST_F(HttpServerTest, AKeptAliveConnectionServesRequestAfterRequest)
{
    httplib::Client client("127.0.0.1", port());
    client.set_keep_alive(true);
    const std::string token = tokenFor(Fixture::kCashier);
    for (int i = 0; i < 20; ++i) {
        const auto result = i % 2 ? client.Get("/api/workspaces/mine", bearer(token))
                                  : client.Post("/api/customers?x=1", workspace(token),
                                      json { { "name", "Customer " + std::to_string(i) } }.dump(), "application/json");
        ASSERT_TRUE(result) << i;
        EXPECT_EQ(result->status, 200) << i << " " << result->body;
    }
}
