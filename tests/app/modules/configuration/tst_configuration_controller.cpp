/*
 * Checks the settings controller from stored values through edits to what a save leaves behind. A
 * typical test writes entries to the local store, builds a controller that loads them, changes its
 * fields and calls save. The result is then read from outside the controller: the box file through
 * a separate dump program, the hot keys from their JSON file, and messages from the floating
 * layer. The store, the notifier and the window outlive each controller, so they are reset around
 * every test, data rows included.
 */
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/core/streams/update_stream.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app/modules/tables/tables_controller.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/store/box_store.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::test::syncWait;

namespace {

// One live entry of a box file as tools/boxdump prints it.
struct Stored
{
    Json value;
    // Place of the entry in the box file; the tests take a smaller offset as written earlier. The
    // -1 marks an entry that was not in the dump, since a lookup of a missing key gives a default
    // Stored.
    qint64 offset = -1;
};

// The overlay messages shown now (the snackbars share their layer).
QStringList overlayMessages(const AppWidget &app)
{
    QStringList texts;
    for (const QWidget *entry :
        app.floatingLayer()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A snackbar is a direct child of the layer too, and its labels would mix with the
        // messages the tests compare as a whole list.
        if (qobject_cast<const SnackbarCard *>(entry))
            continue;
        for (const QLabel *label : entry->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// Empties the layer between tests. findChildren returns its own list, so entries can be removed
// while it is walked.
void clearFloatingLayer(const AppWidget &app)
{
    kSnackbarKey()->clear();
    FloatingLayer *layer = app.floatingLayer();
    for (QWidget *entry : layer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        layer->remove(entry);
    // Runs pending deleteLater calls now, so that widgets waiting for deletion are gone before the
    // next test looks at the layer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The fixture and the window are built once for all tests; init() gives each test and each data
// row an empty store, no hot-key file and default global state, and cleanup() clears the overlays.
class TestConfigurationController : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    // Declared after the fixture and therefore destroyed before it.
    std::unique_ptr<vn::test::RootWindow> m_root;
    QTemporaryDir m_workDir; // the current folder: the hot-key file goes under it

    QString settingsFile() const { return m_fixture->storeFolder() + u"/store/defaultdb.box"_s; }
    QString hotKeyFile() const { return m_workDir.filePath(u"config/atalhos.json"_s); }

    // The default box's live entries, by key, read by tools/boxdump from the file.
    QMap<QString, Stored> stored() const
    {
        // Reading the file in another process shows what really reached the disk; going through
        // localStore() could answer from the box this process holds open.
        QProcess dump;
        dump.start(QStringLiteral(VN_BINARY_DIR "/tools/boxdump/boxdump"),
            { u"--check"_s, settingsFile() });
        if (!dump.waitForFinished(10000) || dump.exitCode() != 0)
            qWarning() << "boxdump failed:" << dump.readAllStandardError();
        QMap<QString, Stored> entries;
        for (const QByteArray &line : dump.readAllStandardOutput().split('\n')) {
            // Parsed without exceptions: a line that is not JSON, such as the empty one after the
            // last line break, gives a discarded value, fails is_object() and is skipped.
            const Json entry = Json::parse(line.toStdString(), nullptr, false);
            if (entry.is_object() && entry.contains("key"))
                entries.insert(QString::fromStdString(entry["key"].get<std::string>()),
                    { entry["value"], entry["offset"].get<qint64>() });
        }
        return entries;
    }

    // Gives a null value when the file can't be opened and a discarded one when its text is not
    // valid JSON.
    Json hotKeyFileContent() const
    {
        QFile file(hotKeyFile());
        if (!file.open(QIODevice::ReadOnly))
            return Json();
        return Json::parse(file.readAll().toStdString(), nullptr, false);
    }

    // A controller as a host makes it: hot keys from the notifier, then the stored values.
    std::unique_ptr<ConfigurationController> loaded()
    {
        // Both calls belong to a usable controller: initializeHotKeys() throws if it is called a
        // second time, and save() throws if loadKeys() has not run. syncWait blocks until the
        // values are in the fields.
        auto controller = std::make_unique<ConfigurationController>();
        controller->initializeHotKeys();
        syncWait(controller->loadKeys());
        return controller;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_workDir.isValid());
        // The hot-key file is found relative to the current folder, so this has to come before a
        // controller saves; it also keeps the tests from writing into the folder they were started
        // in.
        QDir::setCurrent(m_workDir.path());
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        m_root = std::make_unique<vn::test::RootWindow>();
    }

    void init()
    {
        // The store is closed before its file is removed, so that the next access opens a new,
        // empty box instead of going on with the open one.
        syncWait(localStore().closeAll());
        QFile::remove(settingsFile());
        QFile::remove(hotKeyFile());
        // The notifier is global: keys saved by one test would otherwise be the starting keys of
        // the next, and a raised unsaved flag would carry over.
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        globalNotifier().setHasChangesOnConfig(false);
        m_fixture->reset();
    }

    // Runs after each data row as well, so overlayMessages() finds only the messages of the row
    // being tested.
    void cleanup() { clearFloatingLayer(m_root->app()); }

    void freshStoreShowsDefaultsAndSaveWritesEveryKeyInOrder()
    {
        const auto controller = loaded();
        // Unset, the fields show what the terminal uses: the slots the tables grid gets and the
        // delay the refresh stream arms.
        const int tableSlots = int(syncWait(TablesController::fetchTables()).size());
        QCOMPARE(controller->tableAmountController->text(), QString::number(tableSlots));
        // The expected delay comes from the stream itself, asked with no configured value, so the
        // field and the timer can't drift apart unnoticed.
        QCOMPARE(controller->delayController->text(),
            QString::number(UpdateStream::armedDelaySeconds(std::nullopt)));
        // An empty card field means no fixed amount. The save below then stores isFixedCardAmount
        // as false, and totalCards is missing from the expected keys.
        QCOMPARE(controller->cardAmountController->text(), QString());
        QCOMPARE(controller->topMarginController->text(), u"0"_s);
        QCOMPARE(controller->leftMarginController->text(), u"0"_s);
        QCOMPARE(controller->rightMarginController->text(), u"0"_s);
        QVERIFY(controller->hasPriceConversion && controller->confirmCloseInvoice);
        QVERIFY(!controller->displayCustomerNameOnTable && !controller->mostrarDialogoInfoNfce);
        QCOMPARE(controller->balanceConnectionUrlController->text(), defaultBalanceConnectionUrl());

        // Connected before the save, so that the signals it sends are counted; exactly one is
        // expected below.
        QSignalSpy refresh(&updateStream(), &UpdateStream::stream);
        // Raises the unsaved flag first; without this, finding it false after the save would prove
        // nothing.
        controller->updateHasChange();
        QVERIFY(syncWait(controller->save(&m_root->app())));

        const QMap<QString, Stored> box = stored();
        const QStringList order { u"Keys.confirmCloseInvoice"_s,
            u"Keys.displayCustomerNameOnTable"_s, u"Keys.mostrarDialogoInfoNfce"_s,
            u"Keys.totalTables"_s, u"Keys.updateDelay"_s, u"Keys.impressoraMargemDireita"_s,
            u"Keys.impressoraMargemEsquerda"_s, u"Keys.impressoraMargemTopo"_s,
            u"Keys.hasPriceConversion"_s, u"Keys.balanceModel"_s, u"Keys.balanceBrand"_s,
            u"Keys.balanceConnectionUrl"_s, u"Keys.balancePort"_s, u"Keys.balanceSpeed"_s,
            u"Keys.balanceTimeout"_s, u"Keys.balanceAutoCapture"_s,
            u"Keys.hasPriceConversionAmountFocus"_s, u"Keys.isFixedCardAmount"_s };
        // QMap hands out its keys alphabetically, which would put Keys.balanceAutoCapture first.
        // Sorting by offset restores the order of writing, which starts with
        // Keys.confirmCloseInvoice.
        QStringList written = box.keys();
        std::sort(written.begin(), written.end(),
            [&box](const QString &a, const QString &b) { return box[a].offset < box[b].offset; });
        QCOMPARE(written, order);
        QCOMPARE(box[u"Keys.totalTables"_s].value, Json(tableSlots));
        QCOMPARE(box[u"Keys.updateDelay"_s].value, Json(UpdateStream::armedDelaySeconds({})));
        QCOMPARE(box[u"Keys.impressoraMargemTopo"_s].value, Json(0));
        QCOMPARE(box[u"Keys.confirmCloseInvoice"_s].value, Json(true));
        QCOMPARE(box[u"Keys.mostrarDialogoInfoNfce"_s].value, Json(false));
        QCOMPARE(box[u"Keys.isFixedCardAmount"_s].value, Json(false));
        QCOMPARE(box[u"Keys.balanceConnectionUrl"_s].value,
            Json(defaultBalanceConnectionUrl().toStdString()));
        // A lookup of a missing key would also compare equal to null here, but the key list
        // checked above already shows that this entry was written.
        QCOMPARE(box[u"Keys.balanceModel"_s].value, Json(nullptr));
        // With nothing stored, the brand is saved as an empty text while the model is saved as
        // null; the two are not interchangeable.
        QCOMPARE(box[u"Keys.balanceBrand"_s].value, Json(""));
        QCOMPARE(box[u"Keys.balanceAutoCapture"_s].value, Json(false));

        // The hot-key file: every action but enter and exit, group by group, with its label.
        const Json keys = hotKeyFileContent();
        // The two left out are enter and exit, so a new Keyboard value is expected in the file
        // without a change to this test.
        QCOMPARE(int(keys.size()), vn::enumCount<Keyboard>() - 2);
        // Depends on Json keeping the order of insertion: sorted by name, balanceWeigth would come
        // before pdfViewer.
        QCOMPARE(keys.begin().key(), "pdfViewer");
        QCOMPARE(keys["directFinish"], Json("F5"));
        QCOMPARE(keys["reOpenInvoice"], Json("F10"));
        QCOMPARE(keys["balanceWeigth"], Json("F1"));
        QVERIFY(!keys.contains("exit") && !keys.contains("enter"));

        QVERIFY(!globalNotifier().hasChangesOnConfig);
        QCOMPARE(refresh.size(), 1);
        const auto *snackbar = qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
        QVERIFY(snackbar);
        QCOMPARE(snackbar->title(), u"Configurações Salvas"_s);
    }

    void storedValuesAreShownAndWrittenBack()
    {
        // Written before the controller exists, so that loading picks them up. isFixedCardAmount
        // is left out on purpose: the save has to derive it from the card field.
        syncWait(Memory1::write(Keys::totalTables, 12));
        syncWait(Memory1::write(Keys::updateDelay, 30));
        syncWait(Memory1::write(Keys::totalCards, 25));
        syncWait(Memory1::write(Keys::impressoraMargemEsquerda, 7));
        syncWait(Memory1::write(Keys::displayCustomerNameOnTable, true));
        syncWait(Memory1::write(Keys::hasPriceConversion, false));
        syncWait(Memory1::write(Keys::balanceModel, u"Prix 3"_s));
        syncWait(Memory1::write(Keys::balancePort, u"COM3"_s));
        syncWait(Memory1::write(Keys::balanceSpeed, 9600));
        syncWait(Memory1::write(Keys::balanceAutoCapture, true));
        syncWait(Memory1::write(Keys::hasPriceConversionAmountFocus, false));
        syncWait(Memory1::write(Keys::balanceConnectionUrl, u"http://10.0.0.9:5050"_s));

        const auto controller = loaded();
        QCOMPARE(controller->tableAmountController->text(), u"12"_s);
        QCOMPARE(controller->delayController->text(), u"30"_s);
        QCOMPARE(controller->cardAmountController->text(), u"25"_s);
        QCOMPARE(controller->leftMarginController->text(), u"7"_s);
        QVERIFY(controller->displayCustomerNameOnTable);
        QVERIFY(!controller->hasPriceConversion);
        QCOMPARE(controller->balanceConnectionUrlController->text(), u"http://10.0.0.9:5050"_s);

        // Nothing was edited, so this save must return each loaded value unchanged, including the
        // scale's model, port and speed, which were not looked at on the controller above.
        QVERIFY(syncWait(controller->save(&m_root->app())));
        const QMap<QString, Stored> box = stored();
        QCOMPARE(box[u"Keys.totalTables"_s].value, Json(12));
        QCOMPARE(box[u"Keys.totalCards"_s].value, Json(25));
        // No test step stored this flag; it becomes true because the card field was loaded with
        // 25.
        QCOMPARE(box[u"Keys.isFixedCardAmount"_s].value, Json(true));
        QCOMPARE(box[u"Keys.balanceModel"_s].value, Json("Prix 3"));
        QCOMPARE(box[u"Keys.balancePort"_s].value, Json("COM3"));
        QCOMPARE(box[u"Keys.balanceSpeed"_s].value, Json(9600));
        QCOMPARE(box[u"Keys.balanceAutoCapture"_s].value, Json(true));
        QCOMPARE(box[u"Keys.hasPriceConversionAmountFocus"_s].value, Json(false));
        QCOMPARE(box[u"Keys.balanceConnectionUrl"_s].value, Json("http://10.0.0.9:5050"));
        // totalCards is written after the flag that gives it its meaning.
        QVERIFY(box[u"Keys.isFixedCardAmount"_s].offset < box[u"Keys.totalCards"_s].offset);
    }

    void cardsAndAddressFields_data()
    {
        // Zero cards count as no fixed amount, just like an empty field. The address of the last
        // row is a single space, which is not empty and is therefore stored as it is.
        QTest::addColumn<QString>("cards");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("address");
        QTest::newRow("12 cards") << u"12"_s << true << u"http://scale:5050"_s;
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("zero") << u"0"_s << false << u" "_s;
    }
    void cardsAndAddressFields()
    {
        QFETCH(QString, cards);
        QFETCH(bool, fixed);
        QFETCH(QString, address);
        // Gives the save something to remove: in the rows without a fixed amount the entry must
        // disappear, not stay at 40.
        syncWait(Memory1::write(Keys::totalCards, 40)); // an earlier fixed amount
        const auto controller = loaded();
        controller->cardAmountController->setText(cards);
        controller->balanceConnectionUrlController->setText(address);
        QVERIFY(syncWait(controller->save(&m_root->app())));
        const QMap<QString, Stored> box = stored();
        QCOMPARE(box[u"Keys.isFixedCardAmount"_s].value, Json(fixed));
        // For "12" the flag is true and 12 replaces 40; for an empty field or "0" the flag is
        // false and totalCards has no live entry.
        if (fixed)
            QCOMPARE(box[u"Keys.totalCards"_s].value, Json(cards.toInt()));
        else
            QVERIFY(!box.contains(u"Keys.totalCards"_s));
        // Only an empty address falls back to the default one.
        const QString expected = address.isEmpty() ? defaultBalanceConnectionUrl() : address;
        QCOMPARE(box[u"Keys.balanceConnectionUrl"_s].value, Json(expected.toStdString()));
    }

    void numberFieldsOutOfRangeAreRefused_data()
    {
        // Each row puts one text into one field and leaves the others at their loaded values, so a
        // refusal can be put down to that field. The rows sit on both sides of a limit: 999 tables
        // are saved and 1000 refused, a delay of 5 is saved and 4 refused.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::newRow("tables, letters")
            << u"tables"_s << u"abc"_s << u"N. de Mesas deve ser um número de 1 a 999"_s;
        QTest::newRow("tables, none")
            << u"tables"_s << u"0"_s << u"N. de Mesas deve ser um número de 1 a 999"_s;
        QTest::newRow("tables, too many")
            << u"tables"_s << u"1000"_s << u"N. de Mesas deve ser um número de 1 a 999"_s;
        QTest::newRow("tables, the most") << u"tables"_s << u"999"_s << QString();
        QTest::newRow("delay, empty")
            << u"delay"_s << QString() << u"Atualização (seg) deve ser um número de 5 a 3600"_s;
        QTest::newRow("delay, below 5 s")
            << u"delay"_s << u"4"_s << u"Atualização (seg) deve ser um número de 5 a 3600"_s;
        QTest::newRow("delay, 5 s") << u"delay"_s << u"5"_s << QString();
        // Whole numbers only: 7,5 lies between 5 and 3600 and is still refused.
        QTest::newRow("delay, fraction")
            << u"delay"_s << u"7,5"_s << u"Atualização (seg) deve ser um número de 5 a 3600"_s;
        QTest::newRow("margin, negative")
            << u"top"_s << u"-1"_s << u"Margem Topo deve ser um número de 0 a 100"_s;
        QTest::newRow("margin, letters")
            << u"right"_s << u"x"_s << u"Margem Direita deve ser um número de 0 a 100"_s;
        QTest::newRow("cards, negative")
            << u"cards"_s << u"-2"_s
            << u"N. de Comandas deve ficar vazio ou ser um número de 0 a 999"_s;
        QTest::newRow("cards, letters")
            << u"cards"_s << u"doze"_s
            << u"N. de Comandas deve ficar vazio ou ser um número de 0 a 999"_s;
        // Spaces around the number are tolerated, so this row is saved.
        QTest::newRow("cards, spaces around") << u"cards"_s << u" 30 "_s << QString();
    }
    void numberFieldsOutOfRangeAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const auto controller = loaded();
        // Maps the field names of the rows to the controller's own text fields. A new name in the
        // rows needs an entry here, because a lookup that fails gives a null pointer.
        const QMap<QString, TextEditingController *> fields {
            { u"tables"_s, controller->tableAmountController },
            { u"delay"_s, controller->delayController },
            { u"top"_s, controller->topMarginController },
            { u"right"_s, controller->rightMarginController },
            { u"cards"_s, controller->cardAmountController },
        };
        fields[field]->setText(text);
        // Raises the unsaved flag, so that the check below can tell a save that clears it from a
        // refusal that leaves it up.
        controller->updateHasChange();

        const bool saved = syncWait(controller->save(&m_root->app()));
        QCOMPARE(saved, message.isEmpty());
        QCOMPARE(globalNotifier().hasChangesOnConfig, !saved);
        // The accepted rows end here; what follows describes a refusal.
        if (saved)
            return;
        QCOMPARE(overlayMessages(m_root->app()), QStringList { message });
        // Even the valid fields were not stored: one bad field stops the whole save, so no
        // half-written settings remain.
        QVERIFY(stored().isEmpty());
        QVERIFY(!QFile::exists(hotKeyFile()));
        QCOMPARE(fields[field]->text(), text); // the edit is kept
    }

    void hotKeyGroupsFollowTheLabels()
    {
        // Configures a single key, so the other actions have to fall back to their defaults: print
        // shows F9, while pdfViewer and authorizeNfce show F3 and F1.
        globalNotifier().keyboardKeys = { { Keyboard::print, u"F9"_s } };
        ConfigurationController controller;
        controller.initializeHotKeys();
        QStringList names;
        for (const HotKeyGroup &group : controller.hotKeys())
            names << group.name;
        // The later checks pick groups by position, so this order matters to them: 0 is Nfce, 2
        // Orçamento, 3 Geral and 4 Balanca.
        QCOMPARE(names,
            (QStringList { u"Nfce"_s, u"Faturar"_s, u"Orçamento"_s, u"Geral"_s, u"Balanca"_s }));
        // The configured key, else the default one; enter and exit are not offered.
        QCOMPARE(controller.hotKeys()[0].keys,
            (QList<std::pair<Keyboard, Qt::Key>> { { Keyboard::pdfViewer, Qt::Key_F3 },
                { Keyboard::print, Qt::Key_F9 }, { Keyboard::authorizeNfce, Qt::Key_F1 } }));
        const HotKeyGroup &order = controller.hotKeys()[2];
        QCOMPARE(order.keys.size(), 12);
        QCOMPARE(order.keys.first().first, Keyboard::directFinish);
        QCOMPARE(order.keys.last().first, Keyboard::reOpenInvoice);
        QVERIFY(
            controller.hotKeys()[3].keys.size() == 3 && controller.hotKeys()[4].keys.size() == 1);
        // The groups can be built once per controller; a second call is reported as an error and
        // does not build them again.
        QVERIFY_THROWS_EXCEPTION(vn::Error, controller.initializeHotKeys());
    }

    void duplicateKeysAreRefusedWithinAGroupOnly()
    {
        const auto controller = loaded();
        controller->setHotKey(Keyboard::finishInvoice, Qt::Key_F5); // directFinish holds F5
        // The count includes the action itself: 1 means the key is unique in its group, and 2 here
        // means that finishInvoice and directFinish share F5.
        QCOMPARE(controller->sameKeyCount(Keyboard::finishInvoice), 2);
        QCOMPARE(controller->sameKeyCount(Keyboard::directFinish), 2);
        QCOMPARE(controller->sameKeyCount(Keyboard::printing), 1);
        controller->updateHasChange(ConfigurationController::HotKeys);
        QVERIFY(!syncWait(controller->save(&m_root->app())));
        QCOMPARE(overlayMessages(m_root->app()),
            QStringList { u"Não é possível salvar as atalhos duplicados"_s });
        QVERIFY(!QFile::exists(hotKeyFile()));
        // A duplicate hot key also holds back the ordinary settings, so both files stay unwritten
        // and the edit still counts as unsaved.
        QVERIFY(stored().isEmpty());
        QVERIFY(globalNotifier().hasChangesOnConfig);

        // F4 is free again once finishInvoice left it; F2 in two groups is no duplicate.
        controller->setHotKey(Keyboard::directFinish, Qt::Key_F4);
        controller->setHotKey(Keyboard::print, Qt::Key_F2);
        // The same controller can save after a refusal, once the clash is gone: finishInvoice has
        // F5 and directFinish F4.
        QVERIFY(syncWait(controller->save(&m_root->app())));
        const Json keys = hotKeyFileContent();
        QCOMPARE(keys["finishInvoice"], Json("F5"));
        QCOMPARE(keys["directFinish"], Json("F4"));
        QCOMPARE(keys["print"], Json("F2"));
        // The screens bind what was saved.
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::finishInvoice), Qt::Key_F5);
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::print), Qt::Key_F2);
    }

    void editsSetTheUnsavedFlags()
    {
        const auto controller = loaded();
        // Starts from three lowered flags, one for each part of the settings, so that each edit
        // below can be seen to raise its own.
        controller->setHasChange({ false, false, false });
        // Created after the reset, so the notification count covers the edits alone.
        QSignalSpy notified(controller.get(), &ConfigurationController::changed);
        controller->updateConfirmCloseInvoice(false);
        QVERIFY(!controller->confirmCloseInvoice);
        QVERIFY(globalNotifier().hasChangesOnConfig);
        QCOMPARE(controller->hasChange, (QList<bool> { true, false, false }));
        // Raises the last flag and keeps the first: flags add up until a save.
        controller->updateHasChange(ConfigurationController::Scale);
        QCOMPARE(controller->hasChange, (QList<bool> { true, false, true }));
        // A lower bound, because the two edits must each notify but may do so more than once.
        QVERIFY(notified.size() >= 2);

        QVERIFY(syncWait(controller->save(&m_root->app())));
        QCOMPARE(controller->hasChange, (QList<bool> { false, false, false }));
        QVERIFY(!globalNotifier().hasChangesOnConfig);
        // A missing entry would read as null and not equal false, so this also shows that the
        // edited value was written.
        QCOMPARE(stored().value(u"Keys.confirmCloseInvoice"_s).value, Json(false));
    }

    void saveBeforeTheValuesAreLoadedWritesNothing()
    {
        // Built by hand because loaded() would also call loadKeys(), the step this test leaves
        // out.
        ConfigurationController controller;
        controller.initializeHotKeys();
        // Saving too early is an error, not a refusal: it throws where an invalid field makes
        // save() return false. Fields that were never loaded can't replace stored settings this
        // way.
        QVERIFY_THROWS_EXCEPTION(vn::Error, syncWait(controller.save(&m_root->app())));
        QVERIFY(!QFile::exists(hotKeyFile()));
        // The box file may have been created without any entry in it, so both cases are accepted.
        QVERIFY(!QFile::exists(settingsFile()) || stored().isEmpty());
    }

    void reportsArePairedWithTheirPrinters()
    {
        ConfigurationController controller;
        // Neither hot keys nor stored settings are loaded first; the reports can be read on their
        // own.
        syncWait(controller.loadReportConfigs());
        // No default printer stored: the reports' own printer is stored and shown.
        QCOMPARE(stored().value(u"Keys.defaultPrinter"_s).value, Json("Rarada Zaravi"));
        QStringList codes;
        for (const ReportPrinter &report : controller.reports) {
            codes << report.first.codigoRelatorio.value_or(QString());
            QCOMPARE(report.second, std::optional<QString>(u"Rarada Zaravi"_s));
        }
        QCOMPARE(codes,
            (QStringList { u"Pedido.PED0001"_s, u"Pedido.PED0002"_s, u"NotaFiscal.DANFE"_s,
                u"NotaFiscal.NFCE"_s }));

        // From here on a default printer is stored, and it has to win over the reports' own one.
        syncWait(Memory1::write(Keys::defaultPrinter, u"Caixa"_s));
        // Printers remembered by report code. The first code belongs to no report and must be
        // ignored without adding one; the second covers the last report only.
        syncWait(Memory1::write(Keys::memoryPrinter,
            BoxMap { { u"Desconhecido"_s, u"Outra"_s }, { u"NotaFiscal.NFCE"_s, u"Térmica"_s } }));
        syncWait(controller.loadReportConfigs());
        // Still four after the second load, not eight: loading replaces the list.
        QCOMPARE(controller.reports.size(), 4);
        // Pedido.PED0001 has no remembered printer and gets the default, Caixa; NotaFiscal.NFCE at
        // index 3 has one, which comes before the default.
        QCOMPARE(controller.reports[0].second, std::optional<QString>(u"Caixa"_s));
        QCOMPARE(controller.reports[3].second, std::optional<QString>(u"Térmica"_s));
    }
};

QTEST_MAIN(TestConfigurationController)
#include "tst_configuration_controller.moc"
