/*
 * Builds the design system's buttons, toggles, check boxes, switches and settings card as real
 * widgets and checks their colours, spacing and reactions to keys, clicks, badges and tabs. A test
 * with a slot of the same name plus _data runs once for each row that slot adds. The look tests
 * set the theme first, then compare both what the widget reports and the pixels it paints. Widgets
 * that are not shown are sized from their own size hint and laid out by hand before a position is
 * read. The theme is shared by the whole process, so it goes back to light after each test.
 */
#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/modules/global/molecules/app_switcher_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/modules/global/molecules/app_text_switcher_atom.h"
#include "app_design_system/modules/global/molecules/badge_listenable.h"
#include "app_design_system/modules/global/molecules/slide_switch.h"
#include "app_design_system/modules/global/molecules/tab_controller.h"
#include "app_design_system/modules/global/molecules/toggle_button_atom.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "support/widget_probe.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::test::hex;
using vn::test::near;
using vn::test::pixel;
using vn::test::useTheme;

namespace {

using ButtonFactory = std::function<vn::Tappable *(std::function<void()>)>;

} // namespace

// Test columns carry their values through Qt's meta-type system, and this makes the factory type
// known to it. The macro specialises a template of the global namespace, so it has to stay outside
// the unnamed one.
Q_DECLARE_METATYPE(ButtonFactory)

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The toggle test looks for Poppins as the font really in use,
    // which needs the font files registered by then.
    void initTestCase() { vn::loadFonts(); }
    // QtTest calls this after each test function and each data row, also when a check failed.
    // Tests that name light colours without setting a theme, such as the badge and text switcher
    // ones, rely on it.
    void cleanup() { useTheme(appLightTheme()); }

    // The rows hold factories and not widgets, because the action counts into a local of the test
    // body and each row needs a fresh button.
    void enterRunsOnce_data()
    {
        QTest::addColumn<ButtonFactory>("make");
        QTest::newRow("elevated button")
            << ButtonFactory([](std::function<void()> action) -> vn::Tappable * {
                   // The button is returned without a parent; the test's addWidget gives it to the
                   // screen, which then deletes it.
                   return new AppElevatedButtonAtom(
                       { .onPressed = std::move(action), .text = u"Ok"_s });
               });
        QTest::newRow("icon button")
            << ButtonFactory([](std::function<void()> action) -> vn::Tappable * {
                   return new AppTextButtonIconAtom(
                       { .label = u"Imprimir"_s, .onTap = std::move(action) });
               });
    }

    // Enter runs the action once on its press (not on auto-repeat or release) and goes no
    // further; the keypad's Enter and other keys go on to the screen's hot keys.
    void enterRunsOnce()
    {
        QFETCH(ButtonFactory, make);
        // As the button's parent, the screen gets the key presses the button does not accept, so
        // its list shows what was let through and in what order.
        vn::test::KeyRecorder screen;
        int runs = 0;
        vn::Tappable *button = make([&runs] { ++runs; });
        (new QVBoxLayout(&screen))->addWidget(button);
        screen.show();
        screen.activateWindow();
        // Keyboard focus is only real in an active window; without this wait the hasFocus check
        // below could fail on timing alone.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        // A press alone, not a click, so that the count of 1 is proved before any release has been
        // sent.
        QTest::keyPress(button, Qt::Key_Return);
        QCOMPARE(runs, 1);
        for (int i = 0; i < 2; ++i) {
            // The last argument marks the event as an auto-repeat, as a held key would send it.
            // After two of them and the release the count must still be 1.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(button, &repeat);
        }
        QTest::keyRelease(button, Qt::Key_Return);
        QCOMPARE(runs, 1);
        // Still empty after one press and two repeats: the button must keep the repeats to itself
        // as well, though it does nothing with them.
        QVERIFY(screen.keys.isEmpty());
        // The keypad's key has its own code, Key_Enter, while the main one is Key_Return. The
        // count stays at 1 and the screen sees the three presses in the order sent.
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(button, Qt::Key_Space);
        QTest::keyClick(button, Qt::Key_Escape);
        QCOMPARE(runs, 1);
        QCOMPARE(screen.keys, (QList<int> { Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape }));
    }

    // A press spreads the ink from where it landed and the release fades it out and runs the
    // action once; a button never pressed draws no ink.
    void pressRipples()
    {
        QFETCH(ButtonFactory, make);
        QWidget screen;
        int runs = 0;
        vn::Tappable *button = make([&runs] { ++runs; });
        (new QVBoxLayout(&screen))->addWidget(button);
        screen.show();
        // Being exposed is enough here, unlike in the key test, since the mouse events are sent
        // straight to the button and need no focus.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Taken before the press, this image is the reference for both ends: the ink must make the
        // button differ from it and must later leave it unchanged.
        const QImage idle = vn::test::paint(button);
        const QPoint centre = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
        // The ink grows with time, so the button is painted again and again until it differs, or
        // the check times out.
        QTRY_VERIFY(vn::test::paint(button) != idle);
        QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
        // Checked with no waiting: the action runs inside the release event and not at the end of
        // the fade.
        QCOMPARE(runs, 1);
        // The whole image must be equal again, so ink that merely weakens and stays faintly
        // visible fails.
        QTRY_VERIFY(vn::test::paint(button) == idle);
    }

    // Forwards to the other table, so a button added there goes through both the key test and the
    // ripple test.
    void pressRipples_data() { enterRunsOnce_data(); }

    void iconButtonLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("filled");
        // Filled rows leave this invalid: a filled button must report no border, and the test then
        // never reads the column.
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("text");
        QTest::newRow("outlined, dark") << true << false << hex(0x7F7F7F) << hex(0xFFFFFF);
        QTest::newRow("outlined, light") << false << false << hex(0xD9D9D9) << hex(0x000000);
        QTest::newRow("filled, light") << false << true << QColor() << hex(0xFFFFFF);
        QTest::newRow("filled, dark") << true << true << QColor() << hex(0x000000);
    }

    void iconButtonLook()
    {
        QFETCH(bool, dark);
        QFETCH(bool, filled);
        QFETCH(QColor, border);
        QFETCH(QColor, text);
        useTheme(dark ? appDarkTheme() : appLightTheme());
        AppTextButtonIconAtom button(
            { .label = u"Cancelar"_s, .sublabel = u"ESC"_s, .filled = filled });
        // The button is never shown, so nothing else would give it its natural size before it is
        // painted.
        button.resize(button.sizeHint());
        QCOMPARE(button.captionAtom()->text(), u"Cancelar - ESC"_s);
        QCOMPARE(button.captionAtom()->resolvedFont().weight(), QFont::Normal);
        QCOMPARE(button.resolvedTextColor(), text);
        const vn::ThemeColors &colors = vn::currentTheme().colors;
        // Three pixels in at mid height, past the border column and short of the caption, so what
        // is sampled is the button's ground.
        const QPoint inside(3, button.height() / 2);
        if (filled) {
            QVERIFY(!button.resolvedBorder());
            // A filled button shows the primary colour from its very first column: 0x2373C5 in the
            // light theme and white in the dark one, which is why its text turns black there.
            QVERIFY(near(pixel(&button, QPoint(0, button.height() / 2)), colors.primary, 10));
        } else {
            QCOMPARE(*button.resolvedBorder(), border);
            // The border column may be off by 30 while the flat ground inside may be off by 2,
            // which leaves room for an edge blended with its surroundings.
            QVERIFY(near(pixel(&button, QPoint(0, button.height() / 2)), border, 30));
            QVERIFY(near(pixel(&button, inside), colors.pageBackground, 2));
        }
    }

    void toggleColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<std::optional<QColor>>("background");
        QTest::addColumn<QColor>("text");
        // No value stands for a toggle that paints no fill, which is not the same as one filled
        // with some colour.
        const std::optional<QColor> none;
        QTest::newRow("light") << false << false << none << hex(0x000000);
        QTest::newRow("light, selected")
            << false << true << std::optional(hex(0x2373C5)) << hex(0xFFFFFF);
        QTest::newRow("dark") << true << false << none << hex(0xFFFFFF);
        QTest::newRow("dark, selected")
            << true << true << std::optional(hex(0xFFFFFF)) << hex(0x000000);
    }

    void toggleColours()
    {
        QFETCH(bool, dark);
        QFETCH(bool, selected);
        QFETCH(std::optional<QColor>, background);
        QFETCH(QColor, text);
        useTheme(dark ? appDarkTheme() : appLightTheme());
        ToggleButtonAtom toggle(
            { .selected = selected, .label = u"Mesas"_s, .icon = vn::Assets::icons::tables });
        toggle.resize(toggle.sizeHint());
        QCOMPARE(toggle.labelAtom()->resolvedColor(), text);
        // QFontInfo tells which font is really used, whereas the QFont would only repeat the
        // family asked for; a missing Poppins shows up here.
        QCOMPARE(QFontInfo(toggle.labelAtom()->resolvedFont()).family(), u"Poppins"_s);
        QCOMPARE(toggle.labelAtom()->resolvedFont().weight(), QFont::Medium);
        // With no fill the page must show through. The "light" row thus expects the page
        // background and "light, selected" expects 0x2373C5.
        QVERIFY(near(pixel(&toggle, QPoint(4, toggle.height() / 2)),
            background.value_or(vn::currentTheme().colors.pageBackground), 2));
        // The icon is tinted with the text colour.
        QVERIFY(vn::test::count(vn::test::paint(&toggle), text, 10) > 20);
    }

    // Starts from the light theme and keeps one widget throughout: selecting turns the text white,
    // then the dark theme turns the same selected toggle to black on white. Colours fixed at
    // construction would fail either step.
    void toggleSelectionChangesInPlace()
    {
        ToggleButtonAtom toggle({ .label = u"Mesas"_s });
        toggle.setSelected(true);
        QCOMPARE(toggle.labelAtom()->resolvedColor(), hex(0xFFFFFF));
        useTheme(appDarkTheme());
        QCOMPARE(toggle.labelAtom()->resolvedColor(), hex(0x000000));
        QCOMPARE(toggle.resolvedBackground(), hex(0xFFFFFF));
    }

    void badgeFollowsItsNotifier()
    {
        // The toggle is given only the address of the badge, so the badge is declared first and
        // outlives it.
        vn::SettableBadge badge;
        ToggleButtonAtom toggle({ .label = u"Comandas"_s, .badge = &badge });
        toggle.resize(toggle.sizeHint());
        // A failed QVERIFY leaves the test, which keeps the next line from calling through a null
        // layout.
        QVERIFY(toggle.layout());
        toggle.layout()->activate();
        vn::BadgeView *view = toggle.badgeView();
        // No text: no circle, but the 10 of space after the label stays.
        QCOMPARE(view->size(), QSize(0, 0));
        // QRect::right() is the last column inside the rectangle, hence the extra 1. A label
        // ending at column 59 in a toggle 80 wide leaves 80 - 59 - 1 = 20.
        QCOMPARE(toggle.width() - toggle.labelAtom()->geometry().right() - 1, 10 + 10);
        QCOMPARE(vn::test::count(vn::test::paint(&toggle), hex(0xF34D4D), 10), 0);

        badge.setBadgeText(u"3"_s);
        // The badge now takes room, so the size hint has to be asked for again and the layout run
        // before the view has its new size.
        toggle.resize(toggle.sizeHint());
        toggle.layout()->activate();
        QCOMPARE(view->size(), QSize(22, 22));
        QCOMPARE(view->textAtom()->text(), u"3"_s);
        // A full circle 22 across covers about 380 pixels; asking for more than 200 leaves room
        // for the digit and the blended rim.
        QVERIFY(vn::test::count(vn::test::paint(&toggle), hex(0xF34D4D), 10) > 200);
        badge.setBadgeText(u"12"_s);
        QCOMPARE(view->textAtom()->text(), u"12"_s);
        badge.setBadgeText(std::nullopt);
        // Read without a new layout pass: losing its text must shrink the view at once.
        QCOMPARE(view->size(), QSize(0, 0));
    }

    void checkboxLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("dot");
        // Off: a silver disc on the light box; on the dark one a grey ring round the box's own
        // colour, unlike the silver disc with its dot that on shows.
        QTest::addColumn<QColor>("offCentre");
        QTest::addColumn<QColor>("offRim");
        QTest::newRow("light") << false << hex(0xECECEC) << hex(0x292929) << hex(0x2373C5)
                               << hex(0xD9D9D9) << hex(0xD9D9D9);
        // When off, the centre has the same colour as the box, 0x292929, so only the rim sample
        // can tell that a ring is drawn there.
        QTest::newRow("dark") << true << hex(0x292929) << hex(0xECECEC) << hex(0x1A1A1A)
                              << hex(0x292929) << hex(0x7F7F7F);
    }

    void checkboxLook()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(QColor, dot);
        QFETCH(QColor, offCentre);
        QFETCH(QColor, offRim);
        useTheme(dark ? appDarkTheme() : appLightTheme());
        AppCheckboxButton box({ .label = u"Pix"_s });
        box.resize(box.sizeHint());
        box.layout()->activate();
        QCOMPARE(box.labelAtom()->resolvedColor(), text);
        QVERIFY(near(pixel(&box, QPoint(10, box.height() / 2)), background, 2));
        const QRect mark = box.checkMark()->geometry();
        const QPoint centre = mark.center();
        // One column inside the edge, to hit the ring and not the outermost pixels. The wider
        // tolerance of 24 allows for its curved, blended line.
        const QPoint rim(mark.left() + 1, centre.y());
        QVERIFY(near(pixel(&box, centre), offCentre, 2));
        QVERIFY(near(pixel(&box, rim), offRim, 24));
        // The sample points were taken before this and are used again, so the mark has to change
        // its look without moving.
        box.setSelected(true);
        QVERIFY(near(pixel(&box, centre), dot, 2));
        QVERIFY(near(pixel(&box, rim), hex(0xD9D9D9), 24));
        // Nothing else moved: 8 of space before the 17-wide disc, 20 of padding after it.
        QCOMPARE(box.checkMark()->geometry().left() - box.labelAtom()->geometry().right() - 1, 8);
        QCOMPARE(box.width() - box.checkMark()->geometry().right() - 1, 20);
    }

    void checkboxTapAndHiddenCheck()
    {
        int taps = 0;
        AppCheckboxButton box({ .label = u"Dinheiro"_s, .onTap = [&taps] {
                                   ++taps;
                               } });
        box.resize(box.sizeHint());
        // The click lands in the corner, well away from the disc: the whole box takes the tap, not
        // just its mark.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(taps, 1);
        AppCheckboxButton bare({ .label = u"Dinheiro"_s, .hideCheck = true });
        // With the check hidden there is no mark at all, so code that uses checkMark() has to
        // allow for null.
        QVERIFY(!bare.checkMark());
    }

    // The switch only asks: a click reports the opposite of the current value, and the value
    // changes when the caller sets it.
    void switcherAsksAndWaitsForTheCaller()
    {
        QList<bool> asked;
        AppSwitcherAtom switcher({ .label = u"Tema"_s,
            .icon = vn::Assets::icons::sun,
            .onChanged = [&asked](bool value) {
                asked.append(value);
            } });
        switcher.show();
        vn::SlideSwitch *control = switcher.switchControl();
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(asked, QList<bool> { true });
        QVERIFY(!switcher.value()); // moves only when told
        QTest::mouseClick(control, Qt::LeftButton);
        // The second click asks for true again, because the value is still false; requests do not
        // alternate by themselves.
        QCOMPARE(asked, (QList<bool> { true, true }));
        switcher.setValue(true);
        QVERIFY(switcher.value());
        // The knob slides over, so its position is polled until it reaches the far end, while the
        // value above changed at once.
        QTRY_COMPARE(control->position(), 1.0);
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(asked.back(), false);
    }

    void textSwitcherTogglesAtOnce()
    {
        QList<bool> changes;
        AppTextSwitcherAtom switcher({ .leftLabel = u"Histórico"_s,
            .rightLabel = u"Atual"_s,
            .onChanged = [&changes](bool state) {
                changes.append(state);
            } });
        switcher.resize(switcher.sizeHint());
        switcher.layout()->activate();
        // Both halves are equally wide though the words differ in length, so the highlight keeps
        // its size when it changes sides.
        QCOMPARE(switcher.leftCaption()->width(), switcher.rightCaption()->width());
        QCOMPARE(switcher.highlightRect(), switcher.leftCaption()->geometry());
        QCOMPARE(switcher.leftCaption()->resolvedColor(), hex(0x1A1A1A));
        QCOMPARE(switcher.rightCaption()->resolvedColor(), hex(0x7F7F7F));
        // This lands on the left half, which is already highlighted, and still toggles: a tap
        // flips the state wherever it falls and does not pick the side under the pointer.
        QTest::mouseClick(&switcher, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(switcher.currentState());
        QCOMPARE(changes, QList<bool> { true });
        QCOMPARE(switcher.highlightRect(), switcher.rightCaption()->geometry());
        QCOMPARE(switcher.rightCaption()->resolvedColor(), hex(0x1A1A1A));
        // Moved 8 pixels down from the centre, where a letter could lie, to sample the highlight
        // itself.
        QVERIFY(near(pixel(&switcher, switcher.rightCaption()->geometry().center() + QPoint(0, 8)),
            hex(0xFFFFFF), 2));
    }

    void textSwitcherFollowsItsTabsLater()
    {
        // Declared before the switcher, which holds its address, so that it is destroyed after it.
        vn::TabController tabs(2);
        // Held by pointer so that the test can destroy it while an update is still pending.
        auto switcher = std::make_unique<AppTextSwitcherAtom>(AppTextSwitcherAtom::Params {
            .leftLabel = u"Histórico"_s, .rightLabel = u"Atual"_s, .tabController = &tabs });
        tabs.animateTo(1);
        QVERIFY(!switcher->currentState()); // not yet: 100 ms later
        QTRY_VERIFY(switcher->currentState());
        tabs.animateTo(0);
        switcher.reset(); // gone before the delayed update
        // No check follows: the test passes if the process gets through the moment when the late
        // update would have fired. 150 ms is longer than the delay of 100.
        QTest::qWait(150); // time itself: past the update, which must not reach the switcher
    }

    void configurationCardLayout()
    {
        useTheme(appDarkTheme());
        QList<QWidget *> items;
        for (int i = 0; i < 6; ++i)
            items.append(new AppCheckboxButton({ .label = u"Opção %1"_s.arg(i) }));
        AppConfigurationCard card(
            { .title = u"Geral"_s, .icon = vn::Assets::icons::general, .children = items });
        card.show();
        // The items wrap, so the height depends on the width and must be asked for at the very
        // width used.
        card.resize(360, card.heightForWidth(360));
        card.layout()->activate();
        QCOMPARE(card.fill(), hex(0x292929));
        QCOMPARE(card.innerBox()->fill(), hex(0x1A1A1A));
        QCOMPARE(card.titleAtom()->resolvedColor(), hex(0xFFFFFF));
        QCOMPARE(card.innerBox()->child()->geometry().topLeft(), QPoint(20, 20));
        QCOMPARE(card.innerBox()->width(), card.width() - 40);
        // The items flow into rows: 5 apart in a row, rows 10 apart, all inside the inner box.
        const QRect a = items[0]->geometry(), b = items[1]->geometry();
        QCOMPARE(b.left() - a.right() - 1, 5);
        QVERIFY(items[5]->geometry().top() > a.bottom());
        // Stays -1 if nothing wrapped, which then fails the comparison below. Otherwise the first
        // item lying wholly below the first one starts the second row: a top at 40 under a bottom
        // at 29 gives 40 - 29 - 1 = 10.
        int rowGap = -1;
        for (QWidget *item : items) {
            if (item->geometry().top() > a.bottom()) {
                rowGap = item->geometry().top() - a.bottom() - 1;
                break;
            }
        }
        QCOMPARE(rowGap, 10);
        // Item geometries are relative to their parent, so they are held against its rect(), which
        // starts at 0,0, and not its geometry().
        const QRect inner = card.innerBox()->child()->rect();
        for (QWidget *item : items)
            QVERIFY(inner.contains(item->geometry()));
    }

    void configurationCardFullRowChild()
    {
        AppConfigurationCard card({ .title = u"Atalhos"_s });
        auto *first = new AppCheckboxButton({ .label = u"A"_s });
        auto *heading = new QLabel(u"Grupo"_s);
        auto *second = new AppCheckboxButton({ .label = u"B"_s });
        // The order of these calls is the order on the card, whichever of the two methods adds the
        // child.
        card.addChild(first);
        card.addFullRowChild(heading);
        card.addChild(second);
        card.show();
        card.resize(500, card.heightForWidth(500));
        card.layout()->activate();
        // The heading takes a row of its own across the whole inner box, between the two rows.
        const QRect inner = card.innerBox()->child()->rect();
        QCOMPARE(heading->geometry().width(), inner.width());
        // bottom() + 1 is the first free line under the widget, and the 10 is the space between
        // rows.
        QCOMPARE(heading->geometry().top(), first->geometry().bottom() + 1 + 10);
        QCOMPARE(second->geometry().top(), heading->geometry().bottom() + 1 + 10);
        // The second box would fit beside the first at this width; the heading forces it to start
        // a new row at the left edge.
        QCOMPARE(second->geometry().left(), first->geometry().left());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the class with Q_OBJECT lives in this source file and not in a header.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
