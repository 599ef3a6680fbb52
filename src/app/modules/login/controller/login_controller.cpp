/*
 * Logs an employee in by code and gives the client store back to the supervisor account when a
 * session ends. doLogin hands three callbacks to the loading wrapper: the steps, the display of a
 * failure and the opening of the home page. loginSteps gathers its data first and writes the
 * login's state afterwards, so an exception in the gathering half leaves the earlier login in
 * place. The client store holds one user, password and token at a time, which is why
 * _saveUserInfos and endSession both remove the old token before they write another login.
 */
#include "app/modules/login/controller/login_controller.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/vpages.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/error_map.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "shared/core/loop_waits.h"
#include "shared/data/auth_session.h"
#include "shared/data/client_memory.h"

namespace vn {

namespace {

std::chrono::milliseconds &stepDelay()
{
    // One value for the whole process: setStepDelay writes through this reference, and the pauses
    // of all controllers read it.
    static std::chrono::milliseconds delay(100);
    return delay;
}

// The supervisor account of the installation, as the client store keeps it.
QCoro::Task<void> storeSupervisorLogin()
{
    const InstallationSettings &settings = InstallationSettings::current();
    co_await ClientMemory::write(ClientKeys::usuario, settings.supervisorUser.toUpper());
    co_await ClientMemory::write(ClientKeys::senha, settings.supervisorPassword);
}

// A token for the employee's own login: the same request the authenticator makes, so a login
// whose user name or code the server does not accept fails before anything is stored.
QCoro::Task<QString> employeeToken(Pessoa employee, QString text)
{
    // An account or user name that is not stored goes into the body as JSON null, and a missing
    // base address leaves just the path "/autenticar".
    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    const std::optional<QString> conta = co_await ClientMemory::read(ClientKeys::conta);
    vn::Json body = vn::Json::object();
    body["usuario"] = employee.usuario ? vn::Json(*employee.usuario) : vn::Json(nullptr);
    body["senha"] = text;
    body["conta"] = conta ? vn::Json(*conta) : vn::Json(nullptr);
    const VRequestOptions<vn::Json> options { .body = std::move(body), .ignoreResponse = false };
    QList<vn::Json> reply;
    // A failed request, an empty reply and a reply without a text accessToken all end in the one
    // error below, so the caller has a single case to handle. Only the first element of the reply
    // is looked at.
    bool refused = false;
    try {
        reply = co_await EndPoint(baseUrl.value_or(QString()) + QStringLiteral("/autenticar"))
                    .post(options);
    } catch (...) {
        refused = true;
    }
    const vn::Json data = reply.isEmpty() ? vn::Json() : reply.first();
    if (refused || !data.is_object() || !data.contains("accessToken")
        || !data.at("accessToken").is_string())
        throw vn::Error(QStringLiteral("ignore-O servidor não aceitou o acesso do funcionário"));
    co_return QString::fromStdString(data.at("accessToken").get<std::string>());
}

void onSessionLost()
{
    // Without a navigator the page stays as it is, but the notice is still shown.
    if (vn::Navigator *navigator = kGlobalKeyNavigator())
        navigator->replaceAllNamed(Router::route(Vpages::login));
    kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Sessão encerrada"),
        QStringLiteral("Não foi possível renovar o acesso. Entre novamente."));
}

// A failed request of the steps reaches the field as its readable text, not as the error map.
QCoro::Task<bool> withReadableFailures(QCoro::Task<bool> steps)
{
    // Set in the catch block, the only way to reach the throw at the end, so it always holds a
    // text there. Exceptions that are not an ErrorMapError pass through unchanged.
    std::optional<QString> readable;
    try {
        co_return co_await std::move(steps);
    } catch (const ErrorMapError &e) {
        readable = e.readableText();
    }
    throw vn::Error(QStringLiteral("ignore-") + *readable);
}

QCoro::Task<void> openHome(QPointer<LoginController> self)
{
    // The controller may be gone after the pause, and an error message set meanwhile keeps the
    // user on the login page. The check therefore has to come after the wait.
    co_await vn::sleepFor(stepDelay());
    if (!self || self->errorMessage())
        co_return;
    if (vn::Navigator *navigator = kGlobalKeyNavigator())
        navigator->replaceAllNamed(Router::route(Vpages::home));
}

} // namespace

LoginController::LoginController(QObject *parent)
    : QObject(parent), m_text(new TextEditingController(this))
{ }

QCoro::Task<void> LoginController::showFailure(QPointer<LoginController> self, QString text)
{
    // An empty text becomes "-", so a failure always leaves something visible in the field. The
    // function is static and takes a guarded pointer because the failure may arrive after the
    // controller is gone.
    if (self)
        self->_setErrorMessage(text.isEmpty() ? QStringLiteral("-") : text);
    co_return;
}

void LoginController::setStepDelay(std::chrono::milliseconds delay)
{
    stepDelay() = delay;
}

void LoginController::_setErrorMessage(const QString &text)
{
    m_errorMessage = text;
    emit changed();
}

void LoginController::_clearErrorMessage()
{
    m_errorMessage.reset();
    emit changed();
}

QCoro::Task<void> LoginController::doLogin(QString text)
{
    // An empty code ends here, before the loading wrapper starts or any request is made.
    if (text.isEmpty()) {
        _setErrorMessage(QStringLiteral("Preencha o campo"));
        co_return;
    }
    // Needed for more than the display: openHome does nothing while an error message is set, so
    // one left from an earlier attempt would block a successful login.
    _clearErrorMessage();
    QPointer<LoginController> self(this);
    LoadingWrapperOptions options;
    options.titleMessage = QStringLiteral("Falha na autenticação");
    options.customError = [self](QString failure, QString) {
        return showFailure(self, std::move(failure));
    };
    // The callbacks are plain lambdas that pass their captures by value to coroutines. Each
    // coroutine then owns its copies and does not depend on the lambda living on.
    std::function<QCoro::Task<bool>()> action = [self, text] {
        return withReadableFailures(self->loginSteps(text));
    };
    std::function<void(const bool &)> done = [self](const bool &) {
        detach(openHome(self));
    };
    co_await loadingWrapper<bool>(std::move(action), std::move(options), std::move(done));
}

QCoro::Task<bool> LoginController::loginSteps(QString text)
{
    QPointer<LoginController> self(this);
    co_await vn::sleepFor(stepDelay());

    std::optional<Pessoa> employee;
    // Any exception of the lookup counts as a code that was not found. The flag carries this out
    // of the catch block, and the message is set before the throw ends the steps.
    bool notFound = false;
    try {
        employee = co_await LoginRepository::getEmployeeByPassword(text);
    } catch (...) {
        notFound = true;
    }
    if (notFound) {
        if (self)
            _setErrorMessage(QStringLiteral("Senha não encontrada"));
        throw vn::Error(QStringLiteral("ignore-Senha não encontrada"));
    }
    if (!employee)
        throw vn::Error(QStringLiteral("show-Não foi possível encontrar o usuário"));

    // A failed read fails the login: an employee logged in without rows would meet the
    // supervisor fallback at every guarded action until the next login.
    const QList<GrupoUsuarioPermissao> permissions
        = co_await LoginRepository::readEmployeePermissions(*employee);
    // An employee without an id is asked for with id 0.
    const QList<AccountPair> accounts
        = co_await LoginRepository::getUserAccount(employee->id.value_or(0));
    // The first account marked padrao wins, and an unset mark counts as false: with unset, true,
    // true the second one is taken. If none is marked, no default account is passed on.
    std::optional<AccountPair> defaultAccount;
    for (const AccountPair &pair : accounts) {
        if (pair.first.padrao.value_or(false)) {
            defaultAccount = pair;
            break;
        }
    }
    const QString token = co_await employeeToken(*employee, text);
    // A throw-away settings controller makes sure a default printer is stored.
    {
        ConfigurationController settings;
        co_await settings.loadReportConfigs();
    }
    // Without a configuration the login still goes on; both the reading here and the syncing
    // further down are skipped. Reading it before the state is written lets an exception from it
    // end the login early.
    const std::optional<vn::Json> config = co_await LoginRepository::getConfigurations();
    if (config)
        LoginRepository::readConfiguration(*config);

    // Every step has succeeded: from here on the login's state is written.
    GlobalNotifier &notifier = globalNotifier();
    notifier.updateUserPermissions(permissions);
    if (!accounts.isEmpty())
        emit notifier.changed();
    // An empty list is handed over as no list at all, the same value endSession uses to clear the
    // accounts.
    notifier.updateUserAccounts(accounts.isEmpty()
            ? std::nullopt
            : std::optional<QList<std::pair<PessoaContaCorrente, ContaCorrente>>>(accounts));
    // The employee's login and token are stored before the session begins, and the handler for a
    // lost session is set before there is a session to lose.
    co_await _saveUserInfos(*employee, defaultAccount, text, token);
    AuthSession::setSessionLostHandler(onSessionLost);
    AuthSession::beginEmployeeSession();

    co_await notifier.initializeBalance();
    co_await notifier.initializeKeyboardKeys();

    if (config) {
        co_await LoginRepository::syncConfigurations(*config);
        // Read after the sync, with tipoControlePedido first and tipoControlePedidoPadrao only
        // when the first is null: null and 2 give start tab 2. If the value found does not convert
        // to a number, the start tab stays unchanged.
        vn::BoxValue tab = co_await Memory1::read(Keys::tipoControlePedido);
        if (tab.isNull())
            tab = co_await Memory1::read(Keys::tipoControlePedidoPadrao);
        if (const std::optional<qint64> code = tab.as<qint64>())
            notifier.updateDefaultStartTab(int(*code));
    }
    // The fast cash id of an earlier login must not carry over into this one.
    co_await Memory1::remove(Keys::currentFastCashId);
    co_return true;
}

QCoro::Task<void> LoginController::_saveUserInfos(
    Pessoa employee, std::optional<AccountPair> account, QString text, QString token)
{
    co_await Memory1::write(Keys::employeeId, employee.id);
    co_await Memory1::write(Keys::employeeName, employee.razaoSocial);
    const std::optional<Empresa> &company = globalNotifier().selectedCompany;
    // Falls back to 1 when no company is chosen or the chosen one has no id; a chosen company with
    // id 7 stores 7.
    co_await Memory1::write(Keys::companyId, company && company->id ? *company->id : qint64(1));
    // The order matters: the old token goes first and the new one is written last. Between these
    // steps the store has no token, so the new user name is never paired with the previous login's
    // token.
    co_await ClientMemory::remove(ClientKeys::token);
    co_await ClientMemory::write(ClientKeys::usuario, employee.usuario);
    co_await ClientMemory::write(ClientKeys::senha, text);
    // An employee without a default account keeps none: never the previous employee's.
    if (account && account->first.contaCorrenteId)
        co_await Memory1::write(Keys::employeeIdAccountId, *account->first.contaCorrenteId);
    else
        co_await Memory1::remove(Keys::employeeIdAccountId);
    // The token the login was checked with: the next requests go as this employee at once.
    co_await ClientMemory::write(ClientKeys::token, token);
}

QCoro::Task<void> LoginController::endSession()
{
    // The session ends first, then its token goes, and only then does the supervisor's login take
    // the store. Callers that make requests as the supervisor must await the whole task.
    AuthSession::endEmployeeSession();
    co_await ClientMemory::remove(ClientKeys::token);
    co_await storeSupervisorLogin();
    GlobalNotifier &notifier = globalNotifier();
    // Permissions and accounts are cleared only if they are set, so ending an already cleared
    // session does not update the notifier again.
    if (notifier.userPermissions)
        notifier.updateUserPermissions(std::nullopt);
    if (notifier.userAccounts)
        notifier.updateUserAccounts(std::nullopt);
}

} // namespace vn
