/*
 * Drives the configuration drawer, the full settings page and the key dialog through clicks and
 * key presses in one real root window, then checks the widgets, the stored values and the shared
 * notifier. One fixture, window and printing scope serve the whole run, so init puts the stored
 * files and globals back before a test and cleanup returns the navigator to the login page. Tests
 * reach their target through the navigator's top panel, change something by hand, and compare what
 * the screen shows with what Memory1 reads back. Work that ends later is polled with the QTRY
 * macros, while coroutines are run to their end with syncWait.
 */
#include "app/core/hub/scale_link.h"
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/core/streams/scale_stream.h"
#include "app/core/theme/theme_provider.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/configuration/components/configuration_balance_section.h"
#include "app/modules/configuration/components/configuration_general_section.h"
#include "app/modules/configuration/components/configuration_hot_keys_section.h"
#include "app/modules/configuration/components/configuration_startup_section.h"
#include "app/modules/configuration/components/keyboard_edit_dialog_content.h"
#include "app/modules/configuration/components/reports_section.h"
#include "app/modules/configuration/configuration_page.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/modules/global/molecules/app_switcher_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/modules/global/molecules/slide_switch.h"
#include "scalehub/scale_hub.h"
#include "shared/core/detach.h"
#include "shared/models/produto_grupo.h"
#include "shared/store/box_store.h"
#include "support/box_fixture.h"
#include "support/dialog_driver.h"
#include "support/hub_round_trip.h"
#include "support/recording_printing.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vn::test::findByLabel;
using vn::test::syncWait;

// The key dialog's table has a column of this type, and addColumn and QFETCH both go by the column
// type's metatype.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Stand-ins for clicks on the key dialog's buttons in a list of keys.
constexpr int kClickConfirm = -1;
// The codes are negative so that they can share a list with Qt::Key values, which are positive.
constexpr int kClickCancel = -2;
constexpr int kKeypadEnter = -3;
constexpr int kReleaseEnter = -4; // the release of an Enter pressed before the dialog opened

} // namespace

// Members are destroyed in reverse order of declaration: the work folder and the printing scope go
// first, then the order inputs and the window, and the fixture last. Keep the fixture declared
// before the window so that the window does not outlive it.
class TestConfigurationScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    // Made in initTestCase and kept for the whole run, so panels and messages left by one test
    // would meet the next one if cleanup did not take them away.
    std::unique_ptr<vn::test::RootWindow> m_root;
    // The order screen the tests add to, as its page would hand it over.
    vn::OrderScreenInputs m_inputs;
    // Holds the list of installed printers that the printer menus are checked against.
    std::unique_ptr<vn::test::RecordingPrintingScope> m_printing;
    // Becomes the process's current folder, which is where the tests look for config/atalhos.json.
    QTemporaryDir m_workDir;

    // Usable once initTestCase has made the window; the two helpers below depend on it as well.
    Navigator &nav() const { return m_root->navigator(); }
    QWidget *top() const { return vn::test::topPanel(nav()); }
    // Null as soon as something else, such as a dialog, is the top panel. A check that drawer()
    // equals the opened drawer therefore also proves that nothing lies over it.
    ConfigurationsDrawer *drawer() const { return qobject_cast<ConfigurationsDrawer *>(top()); }

    // Opens the drawer as the home page's button does and waits for its values.
    ConfigurationsDrawer *openDrawer()
    {
        // The call's result is not awaited here. The drawer is looked up on the very next line, so
        // it has to be on top by the time the call returns.
        vn::detach(showConfigurationsDrawer());
        ConfigurationsDrawer *opened = drawer();
        // The fields are filled after the drawer appears. Without this wait a test could read or
        // edit them before the stored values arrive.
        if (opened && !QTest::qWaitFor([opened] { return opened->controller()->isLoaded(); }))
            return nullptr;
        // Null has two meanings for the caller: no drawer was on top, or its values did not load
        // in time.
        return opened;
    }

    // Types into the field as a person does: a click into it, everything selected, the text.
    void typeInto(QWidget *field, const QString &text)
    {
        // The click moves the focus. The keys then go to whichever widget holds it, which need not
        // be the one passed in.
        m_root->clickOn(field);
        // With everything selected the first typed character replaces the old text: 40 typed over
        // 30 gives 40, not 3040.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // An empty text sends no keys and leaves the old text selected, so a caller that wants the
        // field empty has to press Backspace afterwards.
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    // Scrolls the widget into view, as a person scrolls the drawer's body, and clicks it.
    void clickOn(QWidget *w)
    {
        // Climbs to the nearest scroll area around the widget and stops there. A widget outside
        // any scroll area is clicked where it stands.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(p)) {
                scroll->ensureWidgetVisible(w);
                break;
            }
        }
        m_root->clickOn(w);
    }

    // The overlay messages shown now (the snackbars share their layer).
    QStringList overlayMessages() const
    {
        QStringList texts;
        // The layer's direct children are the entries; the labels are then searched at any depth
        // inside them.
        for (const QWidget *entry :
            m_root->app().floatingLayer()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            for (const QLabel *label : entry->findChildren<QLabel *>())
                texts << label->text();
        }
        return texts;
    }

    // Empties the layer at once, so that an old message can neither satisfy a later check nor
    // cover a button.
    void clearOverlays()
    {
        FloatingLayer *layer = m_root->app().floatingLayer();
        // findChildren returns a list of its own, so removing entries while walking through it is
        // fine.
        for (QWidget *entry : layer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            layer->remove(entry);
        // Entries waiting for a deferred delete would still be found as children of the layer.
        // Sending those events now makes the layer empty on return.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The tests of failing writes take their size limit from this file, and init deletes it.
    QString settingsFile() const { return m_fixture->storeFolder() + u"/store/defaultdb.box"_s; }

    // Empty when no snackbar is shown or the current one is not a SnackbarCard, so it can be
    // polled before the message appears.
    QString snackbarTitle() const
    {
        const auto *card = qobject_cast<const SnackbarCard *>(kSnackbarKey()->current());
        return card ? card->title() : QString();
    }

    // Empty while the top panel has no such line, which lets the tests poll it to learn that the
    // key dialog has opened.
    QString newKeyLine() const
    {
        const auto *line = top() ? top()->findChild<AppTextAtom *>(u"newKeyLine"_s) : nullptr;
        return line ? line->text() : QString();
    }

    // Presses "Testar Conexão" for the address and waits for its answer, the spinner gone.
    void testScale(
        ConfigurationBalanceSection *section, const QString &address, const QString &expected)
    {
        // Sets the address through the text controller rather than by typing. The notifier's flag
        // is cleared right after, so the last check here speaks of the button press alone.
        section->addressField()->controller()->setText(address);
        globalNotifier().setHasChangesOnConfig(false);
        // An answer left from before would satisfy the wait below at once.
        clearOverlays();
        clickOn(section->testButton());
        QTRY_VERIFY(overlayMessages().contains(expected));
        // The address is compared in the store and not in the field, since the press itself has to
        // write it.
        QCOMPARE(syncWait(Memory1::read(Keys::balanceConnectionUrl)), BoxValue(address));
        QVERIFY(!globalNotifier().hasChangesOnConfig);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_workDir.isValid());
        // Has to come before anything reads or writes config/atalhos.json by its relative path, or
        // the file would land in the folder the test was started from.
        QDir::setCurrent(m_workDir.path());
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        // The store needs the adapter before it handles a ProdutoGrupo record, which the
        // disconnect test puts into a box.
        localStore().registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
        m_root = std::make_unique<vn::test::RootWindow>(true, QSize(1600, 900));
        m_printing = std::make_unique<vn::test::RecordingPrintingScope>();
        (*m_printing)->installed = { u"Caixa"_s, u"Cozinha"_s };
    }

    // Gives a test an empty settings file, the default hot keys and known globals, whatever the
    // one before it left behind.
    void init()
    {
        // The boxes are closed before their file is removed. A box still open could go on serving
        // its old values or write them back.
        syncWait(localStore().closeAll());
        QFile::remove(m_fixture->storeFolder() + u"/store/defaultdb.box"_s);
        QFile::remove(m_workDir.filePath(u"config/atalhos.json"_s));
        // The disconnect test leaves this map empty and the hot key test changes it, so it is
        // filled again here.
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        // These two modules decide which start tabs are offered; startTabChoices expects exactly
        // the two matching buttons.
        globalNotifier().modules = { Modules::table, Modules::card };
        globalNotifier().defaultStartTab = 5;
        globalNotifier().setHasChangesOnConfig(false);
        m_fixture->reset();
        // toggleTheme flips whatever is set, so it is called only when the theme is dark; a call
        // without the check would turn a light start dark.
        if (ThemeProvider::isDarkMode())
            ThemeProvider::toggleTheme();
    }

    // Tests may end with the drawer, a dialog or a snackbar still open. Replacing the whole stack
    // drops the panels, and the wait keeps the next test from starting over a half-closed one.
    void cleanup()
    {
        kSnackbarKey()->clear();
        nav().replaceAllNamed(u"/login/"_s);
        QTRY_COMPARE(nav().depth(), 1);
    }

    // In a row, the keys are pressed in order, the line is what the dialog shows just before the
    // last of them, and the result is the key handed back.
    void keyDialog_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("line"); // before the last key
        QTest::addColumn<int>("result"); // 0: nothing
        QTest::newRow("F5, Enter")
            << QList<int> { Qt::Key_F5, Qt::Key_Return } << u"Nova Tecla: F5"_s << int(Qt::Key_F5);
        // F12 replaces F3, so the line and the result both name F12.
        QTest::newRow("the last function key counts") << QList<int> { Qt::Key_F3, Qt::Key_F12,
            Qt::Key_Return } << u"Nova Tecla: F12"_s << int(Qt::Key_F12);
        // The first four inputs must leave both the prompt and the dialog in place: the line is
        // read after the keypad's Enter, which would fail had that Enter closed the dialog.
        QTest::newRow("letter, digit, F13 and the keypad's Enter choose nothing")
            << QList<int> { Qt::Key_A, Qt::Key_5, Qt::Key_F13, kKeypadEnter, Qt::Key_Return }
            << u"Nova Tecla: Pressione uma tecla"_s << 0;
        // The line and the result differ on purpose: Shift+F7 is shown, but the value handed back
        // is plain Qt::Key_F7.
        QTest::newRow("Shift shows, the key alone is returned")
            << QList<int> { Qt::Key_Shift, Qt::Key_F7, Qt::Key_Return } << u"Nova Tecla: Shift+F7"_s
            << int(Qt::Key_F7);
        QTest::newRow("Escape drops the key")
            << QList<int> { Qt::Key_F3, Qt::Key_Escape } << u"Nova Tecla: F3"_s << 0;
        // Confirming with nothing chosen closes the dialog and gives an empty answer, which the
        // test turns into 0.
        QTest::newRow("Enter without a key")
            << QList<int> { Qt::Key_Return } << u"Nova Tecla: Pressione uma tecla"_s << 0;
        // The stray release comes first. Had it confirmed, the dialog would be gone before F6
        // could be shown and chosen.
        QTest::newRow("the Enter that opened the dialog") << QList<int> { kReleaseEnter, Qt::Key_F6,
            Qt::Key_Return } << u"Nova Tecla: F6"_s << int(Qt::Key_F6);
        QTest::newRow("the confirm button")
            << QList<int> { Qt::Key_F2, kClickConfirm } << u"Nova Tecla: F2"_s << int(Qt::Key_F2);
        QTest::newRow("the cancel button")
            << QList<int> { Qt::Key_F2, kClickCancel } << u"Nova Tecla: F2"_s << 0;
    }
    // Starts the dialog without waiting for its answer, feeds it the row's input, and takes the
    // answer at the end.
    void keyDialog()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, line);
        QFETCH(int, result);
        auto answer = showKeyboardEditDialog(u"F4 - ORÇAMENTO-FINALIZAR ORÇAMENTO"_s);
        QVERIFY(qobject_cast<ConfirmationDialog *>(top()));
        QVERIFY(findByLabel(top(), u"ESC - Cancelar"_s));
        for (int i = 0; i < keys.size(); ++i) {
            // Read before the last input goes in, because that input closes the dialog and takes
            // the line with it.
            if (i == keys.size() - 1)
                QCOMPARE(newKeyLine(), line);
            if (keys[i] == kClickConfirm)
                m_root->clickOn(findByLabel(top(), u"ENTER - Confirmar"_s));
            else if (keys[i] == kClickCancel)
                m_root->clickOn(findByLabel(top(), u"ESC - Cancelar"_s));
            else if (keys[i] == kKeypadEnter)
                m_root->pressKey(Qt::Key_Enter, Qt::KeypadModifier);
            else if (keys[i] == kReleaseEnter)
                QTest::keyRelease(m_root->app().windowHandle(), Qt::Key_Return);
            else
                m_root->pressKey(Qt::Key(keys[i]));
        }
        // The limit of 2000 ms keeps a dialog that did not close from hanging the run.
        const std::optional<Qt::Key> chosen = syncWait(std::move(answer), 2000);
        // No key has the value 0, so 0 can stand for an empty answer.
        QCOMPARE(chosen ? int(*chosen) : 0, result);
        QCOMPARE(nav().depth(), 1);
    }

    void closingAsksOnlyWithUnsavedEdits()
    {
        ConfigurationsDrawer *opened = openDrawer();
        QVERIFY(opened);
        QVERIFY(!opened->unsavedText()->isVisible());
        // Nothing was edited, so the tap has to close the drawer without a question; a dialog
        // would keep the depth above 1.
        m_root->clickOn(opened->outside());
        QTRY_COMPARE(nav().depth(), 1); // closed at once

        opened = openDrawer();
        QWidget *tables = findByLabel(opened, u"N. de Mesas"_s);
        // The store is empty after init, so 30 is the value shown when none has been stored.
        QCOMPARE(opened->controller()->tableAmountController->text(), u"30"_s);
        typeInto(tables, u"40"_s);
        QCOMPARE(opened->controller()->tableAmountController->text(), u"40"_s);
        QVERIFY(opened->unsavedText()->isVisible());

        m_root->clickOn(opened->outside());
        QTRY_VERIFY(qobject_cast<ConfirmationDialog *>(top()));
        QCOMPARE(vn::dialogTextOf(static_cast<ConfirmationDialog *>(top())->content()),
            u"Tem certeza que deseja descartar as mudanças?"_s);
        m_root->pressKey(Qt::Key_Escape); // keep editing
        // The same drawer object must come back on top. A newly opened one would have lost the 40
        // that is checked next.
        QTRY_COMPARE(drawer(), opened);
        QCOMPARE(opened->controller()->tableAmountController->text(), u"40"_s);

        // The cancel button asks the same question as a tap outside; this time Return accepts the
        // discard.
        m_root->clickOn(opened->cancelButton());
        QTRY_VERIFY(qobject_cast<ConfirmationDialog *>(top()));
        m_root->pressKey(Qt::Key_Return); // discard
        QTRY_COMPARE(nav().depth(), 1);
        QVERIFY(!globalNotifier().hasChangesOnConfig);

        opened = openDrawer();
        // A reopened drawer shows 30 again, so the discarded 40 reached neither the store nor a
        // draft that outlives the drawer.
        QCOMPARE(opened->controller()->tableAmountController->text(), u"30"_s);
        QVERIFY(!opened->unsavedText()->isVisible());
        // A check button is an edit too; Escape closes like a tap outside.
        m_root->clickOn(findByLabel(opened, u"Informar nome do cliente na mesa"_s));
        QVERIFY(opened->generalSection()->checks()[2]->isSelected());
        QVERIFY(opened->unsavedText()->isVisible());
        m_root->pressKey(Qt::Key_Escape);
        // The test ends with the question still open; cleanup removes it together with the drawer.
        QTRY_VERIFY(qobject_cast<ConfirmationDialog *>(top()));
    }

    void hotKeyTilesMarkDuplicatesAndSaveClosesTheDrawer()
    {
        ConfigurationsDrawer *opened = openDrawer();
        ConfigurationHotKeysSection *section = opened->hotKeysSection();
        HotKeyTile *finish = section->tile(Keyboard::finishInvoice);
        HotKeyTile *direct = section->tile(Keyboard::directFinish);
        // The tile shows a shorter text than the full one: the group name before the hyphen is
        // dropped and two spaces follow the key.
        QCOMPARE(direct->shownText(), u"F5  - FINALIZAR E FATURAR"_s);
        QCOMPARE(direct->fullText(), u"F5 - ORÇAMENTO-FINALIZAR E FATURAR"_s);
        QVERIFY(!finish->isMarked());

        clickOn(finish);
        // A non-empty line tells that the dialog is open. Keys pressed earlier would go to the
        // drawer instead.
        QTRY_VERIFY(!newKeyLine().isEmpty());
        m_root->pressKey(Qt::Key_F5);
        m_root->pressKey(Qt::Key_Return);
        QTRY_COMPARE(drawer(), opened);
        // Both tiles now have F5 in the same group, so the one that was not edited is marked too.
        QTRY_VERIFY(finish->isMarked());
        QVERIFY(direct->isMarked());
        QVERIFY(!section->tile(Keyboard::history)->isMarked()); // F1 in its own group
        QVERIFY(opened->unsavedText()->isVisible());

        m_root->clickOn(opened->saveButton());
        QTest::qWait(50); // time itself: nothing is written
        QCOMPARE(drawer(), opened); // refused: the drawer stays with the edits
        QVERIFY(!QFile::exists(m_workDir.filePath(u"config/atalhos.json"_s)));

        clickOn(direct);
        QTRY_VERIFY(!newKeyLine().isEmpty());
        // F4 resolves the clash: finishInvoice keeps F5 and directFinish moves to F4. Editing one
        // tile has to clear the mark on both.
        m_root->pressKey(Qt::Key_F4);
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(!finish->isMarked());
        QVERIFY(!direct->isMarked());
        // The refusal's message lies over the footer until it goes, two seconds after it came.
        QTRY_COMPARE_WITH_TIMEOUT(m_root->app().floatingLayer()->count(), 0, 3000);
        m_root->clickOn(opened->saveButton());
        QTRY_COMPARE(nav().depth(), 1);
        // Read from the notifier after the drawer has closed, so the save must also have updated
        // the keys the running app uses.
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::finishInvoice), Qt::Key_F5);
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::directFinish), Qt::Key_F4);
    }

    void printerChoicesAreStoredAtOnce()
    {
        ConfigurationsDrawer *opened = openDrawer();
        ReportsSection *reports = opened->reportsSection();
        // The report buttons may appear after the drawer's own values have loaded, hence the
        // polling.
        QTRY_COMPARE(reports->reportButtons().size(), 4);
        QCOMPARE(reports->reportButtons()[3]->description(), u"DANFE NFC-e"_s);
        QCOMPARE(reports->reportButtons()[3]->printer(), u"Rarada Zaravi"_s);

        m_root->clickOn(reports->defaultButton());
        QTRY_VERIFY(findByLabel(top(), u"Cozinha"_s));
        QVERIFY(findByLabel(top(), u"Rarada Zaravi"_s) && findByLabel(top(), u"Caixa"_s));
        m_root->clickOn(findByLabel(top(), u"Cozinha"_s));
        // The first report has no choice of its own, so its button follows the new default
        // printer.
        QTRY_COMPARE(reports->reportButtons()[0]->printer(), u"Cozinha"_s);
        QCOMPARE(syncWait(Memory1::read(Keys::defaultPrinter)), BoxValue(u"Cozinha"_s));

        clickOn(reports->reportButtons()[3]);
        QTRY_VERIFY(findByLabel(top(), u"Caixa"_s));
        QVERIFY(top()->findChildren<AppTextAtom *>().size() > 0);
        m_root->clickOn(findByLabel(top(), u"Caixa"_s));
        QTRY_COMPARE(reports->reportButtons()[3]->printer(), u"Caixa"_s);
        // Its neighbour still shows the default, so the choice made for one report does not spread
        // to the others.
        QCOMPARE(reports->reportButtons()[2]->printer(), u"Cozinha"_s);
        // The map holds an entry for the one report with its own choice; reports that follow the
        // default are not listed in it.
        QCOMPARE(syncWait(Memory1::read(Keys::memoryPrinter)),
            BoxValue(BoxMap { { u"NotaFiscal.NFCE"_s, u"Caixa"_s } }));

        // Cancelling changes nothing.
        clickOn(reports->reportButtons()[3]);
        // Waits for the menu's cancel entry first, as an Escape pressed too early would reach the
        // drawer and close it.
        QTRY_VERIFY(findByLabel(top(), u"ESC - Cancelar"_s));
        m_root->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(drawer(), opened);

        // The reports' own printer takes the per-report choice away again.
        clickOn(reports->reportButtons()[3]);
        QTRY_VERIFY(findByLabel(top(), u"Rarada Zaravi"_s));
        m_root->clickOn(findByLabel(top(), u"Rarada Zaravi"_s));
        // Choosing the report's own printer removes its entry from the map, so the button falls
        // back to the default, Cozinha, and not to the printer just clicked.
        QTRY_COMPARE(reports->reportButtons()[3]->printer(), u"Cozinha"_s);
        QCOMPARE(syncWait(Memory1::read(Keys::memoryPrinter)), BoxValue(BoxMap {}));
        QVERIFY(!globalNotifier().hasChangesOnConfig); // outside the save
    }

    void startTabChoices()
    {
        ConfigurationsDrawer *opened = openDrawer();
        ConfigurationStartupSection *startup = opened->startupSection();
        // The section reads its stored choice on its own, apart from the drawer's values, so it
        // gets its own wait.
        QTRY_VERIFY(!startup->isPending());
        QStringList shown;
        // The list also holds choices that are hidden. That is why Comandas is index 1 and Mesas
        // index 2 below, though two buttons are shown.
        for (AppCheckboxButton *choice : startup->moduleChoices()) {
            if (choice->isVisible())
                shown << choice->accessibleName();
        }
        QCOMPARE(shown, (QStringList { u"Comandas"_s, u"Mesas"_s }));
        QVERIFY(startup->defaultChoice()->isSelected());
        QVERIFY(!startup->moduleChoices()[2]->isSelected()); // the server's tab, not chosen here

        m_root->clickOn(findByLabel(opened, u"Mesas"_s));
        QTRY_VERIFY(startup->moduleChoices()[2]->isSelected());
        QVERIFY(!startup->defaultChoice()->isSelected());
        // The terminal's own choice is stored as the tab's number, here 5 for Mesas.
        QCOMPARE(syncWait(Memory1::read(Keys::tipoControlePedido)), BoxValue(5));

        // Back to the server's tab, which the last login stored.
        syncWait(Memory1::write(Keys::tipoControlePedidoPadrao, 4));
        // The test has just stored 4 as the server's tab. Choosing the default removes the
        // terminal's 5 and takes the 4 over into defaultStartTab.
        m_root->clickOn(startup->defaultChoice());
        QTRY_VERIFY(startup->defaultChoice()->isSelected());
        QVERIFY(syncWait(Memory1::read(Keys::tipoControlePedido)).isNull());
        QCOMPARE(globalNotifier().defaultStartTab, 4);

        // Without a server tab only the terminal's choice goes.
        m_root->clickOn(findByLabel(opened, u"Comandas"_s));
        QTRY_VERIFY(startup->moduleChoices()[1]->isSelected());
        // With the server's value gone there is nothing to take over, so defaultStartTab keeps the
        // 4 it already had.
        syncWait(Memory1::remove(Keys::tipoControlePedidoPadrao));
        m_root->clickOn(startup->defaultChoice());
        QTRY_VERIFY(startup->defaultChoice()->isSelected());
        QVERIFY(!startup->moduleChoices()[1]->isSelected());
        QCOMPARE(globalNotifier().defaultStartTab, 4);
        QVERIFY(!globalNotifier().hasChangesOnConfig);
    }

    void themeSwitchIsStoredAtOnceAndSurvivesADiscard()
    {
        ConfigurationsDrawer *opened = openDrawer();
        QVERIFY(!opened->themeSwitch()->value());
        // An unsaved edit is needed so that closing asks; it also gives the discard something to
        // drop.
        typeInto(findByLabel(opened, u"Margem Topo"_s), u"3"_s);
        m_root->clickOn(opened->themeSwitch()->switchControl());
        QVERIFY(ThemeProvider::isDarkMode());
        QVERIFY(opened->themeSwitch()->value());
        // The theme changes at once but its write may end later, so the store is read again until
        // the value is there.
        QTRY_COMPARE(syncWait(Memory1::read(Keys::isDarkThemeMode)), BoxValue(true));

        m_root->clickOn(opened->outside());
        QTRY_VERIFY(qobject_cast<ConfirmationDialog *>(top()));
        m_root->pressKey(Qt::Key_Return);
        QTRY_COMPARE(nav().depth(), 1);
        QVERIFY(ThemeProvider::isDarkMode());
        // The typed margin is gone from the store while the theme stays dark, which separates
        // values stored at once from those that wait for the save.
        QVERIFY(syncWait(Memory1::read(Keys::impressoraMargemTopo)).isNull());
    }

    // A choice stored at once that the store cannot take is said at once; nothing is stored.
    void choiceNotStoredIsSaid_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("title");
        QTest::newRow("start tab") << u"Mesas"_s << u"Não foi possível gravar a aba inicial"_s;
        QTest::newRow("theme") << u"Tema"_s << u"Não foi possível gravar o tema"_s;
    }
    void choiceNotStoredIsSaid()
    {
        QFETCH(QString, choice);
        QFETCH(QString, title);
        ConfigurationsDrawer *opened = openDrawer();
        // The theme row reaches its switch through the drawer; other rows name a label to look up.
        QWidget *control = choice == u"Tema"_s ? opened->themeSwitch()->switchControl()
                                               : findByLabel(opened, choice);
        QVERIFY(control);
        {
            // The limit equals the file's present size, so a write that makes the file grow by
            // even one byte goes past it. The block ends the limit before the store is read again.
            const vn::test::FileSizeLimit full(QFileInfo(settingsFile()).size());
            clickOn(control);
            QTRY_COMPARE(snackbarTitle(), title);
        }
        QVERIFY(syncWait(Memory1::read(Keys::tipoControlePedido)).isNull());
        QVERIFY(syncWait(Memory1::read(Keys::isDarkThemeMode)).isNull());
        QCOMPARE(drawer(), opened);
    }

    // A save whose writes fail says so and keeps the drawer with its edits; the next one saves.
    void failedSaveIsSaidAndKeepsTheEdits()
    {
        ConfigurationsDrawer *opened = openDrawer();
        typeInto(findByLabel(opened, u"N. de Mesas"_s), u"44"_s);
        {
            // The limit covers just the first save. It has to be gone before the second click,
            // which is expected to succeed.
            const vn::test::FileSizeLimit full(QFileInfo(settingsFile()).size());
            m_root->clickOn(opened->saveButton());
            QTRY_COMPARE(snackbarTitle(), u"Não foi possível salvar as configurações"_s);
        }
        QCOMPARE(drawer(), opened);
        QVERIFY(opened->unsavedText()->isVisible());
        QCOMPARE(opened->controller()->tableAmountController->text(), u"44"_s);
        // The failed save must not leave a value behind, or the drawer would show an unsaved edit
        // that is in fact stored.
        QVERIFY(syncWait(Memory1::read(Keys::totalTables)).isNull());

        // Messages can lie over the drawer's footer, so this one is taken away before the save
        // button is clicked again.
        kSnackbarKey()->clear();
        m_root->clickOn(opened->saveButton());
        QTRY_COMPARE(nav().depth(), 1);
        // The text 44 is stored as a number, not as a string.
        QCOMPARE(syncWait(Memory1::read(Keys::totalTables)), BoxValue(44));
    }

    // A value stored earlier outside the ranges is marked on its field with the reason, as a
    // duplicate hot key is; the save is refused until it changes.
    void storedValueOutOfRangeIsMarked_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("field"); // in screen order
        QTest::addColumn<QString>("fix");
        QTest::addColumn<QString>("message");
        // 1500 lies above the upper bound of 999, and 40 brings the field back into range.
        QTest::newRow("tables") << int(Keys::totalTables) << qint64(1500) << 0 << u"40"_s
                                << u"N. de Mesas deve ser um número de 1 a 999"_s;
        // 2 lies below the lower bound of 5.
        QTest::newRow("delay") << int(Keys::updateDelay) << qint64(2) << 1 << u"30"_s
                               << u"Atualização (seg) deve ser um número de 5 a 3600"_s;
        // This field may stay empty, so the row's fix is an empty text, which also covers clearing
        // a field.
        QTest::newRow("cards") << int(Keys::totalCards) << qint64(-4) << 5 << QString()
                               << u"N. de Comandas deve ficar vazio ou ser um número de 0 a 999"_s;
    }
    void storedValueOutOfRangeIsMarked()
    {
        QFETCH(int, key);
        QFETCH(qint64, value);
        QFETCH(int, field);
        QFETCH(QString, fix);
        QFETCH(QString, message);
        // Written before the drawer opens, because the drawer takes its values from the store when
        // it loads.
        syncWait(Memory1::write(Keys(key), value));
        ConfigurationsDrawer *opened = openDrawer();
        ConfigurationGeneralSection *general = opened->generalSection();
        // Gives the indexes of the fields whose message is shown. isVisibleTo asks about
        // visibility relative to the section, so the result does not depend on whether the section
        // itself is on screen.
        const auto marked = [general] {
            QList<int> fields;
            for (int i = 0; i < general->fields().size(); ++i) {
                if (general->problems()[i]->isVisibleTo(general))
                    fields << i;
            }
            return fields;
        };
        // Comparing the whole list also proves that the other fields are unmarked.
        QCOMPARE(marked(), QList<int> { field });
        QCOMPARE(general->problems()[field]->text(), message);
        QCOMPARE(general->fields()[field]->currentBorder()->color, QColor(Qt::red));

        m_root->clickOn(opened->saveButton());
        QTRY_VERIFY(overlayMessages().contains(message));
        QCOMPARE(drawer(), opened);

        typeInto(general->fields()[field], fix);
        // typeInto has left the old value selected and typed nothing, so one Backspace empties the
        // field.
        if (fix.isEmpty())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        // Checked without polling: the mark has to go as the text changes, not at the next save.
        QCOMPARE(marked(), QList<int>());
        QVERIFY(general->fields()[field]->currentBorder()->color != QColor(Qt::red));
        // The refusal's message could still cover the save button.
        clearOverlays();
        m_root->clickOn(opened->saveButton());
        QTRY_COMPARE(nav().depth(), 1);
    }

    void disconnectGoesToTheLoginPage()
    {
        syncWait(SyncRepository::boxByType<ProdutoGrupo>().clear());
        // Puts one group record in, so the emptiness checked at the end is the result of
        // disconnecting. The lambda captures nothing, and its temporary lives until the whole
        // statement, wait included, has ended.
        syncWait([]() -> QCoro::Task<void> {
            const auto box = co_await localStore().openBox(u"produtoGrupo-offline"_s);
            co_await box->put(u"1"_s, BoxValue::fromRecord(ProdutoGrupo { .id = 1 }));
        }());
        ConfigurationsDrawer *opened = openDrawer();
        typeInto(findByLabel(opened, u"N. de Mesas"_s), u"7"_s);
        m_root->clickOn(opened->disconnectButton());
        // No key is pressed in between, so disconnecting must go ahead without asking, even with
        // an unsaved edit.
        QTRY_COMPARE(nav().depth(), 1);
        QCOMPARE(nav().top()->name(), u"/login/"_s);
        QVERIFY(globalNotifier().keyboardKeys.isEmpty());
        QVERIFY(!globalNotifier().hasChangesOnConfig);
        // The records may be cleared after the login page has already appeared, so this is polled.
        QTRY_VERIFY(syncWait(SyncRepository::boxByType<ProdutoGrupo>().getAllItems()).isEmpty());
        QVERIFY(syncWait(Memory1::read(Keys::totalTables)).isNull()); // the edit went unsaved
    }

    void scaleTestAnswersOnceTheAttemptEnded_data()
    {
        QTest::addColumn<QString>("peer"); // what listens at the address
        QTest::addColumn<bool>("connected");
        QTest::newRow("no hub runs") << u"nothing"_s << false;
        QTest::newRow("the hub runs") << u"hub"_s << true;
        QTest::newRow("the order page's start under way") << u"silent"_s << false;
        QTest::newRow("between reconnection tries") << u"dropped hub"_s << true;
    }

    // "Testar Conexão" stores the address at once (no unsaved change), waits until the attempt to
    // connect has ended and then asks the scale: the first press against a running hub succeeds,
    // a link between reconnection tries is tried at once, and a start already under way is waited
    // for.
    void scaleTestAnswersOnceTheAttemptEnded()
    {
        QFETCH(QString, peer);
        QFETCH(bool, connected);
        HubOptions options;
        // The 30 seconds are longer than the QTRY macros wait by default, which is 5 seconds. For
        // the dropped hub a success in time can therefore come only from a try made at once, not
        // from the scheduled one.
        options.reconnectDelays = { 30s };
        // Ends the attempt against the silent peer after 3 seconds, within those same 5 seconds.
        options.startTimeout = 3s;
        scaleLink().setHubOptions(options);
        scalehub::ScaleHub hub;
        QTcpServer silent; // takes the connection and never answers the negotiation
        quint16 port = 0;
        if (peer == u"silent") {
            // Port 0 lets the system pick a free one, so runs side by side do not collide.
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            port = silent.serverPort();
        } else {
            // The hub listens even for the row where nothing runs: closing it afterwards leaves a
            // valid port number with no listener behind it.
            port = hub.listen();
            QVERIFY(port != 0);
            if (peer == u"nothing")
                hub.close();
        }
        const QString address = u"http://127.0.0.1:%1"_s.arg(port);
        if (peer == u"silent" || peer == u"dropped hub") {
            // The order page set the link up before the settings were opened.
            syncWait(Memory1::write(Keys::balanceConnectionUrl, address));
            syncWait(scaleLink().setup());
            if (peer == u"dropped hub") {
                QTRY_VERIFY(scaleLink().connection()->isConnected());
                hub.dropConnections();
                // Makes sure the link is waiting for its next try when the button is pressed;
                // pressed earlier, the row would test a link that still counts as connected.
                QTRY_COMPARE(scaleLink().connection()->state(), HubConnectionState::Reconnecting);
            }
            QVERIFY(!scaleLink().connection()->isConnected());
        }

        ConfigurationsDrawer *opened = openDrawer();
        auto *section = qobject_cast<ConfigurationBalanceSection *>(opened->balanceSection());
        QVERIFY(section);
        testScale(section, address,
            connected ? u"Conexão feita com sucesso"_s : u"A conexão foi rescusada"_s);
        HubConnection *link = scaleLink().connection();
        // The stored address is the bare host and port, and the link adds the hub's path to it.
        QCOMPARE(link->url(), QUrl(address + u"/balancaHub"_s));
        QCOMPARE(link->state(),
            connected ? HubConnectionState::Connected : HubConnectionState::Disconnected);
        // A failed attempt gives both messages, the refusal and the missing scale; a successful
        // one gives neither.
        QCOMPARE(overlayMessages().contains(u"Nenhuma balanca conectada"_s), !connected);
        if (connected) {
            QVERIFY(!overlayMessages().contains(u"A conexão foi rescusada"_s));
            // One press asks the scale once, so the hub must have counted a single invocation.
            QTRY_COMPARE(hub.count(u"invocation"_s), 1);
        }

        // The hub and the silent server are locals of this test, so the link is stopped before
        // they are destroyed.
        scaleLink().stop();
        clearOverlays();
        globalNotifier().setHasChangesOnConfig(false);
        nav().replaceAllNamed(u"/login/"_s);
    }

    // The weight the test asks for only checks the link: the next weighed item's converter opens
    // with its own quantity, not with that weight.
    void scaleTestWeightReachesNoSale()
    {
        // Puts the default options back, as the test before this one shortened the start timeout
        // and set its own reconnection delay.
        scaleLink().setHubOptions({});
        scalehub::ScaleHub hub;
        QVERIFY(hub.listen() != 0);
        // Differs from the order's amount of 1, so a weight that slipped through would show in the
        // field.
        hub.setWeight(0.735);
        m_inputs.amount().setText(u"1"_s);
        InvoiceController::followScale(m_inputs, &m_inputs);
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault(); // the converter's
        // Set up before the press, since a spy records just the signals sent after it was made.
        QSignalSpy weights(&scaleStream(), &ScaleStream::stream);

        ConfigurationsDrawer *opened = openDrawer();
        auto *section = qobject_cast<ConfigurationBalanceSection *>(opened->balanceSection());
        QVERIFY(section);
        testScale(
            section, u"http://127.0.0.1:%1"_s.arg(hub.port()), u"Conexão feita com sucesso"_s);
        QTRY_COMPARE(hub.count(u"invocation"_s), 1);
        // The hub's count shows that it was asked, not that its answer has come back. A further
        // round trip on the same link gives the answer time to arrive, so the zero below does not
        // just mean too early.
        QVERIFY(vn::test::hubRoundTrip(*scaleLink().connection()));
        QCOMPARE(weights.size(), 0);
        QCOMPARE(m_inputs.amount().text(), u"1"_s);

        auto converting = InvoiceController::onPriceConversion(section, &m_inputs,
            Produto { .id = 205,
                .valorVenda = Decimal::parse(u"39.9"),
                .tipoMercadoria = 1,
                .unidadeId = 2 });
        PriceConverterDialog *converter = nullptr;
        // The inner assignment keeps the converter found by the last poll for the checks that
        // follow.
        QTRY_VERIFY(top() && (converter = top()->findChild<PriceConverterDialog *>()));
        QCOMPARE(converter->amountField()->text(), u"1,00"_s); // quantities with 2 decimals
        // One unit at 39.9 gives 39,90. Had the hub's weight been used, both the quantity and the
        // total would differ.
        QCOMPARE(converter->totalController()->text(), u"39,90"_s);
        // Escape is a key press, so the converter has to hold the focus before it is sent.
        QTRY_VERIFY(converter->amountField()->hasFocus());
        m_root->pressKey(Qt::Key_Escape);
        // Leaving the converter reaches the caller as a thrown Error and not as an empty result,
        // so the pending conversion has to be awaited here.
        QVERIFY_THROWS_EXCEPTION(Error, syncWait(std::move(converting)));

        scaleLink().stop();
        clearOverlays();
        globalNotifier().setHasChangesOnConfig(false);
        nav().replaceAllNamed(u"/login/"_s);
    }

    void settingsPage()
    {
        nav().replaceAllNamed(u"/configuration/"_s);
        auto *page = qobject_cast<ConfigurationPage *>(nav().top()->widget());
        QVERIFY(page);
        QTRY_VERIFY(page->controller()->isLoaded());
        // A reference to the page's own list, good for as long as the page stays on the stack.
        const QList<RailDestination *> &rail = page->destinations();
        QCOMPARE(rail.size(), 3);
        QVERIFY(rail[0]->isSelected() && !rail[0]->hasBadge());
        // The chosen destination's icon is filled, the others' outlined.
        const auto icons = [&rail] {
            QStringList paths;
            for (const RailDestination *d : rail)
                paths << d->icon()->image().path.toString();
            return paths;
        };
        QCOMPARE(icons(),
            QStringList({ u"assets/icons/settings_filled.svg"_s, u"assets/icons/keys.svg"_s,
                u"assets/icons/weigth.svg"_s }));
        // Takes the first icon found inside the button.
        const auto leadingIcon = [](QWidget *button) {
            return button->findChild<SvgIconView *>()->image().path.toString();
        };
        QCOMPARE(leadingIcon(page->saveButton()), u"assets/icons/check.svg"_s);
        QCOMPARE(leadingIcon(page->logoutButton()), u"assets/icons/swap.svg"_s);

        typeInto(findByLabel(page, u"N. de Mesas"_s), u"44"_s);
        // The edit puts a badge on the destination that holds the changed field and leaves the hot
        // keys' one alone.
        QVERIFY(rail[0]->hasBadge());
        QVERIFY(!rail[1]->hasBadge());
        m_root->clickOn(rail[2]);
        QCOMPARE(page->selectedIndex(), 2);
        QCOMPARE(icons(),
            QStringList({ u"assets/icons/settings.svg"_s, u"assets/icons/keys.svg"_s,
                u"assets/icons/weigth_filled.svg"_s }));
        QVERIFY(findByLabel(page, u"IP balança"_s));
        // Fields of a destination that is not chosen cannot be found by their label, so a test has
        // to select the destination first.
        QVERIFY(!findByLabel(page, u"N. de Mesas"_s));

        m_root->clickOn(page->saveButton());
        // The save is pressed while the third destination is shown, yet the edit made in the first
        // one is stored: saving covers the whole page.
        QTRY_COMPARE(syncWait(Memory1::read(Keys::totalTables)), BoxValue(44));
        QTRY_VERIFY(!rail[0]->hasBadge());
        QCOMPARE(nav().top()->widget(), page); // the page stays

        kSnackbarKey()->clear(); // as a tap on "Configurações Salvas" does
        // Nothing is unsaved at this point, and the click leads to the login page without a
        // question.
        m_root->clickOn(page->logoutButton());
        QTRY_COMPARE(nav().top()->name(), u"/login/"_s);
        QCOMPARE(nav().depth(), 1);
    }
};

// Supplies main with an application object and runs the private slots in order. The moc output is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestConfigurationScreens)
#include "tst_configuration_screens.moc"
