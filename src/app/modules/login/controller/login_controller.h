#pragma once

#include "app/modules/login/repository/login_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

namespace vn {

class TextEditingController;

// The login of an employee by identification code. Owned by the login page. Every change of
// errorMessage() emits changed().
//
// A login reads everything first (employee, permissions, accounts, the employee's own token, the
// report settings and the server configuration) and stores its state only once every step has
// succeeded, so a login that fails half way leaves the previous state as it was.
class LoginController : public QObject
{
    Q_OBJECT
public:
    explicit LoginController(QObject *parent = nullptr);

    TextEditingController *textController() const { return m_text; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // The login with the typed code; on success the home page replaces the whole stack.
    QCoro::Task<void> doLogin(QString text);

    // Ends whatever session the terminal holds: the employee's token and login go, the supervisor
    // account of the installation takes the client store again, and the permissions and accounts
    // are cleared. The login page runs it when it opens.
    static QCoro::Task<void> endSession();

    // The pauses before the lookup and before the home page opens (100 ms each).
    static void setStepDelay(std::chrono::milliseconds delay);

signals:
    void changed();

private:
    void _setErrorMessage(const QString &text);
    void _clearErrorMessage();
    QCoro::Task<bool> loginSteps(QString text);
    static QCoro::Task<void> showFailure(QPointer<LoginController> self, QString text);
    static QCoro::Task<void> _saveUserInfos(
        Pessoa employee, std::optional<AccountPair> account, QString text, QString token);

    TextEditingController *m_text;
    std::optional<QString> m_errorMessage;
};

} // namespace vn
