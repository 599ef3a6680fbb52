#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QtTest>

using namespace vn;

using ColorRole = QColor vn::ThemeColors::*;
Q_DECLARE_METATYPE(ColorRole)

namespace {

// Counts the palette changes a widget is told about, as an element that recomputes its colours
// would.
class PaletteListener : public QWidget
{
public:
    int paletteChanges = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            ++paletteChanges;
        QWidget::changeEvent(event);
    }
};

QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

QColor pixelAt(QWidget *window, QPoint position)
{
    return window->grab().toImage().pixelColor(position);
}

} // namespace

class TestAppTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vn::loadFonts(); }

    void identity()
    {
        QCOMPARE(appLightTheme().brightness, vn::Brightness::Light);
        QVERIFY(!appLightTheme().isDark());
        QCOMPARE(appDarkTheme().brightness, vn::Brightness::Dark);
        QVERIFY(appDarkTheme().isDark());
        QCOMPARE(appDarkTheme().pageTransition, vn::PageTransition::Default);
#if defined(Q_OS_WIN)
        QCOMPARE(appLightTheme().pageTransition, vn::PageTransition::SlideFromRight);
#endif
        QCOMPARE(&appLightTheme(), &appLightTheme());
    }

    void colors_data()
    {
        QTest::addColumn<ColorRole>("role");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        using C = vn::ThemeColors;
        const QColor white = rgb(0xFFFFFF), black = rgb(0x000000);
        QTest::newRow("page background") << &C::pageBackground << rgb(0xF2F2F2) << rgb(0x363636);
        QTest::newRow("primary") << &C::primary << rgb(0x2373C5) << white;
        QTest::newRow("text on primary") << &C::onPrimary << white << black;
        QTest::newRow("default text") << &C::text << black << white;
        QTest::newRow("filled button text") << &C::filledButtonText << white << rgb(0x363636);
        QTest::newRow("side drawer") << &C::drawerBackground << white << rgb(0x1A1A1A);
        QTest::newRow("keypad, settings inner box") << &C::surface << white << rgb(0x1A1A1A);
        QTest::newRow("rounded container fill") << &C::containerFill << white << white;
        QTest::newRow("settings card and field box")
            << &C::settingsBox << rgb(0xECECEC) << rgb(0x292929);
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
        QTest::newRow("tooltip shadow")
            << &C::tooltipShadow << QColor(0, 0, 0, 0x42) << QColor(0, 0, 0, 0x42);
        QTest::newRow("badge") << &C::badgeBackground << rgb(0xF34D4D) << rgb(0xF34D4D);
        QTest::newRow("badge text") << &C::badgeText << white << white;
        QTest::newRow("field outline") << &C::fieldBorder << rgb(0x9E9E9E) << rgb(0x9E9E9E);
    }

    void colors()
    {
        QFETCH(ColorRole, role);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QCOMPARE((appLightTheme().colors.*role).rgba(), light.rgba());
        QCOMPARE((appDarkTheme().colors.*role).rgba(), dark.rgba());
    }

    void palette_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::newRow("window") << int(QPalette::Window) << rgb(0xF2F2F2) << rgb(0x363636);
        QTest::newRow("window text") << int(QPalette::WindowText) << rgb(0x000000) << rgb(0xFFFFFF);
        QTest::newRow("text") << int(QPalette::Text) << rgb(0x000000) << rgb(0xFFFFFF);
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
        QCOMPARE(appDarkTheme().palette.color(QPalette::Inactive, colorRole), dark);
    }

    // Switching while widgets are open repaints pages, drawers and text at once, tells every
    // widget of the new palette and announces each switch once.
    void switchWhileOpen()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        vn::applyTheme(*app, appLightTheme());

        // window > drawer > page: each paints its own background over its parent's.
        QMainWindow window;
        auto *drawer = new QWidget;
        vn::markAsDrawer(drawer);
        auto *layout = new QVBoxLayout(drawer);
        layout->setContentsMargins(20, 20, 20, 20);
        auto *page = new QWidget;
        vn::markAsPage(page);
        auto *label = new QLabel(QStringLiteral("Mesas"));
        auto *listener = new PaletteListener;
        for (QWidget *child :
            { page, static_cast<QWidget *>(label), static_cast<QWidget *>(listener) })
            layout->addWidget(child);
        window.setCentralWidget(drawer);
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto pageColor = [&] {
            return pixelAt(&window, page->mapTo(&window, QPoint(5, 5)));
        };
        const auto drawerColor = [&] {
            return pixelAt(&window, QPoint(5, 5));
        };

        QCOMPARE(pageColor(), rgb(0xF2F2F2));
        QCOMPARE(drawerColor(), appLightTheme().colors.drawerBackground);
        QCOMPARE(label->palette().color(QPalette::WindowText), rgb(0x000000));
        QCOMPARE(QApplication::font().family(), u"Poppins");

        QSignalSpy changed(&vn::CurrentTheme::instance(), &vn::CurrentTheme::changed);
        const int paletteChanges = listener->paletteChanges;
        vn::applyTheme(*app, appDarkTheme());
        QCOMPARE(changed.count(), 1);
        QVERIFY(vn::currentTheme().isDark());
        QCOMPARE(app->styleSheet(), appDarkTheme().styleSheet);
        QCOMPARE(pageColor(), rgb(0x363636));
        QCOMPARE(drawerColor(), rgb(0x1A1A1A));
        QCOMPARE(label->palette().color(QPalette::WindowText), rgb(0xFFFFFF));
        QVERIFY(listener->paletteChanges > paletteChanges);

        vn::applyTheme(*app, appDarkTheme());
        QCOMPARE(changed.count(), 1);

        vn::applyTheme(*app, appLightTheme());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!vn::currentTheme().isDark());
        QCOMPARE(pageColor(), rgb(0xF2F2F2));
        QCOMPARE(drawerColor(), appLightTheme().colors.drawerBackground);
        QCOMPARE(label->palette().color(QPalette::WindowText), rgb(0x000000));
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
