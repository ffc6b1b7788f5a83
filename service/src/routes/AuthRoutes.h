/*
 * Connects the sign-in and token renewal paths to a server; the handlers use this object and its
 * two references, so all must outlive the server's handling of requests.
 */
#pragma once
// "/api/auth/login" and "/api/auth/refresh".
#include <httplib.h>

class LoginService;
struct Settings;

class AuthRoutes {
public:
    AuthRoutes(LoginService& logins, const Settings& settings) : m_logins(logins), m_settings(settings) {}

    void install(httplib::Server& server);

private:
    void login(const httplib::Request& request, httplib::Response& response);
    void refresh(const httplib::Request& request, httplib::Response& response);

    LoginService& m_logins;
    const Settings& m_settings;
};
