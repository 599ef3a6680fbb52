/*
 * Checks how amounts are entered, through two kinds of text field and an on-screen keypad that
 * work on a TextEditingController. Keys or taps change the controller's text under a mask or
 * formatter, and the tests compare what the controller, the line edit and the callbacks hold
 * afterwards. init() opens a new page with a column layout, add() puts a widget on it, and type()
 * sends keys to whatever has the focus, so a field is clicked before typing. The number of
 * decimals is a global setting, which init() returns to 2 before each test.
 */
#include "app/core/navigation/navigator.h"
#include "app/core/text/app_decimal_formatter.h"
#include "app/core/text/masked_input.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/app_number_field.h"
#include "app/global_widgets/app_text_field.h"
#include "app/global_widgets/bound_line_edit.h"
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "support/root_window.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace vn;

using vn::test::RootWindow;

class TestNumberFields : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;
    // Both belong to the current root window's page and are valid from init() to cleanup(); the
    // next init() replaces them.
    QWidget *m_page = nullptr;
    QVBoxLayout *m_column = nullptr;

    // The layout makes w a child of m_page. The page is already open by then, so the widget needs
    // its own show(). The pointer comes back with its own type, so creation and use fit in one
    // line.
    template<typename W> W *add(W *w)
    {
        m_column->addWidget(w);
        w->show();
        return w;
    }
    // focusWidget() is null while nothing has the focus, so a click on the field has to come
    // first.
    void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }

private slots:
    void init()
    {
        globalNotifier().casasDecimaisQuantidade = 2;
        m_root = std::make_unique<RootWindow>();
        m_page = new QWidget;
        m_column = new QVBoxLayout(m_page);
        m_root->navigator().openPage(m_page);
    }
    void cleanup() { m_root.reset(); }

    void typingFillsFromTheRight_data()
    {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Digits enter from the right and the last two are the decimals: 5 gives 0,05, then 52
        // gives 0,52 and 523 gives 5,23.
        QTest::newRow("quantity") << true << 2 << u"523"_qs << u"5,23"_qs;
        QTest::newRow("one digit") << true << 2 << u"7"_qs << u"0,07"_qs;
        QTest::newRow("three decimals") << true << 3 << u"1234"_qs << u"1,234"_qs;
        QTest::newRow("letters are dropped") << true << 2 << u"1a2b"_qs << u"0,12"_qs;
        // decimal is false, so the 2 in the next column plays no part and the digits stand as
        // typed.
        QTest::newRow("whole number") << false << 2 << u"4a2"_qs << u"42"_qs;
    }

    void typingFillsFromTheRight()
    {
        QFETCH(bool, decimal);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Overrides the value from init() and has to be set before the field is built.
        globalNotifier().casasDecimaisQuantidade = decimals;
        auto *controller = new vn::TextEditingController;
        auto *field = add(new AppNumberField({ .controller = controller, .decimal = decimal }));
        m_root->clickOn(field);
        type(typed);
        QCOMPARE(controller->text(), shown);
        QCOMPARE(field->editor()->text(), shown);
        QCOMPARE(field->editor()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }

    void keypadWritesIntoTheField()
    {
        auto *controller = new vn::TextEditingController;
        QStringList changes;
        // One controller serves both widgets: the keypad writes into it and the field shows the
        // result.
        auto *field = add(new AppNumberField({ .controller = controller, .decimal = true }));
        auto *keypad = add(new AppKeyboard({ .controller = controller,
            .mask = vn::amountMask(true),
            .showDoubleZeroKey = true,
            .onChanged = [&changes](const QString &t) {
                changes << t;
            } }));
        m_root->clickOn(keypad->key(u"1"_qs));
        m_root->clickOn(keypad->key(u"2"_qs));
        m_root->clickOn(keypad->key(u"3"_qs));
        QCOMPARE(field->editor()->text(), u"1,23"_qs);
        // "00" counts as two zeros typed in turn: 1,23 becomes 12,30 and then 123,00, and
        // onChanged hears both steps. The arrow drops the last digit and returns to 12,30.
        m_root->clickOn(keypad->key(u"00"_qs));
        QCOMPARE(field->editor()->text(), u"123,00"_qs);
        m_root->clickOn(keypad->key(u"←"_qs));
        QCOMPARE(field->editor()->text(), u"12,30"_qs);
        QCOMPARE(changes,
            QStringList(
                { u"0,01"_qs, u"0,12"_qs, u"1,23"_qs, u"12,30"_qs, u"123,00"_qs, u"12,30"_qs }));
    }

    void everyTapSelectsAllAndFocusIsReported()
    {
        auto *controller = new vn::TextEditingController(u"1,50"_qs);
        QList<vn::TextEditingController *> focused;
        auto *other = add(new QLineEdit);
        auto *field = add(new AppNumberField({ .controller = controller,
            .decimal = true,
            .onFocus = [&focused](vn::TextEditingController *c) {
                focused << c;
            } }));
        // Three taps, because a field that switched between selecting and not selecting would pass
        // the first and fail the second.
        for (int i = 0; i < 3; ++i) {
            m_root->clickOn(field);
            QCOMPARE(controller->selection(), vn::TextSelection::all(u"1,50"_qs));
            QCOMPARE(field->editor()->selectedText(), u"1,50"_qs);
        }
        // The focus never left the field during the three taps, so onFocus was heard once. Going
        // to the other edit and back makes the second call.
        QCOMPARE(focused, QList<vn::TextEditingController *>({ controller }));
        m_root->clickOn(other);
        m_root->clickOn(field);
        QCOMPARE(focused.size(), 2);
    }

    void fieldTakesTheControllerOver()
    {
        // QPointer turns null when its object is destroyed, which shows that the field deletes a
        // controller created without a parent.
        QPointer<vn::TextEditingController> controller = new vn::TextEditingController;
        delete new AppNumberField({ .controller = controller });
        QVERIFY(controller.isNull());
    }

    void quantityFieldTapsAlternate()
    {
        // This field alternates, unlike AppNumberField: the first tap selects nothing, the second
        // selects the whole text and the third drops the selection.
        auto *controller = new vn::TextEditingController(u"12"_qs, m_page);
        auto *field = add(new AppTextField({ .controller = controller }));
        m_root->clickOn(field->editor());
        QVERIFY(!field->editor()->hasSelectedText());
        m_root->clickOn(field->editor());
        QCOMPARE(field->editor()->selectedText(), u"12"_qs);
        m_root->clickOn(field->editor());
        QVERIFY(!field->editor()->hasSelectedText());
    }

    void quantityFieldValidatesAndFilters()
    {
        auto *controller = new vn::TextEditingController(m_page);
        QStringList changes;
        auto *field = add(new AppTextField({ .controller = controller,
            .validator = [](const QString &t) -> std::optional<QString> {
                if (t.isEmpty())
                    return u"Informe a quantidade"_qs;
                return std::nullopt;
            },
            .onChanged = [&changes](const QString &t) { changes << t; },
            .inputFormatters = { std::make_shared<AppDecimalInputFormatter>() } }));
        m_root->clickOn(field->editor());
        // The second comma and the letter are refused, so "1,2,3a" arrives as "1,23".
        type(u"1,2,3a"_qs);
        QCOMPARE(controller->text(), u"1,23"_qs);
        QCOMPARE(field->errorText(), std::nullopt);
        // Four presses remove the four characters of "1,23". The validator then reports the empty
        // text without any submit step.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(controller->text(), QString());
        QCOMPARE(field->errorText(), std::optional<QString>(u"Informe a quantidade"_qs));
        QVERIFY(changes.contains(u"1,2"_qs));
    }
};

QTEST_MAIN(TestNumberFields)
#include "tst_number_fields.moc"
