/*
 * Drives the navigator inside a real window and checks how its stack of pages and dialogs handles
 * results, keys, focus, clicks and painting. init builds a new root window that already holds one
 * route, so the depths in the tests include it. Pushing gives a task that finishes when its route
 * is popped or removed, with a value only if one was popped. The painting tests compare the
 * window's pixels with an image built from page, barrier colour and panel, while SquaresPage
 * records which regions were repainted. Pending updates are sent by hand before such checks,
 * because painting otherwise waits for the event loop.
 */
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/dialog_panel.h"
#include "support/root_window.h"
#include "support/sync_wait.h"
#include "support/widget_probe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

using namespace vn;

using vn::test::drawnOverMagenta;
using vn::test::PaintedBy;
using vn::test::RootWindow;
using vn::test::syncWait;

namespace {

// The minimum size gives even a short text an area that can be clicked and seen. The label has no
// parent yet; the dialog it is pushed into takes it over and deletes it when it closes, unless
// keepPanel is set.
QWidget *makePanel(const QString &text)
{
    auto *panel = new QLabel(text);
    panel->setMinimumSize(200, 100);
    panel->setAutoFillBackground(true);
    return panel;
}

// A page of coloured squares, so that what is drawn over it shows on every colour.
class SquaresPage : public QWidget
{
public:
    QRegion painted; // all it was asked to paint
    int shift = 0; // moves the colours

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Regions add up over several paint events, so a test empties the record just before the
        // step it measures.
        painted += event->region();
        QPainter painter(this);
        for (int y = 0; y < height(); y += 20) {
            // The hue follows from position and shift: the square at x 40, y 20 has hue 40 + 60 =
            // 100, and 140 once shift is 40. Stale pixels therefore differ from freshly drawn
            // ones.
            for (int x = 0; x < width(); x += 20)
                painter.fillRect(
                    x, y, 20, 20, QColor::fromHsv((x + 3 * y + shift) % 360, 200, 220));
        }
    }
};

// A page with a text field, to see whether keys or focus leak into it.
struct FieldPage
{
    // Must stay declared before field, whose initialiser uses it as parent. The struct deletes
    // neither: the field goes with the page, and the page with the navigator that opens it.
    QWidget *page = new QWidget;
    QLineEdit *field = new QLineEdit(page);
    FieldPage()
    {
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(field);
        layout->addStretch();
    }
};

// Counts the style changes a widget is told of (each move to another parent brings one).
class StyleChanges : public QObject
{
public:
    explicit StyleChanges(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // False passes the event on, so counting does not change how the widget behaves.
        return false;
    }
};

// An answer of 21 returns 42, and a dialog closed without an answer returns -1 * 2 = -2. The
// navigator is held by plain pointer across the wait, so it must outlive the coroutine.
QCoro::Task<int> doubledAnswer(vn::Navigator *navigator, QWidget *panel)
{
    const std::optional<int> answer = co_await navigator->pushDialog<int>(panel);
    co_return answer.value_or(-1) * 2;
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;

private slots:
    void init() { m_root = std::make_unique<RootWindow>(); }
    // Destroying the window after each test keeps routes, key bindings and focus from reaching the
    // next one.
    void cleanup() { m_root.reset(); }

    void removeAllAndPushLeavesOnlyTheNewPage()
    {
        vn::Navigator &nav = m_root->navigator();
        QCOMPARE(nav.depth(), 1);
        // A QPointer turns null when its object is deleted, which is how the end of the test sees
        // that nothing was leaked.
        QPointer<vn::Route> first = nav.top();
        // This route was there before the test pushed anything, so its result task has to be asked
        // for separately.
        auto firstDone = vn::Navigator::resultOf<int>(first);
        QPointer<QWidget> dialogA = makePanel(u"A"_qs);
        auto dialogADone = nav.pushDialog<int>(dialogA);
        QPointer<QWidget> page = new QLabel(u"página"_qs);
        auto pageDone = nav.pushPage<int>(page);
        QVERIFY(page->isVisible());
        QVERIFY(!dialogA->isVisible()); // a page over a dialog covers it
        QPointer<QWidget> dialogB = makePanel(u"B"_qs);
        auto dialogBDone = nav.pushDialog<int>(dialogB);
        QCOMPARE(nav.depth(), 4);

        // Attached after the pushes and before the replacement, so it counts only what
        // removeAllAndPush takes away.
        QSignalSpy removed(&routeObserver(), &vn::RouteObserver::didRemove);
        QPointer<QWidget> fresh = new QLabel(u"nova"_qs);
        auto freshDone = nav.removeAllAndPush<int>(fresh, u"/home/"_qs);

        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.top()->widget(), fresh.data());
        QCOMPARE(nav.top()->name(), u"/home/"_qs);
        QVERIFY(fresh->isVisible());
        // The first route, both dialogs and the page between them; the new page is not among them.
        QCOMPARE(removed.count(), 4);
        // Every removed route still finishes its task, with no value, so a coroutine waiting on it
        // is not left hanging.
        QVERIFY(!syncWait(std::move(firstDone)).has_value());
        QVERIFY(!syncWait(std::move(dialogADone)).has_value());
        QVERIFY(!syncWait(std::move(pageDone)).has_value());
        QVERIFY(!syncWait(std::move(dialogBDone)).has_value());
        QVERIFY(!freshDone.isReady());
        // The objects may be deleted only once the event loop runs, hence the waiting check.
        QTRY_VERIFY(first.isNull() && dialogA.isNull() && page.isNull() && dialogB.isNull());
    }

    void dialogResultReachesTheAwaitingCoroutine()
    {
        vn::Navigator &nav = m_root->navigator();
        QPointer<QWidget> panel = makePanel(u"pergunta"_qs);
        // The coroutine runs at once up to its first wait, so the dialog is already open when the
        // call returns.
        auto flow = doubledAnswer(&nav, panel);
        QVERIFY(panel->isVisible());
        QPointer<vn::Route> route = nav.top();
        bool panelAliveAtCompletion = false;
        // A handler of completed may still read from the panel, so the panel must not be deleted
        // before the signal is sent.
        connect(
            route, &vn::Route::completed, this, [&] { panelAliveAtCompletion = !panel.isNull(); });
        nav.pop(21);
        QCOMPARE(syncWait(std::move(flow)), 42);
        QVERIFY(panelAliveAtCompletion);
        QTRY_VERIFY(route.isNull() && panel.isNull());

        // Popping without a value finishes the task with an empty optional, not with a default
        // value such as 0.
        auto nothing = nav.pushDialog<int>(makePanel(u"nada"_qs));
        nav.pop();
        QVERIFY(!syncWait(std::move(nothing)).has_value());

        auto text = nav.pushDialog<QString>(makePanel(u"texto"_qs));
        nav.pop(u"cancel"_qs);
        QCOMPARE(syncWait(std::move(text)).value(), u"cancel"_qs);

        // A value of another type than the one pushed for closes the dialog all the same; the
        // error reaches whoever awaits the result.
        auto wrongType = nav.pushDialog<bool>(makePanel(u"tipo"_qs));
        nav.pop(u"sim"_qs);
        QVERIFY_THROWS_EXCEPTION(vn::Error, syncWait(std::move(wrongType)));
    }

    void removeClosesOnlyThatRoute()
    {
        vn::Navigator &nav = m_root->navigator();
        QPointer<vn::Route> first = nav.top();
        QPointer<QWidget> a = makePanel(u"A"_qs);
        auto aDone = nav.pushDialog<int>(a);
        QPointer<vn::Route> routeA = nav.top();
        QPointer<QWidget> b = makePanel(u"B"_qs);
        auto bDone = nav.pushDialog<int>(b);
        QPointer<vn::Route> routeB = nav.top();

        // Takes a route out of the middle of the stack: the one above stays on top, visible and
        // still waiting for its answer.
        QVERIFY(nav.remove(routeA));
        QCOMPARE(nav.depth(), 2);
        QCOMPARE(nav.top(), routeB.data());
        QVERIFY(b->isVisible());
        QVERIFY(!a->isVisible());
        QVERIFY(!syncWait(std::move(aDone)).has_value());
        QVERIFY(!bDone.isReady());
        QTRY_VERIFY(routeA.isNull());
        // The pointer is null by now, so this also checks that removing a null route is refused
        // with false.
        QVERIFY(!nav.remove(routeA));

        // The value goes to B, the top route, and not to the task of the removed A.
        nav.pop(7);
        QCOMPARE(syncWait(std::move(bDone)).value(), 7);
        QCOMPARE(nav.top(), first.data());

        // The last route stays: closing it would leave an empty window.
        nav.pop();
        QVERIFY(!nav.remove(first));
        QCOMPARE(nav.depth(), 1);
        QVERIFY(first->widget()->isVisible());
    }

    void clickOutsideTheDialog_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible") << true;
        QTest::newRow("not dismissible") << false;
    }

    void clickOutsideTheDialog()
    {
        QFETCH(bool, dismissible);
        vn::Navigator &nav = m_root->navigator();
        auto *page = new QWidget;
        auto *below = new QPushButton(u"abaixo"_qs, page);
        // The button covers the point (10, 10) that is clicked later, so a click leaking through
        // the barrier would be counted.
        below->setGeometry(0, 0, 300, 300);
        QSignalSpy belowClicked(below, &QPushButton::clicked);
        nav.openPage(page);
        // Shows that the button does react to clicks; without this, an unchanged count under the
        // dialog would prove nothing.
        m_root->clickOn(below);
        QCOMPARE(belowClicked.count(), 1);

        auto *panel = new QPushButton(u"painel"_qs);
        panel->setMinimumSize(200, 100);
        QSignalSpy panelClicked(panel, &QPushButton::clicked);
        vn::DialogOptions options;
        options.barrierDismissible = dismissible;
        // An opaque colour hides the page completely, so the pixel checked below must match it
        // exactly.
        options.barrierColor = QColor(0xFF, 0x00, 0x00);
        auto done = nav.pushDialog<int>(panel, options);
        QPointer<vn::Route> dialog = nav.top();

        m_root->clickOn(panel);
        QCOMPARE(panelClicked.count(), 1);
        QCOMPARE(nav.top(), dialog.data());
        QCOMPARE(m_root->app().grab().toImage().pixelColor(10, 10), QColor(0xFF, 0x00, 0x00));

        // This point lies on the barrier, as the pixel check above has just shown.
        m_root->clickAt(QPoint(10, 10));
        QCOMPARE(belowClicked.count(), 1); // the page below never gets it
        if (dismissible) {
            QCOMPARE(nav.top()->widget(), page);
            // A dialog dismissed by a click outside ends like one popped without a value.
            QVERIFY(!syncWait(std::move(done)).has_value());
        } else {
            QCOMPARE(nav.top(), dialog.data());
            QVERIFY(!done.isReady());
        }
    }

    void barrierUnderARoundedPanel_data()
    {
        QTest::addColumn<QColor>("ground");
        QTest::newRow("opaque panel") << QColor(0xFA, 0xFA, 0xFA);
        // An alpha of 0xC0 is 192 of 255, so about a quarter of the barrier and page shows through
        // the panel.
        QTest::newRow("translucent panel") << QColor(0xFA, 0xFA, 0xFA, 0xC0);
    }

    // The window under a dialog is the page, the barrier colour over all of it, then the panel
    // with its rounded corners and what it holds: when drawn whole and when only a change inside
    // the panel is drawn again.
    void barrierUnderARoundedPanel()
    {
        QFETCH(QColor, ground);
        vn::Navigator &nav = m_root->navigator();
        nav.openPage(new SquaresPage);
        QTRY_VERIFY(nav.top()->widget()->isVisible());
        AppWidget &app = m_root->app();
        // Taken before the dialog opens, as the ground for the expected image. RGB32 on both sides
        // keeps alpha out of the comparison.
        const QImage page = app.grab().toImage().convertToFormat(QImage::Format_RGB32);

        auto *panel = new vn::DialogPanel(12);
        panel->setBackground(ground);
        panel->setMinimumSize(420, 260);
        auto *text = new QLabel(u"antes"_qs, panel);
        text->setGeometry(40, 40, 300, 40);
        vn::DialogOptions options;
        options.barrierColor = QColor(0, 0, 0, 138);
        auto done = nav.pushDialog<int>(panel, options);
        QTRY_VERIFY(panel->isVisible());

        // Paints in stacking order: page, barrier, panel. Leaving out the window background flag
        // keeps the panel's corners free, so the barrier shows there. The panel is rendered at
        // call time, so a later call includes its new text.
        const auto expected = [&] {
            QImage image = page;
            QPainter painter(&image);
            painter.fillRect(image.rect(), options.barrierColor);
            panel->render(&painter, panel->mapTo(&app, QPoint()), QRegion(), QWidget::DrawChildren);
            return image;
        };
        QCOMPARE(app.grab().toImage().convertToFormat(QImage::Format_RGB32), expected());

        // What the window shows after drawing only what changed.
        QScreen *screen = app.windowHandle()->screen();
        // Sends what is still pending first, so that the next update carries only the change of
        // the label.
        QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
        text->setText(u"depois"_qs);
        QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
        // grabWindow reads the pixels the window already holds, whereas grab would paint the
        // widgets afresh and so hide an update that was missed.
        const QImage shown
            = screen->grabWindow(app.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, expected());
    }

    // Under an opaque panel nothing of the page is drawn, and what the panel no longer covers
    // (smaller, translucent, closed) shows the page again.
    void pageBeneathAnOpaquePanel()
    {
        vn::Navigator &nav = m_root->navigator();
        auto *page = new SquaresPage;
        nav.openPage(page);
        QTRY_VERIFY(page->isVisible());
        AppWidget &app = m_root->app();
        QScreen *screen = app.windowHandle()->screen();
        // Sends the pending repaint, then reads the window's own pixels. Until it is called, a
        // changed page may still show its old state.
        const auto shown = [&] {
            QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
            return screen->grabWindow(app.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };

        auto *panel = new vn::DialogPanel(12);
        panel->setBackground(QColor(0xFA, 0xFA, 0xFA));
        auto *text = new QLabel(u"painel"_qs);
        // The panel takes its size from this label through the layout, so fixing a smaller label
        // size later shrinks the panel.
        text->setFixedSize(340, 180);
        (new QVBoxLayout(panel))->addWidget(text);
        vn::DialogOptions options;
        options.barrierColor = QColor(0, 0, 0, 138);
        auto done = nav.pushDialog<int>(panel, options);
        QTRY_VERIFY(panel->isVisible());
        // Builds the whole stack anew without leaving anything out. Rendering the page, like the
        // grab, calls its paintEvent and so adds to painted; checks on painted must therefore come
        // before a call to this, or after a reset.
        const auto expected = [&] {
            QImage image = app.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QPainter painter(&image);
            page->render(&painter, page->mapTo(&app, QPoint()), QRegion(), {});
            painter.fillRect(image.rect(), options.barrierColor);
            if (panel->isVisible())
                panel->render(
                    &painter, panel->mapTo(&app, QPoint()), QRegion(), QWidget::DrawChildren);
            return image;
        };
        // Page and panel sit in different branches of the widget tree, so the position goes
        // through the window. The result is in page coordinates, the same as painted.
        const auto inPage = [&](const QWidget *w) {
            return QRect(page->mapFrom(&app, w->mapTo(&app, QPoint())), w->size());
        };
        const auto inside = [&] {
            // 12 is the corner radius given to the panel. Pulled in by that much on each side, the
            // rectangle touches no rounded corner: a 300 by 200 panel leaves 276 by 176.
            return inPage(panel).adjusted(12, 12, -12, -12);
        };

        // The page changes beneath: drawn again around the panel only.
        shown();
        page->painted = {};
        page->shift = 40;
        page->update();
        QImage now = shown();
        // An empty region intersects nothing, so without this check the next one would also pass
        // if the page had not been painted.
        QVERIFY(!page->painted.isEmpty());
        QVERIFY(!page->painted.intersects(inside()));
        QCOMPARE(now, expected());

        // The panel shrinks: the part it left is the page again.
        const QRect before = inPage(panel);
        text->setFixedSize(220, 120);
        // The layout resizes the panel later, from the event loop, so the test waits until its
        // rectangle differs.
        QTRY_COMPARE_NE(inPage(panel), before);
        QCOMPARE(shown(), expected());
        // The comparison above painted the page itself, so the record starts again from empty.
        page->painted = {};
        page->shift = 80;
        page->update();
        now = shown();
        // The repaint has to enter the area the larger panel used to hide, yet still keep out of
        // what the smaller one covers.
        QVERIFY(page->painted.intersects(before.adjusted(12, 12, -12, -12)));
        QVERIFY(!page->painted.intersects(inside()));
        QCOMPARE(now, expected());

        // A translucent panel lets the page through.
        panel->setBackground(QColor(0xFA, 0xFA, 0xFA, 0xC0));
        // No page update is asked for: changing the background alone must bring the page back
        // beneath the panel.
        QCOMPARE(shown(), expected());
        page->painted = {};
        page->update();
        shown();
        QVERIFY(page->painted.contains(inside()));

        // Opaque again, then closed: the whole page is drawn.
        panel->setBackground(QColor(0xFA, 0xFA, 0xFA));
        shown();
        page->painted = {};
        page->shift = 120;
        page->update();
        shown();
        QVERIFY(!page->painted.intersects(inside()));
        // Worked out before the pop, since inside() asks the panel, which is deleted once its
        // dialog has closed.
        const QRect covered = inside();
        nav.pop();
        QCOMPARE(nav.top()->widget(), page);
        page->painted = {};
        // No update is asked for here either; closing the dialog must have queued the repaint that
        // shown() sends.
        now = shown();
        QVERIFY(page->painted.contains(covered));
        // Compared with a fresh grab instead of expected(), which would use the closed panel.
        QCOMPARE(now, app.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // A dialog over another: the one beneath is left out where the upper panel covers it, and
    // whole again once that one closes.
    void dialogBeneathADialog()
    {
        vn::Navigator &nav = m_root->navigator();
        auto *page = new SquaresPage;
        nav.openPage(page);
        auto *lower = new vn::DialogPanel(12);
        lower->setBackground(QColor(0x20, 0x60, 0xA0));
        lower->setMinimumSize(600, 400);
        auto first = nav.pushDialog<int>(lower);
        auto *upper = new vn::DialogPanel(12);
        upper->setBackground(QColor(0xFA, 0xFA, 0xFA));
        // Smaller than the 600 by 400 panel beneath, so the lower dialog is covered only in part.
        upper->setMinimumSize(300, 200);
        auto second = nav.pushDialog<int>(upper);
        QTRY_VERIFY(upper->isVisible());
        AppWidget &app = m_root->app();
        QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
        const QRect upperRect(upper->mapTo(&app, QPoint()), upper->size());
        // A panel's parent is its barrier, the widget that carries the mask cutting out what the
        // dialog above hides.
        QWidget *lowerBarrier = lower->parentWidget();
        // A widget without a mask returns an empty region, so this shows that one is set;
        // otherwise the next check would pass for nothing.
        QVERIFY(!lowerBarrier->mask().isEmpty());
        // The mask is in barrier coordinates and upperRect in window coordinates; they agree as
        // long as the barrier starts at the window's top left corner.
        QVERIFY(!lowerBarrier->mask().intersects(upperRect.adjusted(12, 12, -12, -12)));
        QVERIFY(!page->painted.isEmpty());
        page->painted = {};
        page->update();
        QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
        // The page must stay out of the lower panel's area too, although that panel is itself
        // partly left out of the drawing.
        QVERIFY(!page->painted.intersects(
            QRect(page->mapFrom(&app, lower->mapTo(&app, QPoint())), lower->size())
                .adjusted(12, 12, -12, -12)));

        nav.pop();
        QTRY_VERIFY(!upper->isVisible());
        // Empty means no mask at all: the lower dialog is drawn whole again. A mask left behind
        // would keep a hole where the upper panel was.
        QVERIFY(lowerBarrier->mask().isEmpty());
        QScreen *screen = app.windowHandle()->screen();
        QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
        QCOMPARE(screen->grabWindow(app.winId()).toImage().convertToFormat(QImage::Format_RGB32),
            app.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void panelDrawnAsItsRoundedShape_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("12, dialog") << 12.0 << QSize(420, 260) << QColor(0xFA, 0xFA, 0xFA) << 1.0;
        QTest::newRow("12, window") << 12.0 << QSize(1584, 890) << QColor(0x42, 0x42, 0x42) << 1.0;
        QTest::newRow("7.5, odd size") << 7.5 << QSize(301, 157) << QColor(0x10, 0x80, 0x40) << 1.0;
        // Two corners of radius 24 take 48 of the 50 pixels, leaving 2 straight pixels on each
        // side; the next row leaves 3 in height.
        QTest::newRow("24, small") << 24.0 << QSize(50, 50) << QColor(0xFA, 0xFA, 0xFA) << 1.0;
        QTest::newRow("24, just room") << 24.0 << QSize(50, 51) << QColor(0xFA, 0xFA, 0xFA) << 1.0;
        QTest::newRow("no radius") << 0.0 << QSize(80, 40) << QColor(0xFA, 0xFA, 0xFA) << 1.0;
        QTest::newRow("translucent")
            << 12.0 << QSize(420, 260) << QColor(0xFA, 0xFA, 0xFA, 0xC0) << 1.0;
        // 301 by 157 at a ratio of 1.5 comes to 451.5 by 235.5, so the far edges do not fall on
        // whole pixels.
        QTest::newRow("scaled 1.5") << 12.0 << QSize(301, 157) << QColor(0xFA, 0xFA, 0xFA) << 1.5;
        QTest::newRow("scaled 2") << 12.0 << QSize(301, 157) << QColor(0xFA, 0xFA, 0xFA) << 2.0;
    }

    // Drawn whole or in parts, the panel is the rounded rectangle drawn in one go.
    void panelDrawnAsItsRoundedShape()
    {
        QFETCH(qreal, radius);
        QFETCH(QSize, size);
        QFETCH(QColor, ground);
        QFETCH(qreal, ratio);
        vn::DialogPanel panel(radius);
        panel.setBackground(ground);
        panel.resize(size);
        // The rounded rectangle drawn in one go.
        PaintedBy shape([&](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            // An outline would add its own width around the filled shape.
            painter.setPen(Qt::NoPen);
            painter.setBrush(ground);
            painter.drawRoundedRect(QRectF(QRect(QPoint(), size)), radius, radius);
        });
        shape.resize(size);
        // Panel and reference are drawn by the same helper with the same region and ratio, so a
        // difference can only come from the panel's own painting.
        const auto drawn = [&](const QRegion &region) {
            return drawnOverMagenta(panel, region, ratio);
        };
        const auto rounded = [&](const QRegion &region) {
            return drawnOverMagenta(shape, region, ratio);
        };
        const QRegion whole(QRect(QPoint(), size));
        QCOMPARE(drawn(whole), rounded(whole));
        // A band across the middle and a piece of the bottom right corner.
        const QRegion parts = QRegion(0, size.height() / 3, size.width(), 9)
            + QRegion(size.width() - 17, size.height() - 13, 17, 13);
        // For 420 by 260 the parts are a band 9 high at y 86 and a 17 by 13 piece starting at
        // (403, 247). With radius 24 that piece cuts through the curve, so a corner placed wrongly
        // in a partial repaint would show.
        QCOMPARE(drawn(parts), rounded(parts));
    }

    void onlyTheTopRouteSeesKeys()
    {
        vn::Navigator &nav = m_root->navigator();
        FieldPage below;
        QStringList ran;
        vn::Route *page = nav.openPage(below.page);
        page->keys()->bind(Qt::Key_F1, [&ran] { ran << u"page"_qs; });
        below.field->setFocus();
        m_root->pressKey(Qt::Key_F1);
        // No binding takes this key, so it goes on to the focused field as text.
        m_root->pressKey(Qt::Key_A);
        QCOMPARE(ran, QStringList { u"page"_qs });
        QCOMPARE(below.field->text(), u"a"_qs);

        vn::Route *dialog = nav.openDialog(makePanel(u"diálogo"_qs));
        dialog->keys()->bind(Qt::Key_F1, [&ran] { ran << u"dialog 1"_qs; });
        dialog->keys()->bind(Qt::Key_F2, [&ran] { ran << u"dialog F2"_qs; });
        // A second binding for the same key does not replace the first: both run, in the order
        // they were bound.
        dialog->keys()->bind(Qt::Key_F1, [&ran] { ran << u"dialog 2"_qs; });
        dialog->keys()->bind(Qt::Key_Escape, [&nav] { nav.pop(); });
        dialog->keys()->bind(
            Qt::Key_F3, [&ran] { ran << u"repeat"_qs; }, vn::KeyRepeat::Run);
        ran.clear();
        m_root->pressKey(Qt::Key_F1);
        m_root->pressKey(Qt::Key_A);
        // Adds nothing to the list: a binding made without modifiers does not answer to Shift+F1.
        m_root->pressKey(Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(ran, (QStringList { u"dialog 1"_qs, u"dialog 2"_qs }));
        QCOMPARE(below.field->text(), u"a"_qs);

        ran.clear();
        QWindow *window = m_root->app().windowHandle();
        // The last argument marks the press as an auto-repeat, as from a key held down. F2 was
        // bound without KeyRepeat::Run and ignores it, while F3 runs.
        QTest::simulateEvent(window, true, Qt::Key_F2, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(window, true, Qt::Key_F3, Qt::NoModifier, QString(), true);
        QCOMPARE(ran, QStringList { u"repeat"_qs });

        m_root->pressKey(Qt::Key_Escape);
        QCOMPARE(nav.top(), page);
        // Closing the dialog gives the focus back to the field that had it before, and the page's
        // own F1 binding works again.
        QCOMPARE(QApplication::focusWidget(), below.field);
        ran.clear();
        m_root->pressKey(Qt::Key_F1);
        QCOMPARE(ran, QStringList { u"page"_qs });
    }

    void keptPanelOpensAgainInItsBarrier()
    {
        vn::Navigator &nav = m_root->navigator();
        QPointer<QWidget> panel = makePanel(u"mantido"_qs);
        QStringList ran;
        vn::DialogOptions first;
        first.keepPanel = true;
        QPointer<vn::Route> firstRoute = nav.openDialog(panel, first);
        firstRoute->keys()->bind(Qt::Key_F1, [&ran] { ran << u"first"_qs; });
        QPointer<QWidget> barrier = panel->parentWidget();
        nav.pop();
        QTRY_VERIFY(firstRoute.isNull());
        // With keepPanel only the route is deleted. The hidden panel stays inside its barrier,
        // ready to be opened again.
        QVERIFY(panel && barrier);
        QVERIFY(!panel->isVisible());
        QCOMPARE(vn::Route::of(panel), nullptr);

        // Installed while the panel is closed, so it counts only what reopening does to the panel.
        const StyleChanges styleChanges(panel);
        vn::DialogOptions second;
        second.keepPanel = true;
        second.barrierDismissible = false;
        second.fillWidth = true;
        second.insets = [](const QSize &) {
            return QMargins(100, 50, 100, 50);
        };
        vn::Route *secondRoute = nav.openDialog(panel, second);
        QCOMPARE(panel->parentWidget(), barrier.data());
        QCOMPARE(styleChanges.count, 0); // not moved: not polished again
        QVERIFY(panel->isVisible());
        QCOMPARE(vn::Route::of(panel), secondRoute);
        QCOMPARE(secondRoute->view(), barrier.data());
        // The insets take 100 on the left and 100 on the right, and fillWidth uses all the rest: a
        // navigator 1000 wide gives a panel of 800.
        QCOMPARE(panel->width(), nav.width() - 200); // this dialog's own options
        secondRoute->keys()->bind(Qt::Key_F2, [&ran] { ran << u"second"_qs; });
        m_root->pressKey(Qt::Key_F1); // the first dialog's keys went with it
        m_root->pressKey(Qt::Key_F2);
        QCOMPARE(ran, QStringList { u"second"_qs });
        // The barrier is reused but follows the second dialog's options, in which
        // barrierDismissible is off, so this click closes nothing.
        m_root->clickAt(QPoint(10, 10));
        QCOMPARE(nav.top(), secondRoute);

        // Moved to another navigator, the panel leaves its barrier, which goes.
        vn::Navigator other;
        other.resize(400, 300);
        other.openPage(new QWidget);
        // The second dialog also set keepPanel, which is what lets the panel survive this pop and
        // move on.
        nav.pop();
        vn::DialogOptions elsewhere;
        elsewhere.keepPanel = true;
        other.openDialog(panel, elsewhere);
        // One parent up is the new barrier, and two up is the navigator that now holds it.
        QCOMPARE(panel->parentWidget()->parentWidget(), &other);
        QTRY_VERIFY(barrier.isNull());

        // Deleted between its dialogs, the panel takes its barrier with it.
        other.pop();
        // The first barrier is gone, so the pointer now follows the one the other navigator made.
        barrier = panel->parentWidget();
        delete panel.data();
        QTRY_VERIFY(barrier.isNull());
    }

    // Clicks that move the focus into or out of a route draw again only the field that shows it.
    void focusMovesDrawOnlyTheField()
    {
        vn::Navigator &nav = m_root->navigator();
        auto *page = new SquaresPage;
        auto *field = new QLineEdit(page);
        field->setGeometry(10, 10, 160, 30);
        nav.openPage(page);
        QTRY_VERIFY(page->isVisible());
        AppWidget &app = m_root->app();
        // Sends the pending updates, then hands over the record and leaves it empty, so each call
        // reports only what was painted since the last one.
        const auto drawn = [&] {
            QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
            return std::exchange(page->painted, QRegion());
        };
        const QPoint empty = page->mapTo(&app, QPoint(400, 300));
        // Throws away the painting that opening the page caused.
        drawn();

        m_root->clickOn(field);
        QCOMPARE(QApplication::focusWidget(), field);
        // Whatever remains after taking away the field's rectangle was painted needlessly; nothing
        // may remain.
        QVERIFY(drawn().subtracted(field->geometry()).isEmpty());
        m_root->clickAt(empty); // the page's own route takes the focus from the field
        QVERIFY(QApplication::focusWidget()->isAncestorOf(page));
        QVERIFY(drawn().subtracted(field->geometry()).isEmpty());
        // The focus is already on the route, so a second click changes nothing and must not paint.
        m_root->clickAt(empty);
        QVERIFY(drawn().isEmpty());

        auto *panel = new QWidget;
        panel->setMinimumSize(300, 200);
        auto *inDialog = new QLineEdit(panel);
        inDialog->setGeometry(20, 20, 160, 30);
        vn::DialogOptions options;
        options.initialFocus = inDialog;
        nav.openDialog(panel, options);
        QTRY_VERIFY(panel->isVisible());
        drawn();
        QCOMPARE(QApplication::focusWidget(), inDialog);
        m_root->clickOn(panel); // beside the field: the dialog's route takes the focus
        QVERIFY(QApplication::focusWidget()->isAncestorOf(panel));
        // The field lives in the dialog, so its rectangle goes through global coordinates to
        // become comparable with what the page recorded.
        const QRect beneathField(
            page->mapFromGlobal(inDialog->mapToGlobal(QPoint())), inDialog->size());
        QVERIFY(drawn().subtracted(beneathField).isEmpty()); // the panel lets the page through
    }

    void focusStaysInTheTopRoute()
    {
        vn::Navigator &nav = m_root->navigator();
        FieldPage below;
        nav.openPage(below.page);
        below.field->setFocus();

        auto *panel = new QWidget;
        auto *first = new QLineEdit(panel);
        auto *second = new QLineEdit(panel);
        auto *layout = new QVBoxLayout(panel);
        layout->addWidget(first);
        layout->addWidget(second);
        vn::DialogOptions options;
        // Deliberately not the first field in Tab order, so the focus can only have landed there
        // through this option.
        options.initialFocus = second;
        nav.openDialog(panel, options);
        QCOMPARE(QApplication::focusWidget(), second);
        // Three presses are more than the two fields, so the focus has to wrap around instead of
        // running on into the page below.
        for (int i = 0; i < 3; ++i) {
            m_root->pressKey(Qt::Key_Tab);
            QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
        }
        below.field->setFocus(); // a route below cannot take the focus
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));

        nav.pop();
        // The refused attempt above left no trace: the focus returns to the field that had it
        // before the dialog opened.
        QCOMPARE(QApplication::focusWidget(), below.field);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
