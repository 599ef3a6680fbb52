/*
 * Tests how a guarded action is released: by the employee's own permission row, or by the password
 * of someone whose group allows it. permissionWrapper() gets a recording action and a scripted
 * prompt, and the outcome is read from the globals they fill and from the requests the test server
 * recorded. The employee's rows come from the global notifier; with none loaded, the supervisor's
 * rows take their place. init() clears this shared state before each test. One test swaps the
 * scripted prompt for the real dialog and then puts it back.
 */
#include "app/core/navigation/navigator.h"
#include "app/core/utils/error_map.h"
#include "app/data/access_repository.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/dialog_parts.h"
#include "shared/core/installation_settings.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

// The password prompt of the tests: records each label and gives the prepared answer.
QStringList g_labels;
// No value means the prompt was closed, while an empty string means it was confirmed with nothing
// typed.
std::optional<QString> g_answer;

QCoro::Task<std::optional<QString>> answerPrompt(QString label)
{
    g_labels.append(label);
    // Suspends for real, so the caller has to cope with an answer that arrives later through the
    // event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return std::optional<QString>(g_answer);
}

// What the guarded action saw: -1 not run, 0 run with false, 1 run with true.
int g_released = -1;

// The flag tells whether another person's password released the action: false when the employee's
// own row was enough, true after a successful prompt.
QCoro::Task<void> recordAction(bool released)
{
    g_released = released ? 1 : 0;
    co_return;
}

// "FATVENDA:true,ESTVENDA:null": rows in that order; "<none>" for no list loaded.
std::optional<QList<GrupoUsuarioPermissao>> rowsOf(const QString &listText)
{
    if (listText == u"<none>")
        return std::nullopt;
    QList<GrupoUsuarioPermissao> rows;
    // Skipping empty parts turns "" into an empty list. Otherwise it would yield one entry without
    // a colon, and parts.at(1) below would be out of range.
    for (const QString &entry : listText.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u':');
        GrupoUsuarioPermissao row { .objeto = parts.at(0) };
        // "null" leaves liberar without a value, which is a different state from false.
        if (parts.at(1) != u"null")
            row.liberar = parts.at(1) == u"true";
        rows.append(row);
    }
    return rows;
}

// Runs the task to its end and reduces the outcome to a string for comparison: empty on success,
// the text of a vn::Error, or a fixed marker for an ErrorMapError, whose content is not compared.
// Exceptions of other types pass through.
QString failureOf(QCoro::Task<void> task)
{
    try {
        syncWait(std::move(task));
    } catch (const vn::ErrorMapError &e) {
        return QStringLiteral("<error map>");
    } catch (const vn::Error &e) {
        return e.text();
    }
    return QString();
}

const QString kLabel = QStringLiteral("Reabrir Orçamento N° 1002");

} // namespace

class TestAccessRepository : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    backoffice::Server &server() { return m_fixture->server(); }

    // Lists the identifications posted to the server, in the order they arrived. A request without
    // that field shows up as an empty string, so it still counts in the comparison.
    QStringList employeeLookups() const
    {
        QStringList codes;
        for (const auto &r : m_fixture->server().requestsTo(
                 QStringLiteral("POST"), QStringLiteral("/vendas/venda/identificarVendedor")))
            codes.append(QString::fromStdString(r.json().value("identificacao", std::string())));
        return codes;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        // Stays installed for the whole class, except while managerReleaseThroughTheDialog() runs.
        AccessRepository::setPasswordPrompt(&answerPrompt);
    }
    void init()
    {
        m_fixture->reset();
        g_labels.clear();
        g_answer.reset();
        g_released = -1;
        // No value means that no list was loaded, so a test that sets no rows of its own starts in
        // supervisor mode.
        globalNotifier().updateUserPermissions(std::nullopt);
    }

    // Seed groups: 2 waiter "1111" (FATVENDA, ESTVENDA, CANCITEMVENDA, LIBEXCORCAMENTO not
    // released), 3 cashier "2222" and 4 manager "3333" (all released), 1 supervisor "1234";
    // "4444" has no group, so no rows.
    void permissionWrapper_data()
    {
        QTest::addColumn<QString>("rows"); // the logged-in employee's rows
        QTest::addColumn<QString>("objeto");
        QTest::addColumn<QString>("answer"); // "<none>": the prompt is closed
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("released");
        QTest::addColumn<QStringList>("lookups"); // identifications sent to the server

        const QStringList none;
        // The released column holds what recordAction() stores: 0 here because the action ran
        // without anyone else's help, as opposed to -1, where it did not run.
        QTest::newRow("own row releases at once") << "ESTVENDA:true"
                                                  << "ESTVENDA"
                                                  << "<none>"
                                                  << "" << 0 << none;
        // The first matching row is true, so the later false one is not consulted and nobody is
        // asked.
        QTest::newRow("first own row decides") << "FATVENDA:true,FATVENDA:false"
                                               << "FATVENDA"
                                               << "<none>"
                                               << "" << 0 << none;
        QTest::newRow("manager releases") << "FATVENDA:false"
                                          << "FATVENDA"
                                          << "3333"
                                          << "" << 1 << QStringList { u"3333"_s };
        QTest::newRow("null liberar asks too") << "FATVENDA:null"
                                               << "FATVENDA"
                                               << "2222"
                                               << "" << 1 << QStringList { u"2222"_s };
        // The mirror case: the leading false row sends the employee to the prompt although a true
        // row follows. The cashier's password then releases the action, hence 1 and one lookup.
        QTest::newRow("a later released own row does not count")
            << "FATVENDA:false,FATVENDA:true"
            << "FATVENDA"
            << "2222"
            << "" << 1 << QStringList { u"2222"_s };
        QTest::newRow("releaser's group does not allow it")
            << "FATVENDA:false"
            << "FATVENDA"
            << "1111"
            << "show-Usuário informado não possui essa permissão" << -1
            << QStringList { u"1111"_s };
        QTest::newRow("releaser has no row for the code")
            << "LIBEXCORCAMENTO:false"
            << "LIBEXCORCAMENTO"
            << "4444"
            << "show-Usuário informado não possui essa permissão" << -1
            << QStringList { u"4444"_s };
        // A code missing from a loaded list is refused before the prompt opens, so even a
        // manager's answer is never used.
        QTest::newRow("no row for the code") << "FATVENDA:true"
                                             << "LIBEXCORCAMENTO"
                                             << "3333"
                                             << "show-Permissão Inexistente" << -1 << none;
        QTest::newRow("codes compare exactly") << "fatvenda:true"
                                               << "FATVENDA"
                                               << "3333"
                                               << "show-Permissão Inexistente" << -1 << none;
        QTest::newRow("prompt closed") << "FATVENDA:false"
                                       << "FATVENDA"
                                       << "<none>"
                                       << "show-Senha não informada" << -1 << none;
        QTest::newRow("prompt confirmed empty") << "FATVENDA:false"
                                                << "FATVENDA"
                                                << ""
                                                << "show-Senha não informada" << -1 << none;
        // Here the prompt was answered, so the lookup is sent and the refusal comes from its
        // result; the two rows above fail without any request.
        QTest::newRow("password of nobody")
            << "FATVENDA:false"
            << "FATVENDA"
            << "9876"
            << "show-Senha não encontrada" << -1 << QStringList { u"9876"_s };
        // No rows loaded: the supervisor's rows are used, and the password is always asked.
        QTest::newRow("no list: supervisor, still asked")
            << "<none>"
            << "FATVENDA"
            << "3333"
            << "" << 1 << QStringList { u"1234"_s, u"3333"_s };
        // An empty list counts as no list. The supervisor is looked up first, then the person
        // whose password was typed, which gives the two lookups in this order.
        QTest::newRow("empty list: supervisor, still asked")
            << ""
            << "ESTVENDA"
            << "2222"
            << "" << 1 << QStringList { u"1234"_s, u"2222"_s };
        // The supervisor's rows stand in for the employee's list and not for the releaser's
        // rights: a waiter's password is still refused.
        QTest::newRow("supervisor mode, waiter's password")
            << "<none>"
            << "FATVENDA"
            << "1111"
            << "show-Usuário informado não possui essa permissão" << -1
            << QStringList { u"1234"_s, u"1111"_s };
    }
    void permissionWrapper()
    {
        QFETCH(QString, rows);
        QFETCH(QString, objeto);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QFETCH(int, released);
        QFETCH(QStringList, lookups);
        globalNotifier().updateUserPermissions(rowsOf(rows));
        if (answer != u"<none>")
            g_answer = answer;

        QCOMPARE(
            failureOf(AccessRepository::permissionWrapper(&recordAction, kLabel, objeto)), error);
        // Checked in the failing rows too, where -1 proves that the action was not run despite the
        // error.
        QCOMPARE(g_released, released);
        QCOMPARE(employeeLookups(), lookups);
        // Works out from the expected result whether the prompt must have appeared. "show-Senha
        // não encontrada" gives true, since a password was typed; "show-Permissão Inexistente"
        // gives false. The label must then have been shown exactly once, or not at all.
        const bool asked
            = released == 1 || error.startsWith(u"show-Senha") || error.contains(u"não possui");
        QCOMPARE(g_labels, asked ? QStringList { kLabel } : QStringList());
        // An employee's own release must cause no traffic whatever, which is stricter than the
        // empty lookup list checked above.
        if (released == 0)
            QVERIFY(server().requests().isEmpty());
    }

    // init() leaves no list loaded, so the three calls below all take the supervisor path. They
    // fail at different stages: no rows for the supervisor's group, a failed lookup, and no
    // password configured.
    void supervisorFailures()
    {
        // The supervisor's group gives no rows.
        server().override(backoffice::Override::json(QStringLiteral("GET"),
            QStringLiteral("/sistema/grupousuario/1/permissoes"), 200,
            { { "data", backoffice::Json::array() } }));
        QCOMPARE(failureOf(AccessRepository::permissionWrapper(
                     &recordAction, kLabel, QStringLiteral("FATVENDA"))),
            QStringLiteral("show-Supervisor sem permissão"));

        // A failed supervisor lookup reaches the caller as it is.
        const auto settings = vn::InstallationSettings::current();
        // A copy is changed, so the original settings remain at hand to be put back at the end.
        auto changed = settings;
        changed.supervisorPassword = QStringLiteral("0000");
        vn::InstallationSettings::setCurrent(changed);
        QCOMPARE(failureOf(AccessRepository::permissionWrapper(
                     &recordAction, kLabel, QStringLiteral("FATVENDA"))),
            QStringLiteral("<error map>"));

        // No supervisor password configured: no supervisor, and nothing is sent.
        changed.supervisorPassword.clear();
        vn::InstallationSettings::setCurrent(changed);
        // Drops the requests of the two earlier calls, so that the check below sees those of the
        // last call alone.
        server().clearRequests();
        QCOMPARE(failureOf(AccessRepository::permissionWrapper(
                     &recordAction, kLabel, QStringLiteral("FATVENDA"))),
            QStringLiteral("show-Supervisor não encontrado"));
        QVERIFY(employeeLookups().isEmpty());
        // The current settings are shared by the whole process and would otherwise carry over into
        // the tests that follow.
        vn::InstallationSettings::setCurrent(settings);
        QCOMPARE(g_released, -1);
        // The supervisor is resolved before the prompt, so with any of these failures the employee
        // is never asked for a password.
        QVERIFY(g_labels.isEmpty());
    }

    void firstReleaserRowDecides()
    {
        // Group 4 is the manager's, which normally releases this code. The override gives it two
        // rows for the same code, false and then true, so the result shows which one counts.
        server().override(backoffice::Override::json(QStringLiteral("GET"),
            QStringLiteral("/sistema/grupousuario/4/permissoes"), 200,
            { { "data",
                { { { "objeto", "FATVENDA" }, { "liberar", false } },
                    { { "objeto", "FATVENDA" }, { "liberar", true } } } } }));
        const GrupoUsuarioPermissao row { .objeto = QStringLiteral("FATVENDA") };
        // A refusal is returned as false, not thrown. With the password passed in there is no need
        // for the prompt.
        QVERIFY(!syncWait(AccessRepository::hasPermission(kLabel, row, QStringLiteral("3333"))));
        QVERIFY(g_labels.isEmpty());
    }

    // A dash is treated like an empty password: both are refused locally, without opening the
    // prompt or asking the server.
    void noPasswordGivenIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("informed");
        QTest::newRow("dash") << "-";
        QTest::newRow("empty") << "";
    }
    void noPasswordGivenIsRefusedAtOnce()
    {
        QFETCH(QString, informed);
        const GrupoUsuarioPermissao row { .objeto = QStringLiteral("FATVENDA") };
        try {
            syncWait(AccessRepository::hasPermission(kLabel, row, informed));
            QFAIL("no failure");
        } catch (const vn::Error &e) {
            QCOMPARE(e.text(), QStringLiteral("show-Senha não informada"));
        }
        QVERIFY(g_labels.isEmpty());
        QVERIFY(server().requests().isEmpty());
    }

    void actionFailurePassesThrough()
    {
        globalNotifier().updateUserPermissions(rowsOf(QStringLiteral("ESTVENDA:true")));
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception is therefore kept in the returned task and surfaces when that is awaited, not
        // at the call.
        const auto failing = [](bool) -> QCoro::Task<void> {
            throw vn::Error(QStringLiteral("show-Não foi possível reabrir"));
            co_return;
        };
        QCOMPARE(failureOf(AccessRepository::permissionWrapper(
                     failing, kLabel, QStringLiteral("ESTVENDA"))),
            QStringLiteral("show-Não foi possível reabrir"));
    }

    // The action may be a lambda coroutine: its captures outlive its suspensions.
    void actionCapturesStayAlive()
    {
        // A row that is not released forces the way through the prompt, so the action receives
        // true and the text ends in " liberado".
        globalNotifier().updateUserPermissions(rowsOf(QStringLiteral("FATVENDA:false")));
        g_answer = QStringLiteral("3333");
        auto seen = std::make_shared<QString>();
        const QString orderNumber = QStringLiteral("1002");
        AccessRepository::Action action = [seen, orderNumber](bool released) -> QCoro::Task<void> {
            // Captures live in the lambda object, not in the coroutine frame. After this pause
            // they are read again, so the wrapper must keep the action it was given until the task
            // has finished.
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            *seen = orderNumber + (released ? QStringLiteral(" liberado") : QString());
        };
        syncWait(AccessRepository::permissionWrapper(
            std::move(action), kLabel, QStringLiteral("FATVENDA")));
        QCOMPARE(*seen, QStringLiteral("1002 liberado"));
    }

    // The release as a person does it: the manager types the password into the real dialog.
    void managerReleaseThroughTheDialog()
    {
        // With no prompt set, the wrapper falls back to the real password dialog, which opens in
        // the root window created next.
        AccessRepository::setPasswordPrompt({});
        vn::test::RootWindow root(true, QSize(1280, 800));
        globalNotifier().updateUserPermissions(rowsOf(u"CANCITEMVENDA:false"_s));
        const QString label = u"Remover CERVEJA PILSEN 600ML do orçamento"_s;
        // A QCoro task starts running when it is called, so the dialog is already up when this
        // returns. The task is kept and awaited after the typing; waiting for it here would block,
        // with nobody to answer.
        auto release
            = AccessRepository::permissionWrapper(&recordAction, label, u"CANCITEMVENDA"_s);

        QWidget *dialog = vn::test::topPanel(root.navigator());
        QVERIFY(dialog);
        bool labelShown = false;
        // Compares the text of the visible parts, so a label that exists but is hidden does not
        // count.
        for (const QWidget *part : dialog->findChildren<QWidget *>())
            labelShown = labelShown || (part->isVisible() && vn::dialogTextOf(part) == label);
        QVERIFY(labelShown);
        auto *field = dialog->findChild<QLineEdit *>(u"passwordField"_s);
        QVERIFY(field);
        // keyClicks() sends its keys straight to the field, focused or not, so the focus a person
        // relies on needs its own check.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, u"3333"_s);
        root.pressKey(Qt::Key_Return);

        // Lets the lookup and the action finish; g_released and the recorded requests are not
        // settled before this.
        syncWait(std::move(release));
        // Put back ahead of the checks below, because a failing one returns from the test at once
        // and the next test would open the real dialog.
        AccessRepository::setPasswordPrompt(&answerPrompt);
        QCOMPARE(g_released, 1);
        QCOMPARE(employeeLookups(), QStringList { u"3333"_s });
        // The dialog must have left the top of the navigator once the password was accepted.
        QVERIFY(vn::test::topPanel(root.navigator()) != dialog);
    }

    // Three states in turn: no list, a list without FATVENDA, and one with two such rows. The
    // first two yield no row; in the third the earlier row wins, so liberar is false although a
    // true one follows.
    void currentUserPermissions()
    {
        QVERIFY(!AccessRepository::currentUserPermissions());
        globalNotifier().updateUserPermissions(rowsOf(QStringLiteral("ESTVENDA:true")));
        QVERIFY(!AccessRepository::currentUserPermissions());
        globalNotifier().updateUserPermissions(
            rowsOf(QStringLiteral("ESTVENDA:true,FATVENDA:false,FATVENDA:true")));
        const auto row = AccessRepository::currentUserPermissions();
        QVERIFY(row);
        QCOMPARE(row->liberar, std::optional<bool>(false));
        // The answer comes from the rows already loaded, without asking the server even when there
        // are none.
        QVERIFY(server().requests().isEmpty());
    }
};

// The dialog test needs widgets, hence the macro that creates a full application object and not
// the guiless one.
QTEST_MAIN(TestAccessRepository)
#include "tst_access_repository.moc"
