/*
 * Drives the text field atom with mouse clicks, key events and direct calls, and checks its look,
 * selection, focus and callbacks. Cases that depend on focus put their fields into a Screen and
 * wait until its window is active, then act on the editor inside the field. The select-all toggle
 * is a static flag of the field class and the theme is shared by the whole process, so both are
 * reset around each case. Outline and caret colours are read back from painted pixels, within a
 * tolerance, while text and selection are read from the controller and the editor.
 */
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"
#include "support/widget_probe.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::test::hex;
using vn::test::near;
using vn::test::pixel;
using vn::test::useTheme;

namespace {

// Keeps only digits: a typed letter leaves the previous value.
class DigitsOnly : public vn::TextInputFormatter
{
public:
    // One foreign character refuses the whole edit, not just that character: a paste of "1a" over
    // "7" gives "7" back. An empty new text passes, because the loop finds nothing to refuse, so
    // deleting works. QChar::isDigit also accepts decimal digits of other scripts.
    vn::TextEditingValue formatEditUpdate(
        const vn::TextEditingValue &oldValue, const vn::TextEditingValue &newValue) const override
    {
        for (const QChar c : newValue.text) {
            if (!c.isDigit())
                return oldValue;
        }
        return newValue;
    }
};

// A window with fields, shown and active so that clicks give focus as they do on screen.
struct Screen
{
    // Must stay declared before the layout, whose initialiser takes its address. As a member it
    // also deletes the layout and the added fields when the Screen goes out of scope.
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);

    // The layout hands the field to the window, so the returned pointer must not be deleted by the
    // caller. The text goes in through the controller, not as typing.
    AppTextfieldAtom *add(AppTextfieldAtom::Params params, const QString &text = {})
    {
        auto *field = new AppTextfieldAtom(std::move(params));
        field->controller()->setText(text);
        layout->addWidget(field);
        return field;
    }

    // Gives false when the window does not become active in Qt's default waiting time. Callers
    // wrap it in QVERIFY, so a case stops here and not at a later, more puzzling focus check.
    bool show()
    {
        window.resize(320, 240);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// A QPlainTextEdit gets its mouse events on its viewport, a line edit on itself, so the click
// needs a different target for each. The height is taken from that same target to hit its middle.
void tap(AppTextfieldAtom *field, int x = 20)
{
    QWidget *editor = field->isMultiLine()
        ? static_cast<QPlainTextEdit *>(field->editor())->viewport()
        : field->editor();
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(x, editor->height() / 2));
}

// The last condition matters for an empty field: its caret has start 0, end 0 and text size 0,
// which would otherwise count as everything selected.
bool allSelected(AppTextfieldAtom *field)
{
    const vn::TextSelection s = field->controller()->selection();
    return s.start() == 0 && s.end() == field->text().size() && !s.isCollapsed();
}

// The colour of the outline in the middle of the field's left edge.
QColor leftEdge(AppTextfieldAtom *field)
{
    return pixel(field, QPoint(0, field->height() / 2 + 2));
}

} // namespace

class TestAppTextfieldAtom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vn::loadFonts(); }
    // A case that ends on a select-all leaves the static flag set, and the first tap of the next
    // case would then place the caret instead of selecting.
    void init() { AppTextfieldAtom::lastTapSelectedAll = false; }
    // Runs after a failed case too, so a dark theme set by one case does not reach the next.
    void cleanup() { useTheme(appLightTheme()); }

    void typedTextLook()
    {
        useTheme(appDarkTheme());
        AppTextfieldAtom field({ .fontSize = 21, .fontWeight = QFont::Medium });
        const QFont font = field.editor()->font();
        // QFontInfo tells the family really used, where QFont would only repeat the one asked for.
        // A font that was not loaded and got replaced is noticed here.
        QCOMPARE(QFontInfo(font).family(), u"Inter"_s);
        QCOMPARE(font.pixelSize(), 21);
        QCOMPARE(font.weight(), QFont::Medium);
        QCOMPARE(field.editor()->palette().color(QPalette::Text), QColor(Qt::white));
    }

    // Three taps go through the whole cycle: the first selects all and sets the flag, the second
    // collapses the selection and clears the flag, the third selects all again.
    void tapsToggleSelectAllInOneField()
    {
        Screen screen;
        AppTextfieldAtom *field = screen.add({}, u"12345"_s);
        QVERIFY(screen.show());
        tap(field);
        QVERIFY(allSelected(field));
        QVERIFY(AppTextfieldAtom::lastTapSelectedAll);
        tap(field, 30);
        QVERIFY(field->controller()->selection().isCollapsed());
        QVERIFY(!AppTextfieldAtom::lastTapSelectedAll);
        tap(field);
        QVERIFY(allSelected(field));
    }

    // The flag is shared: the tap after a select-all places the caret, in any field.
    void toggleIsSharedBetweenFields()
    {
        // The tap on a sets the flag, so the first tap on b only focuses it and clears the flag,
        // and the second one selects all. Both taps on b run its callback, hence 2.
        Screen screen;
        int tapsOnB = 0;
        AppTextfieldAtom *a = screen.add({}, u"aaaa"_s);
        AppTextfieldAtom *b = screen.add({ .onTap =
                                                 [&tapsOnB] {
                                                     ++tapsOnB;
                                                 } },
            u"bbbb"_s);
        QVERIFY(screen.show());
        tap(a);
        QVERIFY(allSelected(a));
        tap(b);
        QVERIFY(!allSelected(b));
        QVERIFY(b->hasFocus());
        tap(b);
        QVERIFY(allSelected(b));
        QCOMPARE(tapsOnB, 2);
    }

    void dragIsNoTap()
    {
        Screen screen;
        int taps = 0;
        AppTextfieldAtom *field = screen.add({ .onTap =
                                                     [&taps] {
                                                         ++taps;
                                                     } },
            u"texto longo"_s);
        QVERIFY(screen.show());
        QWidget *editor = field->editor();
        const int y = editor->height() / 2;
        // The pointer travels 56 pixels along one row between press and release. That makes it a
        // drag: the callback does not run and the flag stays as init() left it.
        QTest::mousePress(editor, Qt::LeftButton, {}, QPoint(4, y));
        QTest::mouseMove(editor, QPoint(60, y));
        QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(60, y));
        QCOMPARE(taps, 0);
        QVERIFY(!AppTextfieldAtom::lastTapSelectedAll);
    }

    void obscuredFieldIsOneLineHigh()
    {
        AppTextfieldAtom plain({});
        // Hiding the text wins over maxLines: the field keeps a one-line editor in spite of the 4.
        AppTextfieldAtom secret({ .obscureText = true, .maxLines = 4 });
        AppTextfieldAtom notes({ .maxLines = 4 });
        notes.controller()->setText(u"um\ndois\ntrês"_s);
        // This check has to come before the cast below, which is only valid while the editor is a
        // QLineEdit.
        QVERIFY(!secret.isMultiLine());
        QCOMPARE(static_cast<QLineEdit *>(secret.editor())->echoMode(), QLineEdit::Password);
        QCOMPARE(secret.sizeHint().height(), plain.sizeHint().height());
        QVERIFY(notes.isMultiLine());
        QVERIFY(notes.sizeHint().height() > plain.sizeHint().height() * 2);
    }

    void outline_data()
    {
        QTest::addColumn<bool>("hasBorder");
        QTest::addColumn<std::optional<QColor>>("borderColor");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<std::optional<QColor>>("unfocused");
        QTest::addColumn<std::optional<QColor>>("focused");
        const QColor red = hex(0xF34D4D);
        // In the borderColor column an empty value means that no colour is given; in the two
        // expected columns it means that no outline is seen.
        const std::optional<QColor> none;
        QTest::newRow("default") << true << none << false << std::optional(hex(0x9E9E9E))
                                 << std::optional(hex(0x2373C5));
        QTest::newRow("keep colour on focus")
            << true << none << true << std::optional(hex(0x9E9E9E)) << std::optional(hex(0x9E9E9E));
        QTest::newRow("colour given")
            << true << std::optional(red) << false << std::optional(red) << std::optional(red);
        // A colour is given on purpose: without a border it must not show, focused or not.
        QTest::newRow("no border") << false << std::optional(red) << false << none << none;
    }

    void outline()
    {
        QFETCH(bool, hasBorder);
        QFETCH(std::optional<QColor>, borderColor);
        QFETCH(bool, keep);
        QFETCH(std::optional<QColor>, unfocused);
        QFETCH(std::optional<QColor>, focused);
        Screen screen;
        AppTextfieldAtom *field = screen.add({ .label = u"Nome"_s,
            .hasBorder = hasBorder,
            .borderColor = borderColor,
            .keepBorderColorOnFocus = keep });
        // There only to hold the focus, so that the first check sees the other field unfocused.
        auto *other = screen.add({});
        QVERIFY(screen.show());
        other->setFocus();
        // Where no outline is expected, the edge has to show the page colour 0xF2F2F2 instead.
        QVERIFY(near(leftEdge(field), unfocused.value_or(hex(0xF2F2F2)), 30));
        field->setFocus();
        QVERIFY(field->hasFocus());
        QVERIFY(near(leftEdge(field), focused.value_or(hex(0xF2F2F2)), 30));
        // Disabling removes the border in each row of the table, also where a colour was given, so
        // the edge must match the page much more closely than in the checks above.
        field->setEnabled(false);
        QVERIFY(!field->currentBorder());
        QVERIFY(near(leftEdge(field), hex(0xF2F2F2), 2));
    }

    void labelFloatsWithFocusOrText()
    {
        Screen screen;
        AppTextfieldAtom *field = screen.add({ .label = u"Nome"_s });
        AppTextfieldAtom *always = screen.add(
            { .label = u"Nome"_s, .floatingLabelBehavior = vn::FloatingLabelBehavior::Always });
        QVERIFY(screen.show());
        // The second field doubles as the place to park the focus. Its own label floats by its
        // setting, while the empty first field shows its label at rest.
        always->setFocus();
        QVERIFY(!field->isLabelFloating());
        QVERIFY(always->isLabelFloating());
        field->setFocus();
        QVERIFY(field->isLabelFloating());
        // Losing the focus while empty brings the label down again; the text set next, still
        // without focus, raises it.
        always->setFocus();
        QVERIFY(!field->isLabelFloating());
        field->controller()->setText(u"Ana"_s);
        QVERIFY(field->isLabelFloating());
    }

    void caretHasThePrimaryColour()
    {
        Screen screen;
        AppTextfieldAtom *field = screen.add({}, u"11"_s);
        QVERIFY(screen.show());
        field->setFocus();
        QVERIFY(field->hasFocus());
        // The caret blinks: a picture within a blink shows it.
        QTRY_VERIFY(vn::test::count(vn::test::paint(field), hex(0x2373C5), 30) >= 10);
        // The text itself is black, and the outline is blue only while focused: blur and look
        // again.
        field->clearFocus();
        QCOMPARE(vn::test::count(vn::test::paint(field), hex(0x2373C5), 30), 0);
    }

    void typingGoesThroughFormattersIntoTheController()
    {
        Screen screen;
        QStringList changes;
        vn::TextEditingController shared;
        AppTextfieldAtom *field = screen.add({ .controller = &shared,
            .inputFormatters = { std::make_shared<DigitsOnly>() },
            .onChanged = [&changes](const QString &text) {
                changes.append(text);
            } });
        QVERIFY(screen.show());
        field->setFocus();
        // The three keys give "1", then "1a", which the formatter turns back into "1", then "12".
        // The refused key changes nothing, so it is not reported, and two changes are expected,
        // not three.
        QTest::keyClicks(field->editor(), u"1a2"_s);
        QCOMPARE(shared.text(), u"12"_s);
        QCOMPARE(static_cast<QLineEdit *>(field->editor())->text(), u"12"_s);
        QCOMPARE(changes, (QStringList { u"1"_s, u"12"_s }));
        // Written from outside: shown, and not reported as typing.
        shared.setText(u"900"_s);
        QCOMPARE(static_cast<QLineEdit *>(field->editor())->text(), u"900"_s);
        QCOMPARE(changes.size(), 2);
    }

    void enterSubmitsAndPassesOn()
    {
        Screen screen;
        QString submitted;
        AppTextfieldAtom *field = screen.add({ .onFieldSubmitted =
                                                     [&submitted](const QString &text) {
                                                         submitted = text;
                                                     } },
            u"42"_s);
        QVERIFY(screen.show());
        field->setFocus();
        // Built by hand and sent directly, so that its accepted flag can be read afterwards. An
        // unaccepted key press travels on to the parents, which lets a screen react to Enter after
        // the field has submitted.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field->editor(), &enter);
        QCOMPARE(submitted, u"42"_s);
        QVERIFY(!enter.isAccepted());
    }

    void tapOutsideIsReported()
    {
        Screen screen;
        int outside = 0;
        AppTextfieldAtom *field = screen.add({ .onTapOutside = [&outside](const QMouseEvent &) {
            ++outside;
        } });
        auto *other = new QWidget;
        // An empty widget asks for no height of its own, so the minimum gives the click something
        // to land on.
        other->setMinimumHeight(40);
        other->setFocusPolicy(Qt::StrongFocus);
        screen.layout->addWidget(other);
        QVERIFY(screen.show());
        other->setFocus();
        // Through the window, as a real click: the press moves the focus to the other widget.
        const auto click = [&screen, other] {
            // The event goes to the native window, so the point has to be in window coordinates
            // and not in those of the widget.
            QTest::mouseClick(screen.window.windowHandle(), Qt::LeftButton, {},
                other->mapTo(&screen.window, other->rect().center()));
        };
        click();
        QCOMPARE(outside, 0); // not focused
        field->setFocus();
        click();
        QCOMPARE(outside, 1);
        QVERIFY(other->hasFocus());
        // This press lands inside the field, so the count stays at 1 although the field had lost
        // the focus before it.
        tap(field);
        QCOMPARE(outside, 1);
    }
};

// Makes a main with a QApplication and runs the private slots as cases. The .moc include must
// follow, because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestAppTextfieldAtom)
#include "tst_app_textfield_atom.moc"
