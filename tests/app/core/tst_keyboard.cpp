/*
 * Checks how the hot-key table is read from and written to a JSON file, and how it becomes live
 * key bindings on a widget. The path is relative to the current folder, so the tests run inside a
 * temporary folder and reach the file either directly or through Memory2::write(). load() fills
 * the process-wide globalNotifier().keyboardKeys from that file, and the lookups, captions and
 * binding lists are then compared with it. Because that map and the current folder are shared by
 * the whole process, both are reset around each test.
 */
#include "app/core/hotkeys/keyboard.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"

#include "support/sync_wait.h"

#include <QWidget>
#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folder first, because the temporary folder starts without config/. The QFile
// closes when the helper returns, so the bytes are on disk before the code under test opens the
// same path.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An absent file gives the marker "<missing>" and not an empty array, so a comparison with
// QByteArray() passes only for a file that exists and has no bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Blocks until the loading coroutine has finished, so the map can be checked on the next line.
// Write the file before calling this.
void load()
{
    vn::test::syncWait(globalNotifier().initializeKeyboardKeys());
}

} // namespace

// Qt Test runs init() and cleanup() around every data row as well, so rows of one test cannot see
// each other's file or key map.
class TestKeyboard : public QObject
{
    Q_OBJECT

    QString m_startFolder;
    // Held by pointer so that each test gets a new folder and cleanup() can choose the moment of
    // deletion.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Built from the temporary folder rather than from vn::hotKeyFilePath(), so a change of the
    // production path makes the tests fail instead of moving along with it.
    QString filePath() const { return m_dir->filePath(u"config/atalhos.json"_s); }

private slots:
    // Remembered once, before init() changes the current folder of the process for the first time.
    void initTestCase() { m_startFolder = QDir::currentPath(); }

    // The current folder must be switched before anything loads or writes, otherwise a test would
    // work on config/atalhos.json of the folder it was started from. Clearing the map gives the
    // state before a first load.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        globalNotifier().keyboardKeys.clear();
    }

    // Leaves the temporary folder before deleting it, since some platforms refuse to remove a
    // folder that is a process's current one.
    void cleanup()
    {
        QDir::setCurrent(m_startFolder);
        m_dir.reset();
        globalNotifier().keyboardKeys.clear();
    }

    void actionsAndDefaults()
    {
        // The count is pinned along with the defaults: a new action needs a default key too, and
        // the sizes expected further down change with it.
        QCOMPARE(vn::enumCount<Keyboard>(), 25);
        const auto defaults = GlobalNotifier::keyboardKeysDefault();
        QCOMPARE(defaults.size(), 25);
        QCOMPARE(defaults.value(Keyboard::pdfViewer), u"f3"_s);
        QCOMPARE(defaults.value(Keyboard::exit), u"escape"_s);
        QCOMPARE(defaults.value(Keyboard::enter), u"enter"_s);
        QCOMPARE(defaults.value(Keyboard::reOpenInvoice), u"f10"_s);
        // The number matters as well as the name, because fullKeyBindings() is expected to list
        // actions by their numeric value. With 25 actions numbered from 0, one more follows this
        // one.
        QCOMPARE(int(Keyboard::balanceWeigth), 23);
        QCOMPARE(label(Keyboard::balanceWeigth), u"Balanca-Capturar Peso balança"_s);
        QCOMPARE(label(Keyboard::itemTransfer), u"Orçamento-transferir itens"_s);
        QCOMPARE(vn::hotKeyFilePath(), QDir::currentPath() + u"/config/atalhos.json"_s);
    }

    // A missing file is created without content; the defaults go into memory and are not written
    // out. The file therefore holds only what was set on purpose.
    void missingFileIsCreatedEmpty()
    {
        QVERIFY(!QFile::exists(filePath()));
        load();
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::cancelInvoice), Qt::Key_F12);
        QCOMPARE(globalNotifier().keyboardKeys, GlobalNotifier::keyboardKeysDefault());
        QCOMPARE(readFile(filePath()), QByteArray());
    }

    // Contents that hold no usable member. An array is valid JSON, yet counts as no settings
    // because the top level must be an object.
    void emptyContentMeansDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("{}") << QByteArray("{}");
        QTest::newRow("blank") << QByteArray(" \n");
        QTest::newRow("not JSON") << QByteArray("f1=f2");
        QTest::newRow("array") << QByteArray(R"(["cancelInvoice","F1"])");
        // Refused whole while it is read: nesting that deep is no hot-key file.
        QTest::newRow("nested 100,000 deep") << R"({"cancelInvoice":"f1","x":)"
                + QByteArray(100'000, '[') + QByteArray(100'000, ']') + '}';
    }

    void emptyContentMeansDefaults()
    {
        QFETCH(QByteArray, content);
        writeFile(filePath(), content);
        load();
        QCOMPARE(globalNotifier().keyboardKeys, GlobalNotifier::keyboardKeysDefault());
        QCOMPARE(readFile(filePath()), content); // the file is never completed or replaced
    }

    // Members are laid over the full set of defaults, so 25 entries remain whatever the file
    // names. Key names match in any case but keep the spelling of the file: "F3" stays "F3". A
    // null leaves the default, here F12.
    void fileMembersOverrideDefaults()
    {
        writeFile(filePath(), R"({"finishPayment":"F3","exit":"pageUp","cancelInvoice":null})");
        load();
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::finishPayment), Qt::Key_F3);
        QCOMPARE(key(Keyboard::finishPayment), u"F3"_s);
        QCOMPARE(globalNotifier().getKeyboardKeyName(Keyboard::finishPayment), u"F3"_s);
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::exit), Qt::Key_PageUp);
        // The caption is a short form for display and differs from the name in the file: "pageUp"
        // shows as "PAG".
        QCOMPARE(key(Keyboard::exit), u"PAG"_s);
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::cancelInvoice), Qt::Key_F12);
        QCOMPARE(globalNotifier().keyboardKeys.size(), 25);
    }

    // Each bad member is skipped alone: an unknown action, an action in the wrong case, a number,
    // an unknown key name and an empty name. The valid "createNew" at the end still takes effect,
    // so one mistake does not cost the user the other settings. Action names are case-sensitive,
    // unlike key names.
    void unexpectedMembersAreIgnored()
    {
        writeFile(filePath(),
            R"({"noSuchAction":"F5","CANCELINVOICE":"F2","print":7,)"
            R"("history":"bogus","printing":"","createNew":"F9"})");
        load();
        auto expected = GlobalNotifier::keyboardKeysDefault();
        expected[Keyboard::createNew] = u"F9"_s;
        QCOMPARE(globalNotifier().keyboardKeys, expected);
    }

    // A key of 0 stands for a name that must be refused.
    void keyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::newRow("pageUp") << "pageUp" << int(Qt::Key_PageUp);
        QTest::newRow("PAGEUP") << "PAGEUP" << int(Qt::Key_PageUp);
        QTest::newRow("pageup") << "pageup" << int(Qt::Key_PageUp);
        QTest::newRow("PageDown") << "PageDown" << int(Qt::Key_PageDown);
        QTest::newRow("F5") << "F5" << int(Qt::Key_F5);
        QTest::newRow("f24") << "f24" << int(Qt::Key_F24);
        QTest::newRow("Escape") << "Escape" << int(Qt::Key_Escape);
        // "enter" means the main Return key; Qt reports the keypad's Enter as a separate code,
        // Qt::Key_Enter.
        QTest::newRow("enter") << "enter" << int(Qt::Key_Return);
        QTest::newRow("space") << "Space" << int(Qt::Key_Space);
        QTest::newRow("delete") << "delete" << int(Qt::Key_Delete);
        QTest::newRow("insert") << "insert" << int(Qt::Key_Insert);
        QTest::newRow("home") << "HOME" << int(Qt::Key_Home);
        QTest::newRow("end") << "end" << int(Qt::Key_End);
        // Function keys end at f24. "esc" is refused too, although key() shows "ESC" as a caption:
        // captions are not valid names for the file.
        QTest::newRow("f25") << "f25" << 0;
        QTest::newRow("esc") << "esc" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void keyNames()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        // 33 fits f1 to f24 plus the nine other names in the rows above, counted without regard to
        // case.
        QCOMPARE(stringToLogicalKeyboardKey().size(), 33);
        QCOMPARE(int(vn::keyFromName(name).value_or(Qt::Key(0))), key);
    }

    // The lookups differ when the map is empty: key() gives an empty caption, getKeyboardKeyName()
    // gives nullopt, and getKeyboardKey() falls back to the default key. Keyboard::enter is the
    // exception, captioned "ENTER" even without entries.
    void keyCaptionRules()
    {
        // Before the first login there are no entries.
        QCOMPARE(key(Keyboard::exit), QString());
        QCOMPARE(key(Keyboard::cancelInvoice), QString());
        QCOMPARE(key(Keyboard::enter), u"ENTER"_s);
        QCOMPARE(globalNotifier().getKeyboardKeyName(Keyboard::exit), std::nullopt);
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::exit), Qt::Key_Escape);

        // Moving enter to f4 changes the key that triggers it but not its caption, which stays
        // "ENTER".
        writeFile(filePath(), R"({"enter":"f4"})");
        load();
        QCOMPARE(key(Keyboard::exit), u"ESC"_s);
        QCOMPARE(key(Keyboard::cancelInvoice), u"F12"_s);
        QCOMPARE(key(Keyboard::print), u"F2"_s);
        QCOMPARE(key(Keyboard::enter), u"ENTER"_s);
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::enter), Qt::Key_F4);
    }

    // Writing replaces the value where it stands and appends a new member at the end. Members the
    // program does not know, such as "zzz", survive with their nested values, so the file must not
    // be rebuilt from the key map.
    void writeKeepsOtherMembersInOrder()
    {
        writeFile(filePath(), R"({"zzz":[1,2],"finishPayment":"F3","exit":"escape"})");
        vn::test::syncWait(Memory2::write(Keyboard::finishPayment, u"F5"_s));
        vn::test::syncWait(Memory2::write(Keyboard::history, u"F2"_s));
        QCOMPARE(readFile(filePath()),
            QByteArray(R"({"zzz":[1,2],"finishPayment":"F5","exit":"escape","history":"F2"})"));
        QVERIFY(globalNotifier().keyboardKeys.isEmpty()); // writing does not load
    }

    // Starts without even the config folder, which the first write has to create. The second write
    // to cancelInvoice replaces F1 by F7 in its old place, and finishPayment, absent from the
    // file, still loads as its default F1.
    void writeCreatesFileAndRoundTrips()
    {
        QVERIFY(!QDir(m_dir->filePath(u"config"_s)).exists());
        vn::test::syncWait(Memory2::write(Keyboard::cancelInvoice, u"F1"_s));
        QCOMPARE(readFile(filePath()), QByteArray(R"({"cancelInvoice":"F1"})"));
        vn::test::syncWait(Memory2::write(Keyboard::balanceWeigth, u"F12"_s));
        vn::test::syncWait(Memory2::write(Keyboard::cancelInvoice, u"F7"_s));
        load();
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::cancelInvoice), Qt::Key_F7);
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::balanceWeigth), Qt::Key_F12);
        QCOMPARE(globalNotifier().getKeyboardKey(Keyboard::finishPayment), Qt::Key_F1);
        QCOMPARE(
            readFile(filePath()), QByteArray(R"({"cancelInvoice":"F7","balanceWeigth":"F12"})"));
    }

    // Content that is not a JSON object is kept aside whole, under its own name each time,
    // before the new file is written, and the notice is told where it went.
    void writeKeepsABrokenFileAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The cut comes after a complete "print" member, so the content is partly readable but
        // must still be set aside whole.
        QTest::newRow("cut short") << QByteArray("{\"print\":\"F6\",\"exit\":\"esc");
        QTest::newRow("not an object") << QByteArray(R"([{"print":"F6"}])");
    }
    void writeKeepsABrokenFileAside()
    {
        QFETCH(QByteArray, content);
        QStringList told;
        // The callback refers to the local list, so it must not outlive this function; an empty
        // notice is set once the last write is done.
        Memory2::setBrokenFileNotice([&told](const QString &keptAs) { told.append(keptAs); });
        const QDir config(m_dir->filePath(u"config"_s));
        // Looks at the folder anew on each call, so the count can be followed from write to write:
        // 1, still 1, then 2.
        const auto kept = [&config] {
            return config.entryList({ u"atalhos.json.broken-*"_s }, QDir::Files, QDir::Name);
        };

        writeFile(filePath(), content);
        vn::test::syncWait(Memory2::write(Keyboard::print, u"F6"_s));
        QCOMPARE(readFile(filePath()), QByteArray(R"({"print":"F6"})"));
        QCOMPARE(kept().size(), 1);
        // Checks the form of the first name only: eight digits, a dash, six digits. The second
        // file, made within the same second, needs a different name.
        QVERIFY2(QRegularExpression(u"^atalhos\\.json\\.broken-\\d{8}-\\d{6}$"_s)
                     .match(kept().constFirst())
                     .hasMatch(),
            qPrintable(kept().constFirst()));
        QCOMPARE(readFile(config.filePath(kept().constFirst())), content);
        QCOMPARE(told, QStringList { config.filePath(kept().constFirst()) });

        vn::test::syncWait(Memory2::write(Keyboard::history, u"F2"_s)); // a good file: kept as is
        QCOMPARE(kept().size(), 1);
        writeFile(filePath(), "x" + content); // broken again within the same second
        vn::test::syncWait(Memory2::write(Keyboard::print, u"F7"_s));
        Memory2::setBrokenFileNotice({});
        QCOMPARE(kept().size(), 2);
        QCOMPARE(told.size(), 2);
        // Uses the order of the notices and not the sorted listing, because nothing here fixes how
        // the second name sorts against the first. The first copy must also be unchanged after the
        // second.
        QCOMPARE(readFile(told.at(1)), "x" + content);
        QCOMPARE(readFile(told.at(0)), content);
    }

    // fullKeyBindings() returns a binding for every action, handled or not, in the order of the
    // enum. Actions without a handler get one that can be called and does nothing, so the screen
    // still claims their keys.
    void fullBindingKeepsUnhandledKeysFromBelow()
    {
        load();
        QList<Keyboard> ran;
        const QMap<Keyboard, vn::KeyHandler> handlers {
            { Keyboard::confirmProducts,
                [&] {
                    ran.append(Keyboard::confirmProducts);
                } },
            { Keyboard::exit,
                [&] {
                    ran.append(Keyboard::exit);
                } },
        };
        const auto bindings = vn::fullKeyBindings(handlers);
        QCOMPARE(bindings.size(), 25);
        for (int i = 0; i < bindings.size(); ++i) {
            QCOMPARE(int(bindings[i].action), i);
            QCOMPARE(bindings[i].key, globalNotifier().getKeyboardKey(Keyboard(i)));
        }
        // F1 is the default of five actions: every binding of it runs, one of them does something.
        QList<Keyboard> onF1;
        for (const auto &binding : bindings) {
            if (binding.key == Qt::Key_F1) {
                onF1.append(binding.action);
                binding.handler();
            }
        }
        // The order follows the action numbers, not the order in which handlers were given.
        QCOMPARE(onF1,
            (QList { Keyboard::authorizeNfce, Keyboard::finishPayment, Keyboard::confirmProducts,
                Keyboard::history, Keyboard::balanceWeigth }));
        QCOMPARE(ran, QList { Keyboard::confirmProducts });
    }

    // Several actions may share a key, and pressing it runs all their bindings. The file moves
    // history to F5, where directFinish already is by default; history has no handler here, so F5
    // adds just "finish".
    void boundScreenRunsEveryBindingOfAKey()
    {
        writeFile(filePath(), R"({"history":"F5"})");
        load();
        QWidget screen;
        QStringList ran;
        vn::bindKeys(*vn::KeyDispatcher::of(&screen),
            vn::fullKeyBindings({
                { Keyboard::confirmProducts,
                    [&] {
                        ran << u"confirm"_s;
                    } },
                { Keyboard::directFinish,
                    [&] {
                        ran << u"finish"_s;
                    } },
            }));
        QTest::keyClick(&screen, Qt::Key_F1);
        QCOMPARE(ran, QStringList { u"confirm"_s });
        QTest::keyClick(&screen, Qt::Key_F5); // directFinish and the re-assigned history
        QCOMPARE(ran, (QStringList { u"confirm"_s, u"finish"_s }));
        QTest::keyClick(&screen, Qt::Key_F1, Qt::ShiftModifier); // plain keys only
        QCOMPARE(ran.size(), 2);
        // F12 is the default of cancelInvoice, which has no handler here, yet it counts as bound.
        // F13 belongs to no action and stays free.
        QVERIFY(
            vn::KeyDispatcher::of(&screen)->isBound(Qt::Key_F12)); // do-nothing, kept from below
        QVERIFY(!vn::KeyDispatcher::of(&screen)->isBound(Qt::Key_F13));
    }

    // An empty "ran" means that no handler may run.
    void modifiedBindingsMatchExactlyTheirModifiers_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("ran");
        QTest::newRow("plain") << int(Qt::NoModifier) << u"plain"_s;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << u"shift"_s;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << u"ctrl"_s;
        QTest::newRow("ctrl+shift")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << u"ctrl+shift"_s;
        // Alt has no binding of its own, and the press must not fall back to the plain or the
        // shift handler.
        QTest::newRow("alt held") << int(Qt::AltModifier) << QString();
        QTest::newRow("shift+alt") << int(Qt::ShiftModifier | Qt::AltModifier) << QString();
        QTest::newRow("keypad flag ignored") << int(Qt::KeypadModifier) << u"plain"_s;
    }
    void modifiedBindingsMatchExactlyTheirModifiers()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, ran);
        QWidget screen;
        QStringList runs;
        auto *keys = vn::KeyDispatcher::of(&screen);
        // Binding without modifiers means exactly none: Shift+F2 runs "shift" and not "plain" as
        // well. Comparing the whole list below also catches a handler that runs twice.
        keys->bind(Qt::Key_F2, [&] { runs << u"plain"_s; });
        keys->bind(Qt::Key_F2, Qt::ShiftModifier, [&] { runs << u"shift"_s; });
        keys->bind(Qt::Key_F2, Qt::ControlModifier, [&] { runs << u"ctrl"_s; });
        keys->bind(
            Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier, [&] { runs << u"ctrl+shift"_s; });
        QTest::keyClick(&screen, Qt::Key_F2, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(runs, ran.isEmpty() ? QStringList() : QStringList { ran });
    }

    // Unlike fullKeyBindings(), ownActionKeyBindings() leaves out unhandled actions, so their keys
    // stay unclaimed: two handlers give two bindings, not 25. They come in enum order, history
    // before tableJoin, although given the other way round.
    void ownActionBindingHasOnlyHandledActions()
    {
        writeFile(filePath(), R"({"tableJoin":"F8"})");
        load();
        // The handlers add different amounts, so the sum tells which ran: 10 is tableJoin alone, 1
        // would be history and 11 both.
        int calls = 0;
        const auto bindings = vn::ownActionKeyBindings({
            { Keyboard::tableJoin,
                [&] {
                    calls += 10;
                } },
            { Keyboard::history,
                [&] {
                    calls += 1;
                } },
        });
        QCOMPARE(bindings.size(), 2);
        QCOMPARE(bindings[0].action, Keyboard::history);
        QCOMPARE(bindings[0].key, Qt::Key_F1);
        QCOMPARE(bindings[1].action, Keyboard::tableJoin);
        QCOMPARE(bindings[1].key, Qt::Key_F8);
        bindings[1].handler();
        QCOMPARE(calls, 10);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
