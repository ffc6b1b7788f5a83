#pragma once
// A failure whose status and message go to the client as they are. Routes
// and guards throw it; the server's one error handler turns it into a reply.
#include <stdexcept>
#include <string>

class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message, std::string code = {})
        : std::runtime_error(message)
        , m_status(status)
        , m_code(std::move(code))
    {
    }

    int status() const { return m_status; }
    const std::string& code() const { return m_code; }

    static ApiError badRequest(const std::string& message) { return ApiError(400, message); }
    static ApiError unauthorized(const std::string& message = "Unauthorized") { return ApiError(401, message); }
    static ApiError forbidden(const std::string& message) { return ApiError(403, message); }
    static ApiError notFound(const std::string& message) { return ApiError(404, message); }

private:
    int m_status;
    std::string m_code;
};
