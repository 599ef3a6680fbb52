/*
 * Tests the confirmation, password, loading and snackbar helpers by opening them in a root window
 * and driving them with key presses and clicks. The dialog helpers put their panel on top of the
 * navigator's stack at once and hand back a task for the result, so a test opens the dialog,
 * inspects it through the navigator, sends input, and then passes the task to syncWait. An empty
 * optional stands for leaving without a value. The tests share just the root window, which init
 * rebuilds for each data row, so the navigator starts from its base depth of 1 and the fixed
 * window size gives the pixel numbers their meaning.
 */
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_panel.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/sync_wait.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace vn;

using namespace std::chrono_literals;
using vn::test::RootWindow;
using vn::test::syncWait;
using vn::test::topPanel;

namespace {

// The first two ways confirm and give the handler's value; the other four leave the dialog with an
// empty result.
enum class Close { EnterKey, ConfirmButton, EscapeKey, CancelButton, CloseIcon, ClickOutside };

// Gives null when the top panel is of another class, so the tests also use it to ask whether a
// confirmation dialog is still on top. The lookup is made afresh on each call, so it never hands
// out a pointer kept from an earlier dialog.
vn::ConfirmationDialog *confirmation(const vn::Navigator &nav)
{
    return qobject_cast<vn::ConfirmationDialog *>(topPanel(nav));
}

// Suspends before answering, so the caller gets an unfinished task and the value arrives later,
// through the event loop.
QCoro::Task<int> slowAnswer(int value)
{
    co_await QCoro::sleepFor(50ms);
    co_return value;
}

// The throw comes after the first suspension, so the error is held in the task and reaches whoever
// awaits it, not the code that calls this function. The co_await is also what makes this a
// coroutine, as it has no co_return.
QCoro::Task<int> failingAction()
{
    co_await QCoro::sleepFor(10ms);
    throw vn::Error(u"falhou"_qs);
}

} // namespace

// Lets Close travel through the test table's columns. The macro specialises a template of Qt's, so
// it has to stand outside the anonymous namespace, and before the first use in addColumn.
Q_DECLARE_METATYPE(Close)

class TestDefaultDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;

    // Dereferences m_root, so it must not be called once a test has reset the window.
    vn::Navigator &nav() const { return m_root->navigator(); }

private slots:
    // Qt Test runs this before each data row, so no dialog or snackbar carries over from the row
    // before. The geometry checks below are worked out from 1920 x 1080; changing the size means
    // recomputing them.
    void init() { m_root = std::make_unique<RootWindow>(true, QSize(1920, 1080)); }
    // Runs after a failed check too, which returns early from the test. Resetting an already empty
    // pointer does nothing, so a test may drop the window itself.
    void cleanup() { m_root.reset(); }

    void confirmationResults_data()
    {
        QTest::addColumn<Close>("how");
        QTest::addColumn<std::optional<int>>("expected");
        // The 7 is what the handler in the test returns, so getting it back shows that the handler
        // ran and that its value became the dialog's result.
        QTest::newRow("Enter") << Close::EnterKey << std::optional<int>(7);
        QTest::newRow("confirm button") << Close::ConfirmButton << std::optional<int>(7);
        QTest::newRow("Escape") << Close::EscapeKey << std::optional<int>();
        QTest::newRow("cancel button") << Close::CancelButton << std::optional<int>();
        QTest::newRow("close icon") << Close::CloseIcon << std::optional<int>();
        QTest::newRow("click outside") << Close::ClickOutside << std::optional<int>();
    }

    void confirmationResults()
    {
        QFETCH(Close, how);
        QFETCH(std::optional<int>, expected);
        vn::ConfirmationDialogOptions<int> options;
        options.message = u"Deseja continuar?"_qs;
        options.onConfirm = [] {
            return 7;
        };
        // The dialog is already on the stack when this returns, so the next line can look it up
        // without running the event loop. The task stays pending until one of the ways out is
        // taken.
        auto answer = kShowConfirmationDialogWithReturn<int>(u"Confirmação"_qs, options);
        vn::ConfirmationDialog *dialog = confirmation(nav());
        QVERIFY(dialog);
        // Compares exact text and order: the cancel button comes first, and the confirm label ends
        // in a space.
        QCOMPARE(vn::test::buttonLabels(dialog->actionRow()),
            QStringList({ u"ESC - Cancelar"_qs, u"ENTER - Confirmar "_qs }));
        switch (how) {
        case Close::EnterKey:
            m_root->pressKey(Qt::Key_Return);
            break;
        case Close::ConfirmButton:
            m_root->clickOn(dialog->confirmButton());
            break;
        case Close::EscapeKey:
            m_root->pressKey(Qt::Key_Escape);
            break;
        case Close::CancelButton:
            m_root->clickOn(dialog->cancelButton());
            break;
        case Close::CloseIcon:
            m_root->clickOn(dialog->closeButton());
            break;
        case Close::ClickOutside:
            // Falls on the barrier: without a width ratio the panel starts 40 pixels from the left
            // edge, so x = 5 is outside it.
            m_root->clickAt(QPoint(5, 5));
            break;
        }
        QCOMPARE(syncWait(std::move(answer)), expected);
        // Only the base route is left, so the dialog was popped once and took nothing else with
        // it.
        QCOMPARE(nav().depth(), 1);
    }

    // With no onConfirm given, Enter still closes the dialog, but there is no value to hand over,
    // so the result is empty rather than a default bool.
    void confirmationWithoutHandlerClosesWithNothing()
    {
        auto answer = kShowConfirmationDialogWithReturn<bool>(u"Sem retorno"_qs);
        m_root->pressKey(Qt::Key_Return);
        QVERIFY(!syncWait(std::move(answer)).has_value());
    }

    // Turning the barrier off blocks the click outside and nothing more: the same dialog still
    // leaves on Escape.
    void barrierThatDoesNotDismiss()
    {
        vn::ConfirmationDialogOptions<bool> options;
        options.barrierDismissible = false;
        auto answer = kShowConfirmationDialogWithReturn<bool>(u"Fixo"_qs, options);
        m_root->clickAt(QPoint(5, 5));
        QVERIFY(confirmation(nav()));
        // Checked besides the panel, as a finished task would mean the caller had been answered
        // while the dialog was still showing.
        QVERIFY(!answer.isReady());
        m_root->pressKey(Qt::Key_Escape);
        QVERIFY(!syncWait(std::move(answer)).has_value());
    }

    void cancelSentinelKeepsTheDialogOpen()
    {
        int calls = 0;
        vn::ConfirmationDialogOptions<int> options;
        options.onConfirm = [&calls]() -> vn::ConfirmResult<int> {
            // Calls 1 and 2 return the keep-open marker, and the third returns its own count. The
            // final result of 3 therefore proves that the two refusals neither closed the dialog
            // nor left a value behind.
            return ++calls < 3 ? vn::ConfirmResult<int>::keepOpen() : vn::ConfirmResult<int>(calls);
        };
        auto answer = kShowConfirmationDialogWithReturn<int>(u"Validação"_qs, options);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(calls, 1);
        QVERIFY(confirmation(nav()));
        // The button has to honour the marker just as Enter does, so the second refusal goes
        // through a click.
        m_root->clickOn(confirmation(nav())->confirmButton());
        QCOMPARE(calls, 2);
        QVERIFY(confirmation(nav()));
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(syncWait(std::move(answer)), std::optional<int>(3));
    }

    // With both actions and the icon off, the barrier is the one way out left here. The handler is
    // set on purpose, to show that Enter cannot reach it once the confirm action is gone.
    void withoutActionsNoRowAndNoKeys()
    {
        int calls = 0;
        vn::ConfirmationDialogOptions<int> options;
        options.hasCancelAction = false;
        options.hasConfirmAction = false;
        options.hasCloseOnTitle = false;
        options.onConfirm = [&calls] {
            return ++calls;
        };
        auto answer = kShowConfirmationDialogWithReturn<int>(u"Aviso"_qs, options);
        vn::ConfirmationDialog *dialog = confirmation(nav());
        QVERIFY(!dialog->actionRow());
        QVERIFY(!dialog->closeButton());
        // Looks at the bindings themselves as well as pressing the keys below: a key bound to
        // something without effect would pass the second check but not this one.
        QVERIFY(!nav().top()->keys()->isBound(Qt::Key_Return));
        QVERIFY(!nav().top()->keys()->isBound(Qt::Key_Escape));
        m_root->pressKey(Qt::Key_Return);
        m_root->pressKey(Qt::Key_Escape);
        QCOMPARE(calls, 0);
        QVERIFY(!answer.isReady());
        // No 20-pixel gap either: the content ends the panel's padding away from its bottom.
        const QRect content = dialog->content()->geometry();
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the extra 1. In a panel 200 high with content ending at row 175, the gap is 200 -
        // 175 - 1 = 24.
        QCOMPARE(dialog->height() - content.bottom() - 1, 24);
        m_root->clickAt(QPoint(5, 5));
        QVERIFY(!syncWait(std::move(answer)).has_value());
    }

    // Escape leaves every dialog that shows a way out, as that way does: the cancel action or
    // the close icon; the dialog's own bindings keep the key when they bind it. The close icon
    // takes no keyboard focus.
    void escapeLeavesLikeTheCloseIcon_data()
    {
        QTest::addColumn<bool>("cancelAction");
        QTest::addColumn<bool>("closeIcon");
        QTest::addColumn<bool>("title");
        QTest::addColumn<QString>("bindings"); // "", "F5" or "Escape"
        QTest::addColumn<std::optional<int>>("escape"); // the result Escape gives; -1: stays
        // A marker for the table only: the values the bindings pop are 55 and 88, so -1 cannot be
        // mistaken for a real result.
        const auto stays = std::optional<int>(-1);
        const auto nothing = std::optional<int>();
        QTest::newRow("close icon only") << false << true << true << QString() << nothing;
        QTest::newRow("cancel action only") << true << false << true << QString() << nothing;
        QTest::newRow("neither") << false << false << true << QString() << stays;
        // The icon is asked for, but it sits in the title row; without that row there is no icon,
        // and so nothing for Escape to stand in for.
        QTest::newRow("no title row") << false << true << false << QString() << stays;
        QTest::newRow("bindings, close icon") << false << true << true << u"F5"_qs << nothing;
        // The cancel action is on, yet the given bindings replace the default ones, Escape among
        // them, and there is no icon to fall back on.
        QTest::newRow("bindings, no close icon") << true << false << true << u"F5"_qs << stays;
        // The dialog's own Escape binding wins over the close icon, so the result is its 88 and
        // not the icon's empty one.
        QTest::newRow("bindings take Escape")
            << false << true << true << u"Escape"_qs << std::optional<int>(88);
    }

    void escapeLeavesLikeTheCloseIcon()
    {
        QFETCH(bool, cancelAction);
        QFETCH(bool, closeIcon);
        QFETCH(bool, title);
        QFETCH(QString, bindings);
        QFETCH(std::optional<int>, escape);
        vn::ConfirmationDialogOptions<int> options;
        options.hasCancelAction = cancelAction;
        options.hasConfirmAction = false;
        options.hasCloseOnTitle = closeIcon;
        options.hasTitle = title;
        options.contentWidget = new QLineEdit;
        // F5 is not pressed in this test. Its rows need only the presence of bindings, which
        // displaces the default keys.
        if (bindings == u"F5")
            options.bindings = vn::KeyHandlers { { Qt::Key_F5, [] {
                                                      kGlobalKeyNavigator()->pop(55);
                                                  } } };
        else if (bindings == u"Escape")
            options.bindings = vn::KeyHandlers { { Qt::Key_Escape, [] {
                                                      kGlobalKeyNavigator()->pop(88);
                                                  } } };
        // Goes through the setup and the route instead of the usual kShow call, because the
        // initial focus has to be set between building the dialog and opening it.
        vn::ConfirmationSetup setup = vn::confirmationSetup(u"Saída"_qs, std::move(options));
        // Must come before the next line, which moves the setup away.
        setup.initialFocus = setup.contentWidget;
        vn::Route *route = vn::openConfirmationDialog(std::move(setup), "test");
        // Taken before any key is sent, while the route is certain to exist; closing the dialog
        // can destroy it.
        auto answer = vn::Navigator::resultOf<int>(route);
        vn::ConfirmationDialog *dialog = confirmation(nav());
        // The icon needs both flags, which is what the row without a title relies on.
        QCOMPARE(dialog->closeButton() != nullptr, closeIcon && title);
        // The keyboard goes round the field and the actions, never to the icon.
        QCOMPARE(QApplication::focusWidget(), dialog->content());
        // There are at most two stops, the field and the cancel button, so three presses go all
        // the way round. In rows without an icon closeButton() is null, and the check then says
        // that focus was not lost altogether.
        for (int i = 0; i < 3; ++i) {
            m_root->pressKey(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != dialog->closeButton());
        }
        // The Tab presses may have ended on the cancel button, so focus is put back before Escape
        // is sent.
        dialog->content()->setFocus();
        m_root->pressKey(Qt::Key_Escape); // from inside the content, as a person has it
        if (escape == std::optional<int>(-1)) {
            QVERIFY(confirmation(nav()));
            QVERIFY(!answer.isReady());
            // Nothing the row offers has closed the dialog, so it is popped directly, without a
            // value, to let the pending task finish before the test returns.
            nav().pop();
            syncWait(std::move(answer));
            return;
        }
        QCOMPARE(syncWait(std::move(answer)), escape);
        QCOMPARE(nav().depth(), 1);
    }

    // The handler and the default actions stay in place, but the given bindings take over the
    // keyboard completely: Enter does not confirm, Escape does not cancel, and F5 pops its own
    // value past the handler, leaving confirms at 0.
    void givenBindingsReplaceEnterAndEscape()
    {
        int confirms = 0;
        vn::ConfirmationDialogOptions<int> options;
        options.hasCloseOnTitle = false; // with the icon, Escape would leave as the icon does
        options.onConfirm = [&confirms] {
            return ++confirms;
        };
        options.bindings = vn::KeyHandlers { { Qt::Key_F5, [] {
                                                  kGlobalKeyNavigator()->pop(55);
                                              } } };
        auto answer = kShowConfirmationDialogWithReturn<int>(u"Atalhos"_qs, options);
        m_root->pressKey(Qt::Key_Return);
        m_root->pressKey(Qt::Key_Escape);
        QCOMPARE(confirms, 0);
        QVERIFY(confirmation(nav()));
        m_root->pressKey(Qt::Key_F5);
        QCOMPARE(syncWait(std::move(answer)), std::optional<int>(55));
    }

    void sizesFollowTheRatios_data()
    {
        QTest::addColumn<std::optional<qreal>>("widthRatio");
        QTest::addColumn<std::optional<qreal>>("heightRatio");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<QRect>("expected"); // x, y, width, height (-1: the content's own)
        // A ratio is the share of the window left free, not the share taken: 1920 x (1 - 2/3) =
        // 640, centred with (1920 - 640) / 2 = 640 on each side.
        QTest::newRow("width 2/3") << std::optional<qreal>(2.0 / 3) << std::optional<qreal>()
                                   << false << QRect(640, -1, 640, -1);
        // With no ratio and no expansion the panel keeps 40 pixels free on each side: 1920 - 2 x
        // 40 = 1840.
        QTest::newRow("neither") << std::optional<qreal>() << std::optional<qreal>() << false
                                 << QRect(40, -1, 1840, -1);
        // Here the height follows its ratio as well: 1080 x (1 - 0.2) = 864, leaving 108 above and
        // below.
        QTest::newRow("both, expanded") << std::optional<qreal>(0.5) << std::optional<qreal>(0.2)
                                        << true << QRect(480, 108, 960, 864);
        // Once expanded, a missing width ratio means the full 1920 pixels, without the 40-pixel
        // margins of the row above that has neither.
        QTest::newRow("height only, expanded")
            << std::optional<qreal>() << std::optional<qreal>(0.5) << true
            << QRect(0, 270, 1920, 540);
    }

    void sizesFollowTheRatios()
    {
        QFETCH(std::optional<qreal>, widthRatio);
        QFETCH(std::optional<qreal>, heightRatio);
        QFETCH(bool, expand);
        QFETCH(QRect, expected);
        vn::ConfirmationDialogOptions<bool> options;
        options.widthRatio = widthRatio;
        options.heightRatio = heightRatio;
        options.expandContentWidget = expand;
        options.message = u"Texto"_qs;
        auto answer = kShowConfirmationDialogWithReturn<bool>(u"Tamanho"_qs, options);
        const QRect panel = confirmation(nav())->geometry();
        QCOMPARE(panel.x(), expected.x());
        QCOMPARE(panel.width(), expected.width());
        // Rows with -1 leave the height to the content, which depends on fonts, so only the
        // vertical centring is checked for them.
        if (expected.y() >= 0) {
            QCOMPARE(panel.y(), expected.y());
            QCOMPARE(panel.height(), expected.height());
        } else {
            // Both centres come from QRect::center(), so they drop the half pixel in the same way;
            // a rectangle 1080 high from row 0 has its centre at 539.
            QCOMPARE(panel.center().y(), QRect(QPoint(0, 0), nav().size()).center().y());
        }
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(answer));
    }

    void passwordDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirmWithKey");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("Enter") << u"1234"_qs << true << std::optional<QString>(u"1234"_qs);
        QTest::newRow("button") << u"abc"_qs << false << std::optional<QString>(u"abc"_qs);
        // Confirming an empty field gives an empty string, which is still a value; cancelling
        // gives no value at all. Callers can tell the two apart.
        QTest::newRow("empty") << QString() << true << std::optional<QString>(QString());
    }

    void passwordDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirmWithKey);
        QFETCH(std::optional<QString>, expected);
        auto answer = kShowPasswordDialog(u"Informe a senha do gerente"_qs);
        vn::ConfirmationDialog *dialog = confirmation(nav());
        QVERIFY(dialog);
        QCOMPARE(dialog->setup().title, u"Liberação de rotina"_qs);
        QCOMPARE(dialog->width(), 640); // a third of the 1920-pixel window
        auto *field = dialog->findChild<QLineEdit *>(u"passwordField"_qs);
        // Checked before typing, because the keys below go to whichever widget has focus, as a
        // user's would.
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(field->placeholderText(), u"Senha do gerente"_qs);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QCOMPARE(field->text(), typed);
        if (confirmWithKey)
            m_root->pressKey(Qt::Key_Return);
        else
            m_root->clickOn(dialog->confirmButton());
        QCOMPARE(syncWait(std::move(answer)), expected);
    }

    // Typing the word cancel and confirming does not answer the caller. The dialog stays up, and
    // Escape afterwards still ends it with an empty result.
    void passwordDialogCancelledOrKeptOpen()
    {
        auto answer = kShowPasswordDialog(u"Senha"_qs);
        QTest::keyClicks(QApplication::focusWidget(), u"cancel"_qs);
        m_root->pressKey(Qt::Key_Return);
        QVERIFY(confirmation(nav())); // the word cancel keeps it open
        QVERIFY(!answer.isReady());
        m_root->pressKey(Qt::Key_Escape);
        QVERIFY(!syncWait(std::move(answer)).has_value());
    }

    void loadingDialogIsClosedOnlyByItsOpener()
    {
        QSignalSpy notified(&globalNotifier(), &GlobalNotifier::changed);
        // A QPointer turns null when the route is destroyed, which is how the test later sees that
        // the spinner has gone without touching a dead object.
        QPointer<vn::Route> spinner = vn::openLoadingDialog();
        QVERIFY(spinner);
        // Opening the spinner must signal the change exactly once, and before the call returns,
        // since no event loop has run in between.
        QCOMPARE(notified.count(), 1);
        QCOMPARE(nav().top(), spinner.data());
        m_root->pressKey(Qt::Key_Escape);
        m_root->clickAt(QPoint(5, 5));
        QCOMPARE(nav().top(), spinner.data());
        QCOMPARE(m_root->app().grab().toImage().pixelColor(2, 2).alpha(), 255);

        // A dialog opened over the spinner stays when the spinner is closed.
        auto above = kShowConfirmationDialogWithReturn<bool>(u"Por cima"_qs);
        QPointer<vn::Route> dialog = nav().top();
        // The spinner is now below the dialog, so closing it has to remove that particular route;
        // popping the top would take the dialog instead.
        vn::closeLoadingDialog(spinner, 3);
        // Polls, as the route's destruction may wait for the event loop.
        QTRY_VERIFY(spinner.isNull());
        QCOMPARE(nav().top(), dialog.data());
        // Base, spinner and dialog made three; with the spinner gone, the base and the dialog
        // remain.
        QCOMPARE(nav().depth(), 2);
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(above));

        auto shown = kShowLoadingDialog();
        nav().pop(QVariant(u"fim"_qs));
        const std::optional<std::any> value = syncWait(std::move(shown));
        // The popped value arrives as a QVariant inside a std::any, so the cast must name
        // QVariant; asking for QString directly would throw std::bad_any_cast.
        QCOMPARE(std::any_cast<QVariant>(*value).toString(), u"fim"_qs);
    }

    void asyncConfirmation_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("declined") << false << false << std::optional<int>();
        QTest::newRow("confirmed") << true << false << std::optional<int>(9);
        // Gives the same empty result as declining. The two are told apart by the run count, which
        // is 1 here and 0 when declined.
        QTest::newRow("action fails") << true << true << std::optional<int>();
    }

    void asyncConfirmation()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, fails);
        QFETCH(std::optional<int>, expected);
        int runs = 0;
        QString topWhenRun; // the spinner must already be shown when the action starts
        std::function<QCoro::Task<int>()> action = [this, &runs, &topWhenRun, fails] {
            ++runs;
            // Records the top route at the moment the action starts; by the time the task has
            // finished the spinner is closed and could no longer be seen.
            topWhenRun = nav().top()->name();
            return fails ? failingAction() : slowAnswer(9);
        };
        auto result = kShowAppAsyncConfirmation<int>(action, u"Confirma?"_qs, u"Título"_qs, 0.5);
        vn::ConfirmationDialog *dialog = confirmation(nav());
        // Half of the 1920-pixel window is left free by the 0.5 passed above, so the panel is 960
        // wide.
        QCOMPARE(dialog->width(), 960);
        m_root->pressKey(confirm ? Qt::Key_Return : Qt::Key_Escape);
        if (confirm) {
            // Polls, since the action need not have started by the time the key press returns.
            QTRY_COMPARE(runs, 1);
            QCOMPARE(topWhenRun, u"kShowLoadingDialog"_qs);
        }
        QCOMPARE(syncWait(std::move(result)), expected);
        QCOMPARE(runs, confirm ? 1 : 0);
        // Holds for the failing action too: the spinner must be taken down when the action throws,
        // not just when it answers.
        QCOMPARE(nav().depth(), 1);
    }

    void withoutNavigatorNothingIsShown()
    {
        // Destroys the window and its navigator, so each helper finds nowhere to show itself. It
        // then has to log its own message and finish with an empty result, not hang or crash.
        m_root.reset();
        // Must be set before the call it belongs to; Qt Test also fails the test if the announced
        // message never comes.
        QTest::ignoreMessage(QtDebugMsg, "[kShowConfirmationDialogWithReturn]>> cant find context");
        QVERIFY(!syncWait(kShowConfirmationDialogWithReturn<bool>(u"x"_qs)).has_value());
        QTest::ignoreMessage(QtDebugMsg, "[kShowLoadingDialog]>> cant find context");
        QVERIFY(!syncWait(kShowLoadingDialog()).has_value());
        QTest::ignoreMessage(QtDebugMsg, "[kShowPasswordDialog]>> cant find context");
        QVERIFY(!syncWait(kShowPasswordDialog(u"x"_qs)).has_value());
        QTest::ignoreMessage(QtDebugMsg, "[kShowAppAsyncConfirmation]>> cant find context");
        // The action would answer 1, so an empty result shows that its value is not passed on when
        // nobody could be asked.
        QVERIFY(!syncWait(kShowAppAsyncConfirmation<int>([] { return slowAnswer(1); }, {}, {}, 0.5))
                     .has_value());
        kDefaultSnackBar(vn::SnackbarKind::Failure, u"sem host"_qs); // does nothing
    }

    void snackbarDurations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("default") << 4.0 << 4000;
        QTest::newRow("2.5") << 2.5 << 2500;
        // 1.2345 s is 1234.5 ms; the fraction is dropped, where rounding would give 1235.
        QTest::newRow("cut") << 1.2345 << 1234;
    }

    void snackbarDurations()
    {
        QFETCH(double, seconds);
        QFETCH(int, ms);
        QCOMPARE(vn::snackbarDuration(seconds).count(), ms);
    }

    void snackbarKinds_data()
    {
        QTest::addColumn<vn::SnackbarKind>("kind");
        QTest::addColumn<QColor>("color");
        QTest::newRow("failure") << vn::SnackbarKind::Failure << QColor(0xC7, 0x2C, 0x41);
        QTest::newRow("warning") << vn::SnackbarKind::Warning << QColor(0xFC, 0xA6, 0x52);
        QTest::newRow("success") << vn::SnackbarKind::Success << QColor(0x2D, 0x6A, 0x4F);
        QTest::newRow("help") << vn::SnackbarKind::Help << QColor(0x32, 0x82, 0xB8);
    }

    void snackbarKinds()
    {
        QFETCH(vn::SnackbarKind, kind);
        QFETCH(QColor, color);
        // Shown over an open dialog, at the bottom of the window, in the kind's colour.
        auto dialog = kShowConfirmationDialogWithReturn<bool>(u"Diálogo"_qs);
        kDefaultSnackBar(kind, u"Título"_qs, u"Mensagem"_qs);
        auto *card = qobject_cast<vn::SnackbarCard *>(kSnackbarKey()->current());
        QVERIFY(card);
        QCOMPARE(card->kind(), kind);
        QCOMPARE(card->title(), u"Título"_qs);
        QCOMPARE(card->message(), u"Mensagem"_qs);
        QVERIFY(card->isVisible());
        QVERIFY(card->geometry().bottom() > 1000);
        // Half way across and 6 pixels up from the lower edge, translated from the card to the app
        // widget, because the grabbed image uses the app's coordinates.
        const QPoint inside
            = card->mapTo(&m_root->app(), QPoint(card->width() / 2, card->height() - 6));
        QCOMPARE(m_root->app().grab().toImage().pixelColor(inside), color);

        // A tap clears every snackbar, the queued ones too.
        kDefaultSnackBar(vn::SnackbarKind::Help, u"Próximo"_qs);
        QCOMPARE(kSnackbarKey()->queued(), 1);
        m_root->clickOn(card);
        QVERIFY(!kSnackbarKey()->current());
        QCOMPARE(kSnackbarKey()->queued(), 0);
        QVERIFY(confirmation(nav())); // the tap did not reach the dialog's barrier
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(dialog));
    }

    // Overlay snackbars do not queue: two opened in a row are both present at once, in the same
    // place, with the later one drawn on top.
    void overlaySnackbar()
    {
        auto first = kShowOverlaySnackBar(&m_root->app(), u"Informe o nome"_qs);
        auto second = kShowOverlaySnackBar(&m_root->app(), u"Outra"_qs, Qt::blue);
        vn::FloatingLayer *layer = m_root->app().floatingLayer();
        QCOMPARE(layer->count(), 2);
        const QList<QWidget *> entries = layer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QWidget *a = entries.at(0);
        QWidget *b = entries.at(1);
        QCOMPARE(a->geometry(), b->geometry()); // the same place
        // 10 % of 1920 free on each side, 50 px above the bottom, a 12-pixel shadow margin around.
        QCOMPARE(a->geometry().left() + 12, 192);
        // QRect::right() is the last column inside, hence the + 1: the widget ends at column 1739,
        // and 1739 - 12 + 1 = 1728 = 1920 - 192. The bottom works the same way, with 1041 - 12 + 1
        // = 1030.
        QCOMPARE(a->geometry().right() - 12 + 1, 1920 - 192);
        QCOMPARE(a->geometry().bottom() - 12 + 1, 1080 - 50);
        const QImage image = m_root->app().grab().toImage();
        // The point (200, 1027) is 8 pixels in from the card's left edge at 192 and just above its
        // last row, 1029. Blue belongs to the second snackbar, so this proves the stacking order.
        QCOMPARE(image.pixelColor(200, a->geometry().bottom() - 14), QColor(Qt::blue));
        QVERIFY(!first.isReady());
        syncWait(std::move(first), 4000);
        syncWait(std::move(second), 4000);
        // Polls, because the entries may leave the layer a little after their tasks finish.
        QTRY_COMPARE(layer->count(), 0);
    }

    // Deleting the context widget removes its snackbar at once, with no event loop in between. The
    // task must still finish afterwards, or whoever awaits it would wait forever.
    void overlaySnackbarGoesWithItsContext()
    {
        auto *context = new QWidget(&m_root->app());
        auto shown = kShowOverlaySnackBar(context, u"Some com o dono"_qs);
        QCOMPARE(m_root->app().floatingLayer()->count(), 1);
        delete context;
        QCOMPARE(m_root->app().floatingLayer()->count(), 0);
        syncWait(std::move(shown), 4000);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestDefaultDialogs)
#include "tst_default_dialogs.moc"
