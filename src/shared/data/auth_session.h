#pragma once

#include "shared/core/vn_error.h"

#include <QString>

#include <functional>

namespace vn {

// The failure of a request whose employee token could not be renewed.
class SessionLostError : public Error
{
public:
    SessionLostError()
        : Error(QStringLiteral(
            "Sessão encerrada: não foi possível renovar o acesso do funcionário. Entre novamente."))
    { }
};

// Whose login the token requests carry in this run. Until an employee logs in (first start, the
// login page) the supervisor account of the installation stands in whenever a token cannot be
// had. Once an employee is logged in it never does: a failed token request fails the request
// (SessionLostError) and ends the session, and the handler takes the terminal back to its login.
class AuthSession
{
public:
    AuthSession() = delete;

    // True from a login until the session ends (endEmployeeSession): also once it is lost, so no
    // request made before the terminal is back on its login page goes out as the supervisor.
    static bool isEmployeeSession();
    static void beginEmployeeSession();
    static void endEmployeeSession();

    // Called (once per lost session, on the next turn of the event loop) when the employee's token
    // could not be renewed.
    static void setSessionLostHandler(std::function<void()> handler);

    // Marks the employee session lost and schedules the handler (once).
    static void loseSession();
};

} // namespace vn
