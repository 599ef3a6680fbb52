/*
 * Drives the on-screen keypad by clicking its keys and checks the key layout, how each key edits
 * the text of a shared controller, what a mask receives, and how the keypad works beside a text
 * field. A click changes the controller's value, and the resulting text comes back through the
 * onChanged callback, which the fixture collects for comparison. The controller is owned by the
 * test and passed by pointer, so it has to outlive the keypad. Table-driven tests take their rows
 * from the slot of the same name ending in _data.
 */
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"
#include "support/widget_probe.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {

// A money mask filled from the right with two decimals ("0,01", "0,12", "1,25"), as the payment
// screens configure. Records what the keypad hands it.
class MoneyMask : public vn::TextInputFormatter
{
public:
    // Mutable because formatEditUpdate is const yet has to log each old and new value pair.
    mutable QList<std::pair<vn::TextEditingValue, vn::TextEditingValue>> calls;

    vn::TextEditingValue formatEditUpdate(
        const vn::TextEditingValue &oldValue, const vn::TextEditingValue &newValue) const override
    {
        calls.append({ oldValue, newValue });
        // Only the digits of the new text count, so the comma from the previous result drops out.
        // Typing 2 after "0,01" arrives as "0,012", gives the digits "0012" and ends as "0,12".
        QString digits;
        for (const QChar c : newValue.text) {
            if (c.isDigit())
                digits.append(c);
        }
        // Drops the zeros that earlier padding put in front; left in, "0012" would become "00,12".
        // The last digit is kept even when it is zero.
        while (digits.size() > 1 && digits.front() == u'0')
            digits.remove(0, 1);
        // At least three digits leave one before the comma, so "1" becomes "001" and then "0,01",
        // and empty input becomes "0,00".
        digits = digits.rightJustified(3, u'0');
        const QString text = digits.left(digits.size() - 2) + u',' + digits.right(2);
        return { text, vn::TextSelection::collapsed(int(text.size())) };
    }
};

// A shown keypad with its controller and a log of reported texts. The callback captures this, so a
// Pad has to stay where it was constructed.
struct Pad
{
    // Declared before the keypad because members are destroyed in reverse order: the keypad goes
    // first, while the controller it points to and the list its callback writes to still exist.
    vn::TextEditingController controller;
    QStringList changes;
    std::unique_ptr<AppKeyboard> keypad;

    explicit Pad(vn::TextInputFormatterPtr mask = {})
    {
        keypad = std::make_unique<AppKeyboard>(AppKeyboard::Params { .controller = &controller,
            .mask = std::move(mask),
            .showDoubleZeroKey = true,
            .showEnterKey = true,
            .onChanged = [this](const QString &text) {
                changes.append(text);
            } });
        keypad->resize(300, 240);
        keypad->show();
    }

    // Returns false when no key has the caption, so the caller's QVERIFY fails instead of a null
    // key being clicked.
    bool press(const QString &caption)
    {
        AppNumberButtonAtom *key = keypad->key(caption);
        if (!key)
            return false;
        QTest::mouseClick(key, Qt::LeftButton);
        return true;
    }
};

} // namespace

class TestAppKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vn::loadFonts(); }

    void layout_data()
    {
        QTest::addColumn<bool>("doubleZero");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QStringList>("lastRow");
        QTest::newRow("plain") << false << false << QStringList { u"←"_s, u"0"_s };
        QTest::newRow("00") << true << false << QStringList { u"←"_s, u"0"_s, u"00"_s };
        QTest::newRow("00 and enter")
            << true << true << QStringList { u"←"_s, u"0"_s, u"00"_s, u"↵"_s };
    }

    void layout()
    {
        QFETCH(bool, doubleZero);
        QFETCH(bool, enter);
        QFETCH(QStringList, lastRow);
        vn::TextEditingController controller;
        AppKeyboard keypad(
            { .controller = &controller, .showDoubleZeroKey = doubleZero, .showEnterKey = enter });
        keypad.resize(400, 200);
        keypad.show();
        QStringList captions;
        for (AppNumberButtonAtom *key : keypad.keys())
            captions.append(key->text());
        // The keys come in reading order, top row first, so the first nine are the digit block and
        // the rest is the last row.
        QCOMPARE(captions.mid(0, 9),
            (QStringList {
                u"7"_s, u"8"_s, u"9"_s, u"4"_s, u"5"_s, u"6"_s, u"1"_s, u"2"_s, u"3"_s }));
        QCOMPARE(captions.mid(9), lastRow);
        // Four rows of equal height in three columns: a short last row keeps its keys under the
        // keys above them; four keys share the width.
        const QRect seven = keypad.key(u"7"_s)->geometry();
        QCOMPARE(seven.height(), 50);
        // 400 / 3 is 133 with a remainder, so a column may be one pixel off.
        QVERIFY(qAbs(seven.width() - 400 / 3) <= 1);
        const QStringList above { u"1"_s, u"2"_s, u"3"_s };
        for (qsizetype i = 0; i < lastRow.size(); ++i) {
            const QRect key = keypad.key(lastRow.at(i))->geometry();
            QCOMPARE(key.height(), 50);
            // With four keys the columns no longer line up with the rows above; each key is then
            // about 400 / 4 = 100 wide.
            if (lastRow.size() > above.size()) {
                QVERIFY(qAbs(key.width() - 400 / int(lastRow.size())) <= 1);
                continue;
            }
            const QRect up = keypad.key(above.at(i))->geometry();
            QCOMPARE(key.left(), up.left());
            QCOMPARE(key.width(), up.width());
        }
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<vn::TextSelection>("selection");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("changes");
        const vn::TextSelection none;
        QTest::newRow("digit after the text, wherever the caret")
            << u"12"_s << vn::TextSelection::collapsed(1) << QStringList { u"5"_s } << u"125"_s
            << QStringList { u"125"_s };
        // The range 1 to 3 covers "23", so "1" + "5" + "4" remains.
        QTest::newRow("digit replaces the selection")
            << u"1234"_s << vn::TextSelection { 1, 3 } << QStringList { u"5"_s } << u"154"_s
            << QStringList { u"154"_s };
        // Same range with its ends swapped: the result must not depend on the direction of the
        // selection.
        QTest::newRow("selected backwards")
            << u"1234"_s << vn::TextSelection { 3, 1 } << QStringList { u"5"_s } << u"154"_s
            << QStringList { u"154"_s };
        QTest::newRow("00 is two zeros, each reported")
            << u"1"_s << none << QStringList { u"00"_s } << u"100"_s
            << QStringList { u"10"_s, u"100"_s };
        QTest::newRow("backspace on nothing")
            << QString() << none << QStringList { u"←"_s } << QString() << QStringList {};
        // One report of an empty string is expected here, unlike the row above, where nothing
        // changes and the list of reports is empty.
        QTest::newRow("backspace to nothing")
            << u"7"_s << none << QStringList { u"←"_s } << QString() << QStringList { QString() };
        QTest::newRow("backspace ignores the selection")
            << u"1234"_s << vn::TextSelection { 0, 2 } << QStringList { u"←"_s } << u"123"_s
            << QStringList { u"123"_s };
        QTest::newRow("enter does nothing")
            << u"12"_s << none << QStringList { u"↵"_s } << u"12"_s << QStringList {};
    }

    void keys()
    {
        QFETCH(QString, text);
        QFETCH(vn::TextSelection, selection);
        QFETCH(QStringList, keys);
        QFETCH(QString, result);
        QFETCH(QStringList, changes);
        Pad pad;
        pad.controller.setValue({ text, selection });
        for (const QString &key : keys)
            QVERIFY(pad.press(key));
        QCOMPARE(pad.controller.text(), result);
        QCOMPARE(pad.changes, changes);
        // An edit by the keypad leaves the controller without a valid selection. Rows that change
        // nothing are not checked for this.
        if (!changes.isEmpty())
            QVERIFY(!pad.controller.selection().isValid());
    }

    void maskFillsFromTheRight()
    {
        // The test keeps its own shared pointer so that it can read the recorded calls after the
        // pad has taken the mask.
        auto mask = std::make_shared<MoneyMask>();
        Pad pad(mask);
        for (const QString &key : { u"1"_s, u"2"_s, u"5"_s })
            QVERIFY(pad.press(key));
        QCOMPARE(pad.changes, (QStringList { u"0,01"_s, u"0,12"_s, u"1,25"_s }));
        // The mask is given the old text without selection and the new one with the caret at the
        // old length; the selection of the controller plays no part.
        pad.controller.selectAll();
        // Although everything is selected, the digit is appended: "1,25" becomes "1,253", which
        // the mask turns into "12,53".
        QVERIFY(pad.press(u"3"_s));
        QCOMPARE(pad.controller.text(), u"12,53"_s);
        // These names refer to an element inside calls, so they are read before the next press
        // appends to the list and may move its storage.
        const auto &[before, after] = mask->calls.constLast();
        QCOMPARE(before, (vn::TextEditingValue { u"1,25"_s, vn::TextSelection::none() }));
        QCOMPARE(after, (vn::TextEditingValue { u"1,253"_s, vn::TextSelection::collapsed(4) }));
        QVERIFY(pad.press(u"←"_s));
        QCOMPARE(pad.controller.text(), u"1,25"_s);
        // Backspace passes "12,5" with the caret at 5, the length of the old "12,53" and one past
        // the end of the new text. The mask then yields "1,25".
        QCOMPARE(mask->calls.back().second,
            (vn::TextEditingValue { u"12,5"_s, vn::TextSelection::collapsed(5) }));
    }

    // The keypad writes into a field through their shared controller; its keys leave the focus in
    // the field.
    void writesIntoAField()
    {
        // Declared before the screen so that it is destroyed after the field and keypad, which the
        // screen owns as child widgets.
        vn::TextEditingController controller;
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        auto *field = new AppTextfieldAtom({ .controller = &controller, .label = u"Valor"_s });
        auto *keypad = new AppKeyboard({ .controller = &controller, .showDoubleZeroKey = true });
        layout->addWidget(field);
        layout->addWidget(keypad);
        screen.resize(300, 320);
        screen.show();
        screen.activateWindow();
        // Focus is only given inside an active window, so the focus check below depends on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        field->setFocus();
        // The text goes "4", "400", "40", "402".
        for (const QString &key : { u"4"_s, u"00"_s, u"←"_s, u"2"_s })
            QTest::mouseClick(keypad->key(key), Qt::LeftButton);
        QCOMPARE(static_cast<QLineEdit *>(field->editor())->text(), u"402"_s);
        QVERIFY(field->hasFocus());
        // Typing goes on after what the keypad wrote.
        QTest::keyClicks(field->editor(), u"7"_s);
        QCOMPARE(controller.text(), u"4027"_s);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// meta-object to be built.
QTEST_MAIN(TestAppKeyboard)
#include "tst_app_keyboard.moc"
