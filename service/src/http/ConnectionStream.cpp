/*
 * Carries the bytes of one accepted socket for the HTTP library, with each wait bounded by a
 * timeout and given up when the server stops. Reads hand out what is left in a 4096-byte buffer
 * first and go to the socket only once it is empty, so the readiness checks look at the buffer
 * before they poll. While a header deadline is set it also caps read waits; a wait that fails once
 * that deadline has passed marks the stream expired, after which the socket is no longer read or
 * written. The socket is borrowed: the caller closes it.
 */
#include "http/ConnectionStream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Waits are cut into slices so that a stopping server is noticed soon.
constexpr std::chrono::milliseconds kWaitSlice(100);

// Leaves `ip` and `port` as they were when the address cannot be turned into text. The numeric
// flags keep this from waiting on a name lookup.
void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port)
{
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
            NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

}

ConnectionStream::ConnectionStream(socket_t socket, std::chrono::milliseconds readTimeout,
    std::chrono::milliseconds writeTimeout, std::function<bool()> stopping)
    : m_socket(socket)
    , m_readTimeout(readTimeout)
    , m_writeTimeout(writeTimeout)
    , m_stopping(std::move(stopping))
{
}

void ConnectionStream::expectHeadersBy(SteadyTime deadline)
{
    m_headerDeadline = deadline;
}

bool ConnectionStream::waitUntil(short events, SteadyTime until) const
{
    for (;;) {
        if (m_stopping())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched { m_socket, events, 0 };
        // The added millisecond makes up for the truncation of `left`: with 5.7 ms to go, `left`
        // is 5 and the poll lasts 6, instead of waking early. With 250 ms to go the first poll
        // lasts 101 ms, then the stop check runs again.
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min(left, kWaitSlice).count()) + 1);
        // A hang-up or an error is for the read or write that follows to report.
        if (ready > 0)
            return true;
        // An interrupted poll goes round again, with the time left worked out afresh from `until`.
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

ConnectionStream::SteadyTime ConnectionStream::readLimit()
{
    const SteadyTime limit = std::chrono::steady_clock::now() + m_readTimeout;
    return m_headerDeadline ? std::min(limit, *m_headerDeadline) : limit;
}

bool ConnectionStream::waitForRequest(std::chrono::milliseconds idleTimeout)
{
    if (m_expired)
        return false;
    // A client may send its next request right behind the last one, so its first bytes can already
    // be in the buffer, where a poll on the socket would not see them.
    return m_bufferStart < m_bufferEnd || waitUntil(POLLIN, std::chrono::steady_clock::now() + idleTimeout);
}

bool ConnectionStream::is_readable() const
{
    return !m_expired
        && (m_bufferStart < m_bufferEnd || waitUntil(POLLIN, std::chrono::steady_clock::now() + m_readTimeout));
}

bool ConnectionStream::is_writable() const
{
    if (m_expired || !waitUntil(POLLOUT, std::chrono::steady_clock::now() + m_writeTimeout))
        return false;
    // A client that has gone away makes the socket readable with nothing to read.
    pollfd watched { m_socket, POLLIN, 0 };
    char peeked = 0;
    // Peeking leaves a waiting byte in place for the next read. Only a result of 0, an orderly
    // close, counts as gone; an error is left for the send to report.
    return ::poll(&watched, 1, 0) <= 0 || ::recv(m_socket, &peeked, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

ssize_t ConnectionStream::read(char* data, size_t size)
{
    if (m_bufferStart < m_bufferEnd) {
        const size_t taken = std::min(size, m_bufferEnd - m_bufferStart);
        std::memcpy(data, m_buffer.data() + m_bufferStart, taken);
        m_bufferStart += taken;
        return static_cast<ssize_t>(taken);
    }
    if (m_expired)
        return -1;
    const bool waitingForHeaders = m_headerDeadline.has_value();
    if (!waitUntil(POLLIN, readLimit())) {
        if (waitingForHeaders && std::chrono::steady_clock::now() >= *m_headerDeadline)
            m_expired = true;
        return -1;
    }
    // A request at least as large as the buffer goes straight into the caller's memory, which
    // saves a copy; the buffer is empty here, so no byte is overtaken.
    if (size >= m_buffer.size())
        return ::recv(m_socket, data, size, 0);
    const ssize_t received = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
    if (received <= 0)
        return received;
    m_bufferStart = 0;
    m_bufferEnd = static_cast<size_t>(received);
    // Goes one level deep: the buffer now holds at least one byte, so the call ends in the copy
    // above.
    return read(data, size);
}

ssize_t ConnectionStream::write(const char* data, size_t size)
{
    if (!is_writable())
        return -1;
    // May send fewer bytes than asked and returns how many. MSG_NOSIGNAL turns a closed connection
    // into an error result, where SIGPIPE would end the process.
    return ::send(m_socket, data, size, MSG_NOSIGNAL);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, length, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, length, ip, port);
}
