#pragma once
// The HTTP server with the service's one error handler and request log.
// Routes are added by the route classes; everything they throw ends here.
#include <httplib.h>

#include <string>

class Logger;

class ApiServer {
public:
    explicit ApiServer(Logger& logger);

    httplib::Server& routes() { return m_server; }
    // Binds and starts listening; port 0 picks a free port. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop() is called.
    bool run();
    void stop();
    bool isRunning() const { return m_server.is_running(); }

private:
    void handleException(const httplib::Request& request, httplib::Response& response, std::exception_ptr error);

    Logger& m_logger;
    httplib::Server m_server;
    socket_t m_listenSocket = INVALID_SOCKET;
};
