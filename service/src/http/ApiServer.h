#pragma once
// The HTTP server with the service's one error handler and request log.
// Routes are added by the route classes, each with the access it needs: the
// server checks the caller's role before any handler runs, so a route cannot
// be added without saying who may call it. Everything a handler throws ends
// in the one error handler.
#include "auth/Access.h"
#include "http/HttpServer.h"

#include <httplib.h>

#include <string>
#include <vector>

class Logger;
class RequestGuard;

class ApiServer {
public:
    using Handler = httplib::Server::Handler;

    struct Route {
        std::string method;
        std::string pattern;
        Access access;
    };

    ApiServer(Logger& logger, const RequestGuard& guard);

    void get(const std::string& pattern, Access access, Handler handler);
    void post(const std::string& pattern, Access access, Handler handler);
    void put(const std::string& pattern, Access access, Handler handler);
    void remove(const std::string& pattern, Access access, Handler handler);
    // Every route added, in the order added.
    const std::vector<Route>& routes() const { return m_routes; }
    // Binds and starts listening; port 0 picks a free port. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop() is called.
    bool run();
    void stop();
    bool isRunning() const { return m_server.is_running(); }

private:
    Handler guarded(const std::string& method, const std::string& pattern, Access access, Handler handler);
    void handleException(const httplib::Request& request, httplib::Response& response, std::exception_ptr error);

    Logger& m_logger;
    const RequestGuard& m_guard;
    HttpServer m_server;
    std::vector<Route> m_routes;
    socket_t m_listenSocket = INVALID_SOCKET;
};
