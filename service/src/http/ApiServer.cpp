#include "http/ApiServer.h"

#include "app/Logger.h"
#include "db/DatabaseError.h"
#include "http/ApiError.h"
#include "http/Reply.h"
#include "http/RequestGuard.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
// A worker stays with a kept-alive connection while it waits for the next
// request, so a store's terminals need more workers than there are terminals,
// or the others queue behind idle connections for seconds. Storage is
// serialised anyway; the workers mostly wait on sockets.
constexpr size_t kWorkerThreads = 64;
// The listen queue has to hold the connections of a whole store's terminals
// arriving at once. The HTTP library listens with a queue of 5, which the
// kernel also takes as the limit of half-open connections: a burst of
// sign-ins overflowed it, and connections the client already counted as open
// were reset before their answer.
constexpr int kListenBacklog = 128;

std::string defaultMessage(int status)
{
    switch (status) {
    case 400: return "Bad request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return "Request body too large";
    default: return status >= 500 ? "Internal server error" : "Request failed";
    }
}

}

ApiServer::ApiServer(Logger& logger, const RequestGuard& guard)
    : m_logger(logger)
    , m_guard(guard)
{
    m_server.set_payload_max_length(kMaxBodyBytes);
    m_server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // A reply goes out as headers, then body: with Nagle's algorithm the body
    // waits for the client's delayed acknowledgement of the headers, some 40 ms
    // on every request of a kept-alive connection.
    m_server.set_tcp_nodelay(true);
    m_server.set_socket_options([this](socket_t socket) {
        httplib::default_socket_options(socket);
        m_listenSocket = socket;
    });
    m_server.set_exception_handler(
        [this](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
            handleException(request, response, error);
        });
    // Called for every status of 400 and above; only fills replies that have
    // no content yet (unknown paths, oversized bodies, unparseable requests).
    m_server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (response.has_header("Content-Type"))
                return httplib::Server::HandlerResponse::Unhandled;
            Reply::failure(response, response.status, defaultMessage(response.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    // The path only: queries and headers are never logged.
    m_server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        m_logger.info(request.method + " " + request.path + " " + std::to_string(response.status));
    });
}

ApiServer::Handler ApiServer::guarded(const std::string& method, const std::string& pattern, Access access, Handler handler)
{
    m_routes.push_back(Route { method, pattern, access });
    return [this, access, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        m_guard.permit(request, access);
        handler(request, response);
    };
}

void ApiServer::get(const std::string& pattern, Access access, Handler handler)
{
    m_server.Get(pattern, guarded("GET", pattern, access, std::move(handler)));
}

void ApiServer::post(const std::string& pattern, Access access, Handler handler)
{
    m_server.Post(pattern, guarded("POST", pattern, access, std::move(handler)));
}

void ApiServer::put(const std::string& pattern, Access access, Handler handler)
{
    m_server.Put(pattern, guarded("PUT", pattern, access, std::move(handler)));
}

void ApiServer::remove(const std::string& pattern, Access access, Handler handler)
{
    m_server.Delete(pattern, guarded("DELETE", pattern, access, std::move(handler)));
}

void ApiServer::handleException(const httplib::Request& request, httplib::Response& response, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& apiError) {
        Reply::failure(response, apiError.status(), apiError.what(), apiError.code());
    } catch (const nlohmann::json::exception& jsonError) {
        // A body of an unexpected shape that slipped past the field readers.
        m_logger.warning(request.method + " " + request.path + ": unexpected body shape: " + jsonError.what());
        Reply::failure(response, 400, "Request body has an unexpected shape");
    } catch (const DatabaseUnavailable& unavailable) {
        // Nothing was written; the terminal tries again later (or keeps the sale queued).
        m_logger.error(request.method + " " + request.path + " failed: " + unavailable.what());
        response.set_header("Retry-After", "5");
        Reply::failure(response, 503, "The billing database cannot be reached at the moment; try again shortly",
            "DATABASE_UNAVAILABLE");
    } catch (const std::exception& failure) {
        m_logger.error(request.method + " " + request.path + " failed: " + failure.what());
        Reply::failure(response, 500, defaultMessage(500));
    } catch (...) {
        m_logger.error(request.method + " " + request.path + " failed with an unknown error");
        Reply::failure(response, 500, defaultMessage(500));
    }
}

int ApiServer::bind(const std::string& host, int port)
{
    const int bound = port == 0 ? m_server.bind_to_any_port(host) : (m_server.bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket only sets its queue length.
    if (bound > 0 && ::listen(m_listenSocket, kListenBacklog) != 0) {
        m_logger.error("could not lengthen the listen queue: " + std::string(std::strerror(errno)));
        m_server.stop();
        return -1;
    }
    return bound;
}

bool ApiServer::run()
{
    return m_server.listen_after_bind();
}

void ApiServer::stop()
{
    m_server.stop();
}
