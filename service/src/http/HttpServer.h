#pragma once
// The HTTP library's server with a connection loop of our own, so that a
// request whose headers do not arrive in time is dropped: the library's own
// loop limits each read, not the whole of the headers, and a client sending
// a byte now and then would hold a worker for as long as it liked.
#include <httplib.h>

#include <chrono>

class HttpServer : public httplib::Server {
public:
    // From the moment the server waits for a request until its last header line.
    static constexpr std::chrono::seconds kHeaderDeadline { 10 };

private:
    bool process_and_close_socket(socket_t socket) override;
};
