/*
 * Starts the application's main window for each test and asks it to close, checking that the
 * request is refused and answered by a confirmation panel on the root navigator. init runs the
 * start-up and waits for the first-start page and its dialog, a test sends a request, finds the
 * panel and answers it, and cleanup deletes the window before it closes the store. The tests share
 * one store folder, one flag and one recorded NFC-e route, so what a test changes there must be
 * put back before the next start.
 */
#include "app/bootstrap/main_window.h"
#include "app/bootstrap/my_window_listener.h"
#include "app/bootstrap/portuguese_locale.h"
#include "app/bootstrap/startup.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/nfce_dialog_flag.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/dialog_panel.h"
#include "shared/store/box_store.h"
#include "support/sync_wait.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;

class TestCloseGuard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_store;
    // Turns null by itself when the window object is deleted, which is how the tests tell a closed
    // window from one that stayed.
    QPointer<vn::MainWindow> m_window;

    // Needs a living root window: the global key gives null once that window is deleted, and this
    // dereferences it unchecked.
    vn::Navigator &navigator() const { return *kGlobalKeyNavigator(); }

    // A close request from the window's own close control: the window does not close.
    void requestClose()
    {
        // QWidget::close() returns false when the close event was ignored. The panel may open
        // later than this call returns, so callers look for it with confirmation().
        QVERIFY(!m_window->close());
        QVERIFY(m_window);
    }

    // The confirmation on top of the root navigator once it has opened.
    vn::DialogPanel *confirmation()
    {
        // The event loop runs while this waits. The top route is fetched anew on each poll,
        // because the stack may still change and may be empty.
        const bool opened = QTest::qWaitFor([this] {
            vn::Route *top = navigator().top();
            return top && top->widget() && top->widget()->objectName() == u"windowConfirmation";
        });
        if (!opened)
            return nullptr;
        // Null here also when the top widget has the right object name but is not a DialogPanel,
        // so callers check the result before they use it.
        return qobject_cast<vn::DialogPanel *>(navigator().top()->widget());
    }

    static QString textOf(const QWidget *panel, const QString &name)
    {
        const auto *label = panel->findChild<QLabel *>(name);
        // A missing label reads as empty text, so the caller's comparison fails with both texts
        // printed instead of crashing on null.
        return label ? label->text() : QString();
    }

    static AppButton *button(const QWidget *panel, const QString &label)
    {
        for (AppButton *b : panel->findChildren<AppButton *>()) {
            // Buttons are told apart by their visible label, so a changed caption breaks the
            // lookup and gives null.
            if (b->label() == label)
                return b;
        }
        return nullptr;
    }

    void clickAt(QPoint inWindow)
    {
        // The click goes to the native window, not to a chosen widget, so Qt delivers it to
        // whatever lies on top at that point. A barrier or dialog over a control takes it, as it
        // would take a user's click.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    }
    // mapTo needs w to be a descendant of the main window.
    void clickOn(const QWidget *w) { clickAt(w->mapTo(m_window, w->rect().center())); }

    // answer: a button's label, "Escape", or "outside" (a click on the barrier).
    void answer(QWidget *panel, const QString &how)
    {
        if (how == u"Escape") {
            QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        } else if (how == u"outside") {
            // A point near the window's top left corner, clear of the panel, so the click meets
            // the barrier.
            clickAt(QPoint(5, 5));
        } else {
            AppButton *b = button(panel, how);
            QVERIFY2(b, qPrintable(how));
            clickOn(b);
        }
    }

    // A dialog standing in for one of the order screen's.
    vn::Route *openStandIn(const QString &name)
    {
        auto *panel = new QLabel(name);
        panel->setObjectName(name);
        panel->setMinimumSize(200, 100);
        vn::DialogOptions options;
        // The route's name is what stackNames() reports, so it identifies this dialog in the
        // expected stacks.
        options.name = name;
        options.barrierDismissible = false;
        return navigator().openDialog(panel, options);
    }

    // The stack after start-up, bottom first. Tests compare against it or append the names of the
    // dialogs they open.
    inline static const QStringList kFirstStart { u"/initial/"_qs, u"ConfigurationDialog"_qs };

    QStringList stackNames() const
    {
        QStringList names;
        for (vn::Route *r : navigator().stack())
            names << r->name();
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(vn::installPortugueseLocale(*qApp));
        // Windows are closed and deleted between tests while the event loop is still needed, so
        // the last one going must not quit the application.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        m_window = syncWait(vn::runApplication({ .storeFolder = m_store.path() }));
        // A spy records just what is emitted after it is made, so it is set up before the event
        // loop runs again and lets the set-up finish.
        QSignalSpy ready(m_window.data(), &vn::MainWindow::setUpFinished);
        QVERIFY(ready.wait(3000));
        // Escape is sent as a key press to this window, so it has to be active first.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // A fresh store starts on the first-start page, which opens its server dialog.
        QTRY_COMPARE(stackNames(), kFirstStart);
    }

    void cleanup()
    {
        // After a confirmed close the pointer is already null and the delete does nothing.
        delete m_window.data();
        syncWait(vn::localStore().closeAll());
        // The flag and the route are globals that outlive the window. Left set, they would make
        // the next test's close request ask about NFC-e, with a route whose navigator is gone.
        isNFCEDialogOpen = false;
        vn::setNfceDialogRoute(nullptr);
    }

    void closeConfirmation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("FECHAR") << u"FECHAR"_qs << true;
        QTest::newRow("CANCELAR") << u"CANCELAR"_qs << false;
        QTest::newRow("Escape") << u"Escape"_qs << false;
        QTest::newRow("click outside") << u"outside"_qs << false;
    }
    void closeConfirmation()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        requestClose();
        vn::DialogPanel *panel = confirmation();
        QVERIFY(panel);
        QCOMPARE(textOf(panel, u"title"_qs), u"Confirmar Fechamento"_qs);
        QCOMPARE(textOf(panel, u"message"_qs), u"Tem certeza que deseja fechar o Vatro Nesto?"_qs);
        QCOMPARE(panel->radius(), 8.0);
        QCOMPARE(panel->findChildren<AppButton *>().size(), 2);
        QCOMPARE(button(panel, u"CANCELAR"_qs)->color(), QColor(0xFF, 0xA1, 0x15));
        QCOMPARE(button(panel, u"FECHAR"_qs)->color(), QColor(0xFC, 0x2E, 0x2E));

        answer(panel, how);
        if (closes) {
            // The window goes some time after the click, so this polls until the guarded pointer
            // is null. Nothing below may run then, as it uses the window.
            QTRY_VERIFY(!m_window);
            return;
        }
        QTest::qWait(100); // time itself: the window stays
        QVERIFY2(m_window, "the window closed");
        // A click on the barrier leaves the very same panel open, so it is cancelled here to bring
        // the stack back to its starting state.
        if (how == u"outside") {
            QCOMPARE(confirmation(), panel); // still open
            answer(panel, u"CANCELAR"_qs);
        }
        QTRY_COMPARE(stackNames(), kFirstStart);
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isPreventClose());
        // Closing is still guarded: the next request asks again.
        requestClose();
        QVERIFY(confirmation());
    }

    // FECHAR EMISSÃO closes the NFC-e dialog and what was opened over it, nothing below it and not
    // the window; the next request asks to close the window.
    void nfceDialogOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("stackAfter");
        const QStringList all
            = kFirstStart + QStringList({ u"checkout"_qs, u"nfce"_qs, u"nfce-printing"_qs });
        // mid(0, 3) keeps "/initial/", "ConfigurationDialog" and "checkout": the NFC-e dialog at
        // index 3 and the printing dialog at index 4 go.
        QTest::newRow("FECHAR EMISSÃO") << u"FECHAR EMISSÃO"_qs << all.mid(0, 3);
        QTest::newRow("CANCELAR") << u"CANCELAR"_qs << all;
        QTest::newRow("Escape") << u"Escape"_qs << all;
    }
    void nfceDialogOpen()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, stackAfter);
        openStandIn(u"checkout"_qs);
        isNFCEDialogOpen = true;
        vn::setNfceDialogRoute(openStandIn(u"nfce"_qs));
        openStandIn(u"nfce-printing"_qs);

        requestClose();
        vn::DialogPanel *panel = confirmation();
        QVERIFY(panel);
        QCOMPARE(textOf(panel, u"title"_qs), u"Dialog de NFCe Aberto"_qs);
        QCOMPARE(textOf(panel, u"message"_qs),
            u"Você está com o dialog de NFCe aberto para emissão de nota. Deseja fechar o dialog de NFCe?"_qs);
        QCOMPARE(button(panel, u"CANCELAR"_qs)->color(), QColor(0xFF, 0xA1, 0x15));
        QCOMPARE(button(panel, u"FECHAR EMISSÃO"_qs)->color(), QColor(0xFC, 0x2E, 0x2E));

        answer(panel, how);
        QTest::qWait(100); // time itself: the window stays
        QVERIFY2(m_window, "the window closed");
        QTRY_COMPARE(stackNames(), stackAfter);
        QVERIFY(m_window->isPreventClose());
        const bool closed = how == u"FECHAR EMISSÃO";
        // Flag and route change together: both are cleared by FECHAR EMISSÃO, both are kept by
        // CANCELAR and Escape. The next request's title depends on this.
        QCOMPARE(isNFCEDialogOpen, !closed);
        QCOMPARE(vn::nfceDialogRoute() == nullptr, closed);

        requestClose();
        panel = confirmation();
        QVERIFY(panel);
        QCOMPARE(textOf(panel, u"title"_qs),
            closed ? u"Confirmar Fechamento"_qs : u"Dialog de NFCe Aberto"_qs);
    }

    // A flag left set without an open NFC-e dialog closes nothing else and is cleared.
    void nfceFlagWithoutItsDialog()
    {
        openStandIn(u"checkout"_qs);
        // The flag alone is enough to bring up the NFC-e question. No route is recorded, so the
        // answer has no dialog to close and the checkout stays.
        isNFCEDialogOpen = true;
        requestClose();
        vn::DialogPanel *panel = confirmation();
        QVERIFY(panel);
        answer(panel, u"FECHAR EMISSÃO"_qs);
        QTRY_COMPARE(stackNames(), kFirstStart + QStringList({ u"checkout"_qs }));
        QVERIFY(!isNFCEDialogOpen);
    }

    void withoutRootNavigatorNothingHappens()
    {
        vn::MainWindow bare;
        // The window lives on the stack, so Qt must not delete it on close.
        bare.setAttribute(Qt::WA_DeleteOnClose, false);
        bare.setPreventClose(true);
        bare.addListener(std::make_unique<MyWindowListener>(&bare));
        // Must come after the bare window has its listener and before it is asked to close, so
        // that the listener meets a null navigator key.
        delete m_window.data(); // the only root goes with it
        QVERIFY(!kGlobalKeyNavigator());
        bare.show();
        QVERIFY(!bare.close());
        QTest::qWait(50); // time itself: nothing closes it later
        QVERIFY(bare.isVisible());
    }
};

// Makes a QApplication, which the widgets here need.
QTEST_MAIN(TestCloseGuard)
#include "tst_close_guard.moc"
