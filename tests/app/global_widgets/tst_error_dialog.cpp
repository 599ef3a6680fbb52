/*
 * Drives showErrorDialog through a real root window and checks what an error turns into: a dialog,
 * a failure snackbar, a log line or nothing. A test calls showErrorDialog, keeps the returned task
 * while it inspects the dialog that errorDialog(nav()) finds, closes that dialog with a key or a
 * click, and then hands the task to syncWait. init() builds a new RootWindow before each test and
 * cleanup() drops it. The theme mode, the hot-key map and the local store are shared by the whole
 * process, so the tests that change them set them back or close them before they end.
 */
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/theme/theme_provider.h"
#include "app/core/utils/error_map.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/dialog_panel.h"
#include "app/global_widgets/error_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/data/client_memory.h"
#include "shared/store/box_store.h"
#include "support/dialog_driver.h"
#include "support/lasting_folder.h"
#include "support/root_window.h"
#include "support/sync_wait.h"

#include <QClipboard>
#include <QLabel>
#include <QtTest>

using namespace vn;

using vn::test::buttonLabels;
using vn::test::errorDialog;
using vn::test::findByLabel;
using vn::test::labelText;
using vn::test::RootWindow;
using vn::test::syncWait;

class TestErrorDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;

    // Goes through m_root at each call, so it holds only while the root window exists;
    // withoutNavigatorItLogs drops the window and must not call it.
    vn::Navigator &nav() const { return m_root->navigator(); }

private slots:
    void init() { m_root = std::make_unique<RootWindow>(); }
    void cleanup() { m_root.reset(); }

    // A row gives an error text and its expected outcome. An empty title means that no dialog may
    // open, and then snack says whether a failure card must be there instead.
    void routing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title"); // empty: no dialog
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("snack"); // the failure snackbar's message
        QTest::addColumn<QString>("log");

        const QStringList onlyClose { u"FECHAR"_qs };
        const QStringList all { u"VOLTAR AO INICIO"_qs, u"FECHAR"_qs, u"COPIAR ERRO"_qs };
        const QString support = u"Por favor envie essa messagem para o suporte."_qs;
        QTest::newRow("show-") << u"show-Senha não informada"_qs << u"Operação inválida"_qs
                               << u"senha não informada"_qs << onlyClose << QString() << QString();
        // The text is lower-cased as a whole and both marks are taken out, not just the leading
        // one: "SHOW-Mesa Fechada show-x" is shown as "mesa fechada x".
        QTest::newRow("SHOW- in capitals")
            << u"SHOW-Mesa Fechada show-x"_qs << u"Operação inválida"_qs << u"mesa fechada x"_qs
            << onlyClose << QString() << QString();
        // Without its dash the prefix does not count, so this text is handled as an unknown error,
        // with the general title, the support text and all three buttons.
        QTest::newRow("show without dash") << u"showroom fechado"_qs << u"Erro detectado"_qs
                                           << support << all << QString() << QString();
        QTest::newRow("snack-") << u"snack-produto não encontrado"_qs << QString() << QString()
                                << QStringList() << u"produto não encontrado"_qs << QString();
        // Both marks go here as well: "Snack-a snack-b" leaves "a b".
        QTest::newRow("Snack twice") << u"Snack-a snack-b"_qs << QString() << QString()
                                     << QStringList() << u"a b"_qs << QString();
        QTest::newRow("ignore-") << u"ignore-Cancelado"_qs << QString() << QString()
                                 << QStringList() << QString()
                                 << u"[loadingWrapper]>> ignore-cancelado ignored"_qs;
        // Unlike show, this word is matched without a dash after it, and the log line carries the
        // text in lower case.
        QTest::newRow("IGNORED") << u"IGNOREDX"_qs << QString() << QString() << QStringList()
                                 << QString() << u"[loadingWrapper]>> ignoredx ignored"_qs;
        // A text that comes from Qt's own layout warnings reaches the user neither as a dialog nor
        // as a snackbar.
        QTest::newRow("toolkit layout report")
            << u"QLayout: Attempting to add QLayout"_qs << QString() << QString() << QStringList()
            << QString() << QString();
        QTest::newRow("plain error") << u"Falha ao salvar"_qs << u"Erro detectado"_qs << support
                                     << all << QString() << QString();
    }

    void routing()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, buttons);
        QFETCH(QString, snack);
        QFETCH(QString, log);
        // Has to be registered before the call that logs. QtTest fails the test if the announced
        // message never comes, so this checks the log line and does not merely silence it.
        if (!log.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, log.toUtf8().constData());
        auto shown = showErrorDialog(ErrorDetails(std::make_exception_ptr(vn::Error(text))));
        QWidget *dialog = errorDialog(nav());
        if (title.isEmpty()) {
            QVERIFY(!dialog);
            // With no dialog to wait for, the task must already be finished when the call returns.
            QVERIFY(shown.isReady());
            syncWait(std::move(shown));
            auto *card = qobject_cast<vn::SnackbarCard *>(kSnackbarKey()->current());
            // A card must be there exactly when the row names a snackbar text, so the ignored rows
            // also prove that no failure card appears.
            QCOMPARE(card != nullptr, !snack.isEmpty());
            if (card) {
                QCOMPARE(card->kind(), vn::SnackbarKind::Failure);
                QCOMPARE(card->title(), u"Erro"_qs);
                QCOMPARE(card->message(), snack);
            }
            return;
        }
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, u"errorTitle"_qs), title);
        QCOMPARE(labelText(dialog, u"errorMessage"_qs), message);
        // The copy button and the technical block go together: a "show-" message has neither, an
        // unknown error has both.
        const bool technical = buttons.contains(u"COPIAR ERRO"_qs);
        QCOMPARE(dialog->findChild<QLabel *>(u"errorTechnical"_qs) != nullptr, technical);
        // No stack was passed, so the block is the error text, the separator and nothing after it.
        // Unlike the lower-cased messages, the text keeps its capitals here.
        if (technical)
            QCOMPARE(labelText(dialog, u"errorTechnical"_qs), text + u" \n\n "_qs);
        QCOMPARE(buttonLabels(dialog), buttons);
        // The task stays pending as long as the dialog is open. Escape ends it and leaves the root
        // page alone on the stack, which is depth 1.
        QVERIFY(!shown.isReady());
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown));
        QCOMPARE(nav().depth(), 1);
    }

    // The dark surface (#1A1A1A) vanishes on the barrier: the panel takes the plain dialog ground.
    void darkPanelStandsOutFromTheBarrier()
    {
        // The mode is switched while the dialog is open, so the second comparison also proves that
        // an open panel follows the theme. Ending on Light keeps the dark mode from reaching the
        // tests that run afterwards.
        ThemeProvider::themeMode().setValue(ThemeMode::Dark);
        auto shown = showErrorDialog(ErrorDetails(u"Falha ao salvar"_qs));
        auto *panel = qobject_cast<vn::DialogPanel *>(errorDialog(nav()));
        QVERIFY(panel);
        QCOMPARE(panel->background(), QColor(0x42, 0x42, 0x42));
        ThemeProvider::themeMode().setValue(ThemeMode::Light);
        QCOMPARE(panel->background(), currentTheme().colors.surface);
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown));
    }

    void closeCaptionCarriesItsHotKey()
    {
        // The key map is global and decides the captions: with the default keys the button reads
        // "ESC - FECHAR", with an empty map just "FECHAR", as the other tests of this class
        // expect. Escape still closes the dialog after the map has been cleared.
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        auto shown = showErrorDialog(ErrorDetails(u"show-x"_qs));
        QCOMPARE(buttonLabels(errorDialog(nav())), QStringList { u"ESC - FECHAR"_qs });
        globalNotifier().keyboardKeys.clear();
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown));
    }

    void technicalBlockAndCopy()
    {
        // The ordered variant keeps the keys as they are inserted, and the block expected below
        // depends on that order. A plain nlohmann::json object would sort them and put
        // debugMessage first.
        const nlohmann::ordered_json map
            = { { "message", nullptr }, { "debugMessage", "/x -- null" }, { "status", nullptr } };
        auto shown = showErrorDialog(
            ErrorDetails(std::make_exception_ptr(vn::ErrorMapError(map)), u"#0 main.cpp:10"_qs));
        QWidget *dialog = errorDialog(nav());
        // The block is the printed map, the separator and then the stack text. Nulls appear as the
        // word null and strings without quotes.
        const QString block
            = u"{message: null, debugMessage: /x -- null, status: null} \n\n #0 main.cpp:10"_qs;
        QCOMPARE(labelText(dialog, u"errorTechnical"_qs), block);
        // Emptied first, so that text already on the clipboard cannot satisfy the comparison after
        // the click.
        QGuiApplication::clipboard()->clear();
        m_root->clickOn(findByLabel(dialog, u"COPIAR ERRO"_qs));
        QCOMPARE(QGuiApplication::clipboard()->text(), block);
        // The copy note is a PlainSnackbar and not the SnackbarCard that failures use, so the cast
        // also checks which kind was shown.
        auto *note = qobject_cast<vn::PlainSnackbar *>(kSnackbarKey()->current());
        QVERIFY(note);
        QCOMPARE(note->text(), u"Erro copiado para a área de transferência"_qs);
        QCOMPARE(errorDialog(nav()), dialog); // stays open
        m_root->clickOn(findByLabel(dialog, u"FECHAR"_qs));
        syncWait(std::move(shown));
    }

    void optionsAndCustomActionFirst()
    {
        ErrorDialogOptions options;
        options.title = u"Falha no pagamento"_qs;
        options.message = u"Tente de novo"_qs;
        // Takes away the technical side of the dialog: the buttons compared below lack "COPIAR
        // ERRO", although a plain error text would normally bring it.
        options.displayStack = false;
        options.customAction = [] {
            return new AppButton(
                { .onTap = [] { kGlobalKeyNavigator()->pop(); }, .text = u"TENTAR DE NOVO"_qs });
        };
        auto shown = showErrorDialog(ErrorDetails(u"x"_qs), options);
        QWidget *dialog = errorDialog(nav());
        // The title and message from the options win over those that the error "x" would have
        // produced.
        QCOMPARE(labelText(dialog, u"errorTitle"_qs), u"Falha no pagamento"_qs);
        QCOMPARE(labelText(dialog, u"errorMessage"_qs), u"Tente de novo"_qs);
        QCOMPARE(buttonLabels(dialog),
            QStringList({ u"TENTAR DE NOVO"_qs, u"VOLTAR AO INICIO"_qs, u"FECHAR"_qs }));
        QCOMPARE(qobject_cast<AppButton *>(findByLabel(dialog, u"FECHAR"_qs))->color(),
            QColor(0xFC, 0x2E, 0x2E));
        // A click outside closes it too.
        m_root->clickAt(QPoint(3, 3));
        syncWait(std::move(shown));
        QCOMPARE(nav().depth(), 1);
    }

    // The button's target depends on the stored server address: the login page when there is one,
    // the first-start page when there is none.
    void backToStartReplacesTheStack_data()
    {
        QTest::addColumn<std::optional<QString>>("baseUrl");
        QTest::addColumn<QString>("page");
        QTest::newRow("server stored")
            << std::optional<QString>(u"http://127.0.0.1:5000"_qs) << u"/login/"_qs;
        QTest::newRow("no server") << std::optional<QString>() << u"/initial/"_qs;
    }

    void backToStartReplacesTheStack()
    {
        QFETCH(std::optional<QString>, baseUrl);
        QFETCH(QString, page);
        const QTemporaryDir &dir = vn::test::folderUntilExit();
        // The root's login page ends the previous session in the store as it opens; nothing on
        // screen tells when it is done: time itself.
        QTest::qWait(100);
        // The store is closed before it is opened again on the temporary folder, so the address
        // written below lands there and not in the folder used before.
        syncWait(vn::localStore().closeAll());
        vn::localStore().init(dir.filePath(u"store"_qs));
        if (baseUrl)
            syncWait(ClientMemory::write(ClientKeys::baseUrl, baseUrl));
        // Puts a second page on the stack, so that there is something to replace. The check
        // further down looks at the first entry, which shows that the root itself was exchanged
        // and not just covered by a new page.
        nav().openPage(new QLabel(u"outra página"_qs), u"/home/"_qs);
        auto shown = showErrorDialog(ErrorDetails(u"Falha"_qs));
        m_root->clickOn(findByLabel(errorDialog(nav()), u"VOLTAR AO INICIO"_qs));
        syncWait(std::move(shown));
        // Polled, because the new stack may be in place only some time after the dialog's task has
        // ended.
        QTRY_COMPARE(nav().stack().first()->name(), page);
        // The page shown starts its own work with the store (the login ends the previous
        // session, the first-start dialog reads the stored server): let it finish first. Time
        // itself: nothing on screen tells when.
        QTest::qWait(200);
        syncWait(vn::localStore().closeAll());
    }

    void severalErrorsStack()
    {
        // Depth 3 is the root page plus two dialogs: a second error lies over the first instead of
        // replacing it. Escape then closes just the top one, so the second task ends while the
        // first is still pending.
        auto first = showErrorDialog(ErrorDetails(u"um"_qs));
        auto second = showErrorDialog(ErrorDetails(u"dois"_qs));
        QCOMPARE(nav().depth(), 3);
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(second));
        QVERIFY(!first.isReady());
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(first));
    }

    void withoutNavigatorItLogs()
    {
        // Removes the navigator before the call. The task must still end by itself, since there is
        // no dialog that a user could close. The later reset() in cleanup() finds an empty pointer
        // and does nothing.
        m_root.reset();
        QTest::ignoreMessage(QtDebugMsg, "[showErrorDialog]>> cant find context");
        syncWait(showErrorDialog(ErrorDetails(u"Falha"_qs)));
    }
};

// The class is defined in a .cpp file, so the moc output for its Q_OBJECT has to be included after
// it.
QTEST_MAIN(TestErrorDialog)
#include "tst_error_dialog.moc"
