#pragma once
// One client connection as the HTTP library reads and writes it, with a
// deadline for a request's headers: a client that trickles its headers byte
// by byte would otherwise hold a worker for as long as it keeps sending. Reads
// are buffered, since the library reads headers a byte at a time.
#include <httplib.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class ConnectionStream : public httplib::Stream {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // `stopping` tells a wait to give up because the server is stopping.
    ConnectionStream(socket_t socket, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout,
        std::function<bool()> stopping);

    // Until the headers arrive, no read waits beyond `deadline`; one that
    // would marks the connection expired, and it reads and writes no more.
    void expectHeadersBy(SteadyTime deadline);
    void headersArrived() { m_headerDeadline.reset(); }
    bool expired() const { return m_expired; }
    // Waits for the first byte of the next request.
    bool waitForRequest(std::chrono::milliseconds idleTimeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* data, size_t size) override;
    ssize_t write(const char* data, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_socket; }

private:
    bool waitUntil(short events, SteadyTime until) const;
    SteadyTime readLimit();

    socket_t m_socket;
    std::chrono::milliseconds m_readTimeout;
    std::chrono::milliseconds m_writeTimeout;
    std::function<bool()> m_stopping;
    std::optional<SteadyTime> m_headerDeadline;
    bool m_expired = false;
    std::array<char, 4096> m_buffer {};
    size_t m_bufferStart = 0;
    size_t m_bufferEnd = 0;
};
