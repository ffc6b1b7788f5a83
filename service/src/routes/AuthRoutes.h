#pragma once
// "/api/auth/login" and "/api/auth/refresh".
#include <httplib.h>

class ApiServer;

class LoginService;
struct Settings;

class AuthRoutes {
public:
    // An e-mail, a password and a device id, or one token, come far below
    // this; a larger body is refused before it is parsed.
    static constexpr size_t kMaxBodyBytes = 8 * 1024;

    AuthRoutes(LoginService& logins, const Settings& settings) : m_logins(logins), m_settings(settings) {}

    void install(ApiServer& server);

private:
    void login(const httplib::Request& request, httplib::Response& response);
    void refresh(const httplib::Request& request, httplib::Response& response);

    LoginService& m_logins;
    const Settings& m_settings;
};
