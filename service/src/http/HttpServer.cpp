/*
 * Runs one client connection from its first request to its close. Each pass sets a fresh header
 * deadline, waits for a request and hands it to the library; the deadline is lifted once the
 * headers are in, so the body is held only to the read timeout.
 */
#include "http/HttpServer.h"

#include "http/ConnectionStream.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

std::chrono::milliseconds millisecondsOf(time_t seconds, time_t microseconds)
{
    return std::chrono::seconds(seconds) + std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::microseconds(microseconds));
}

}

// As the library's loop does: requests one after another on a kept-alive
// connection, up to the keep-alive count, while the server runs.
bool HttpServer::process_and_close_socket(socket_t socket)
{
    ConnectionStream stream(socket, millisecondsOf(read_timeout_sec_, read_timeout_usec_),
        millisecondsOf(write_timeout_sec_, write_timeout_usec_), [this] { return svr_sock_ == INVALID_SOCKET; });
    bool answered = false;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        // Set before the wait, so idle time counts too: a client silent for 4 of the 10 seconds
        // has 6 left for its headers.
        stream.expectHeadersBy(std::chrono::steady_clock::now() + kHeaderDeadline);
        if (!stream.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_)))
            break;
        bool closed = false;
        answered = process_request(
            stream, left == 1, closed, [&stream](httplib::Request&) { stream.headersArrived(); });
        if (!answered || closed || stream.expired())
            break;
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return answered;
}
