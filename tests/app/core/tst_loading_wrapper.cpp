/*
 * Checks loadingWrapper(), which runs a coroutine action under a spinner dialog and hands back its
 * result, or an empty one if a failure was dealt with. The type of the failure and the prefix of
 * its text decide whether the user sees a snackbar, a dialog or nothing, and whether a custom
 * handler is called. The tests start the wrapper against a fresh root window, look at the
 * navigator's stack while it is suspended, and then wait for the end. They also cover failures
 * that must reach the caller instead.
 */
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/utils/error_map.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/snackbar_card.h"
#include "shared/data/client_memory.h"
#include "shared/store/box_store.h"
#include "support/dialog_driver.h"
#include "support/lasting_folder.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QtTest>

using namespace vn;

using namespace std::chrono_literals;
using vn::test::buttonLabels;
using vn::test::errorDialog;
using vn::test::findByLabel;
using vn::test::labelText;
using vn::test::RootWindow;
using vn::test::syncWait;

namespace {

// Selects what failWith() throws: a vn::Error carrying the given text, or a vn::ErrorMapError with
// fixed members, for which the text is unused.
enum class Thrown { Text, ErrorMap };

// Fails after a turn of the event loop, once the spinner is up.
QCoro::Task<int> failWith(Thrown kind, QString text)
{
    co_await QCoro::sleepFor(5ms);
    if (kind == Thrown::ErrorMap)
        throw vn::ErrorMapError(
            { { "message", nullptr }, { "debugMessage", "/p -- null" }, { "status", nullptr } });
    throw vn::Error(text);
}

// Takes the text by value so that the coroutine keeps its own copy across the wait. The list is
// only pointed to and has to outlive the task.
QCoro::Task<void> remember(QString text, QStringList *into)
{
    co_await QCoro::sleepFor(1ms);
    into->append(text);
}

// Suspends before it returns, so the wrapper cannot finish within the call that starts it.
QCoro::Task<int> answer(int value)
{
    co_await QCoro::sleepFor(5ms);
    co_return value;
}

// Searches the whole stack, not just the top, because an error dialog may lie above the spinner.
bool spinnerOpen(const vn::Navigator &nav)
{
    for (const vn::Route *r : nav.stack()) {
        if (r->name() == u"kShowLoadingDialog"_qs)
            return true;
    }
    return false;
}

} // namespace

// Lets the enum be a test data column read by QFETCH. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Thrown)

class TestLoadingWrapper : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;

    // Valid only while m_root exists, so it must not be called after a test has reset the window.
    vn::Navigator &nav() const { return m_root->navigator(); }

private slots:
    // A new window for each row, so routes and snackbars of one case cannot be taken for those of
    // the next. Its stack starts at depth 1, the value the tests expect again once everything has
    // closed.
    void init() { m_root = std::make_unique<RootWindow>(); }
    void cleanup() { m_root.reset(); }

    // Each row gives one failure and everything it may cause. Empty columns are checked too: they
    // mean that no dialog, snackbar, handler call or log line may appear.
    void prefixes_data()
    {
        QTest::addColumn<Thrown>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withCustomError");
        QTest::addColumn<QString>("dialogTitle"); // empty: no dialog
        QTest::addColumn<QString>("dialogMessage");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("custom"); // what customError receives; empty: not called
        QTest::addColumn<QString>("log");

        const QStringList all { u"VOLTAR AO INICIO"_qs, u"FECHAR"_qs, u"COPIAR ERRO"_qs };
        const QStringList none;
        QTest::newRow("snack-") << Thrown::Text << u"snack-produto não encontrado"_qs << false
                                << QString() << QString() << none << u"produto não encontrado"_qs
                                << QString() << QString();
        // Every "snack-" in the text is removed, not just the leading one: "snack-a snack-b"
        // becomes "a b". The snackbar takes precedence over customError, which is not called.
        QTest::newRow("snack- twice, customError given")
            << Thrown::Text << u"snack-a snack-b"_qs << true << QString() << QString() << none
            << u"a b"_qs << QString() << QString();
        // "show-" replaces the caller's title by a fixed one and lowers the first letter of the
        // rest: "Supervisor" becomes "supervisor". It offers a close button only, without the copy
        // and back-to-start buttons of the error map dialog.
        QTest::newRow("show-") << Thrown::Text << u"show-Supervisor não encontrado"_qs << false
                               << u"Operação inválida"_qs << u"supervisor não encontrado"_qs
                               << QStringList { u"FECHAR"_qs } << QString() << QString()
                               << QString();
        QTest::newRow("show-, customError given")
            << Thrown::Text << u"show-Mesa ocupada"_qs << true << u"Operação inválida"_qs
            << u"mesa ocupada"_qs << QStringList { u"FECHAR"_qs } << QString() << QString()
            << QString();
        // The text starts with "show" but has no dash, and still opens a dialog. Here the caller's
        // title is used and the text stays as it is, with nothing cut off or lowered.
        QTest::newRow("show without dash")
            << Thrown::Text << u"showroom Fechado"_qs << false << u"Título da tela"_qs
            << u"showroom Fechado"_qs << QStringList { u"FECHAR"_qs } << QString() << QString()
            << QString();
        // Prefixes are case-sensitive. "Show-" counts as no prefix, so the failure ends silently
        // with an empty result, as in the next row.
        QTest::newRow("Show with a capital")
            << Thrown::Text << u"Show-nada"_qs << false << QString() << QString() << none
            << QString() << QString() << QString();
        QTest::newRow("no prefix") << Thrown::Text << u"sem prefixo"_qs << false << QString()
                                   << QString() << none << QString() << QString() << QString();
        // The handler receives the text without "ignore-", while the log line keeps it in full.
        // Without a handler, as in the next row, the log line is the only trace.
        QTest::newRow("ignore-, customError given")
            << Thrown::Text << u"ignore-relatorio de fechamento não configurado"_qs << true
            << QString() << QString() << none << QString()
            << u"relatorio de fechamento não configurado"_qs
            << u"[loadingWrapper]>> ignore-relatorio de fechamento não configurado ignored"_qs;
        QTest::newRow("ignore-") << Thrown::Text << u"ignore-Cancelado"_qs << false << QString()
                                 << QString() << none << QString() << QString()
                                 << u"[loadingWrapper]>> ignore-Cancelado ignored"_qs;
        // The dialog shows the message from the options and not the contents of the map.
        QTest::newRow("error map")
            << Thrown::ErrorMap << QString() << false << u"Título da tela"_qs
            << u"Não foi possível salvar"_qs << all << QString() << QString() << QString();
        // With customError the dialog is left out, and the handler gets the map as text with its
        // members in their original order.
        QTest::newRow("error map, customError given")
            << Thrown::ErrorMap << QString() << true << QString() << QString() << none << QString()
            << u"{message: null, debugMessage: /p -- null, status: null}"_qs << QString();
    }

    void prefixes()
    {
        QFETCH(Thrown, kind);
        QFETCH(QString, text);
        QFETCH(bool, withCustomError);
        QFETCH(QString, dialogTitle);
        QFETCH(QString, dialogMessage);
        QFETCH(QStringList, buttons);
        QFETCH(QString, snack);
        QFETCH(QString, custom);
        QFETCH(QString, log);
        // Must exist before the wrapper starts, or log lines written on the way would be missed.
        vn::test::LogCapture logged;

        QStringList received;
        vn::LoadingWrapperOptions options;
        options.titleMessage = u"Título da tela"_qs;
        options.message = u"Não foi possível salvar"_qs;
        if (withCustomError) {
            // Records the first argument only. It has no wait of its own, but co_return makes it
            // the coroutine that the wrapper expects.
            options.customError = [&received](QString t, QString) -> QCoro::Task<void> {
                received << t;
                co_return;
            };
        }
        // The task starts running at the call, so the spinner is already open on the next line,
        // before any event is processed. The failure comes about 5 ms later.
        auto run = loadingWrapper<int>([kind, text] { return failWith(kind, text); }, options);
        QVERIFY(spinnerOpen(nav()));
        if (!dialogTitle.isEmpty()) {
            // Polls while the event loop turns, because the dialog appears only after the action
            // has failed.
            QTRY_VERIFY(errorDialog(nav()));
            QWidget *dialog = errorDialog(nav());
            QCOMPARE(labelText(dialog, u"errorTitle"_qs), dialogTitle);
            QCOMPARE(labelText(dialog, u"errorMessage"_qs), dialogMessage);
            QCOMPARE(buttonLabels(dialog), buttons);
            // The spinner waits for the dialog.
            QVERIFY(spinnerOpen(nav()));
            QVERIFY(!run.isReady());
            // Closes the dialog, for which the wrapper is waiting; without this the wait below
            // would not end.
            m_root->pressKey(Qt::Key_Escape);
        }
        // A failure that was handled gives an empty optional and does not throw.
        QVERIFY(!syncWait(std::move(run)).has_value());
        QVERIFY(!spinnerOpen(nav()));
        QCOMPARE(nav().depth(), 1);
        // The cast gives null when no snackbar is showing, so the comparison below covers both the
        // rows with a snackbar and those without.
        auto *card = qobject_cast<vn::SnackbarCard *>(kSnackbarKey()->current());
        QCOMPARE(card != nullptr, !snack.isEmpty());
        if (card) {
            QCOMPARE(card->kind(), vn::SnackbarKind::Failure);
            QCOMPARE(card->title(), u"Título da tela"_qs);
            QCOMPARE(card->message(), snack);
        }
        QCOMPARE(received, custom.isEmpty() ? QStringList() : QStringList { custom });
        // Keeps only the wrapper's own lines, so that messages from other code do not disturb the
        // comparison.
        QCOMPARE(logged.lines().filter(QRegularExpression(u"^\\[loadingWrapper\\]"_qs)),
            log.isEmpty() ? QStringList() : QStringList { log });
    }

    // No options are given, so the title is the built-in one.
    void snackTitleDefaultsToErro()
    {
        auto run = loadingWrapper<int>([] { return failWith(Thrown::Text, u"snack-x"_qs); });
        QVERIFY(!syncWait(std::move(run)).has_value());
        QCOMPARE(qobject_cast<vn::SnackbarCard *>(kSnackbarKey()->current())->title(), u"Erro"_qs);
    }

    void successReturnsTheResult()
    {
        QList<int> done;
        QList<bool> spinnerDuringAction;
        auto run = loadingWrapper<int>(
            [this, &spinnerDuringAction] {
                // Recorded inside the action itself, which shows that the spinner opens before the
                // action is called and not just before its first wait.
                spinnerDuringAction << spinnerOpen(nav());
                return answer(42);
            },
            {}, [&done](const int &v) { done << v; });
        // The value goes both to onDone, once, and to the caller.
        QCOMPARE(syncWait(std::move(run)), std::optional<int>(42));
        QCOMPARE(done, QList<int>({ 42 }));
        QCOMPARE(spinnerDuringAction, QList<bool>({ true }));
        QCOMPARE(nav().depth(), 1);

        // The form for actions without a result reports success as a value that tests true, since
        // there is nothing else to return.
        auto voidRun = loadingWrapper(std::function<QCoro::Task<void>()>(
            []() -> QCoro::Task<void> { co_await QCoro::sleepFor(1ms); }));
        QVERIFY(syncWait(std::move(voidRun)));

        // An action with state of its own (held by the function on the heap) and an onDone step.
        const QString held(64, u'x');
        QStringList seen;
        int doneSteps = 0;
        auto heldRun = loadingWrapper(
            std::function<QCoro::Task<void>()>([held, &seen] { return remember(held, &seen); }), {},
            [&doneSteps] { ++doneSteps; });
        QVERIFY(syncWait(std::move(heldRun)));
        QCOMPARE(seen, QStringList { held });
        QCOMPARE(doneSteps, 1);
        QCOMPARE(nav().depth(), 1);
    }

    // An exception from onDone is treated like one from the action: the prefix rules apply, the
    // spinner closes, and the result is empty although the action had produced 1.
    void failingOnDoneIsHandled()
    {
        auto run = loadingWrapper<int>([] { return answer(1); }, {},
            [](const int &) { throw vn::Error(u"snack-falhou depois"_qs); });
        QVERIFY(!syncWait(std::move(run)).has_value());
        QCOMPARE(qobject_cast<vn::SnackbarCard *>(kSnackbarKey()->current())->message(),
            u"falhou depois"_qs);
        QCOMPARE(nav().depth(), 1);
    }

    void spinnerClosedByIdentity()
    {
        // The action leaves a dialog of its own above the spinner: that dialog stays.
        auto run = loadingWrapper<int>([] {
            kShowConfirmationDialogWithReturn<bool>(u"Aberto pela ação"_qs);
            return answer(5);
        });
        QCOMPARE(syncWait(std::move(run)), std::optional<int>(5));
        // The depth alone would not tell the two dialogs apart: root, spinner and confirmation
        // make 3, and removing either leaves 2. The names checked below show that the spinner was
        // the one removed.
        QCOMPARE(nav().depth(), 2);
        QVERIFY(!spinnerOpen(nav()));
        QCOMPARE(nav().top()->name(), u"kShowConfirmationDialogWithReturn"_qs);
    }

    // The button in the error dialog leads to the login page while the wrapper is still waiting
    // for that dialog. When the wrapper then closes its spinner, the login page must stay, as the
    // only route left.
    void backToStartKeepsTheLoginPage()
    {
        const QTemporaryDir &dir = vn::test::folderUntilExit();
        vn::localStore().init(dir.filePath(u"store"_qs));
        syncWait(ClientMemory::write(ClientKeys::baseUrl, u"http://127.0.0.1:5000"_qs));
        nav().openPage(new QLabel(u"pedido"_qs), u"/home/"_qs);
        auto run = loadingWrapper<int>([] { return failWith(Thrown::ErrorMap, {}); });
        QTRY_VERIFY(errorDialog(nav()));
        m_root->clickOn(findByLabel(errorDialog(nav()), u"VOLTAR AO INICIO"_qs));
        QVERIFY(!syncWait(std::move(run)).has_value());
        // Polls, since the end of the wrapper does not have to coincide with the arrival of the
        // login page.
        QTRY_COMPARE(nav().top()->name(), u"/login/"_qs);
        QCOMPARE(nav().depth(), 1);
        syncWait(vn::localStore().closeAll());
    }

    // A failure inside customError is not handled a second time: it leaves the wrapper as an
    // exception instead of an empty result. The spinner has to close on this path as well.
    void failingCustomErrorReachesTheCaller()
    {
        vn::LoadingWrapperOptions options;
        options.customError = [](QString, QString) -> QCoro::Task<void> {
            throw vn::Error(u"handler quebrado"_qs);
            // Never reached, but it makes the lambda a coroutine. The exception is therefore kept
            // in the returned task and appears when that is awaited, not at the call.
            co_return;
        };
        auto run = loadingWrapper<int>([] { return failWith(Thrown::ErrorMap, {}); }, options);
        QVERIFY_THROWS_EXCEPTION(vn::Error, syncWait(std::move(run)));
        QVERIFY(!spinnerOpen(nav()));
    }

    // Without a navigator the spinner cannot open. The action given would succeed with 1, so the
    // failure seen here can come only from the wrapper, which passes it on because there is
    // nowhere to show it.
    void withoutNavigatorTheCallerGetsTheFailure()
    {
        m_root.reset();
        // Has to be registered before the call. Qt Test fails the test if the announced message
        // does not appear.
        QTest::ignoreMessage(QtDebugMsg, "[kShowLoadingDialog]>> cant find context");
        auto run = loadingWrapper<int>([] { return answer(1); });
        try {
            syncWait(std::move(run));
            QFAIL("no failure");
        } catch (const vn::Error &e) {
            QCOMPARE(e.text(), u"Navigator needs state!"_qs);
        }
    }

    // failureText() goes by the type of the exception and not by its wording: the runtime_error
    // carries the same "show-x" as the vn::Error but yields no text. This is what limits the
    // prefix rules to vn::Error.
    void failureTexts_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("isText");
        QTest::newRow("vn::Error") << 0 << true;
        QTest::newRow("error map") << 1 << false;
        QTest::newRow("std::runtime_error") << 2 << false;
    }

    void failureTexts()
    {
        QFETCH(int, which);
        QFETCH(bool, isText);
        std::exception_ptr e;
        if (which == 0)
            e = std::make_exception_ptr(vn::Error(u"show-x"_qs));
        else if (which == 1)
            e = std::make_exception_ptr(
                vn::ErrorMapError(nlohmann::ordered_json { { "status", 500 } }));
        else
            e = std::make_exception_ptr(std::runtime_error("show-x"));
        QCOMPARE(vn::failureText(e).has_value(), isText);
    }
};

QTEST_MAIN(TestLoadingWrapper)
#include "tst_loading_wrapper.moc"
