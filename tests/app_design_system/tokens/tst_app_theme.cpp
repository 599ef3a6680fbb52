/*
 * Holds the light and dark themes to their exact values and checks what happens when one replaces
 * the other in a running application. The colour, tile and palette tests read the theme objects
 * directly, with nothing applied. The others apply a theme to the one QApplication, open real
 * widgets and sample pixels from grabs of them. That application keeps its theme from test to
 * test, so each of these applies the theme it needs first, and the scroll bar test also puts light
 * back at its end.
 */
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <array>
#include <memory>

using namespace vn;

using ColorRole = QColor vn::ThemeColors::*;
// A column value here is a pointer to a member: it names a colour field without naming a theme, so
// one row can be applied to both. The macro lets such a value travel through a test column.
Q_DECLARE_METATYPE(ColorRole)

namespace {

// Counts the palette changes a widget is told about, as an element that recomputes its colours
// would.
class PaletteListener : public QWidget
{
public:
    // Only ever grows; a test compares it with a value it noted earlier.
    int paletteChanges = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            ++paletteChanges;
        // Counting does not use the event up: QWidget still has to do its own work for this and
        // the other kinds of change.
        QWidget::changeEvent(event);
    }
};

// The alpha byte is ignored and the colour is opaque, so 0xFFFFFF is solid white although its top
// byte is 0.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

// Here the top byte counts as alpha: 0x8A000000 is black at 138 of 255, where rgb() would make it
// solid black.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Draws the window with its children anew at each call, so the result reflects the present state
// and not what was last on screen.
QColor pixelAt(QWidget *window, QPoint position)
{
    return window->grab().toImage().pixelColor(position);
}

} // namespace

class TestAppTheme : public QObject
{
    Q_OBJECT

private slots:
    // Must come before any theme is applied, as the switching test expects the application font to
    // be Poppins.
    void initTestCase() { vn::loadFonts(); }

    void identity()
    {
        QCOMPARE(appLightTheme().brightness, vn::Brightness::Light);
        QVERIFY(!appLightTheme().isDark());
        QCOMPARE(appDarkTheme().brightness, vn::Brightness::Dark);
        QVERIFY(appDarkTheme().isDark());
        // The dark theme has the default transition on each platform, while on Windows the light
        // one slides pages in. The two themes therefore differ in more than colour.
        QCOMPARE(appDarkTheme().pageTransition, vn::PageTransition::Default);
#if defined(Q_OS_WIN)
        QCOMPARE(appLightTheme().pageTransition, vn::PageTransition::SlideFromRight);
#endif
        // Compares addresses: each call must return the same object, so a reference to a theme
        // stays good and a function building a new one each time would fail.
        QCOMPARE(&appLightTheme(), &appLightTheme());
    }

    // One row per colour field, with its light and its dark value. The row name is only a label
    // for the test output; the member pointer decides what is read. A field added to the struct is
    // compared once it has a row here.
    void colors_data()
    {
        QTest::addColumn<ColorRole>("role");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        using C = vn::ThemeColors;
        const QColor white = rgb(0xFFFFFF), black = rgb(0x000000);
        QTest::newRow("page background") << &C::pageBackground << rgb(0xF2F2F2) << rgb(0x363636);
        QTest::newRow("primary") << &C::primary << rgb(0x2373C5) << white;
        // The reverse of the row above in the dark theme: primary turns white there, so what is
        // written on it has to turn black.
        QTest::newRow("text on primary") << &C::onPrimary << white << black;
        QTest::newRow("default text") << &C::text << black << white;
        // Differs from the text on primary in the dark theme only, where it is the page's 0x363636
        // and not black.
        QTest::newRow("filled button text") << &C::filledButtonText << white << rgb(0x363636);
        QTest::newRow("side drawer") << &C::drawerBackground << white << rgb(0x1A1A1A);
        QTest::newRow("keypad, settings inner box") << &C::surface << white << rgb(0x1A1A1A);
        // White in both themes, so the default text colour, white in the dark one, would not be
        // seen on it.
        QTest::newRow("rounded container fill") << &C::containerFill << white << white;
        QTest::newRow("settings card and field box")
            << &C::settingsBox << rgb(0xECECEC) << rgb(0x292929);
        // The same two greys as the settings box, exchanged, so the text contrasts with that box
        // in either theme.
        QTest::newRow("check-box text") << &C::checkboxText << rgb(0x292929) << rgb(0xECECEC);
        QTest::newRow("check-box dot") << &C::checkboxDot << rgb(0x2373C5) << rgb(0x1A1A1A);
        QTest::newRow("check disc") << &C::checkDisc << rgb(0xD9D9D9) << rgb(0xD9D9D9);
        QTest::newRow("settings card divider") << &C::cardDivider << rgb(0xD9D9D9) << rgb(0xD9D9D9);
        QTest::newRow("outlined icon button border")
            << &C::outlinedBorder << rgb(0xD9D9D9) << rgb(0x7F7F7F);
        QTest::newRow("two-segment track") << &C::switchTrack << rgb(0xD9D9D9) << rgb(0x363636);
        QTest::newRow("highlighted segment") << &C::segmentHighlight << white << rgb(0x1A1A1A);
        QTest::newRow("highlighted segment text")
            << &C::segmentHighlightText << rgb(0x1A1A1A) << white;
        QTest::newRow("unhighlighted segment text")
            << &C::segmentText << rgb(0x7F7F7F) << rgb(0x7F7F7F);
        QTest::newRow("tooltip bubble") << &C::tooltipBubble << rgb(0xF2F2F2) << rgb(0x1A1A1A);
        // The fourth argument is alpha: 0x42 is 66 of 255, about a quarter opaque.
        QTest::newRow("tooltip shadow")
            << &C::tooltipShadow << QColor(0, 0, 0, 0x42) << QColor(0, 0, 0, 0x42);
        QTest::newRow("badge") << &C::badgeBackground << rgb(0xF34D4D) << rgb(0xF34D4D);
        QTest::newRow("badge text") << &C::badgeText << white << white;
        QTest::newRow("field outline") << &C::fieldBorder << rgb(0x9E9E9E) << rgb(0x9E9E9E);
        QTest::newRow("danger") << &C::danger << rgb(0xFC2E2E) << rgb(0xFC2E2E);
        QTest::newRow("warning") << &C::warning << rgb(0xFFA115) << rgb(0xFFA115);
        QTest::newRow("error line, clear mark, over quantity")
            << &C::error << rgb(0xF44336) << rgb(0xF44336);
        QTest::newRow("item removal and cancelled item")
            << &C::itemAlert << rgb(0xE53935) << rgb(0xE53935);
        QTest::newRow("invalid setting, duplicated hot key")
            << &C::invalid << rgb(0xFF0000) << rgb(0xFF0000);
        QTest::newRow("text-field error line") << &C::fieldError << rgb(0xD32F2F) << rgb(0xD32F2F);
        // Shares 0xFF9800 with the change of user and the pending records. They are separate
        // fields, so one can change without the others, and each has its own row.
        QTest::newRow("keyboard choice outline") << &C::selection << rgb(0xFF9800) << rgb(0xFF9800);
        QTest::newRow("grey border and secondary text")
            << &C::muted << rgb(0x9E9E9E) << rgb(0x9E9E9E);
        QTest::newRow("change of user") << &C::logout << rgb(0xFF9800) << rgb(0xFF9800);
        // This and the next row carry the values of warning and danger, again as fields of their
        // own.
        QTest::newRow("amount due") << &C::amountDue << rgb(0xFFA115) << rgb(0xFFA115);
        QTest::newRow("change due") << &C::changeDue << rgb(0xFC2E2E) << rgb(0xFC2E2E);
        QTest::newRow("billing") << &C::billAction << rgb(0x2D6A4F) << rgb(0x2D6A4F);
        QTest::newRow("checkout panel") << &C::checkoutPanel << rgb(0xF2F2F2) << rgb(0x292929);
        QTest::newRow("quick payment outline")
            << &C::quickPaymentBorder << rgb(0x8C8C8C) << rgb(0x8C8C8C);
        QTest::newRow("quick remaining icon")
            << &C::quickRemainIcon << rgb(0xFFC107) << rgb(0xFFC107);
        QTest::newRow("emergency close")
            << &C::emergencyBackground << rgb(0xFFF3E0) << rgb(0xFFF3E0);
        QTest::newRow("item card") << &C::itemCard << white << rgb(0x262626);
        // In the dark theme the border and the chip below take the page's 0x363636, which sets
        // them off from the darker card, 0x262626.
        QTest::newRow("item card border") << &C::itemCardBorder << rgb(0xE4E4E4) << rgb(0x363636);
        QTest::newRow("item chip") << &C::itemChip << rgb(0xECECEC) << rgb(0x363636);
        QTest::newRow("pending item total") << &C::pendingTotal << rgb(0x0D2C54) << rgb(0x8FB8E8);
        QTest::newRow("product tile") << &C::productTile << white << rgb(0x292929);
        QTest::newRow("pending records") << &C::pendingRecords << rgb(0xFF9800) << rgb(0xFF9800);
        QTest::newRow("additional price") << &C::additionalPrice << rgb(0x878787) << rgb(0x878787);
        QTest::newRow("chosen group") << &C::chosenGroup << rgb(0xFFA115) << rgb(0xFFA115);
        QTest::newRow("group divider") << &C::groupDivider << rgb(0x7F7F7F) << rgb(0x7F7F7F);
        QTest::newRow("order panel action") << &C::panelAction << rgb(0xF34D4D) << rgb(0xF34D4D);
        // The four table states keep their colours in both themes, so a state looks the same after
        // a switch.
        QTest::newRow("table free") << &C::tableOpen << rgb(0x61C554) << rgb(0x61C554);
        QTest::newRow("table busy") << &C::tableBusy << rgb(0xF34D4D) << rgb(0xF34D4D);
        QTest::newRow("table closing") << &C::tableClosing << rgb(0x1086FF) << rgb(0x1086FF);
        QTest::newRow("table billed") << &C::tableClosed << rgb(0x37DAFE) << rgb(0x37DAFE);
        QTest::newRow("table tile body") << &C::tableTile << rgb(0x1E2A4A) << rgb(0x1E2A4A);
        QTest::newRow("table tile shadow")
            << &C::tableTileShadow << QColor(0, 0, 0, 70) << QColor(0, 0, 0, 70);
        QTest::newRow("join button") << &C::joinAction << rgb(0xF34D4D) << rgb(0xF34D4D);
        // Alpha comes first in this notation: 0xE0 is 224 of 255, so a little of what lies beneath
        // still shows.
        QTest::newRow("join mark ground")
            << &C::joinMarkGround << argb(0xE01A1A1A) << argb(0xE01A1A1A);
        // The two barriers are both black and differ only in alpha, 0x8A against 0x81, that is 138
        // against 129. A comparison without alpha could not tell them apart.
        QTest::newRow("modal barrier") << &C::barrier << argb(0x8A000000) << argb(0x8A000000);
        QTest::newRow("spinner barrier")
            << &C::spinnerBarrier << argb(0x81000000) << argb(0x81000000);
        QTest::newRow("confirmation dialog")
            << &C::dialogBackground << rgb(0xF2F2F2) << rgb(0x1A1A1A);
        QTest::newRow("confirmation message")
            << &C::dialogMessage << rgb(0x878787) << rgb(0x7F7F7F);
        QTest::newRow("plain dialog") << &C::plainDialog << white << rgb(0x424242);
        QTest::newRow("history dialog") << &C::historyBackground << white << rgb(0x262626);
        QTest::newRow("history close") << &C::historyClose << rgb(0xF34D4D) << white;
        QTest::newRow("card creation dialog") << &C::cardDialog << white << rgb(0x363636);
        QTest::newRow("customer dialog") << &C::customerDialog << rgb(0xF5F5F5) << rgb(0x363636);
        QTest::newRow("drop-down list") << &C::dropdownList << white << rgb(0x1A1A1A);
        QTest::newRow("drop-down shadow ring")
            << &C::dropdownShadow << QColor(0, 0, 0, 10) << QColor(0, 0, 0, 10);
        QTest::newRow("plain button") << &C::buttonFill << rgb(0x393C63) << rgb(0x393C63);
        QTest::newRow("plain button text") << &C::buttonText << rgb(0xF6F6F6) << rgb(0xF6F6F6);
        QTest::newRow("overlay message") << &C::overlayMessage << rgb(0xFF5252) << rgb(0xFF5252);
        QTest::newRow("overlay success") << &C::overlaySuccess << rgb(0x4CAF50) << rgb(0x4CAF50);
        QTest::newRow("overlay shadow")
            << &C::overlayShadow << argb(0x42000000) << argb(0x42000000);
        QTest::newRow("failure snackbar") << &C::snackbarFailure << rgb(0xC72C41) << rgb(0xC72C41);
        QTest::newRow("warning snackbar") << &C::snackbarWarning << rgb(0xFCA652) << rgb(0xFCA652);
        QTest::newRow("success snackbar") << &C::snackbarSuccess << rgb(0x2D6A4F) << rgb(0x2D6A4F);
        QTest::newRow("help snackbar") << &C::snackbarHelp << rgb(0x3282B8) << rgb(0x3282B8);
        QTest::newRow("plain snackbar") << &C::snackbarPlain << rgb(0x323232) << rgb(0x323232);
        QTest::newRow("snackbar icon bubble")
            << &C::snackbarBubble << QColor(255, 255, 255, 40) << QColor(255, 255, 255, 40);
        QTest::newRow("fiscal note information") << &C::fiscalInfoText << rgb(0x212121) << white;
        // QColor takes red, green, blue and then alpha, so 0x38 comes last here, unlike in argb().
        // The box is the colour of the authorised icon at 56 of 255.
        QTest::newRow("authorised status box")
            << &C::authorisedBox << QColor(0x2E, 0x7D, 0x32, 0x38)
            << QColor(0x2E, 0x7D, 0x32, 0x38);
        QTest::newRow("other status box") << &C::otherStatusBox << rgb(0xA13900) << rgb(0xA13900);
        QTest::newRow("authorised icon") << &C::authorisedIcon << rgb(0x2E7D32) << rgb(0x2E7D32);
        QTest::newRow("status warning icon")
            << &C::statusWarningIcon << rgb(0xE65100) << rgb(0xE65100);
        // The rail stays white in the dark theme too, and that is why its label below keeps the
        // dark 0x363636 in both.
        QTest::newRow("settings rail") << &C::railBackground << white << white;
        QTest::newRow("settings rail icon") << &C::railIcon << rgb(0x9E9E9E) << rgb(0x9E9E9E);
        QTest::newRow("settings rail selected icon")
            << &C::railSelectedIcon << rgb(0x2373C5) << rgb(0x2373C5);
        QTest::newRow("settings rail label") << &C::railLabel << rgb(0x363636) << rgb(0x363636);
        QTest::newRow("settings rail divider") << &C::railDivider << rgb(0xD9D9D9) << rgb(0xD9D9D9);
        QTest::newRow("refresh button") << &C::refreshButton << rgb(0x2373C5) << rgb(0x2373C5);
        // The notice colours from here on do not depend on the theme.
        QTest::newRow("second-instance page") << &C::noticePage << rgb(0x363636) << rgb(0x363636);
        QTest::newRow("second-instance button")
            << &C::noticeButton << rgb(0x2373C5) << rgb(0x2373C5);
        QTest::newRow("second-instance button pressed")
            << &C::noticeButtonPressed << rgb(0x1B5C9E) << rgb(0x1B5C9E);
        QTest::newRow("second-instance button text") << &C::noticeButtonText << white << white;
        QTest::newRow("start-up page detail") << &C::noticeDetail << rgb(0xC8C8C8) << rgb(0xC8C8C8);
    }

    void colors()
    {
        QFETCH(ColorRole, role);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        // The member pointer is applied to each theme in turn. Comparing rgba() takes in alpha and
        // looks only at the 32-bit value, not at how the QColor was built.
        QCOMPARE((appLightTheme().colors.*role).rgba(), light.rgba());
        QCOMPARE((appDarkTheme().colors.*role).rgba(), dark.rgba());
    }

    // Each group text keeps its tile colour in both themes.
    void groupTiles()
    {
        // Position matters: entry i is held against tile i of both themes. A tile added to the
        // themes needs its colour here to be compared.
        const std::array<QRgb, 14> expected { 0xD9B967, 0x5C487C, 0x4C8E7C, 0x7F7F7F, 0x325B83,
            0x776492, 0x5BAE94, 0xA0A0A0, 0x3F729F, 0xB39353, 0x493B66, 0x3A6E65, 0x666666,
            0x26466B };
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(appLightTheme().colors.groupTiles.at(i).rgba(), rgb(expected.at(i)).rgba());
            QCOMPARE(appDarkTheme().colors.groupTiles.at(i).rgba(), rgb(expected.at(i)).rgba());
        }
    }

    void palette_data()
    {
        // The role travels as a plain int and is cast back in the test, so the enum needs no
        // declaration for the test table.
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::newRow("window") << int(QPalette::Window) << rgb(0xF2F2F2) << rgb(0x363636);
        QTest::newRow("window text") << int(QPalette::WindowText) << rgb(0x000000) << rgb(0xFFFFFF);
        QTest::newRow("text") << int(QPalette::Text) << rgb(0x000000) << rgb(0xFFFFFF);
        // Palette entries repeat theme colours: the highlight is the primary colour, the
        // highlighted text is the text on primary, and the window is the page background. A change
        // to one of those has to be made in both places.
        QTest::newRow("highlight") << int(QPalette::Highlight) << rgb(0x2373C5) << rgb(0xFFFFFF);
        QTest::newRow("highlighted text")
            << int(QPalette::HighlightedText) << rgb(0xFFFFFF) << rgb(0x000000);
        QTest::newRow("tooltip") << int(QPalette::ToolTipBase) << rgb(0xF2F2F2) << rgb(0x1A1A1A);
    }

    void palette()
    {
        QFETCH(int, role);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        const auto colorRole = QPalette::ColorRole(role);
        QCOMPARE(appLightTheme().palette.color(QPalette::Active, colorRole), light);
        QCOMPARE(appDarkTheme().palette.color(QPalette::Active, colorRole), dark);
        // The inactive group is checked as well, because Qt turns to it when a window loses focus
        // and the colours must not shift then.
        QCOMPARE(appDarkTheme().palette.color(QPalette::Inactive, colorRole), dark);
    }

    // Switching while widgets are open repaints pages, drawers and text at once, tells every
    // widget of the new palette and announces each switch once.
    void switchWhileOpen()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // Applied first so that the start is known: a theme already in force is not announced
        // again, and the counts below would be off if dark were still set.
        vn::applyTheme(*app, appLightTheme());

        // window > drawer > page: each paints its own background over its parent's.
        QMainWindow window;
        auto *drawer = new QWidget;
        vn::markAsDrawer(drawer);
        auto *layout = new QVBoxLayout(drawer);
        // The margin leaves a strip of bare drawer around the page, so the window's point 5,5
        // falls on the drawer.
        layout->setContentsMargins(20, 20, 20, 20);
        auto *page = new QWidget;
        vn::markAsPage(page);
        auto *label = new QLabel(QStringLiteral("Mesas"));
        auto *listener = new PaletteListener;
        // The casts give the braced list a single element type, which the loop cannot work out
        // from three different pointer types.
        for (QWidget *child :
            { page, static_cast<QWidget *>(label), static_cast<QWidget *>(listener) })
            layout->addWidget(child);
        // The window takes over the drawer and with it everything inside, so the widgets made with
        // new go when the window does.
        window.setCentralWidget(drawer);
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto pageColor = [&] {
            // The page's position is worked out at each call, since the widget added later makes
            // the layout move things.
            return pixelAt(&window, page->mapTo(&window, QPoint(5, 5)));
        };
        const auto drawerColor = [&] {
            return pixelAt(&window, QPoint(5, 5));
        };

        QCOMPARE(pageColor(), rgb(0xF2F2F2));
        QCOMPARE(drawerColor(), appLightTheme().colors.drawerBackground);
        QCOMPARE(label->palette().color(QPalette::WindowText), rgb(0x000000));
        QCOMPARE(QApplication::font().family(), u"Poppins");

        // Created after the light theme was applied, so it counts only the switches that follow.
        QSignalSpy changed(&vn::CurrentTheme::instance(), &vn::CurrentTheme::changed);
        // Opening the window may already have brought palette events, so only growth from this
        // point counts.
        const int paletteChanges = listener->paletteChanges;
        vn::applyTheme(*app, appDarkTheme());
        // From here to the listener check nothing waits or runs the event loop: announcement,
        // colours and palettes must all be in place when applyTheme returns.
        QCOMPARE(changed.count(), 1);
        QVERIFY(vn::currentTheme().isDark());
        QCOMPARE(pageColor(), rgb(0x363636));
        QCOMPARE(drawerColor(), rgb(0x1A1A1A));
        QCOMPARE(label->palette().color(QPalette::WindowText), rgb(0xFFFFFF));
        QVERIFY(listener->paletteChanges > paletteChanges);
        // A page opened after the switch comes in the new theme.
        auto *later = new QWidget;
        later->resize(10, 10);
        // Added first and marked afterwards, the other way round from the first page; both orders
        // have to give a page background.
        layout->addWidget(later);
        vn::markAsPage(later);
        // Polled, unlike the checks above, because a widget added to an open window is placed and
        // shown only once events are handled.
        QTRY_COMPARE(pixelAt(&window, later->mapTo(&window, QPoint(5, 5))), rgb(0x363636));

        // Applying the theme already in force must be silent, so the count stays at 1.
        vn::applyTheme(*app, appDarkTheme());
        QCOMPARE(changed.count(), 1);

        vn::applyTheme(*app, appLightTheme());
        // The count runs on from the first switch: one to dark and one back make 2. The way back
        // also shows that nothing dark remains on widgets that have been through both.
        QCOMPARE(changed.count(), 2);
        QVERIFY(!vn::currentTheme().isDark());
        QCOMPARE(pageColor(), rgb(0xF2F2F2));
        QCOMPARE(drawerColor(), appLightTheme().colors.drawerBackground);
        QCOMPARE(label->palette().color(QPalette::WindowText), rgb(0x000000));
    }

    // A tool tip is a plain bubble of the theme: no frame, its text 8 px from the edges.
    void toolTipIsAPlainBubble()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        vn::applyTheme(*app, appLightTheme());
        QWidget anchor;
        anchor.resize(100, 40);
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        // The tip belongs to a real, visible widget, and its position has to be given in screen
        // coordinates.
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), QStringLiteral("Bebidas"), &anchor);
        QLabel *tip = nullptr;
        // The lambda is called afresh at each poll, since the tip may take a moment to appear. Qt
        // gives no access to the tip's label, so it is searched for among the top-level widgets by
        // object name; one that is hidden does not count.
        QTRY_VERIFY([&tip] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == u"qtooltip_label" && widget->isVisible())
                    tip = qobject_cast<QLabel *>(widget);
            }
            return tip != nullptr;
        }());
        QCOMPARE(tip->margin(), 8);
        const QImage drawn = tip->grab().toImage();
        // The first and the last pixel are the outermost corners, where a frame or a rounded edge
        // would show in another colour.
        QCOMPARE(drawn.pixelColor(0, 0), appLightTheme().colors.tooltipBubble);
        QCOMPARE(drawn.pixelColor(drawn.width() - 1, drawn.height() - 1),
            appLightTheme().colors.tooltipBubble);
        // The tip is a window of its own, so it is told to go and not left showing for the next
        // test.
        QToolTip::hideText();
    }

    // The rows differ in position, direction, enabled state and theme, the things that must keep
    // one stored drawing from being used for another.
    void scrollBarAsFusionDrawsIt_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("dark");
        QTest::newRow("vertical, at the top") << int(Qt::Vertical) << 0 << true << false;
        QTest::newRow("vertical, scrolled") << int(Qt::Vertical) << 640 << true << false;
        QTest::newRow("horizontal") << int(Qt::Horizontal) << 300 << true << false;
        QTest::newRow("disabled") << int(Qt::Vertical) << 200 << false << false;
        QTest::newRow("dark theme") << int(Qt::Vertical) << 640 << true << true;
    }

    // The theme's style copies a scroll bar from a drawing it keeps: pixel for pixel what Fusion
    // draws, the first time and the next, and never a look kept from another state.
    void scrollBarAsFusionDrawsIt()
    {
        QFETCH(int, orientation);
        QFETCH(int, value);
        QFETCH(bool, enabled);
        QFETCH(bool, dark);
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        vn::applyTheme(*app, dark ? appDarkTheme() : appLightTheme());
        // A failed comparison returns from the test early; the guard still runs then and keeps the
        // dark theme from reaching later tests.
        const auto guard = qScopeGuard([app] { vn::applyTheme(*app, appLightTheme()); });
        QScrollBar bar { Qt::Orientation(orientation) };
        bar.setRange(0, 1000);
        // The page step sets the length of the slider: 150 against 1000 + 150 is about 13 per cent
        // of the groove, so there is groove to draw on either side when scrolled.
        bar.setPageStep(150);
        bar.resize(orientation == Qt::Vertical ? QSize(14, 420) : QSize(420, 14));
        bar.setEnabled(enabled);
        // A target of 640 is first drawn at 320, so a drawing reused without regard to the
        // position would show up. At 0 both are the same.
        bar.setValue(value / 2); // a look of another state, kept
        (void)bar.grab();
        bar.setValue(value);
        const QImage first = bar.grab().toImage();
        // Nothing changed since the first grab, so this one can be served from the kept drawing
        // and has to look no different.
        const QImage again = bar.grab().toImage();

        // setStyle does not take ownership of a style, so the test holds this one itself.
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        bar.setStyle(fusion.get());
        // The same bar with the same size, value and state, so that only the style differs between
        // the images.
        const QImage expected = bar.grab().toImage();
        // Puts the bar back on the application's style while Fusion still exists: declared after
        // the bar, it is destroyed before it.
        bar.setStyle(nullptr);
        QCOMPARE(first, expected);
        QCOMPARE(again, expected);
    }
};

// Provides the QApplication that the tests above fetch through QCoreApplication::instance() and
// cast.
QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
