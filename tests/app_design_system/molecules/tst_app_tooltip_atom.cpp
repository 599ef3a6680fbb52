/*
 * Checks when a tooltip's bubbles appear, where they are placed, and when they are removed after
 * the pointer leaves, along with the debouncer that runs only its latest callback. Most tests send
 * enter and leave events straight to the anchor button and then compare the bubbles alive in the
 * window with those the tooltip reports. One test installs its own floating host to see what the
 * tooltip hands over. Removal is timed, so the tests need a running event loop and poll for the
 * outcome.
 */
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/molecules/app_tooltip_atom.h"
#include "app_design_system/modules/global/molecules/floating_host.h"
#include "app_design_system/modules/global/molecules/v_debouncer_system.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {

// A host like the application's floating layer: it records what it is given and shows the
// content as a child of the window.
class RecordingHost : public vn::FloatingHost
{
public:
    // Guarded pointers turn null once the content is deleted, which lets a test see the deletion.
    QList<QPointer<QWidget>> added;
    QList<QObject *> owners;
    int removed = 0;

    void add(QWidget *content, Placement placement, QWidget *anchor, QObject *owner) override
    {
        added.append(content);
        owners.append(owner);
        QWidget *window = anchor->window();
        // Reparenting comes first because the geometry is relative to the new parent and because
        // setParent hides the widget, which show() then undoes.
        content->setParent(window);
        content->setGeometry(
            placement(QRect(anchor->mapTo(window, QPoint(0, 0)), anchor->size()), window->rect()));
        content->show();
    }

    void remove(QWidget *content) override
    {
        ++removed;
        // Deletion waits for the event loop, so the removed count rises before the pointer in
        // added turns null.
        content->deleteLater();
    }
};

struct Page
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    AppElevatedButtonAtom *button
        = new AppElevatedButtonAtom({ .onPressed = [] {}, .text = u"Cliente"_s });
    // Guarded because one test deletes the tooltip while the page is still alive.
    QPointer<AppTooltipAtom> tooltip;

    Page()
    {
        auto *layout = new QVBoxLayout(window.get());
        // The wide margins leave room in the window above and beside the button for the bubble.
        layout->setContentsMargins(200, 120, 200, 40);
        tooltip = new AppTooltipAtom({ .child = button, .message = u"Cliente Sem Cadastro"_s });
        layout->addWidget(tooltip);
        window->resize(500, 240);
        window->show();
    }

    void enter()
    {
        // sendEvent delivers before it returns, so a test can check the bubbles right after this
        // call without waiting.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &event);
    }

    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }

    // Bubbles still alive, wherever they are.
    QList<vn::TooltipBubble *> bubbles() const
    {
        // Searches the window's whole widget tree, so a bubble the tooltip no longer lists still
        // counts while it exists.
        return window->findChildren<vn::TooltipBubble *>();
    }
};

} // namespace

class TestAppTooltipAtom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vn::loadFonts(); }
    // Runs after each test, so a resolver that refers to a test's local host does not carry over
    // into the next one.
    void cleanup() { vn::FloatingHost::setResolver({}); }

    void bubbleAboveTheAnchor()
    {
        Page page;
        page.enter();
        QCOMPARE(page.tooltip->bubbles().size(), 1);
        vn::TooltipBubble *bubble = page.tooltip->currentBubble();
        QVERIFY(bubble && bubble->isVisible());
        QCOMPARE(bubble->message(), u"Cliente Sem Cadastro"_s);
        const QRect anchor(
            page.button->mapTo(page.window.get(), QPoint(0, 0)), page.button->size());
        // The box is in the bubble's own coordinates; adding the bubble's position makes it
        // comparable with the anchor.
        const QRect box = bubble->box().translated(bubble->pos());
        // An anchor at x 200 and 100 wide has its centre at 250, so the box starts at 170.
        // Dividing by 2.0 keeps the half pixel of an odd width for the rounding.
        QCOMPARE(box.left(), qRound(anchor.x() + anchor.width() / 2.0) - 80);
        QCOMPARE(box.top(), anchor.top() - 40);
    }

    // A real pointer, moved through the window.
    void pointerMovesInAndOut()
    {
        Page page;
        page.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.window.get()));
        QWindow *window = page.window->windowHandle();
        // Starts inside the margin, off the button, so that the next move really crosses into it.
        QTest::mouseMove(window, QPoint(20, 20));
        QVERIFY(page.bubbles().isEmpty());
        QTest::mouseMove(
            window, page.button->mapTo(page.window.get(), page.button->rect().center()));
        QTRY_COMPARE(page.tooltip->bubbles().size(), 1);
        QTest::mouseMove(window, QPoint(20, 20));
        QTRY_VERIFY_WITH_TIMEOUT(page.bubbles().isEmpty(), 3000);
    }

    void removedOneSecondAfterLeaving()
    {
        Page page;
        page.enter();
        page.leave();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(page.bubbles().size(), 1); // still shown right after leaving
        QTRY_VERIFY_WITH_TIMEOUT(page.bubbles().isEmpty(), 3000);
        // The clock starts just after the exit, so it may read slightly under a full second; 900
        // allows for that.
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY(page.tooltip->bubbles().isEmpty());
        QVERIFY(!page.tooltip->currentBubble());
    }

    // In, out, in again within the second and kept there: the pending removal still takes every
    // bubble away.
    void reenteringDoesNotCancelTheRemoval()
    {
        Page page;
        page.enter();
        page.leave();
        QTest::qWait(300); // time itself: back in within the second
        page.enter();
        // Each entry adds a bubble without replacing the one still waiting for removal.
        QCOMPARE(page.bubbles().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(page.bubbles().isEmpty(), 3000);
        // Moving out and in again shows it again.
        page.leave();
        page.enter();
        QCOMPARE(page.tooltip->bubbles().size(), 1);
    }

    void eachExitRestartsTheWait()
    {
        Page page;
        page.enter();
        page.leave();
        QTest::qWait(600); // time itself: out for part of the second
        page.enter();
        page.leave(); // the removal now runs a second after this exit
        QTest::qWait(600); // past the first exit's second, within the second one's
        // About 1200 ms after the first exit and 600 ms after the second. Had the first wait kept
        // running, both bubbles would be gone by now.
        QCOMPARE(page.bubbles().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(page.bubbles().isEmpty(), 3000);
    }

    void bubblesGoWithTheirTooltip()
    {
        Page page;
        page.enter();
        page.leave();
        page.enter();
        const QList<vn::TooltipBubble *> shown = page.bubbles();
        QCOMPARE(shown.size(), 2);
        // The raw pointers in shown dangle after the delete below; these turn null instead.
        QList<QPointer<vn::TooltipBubble>> watched(shown.begin(), shown.end());
        delete page.tooltip.data();
        for (const auto &bubble : watched)
            QVERIFY(!bubble);
        // The pending removal died with it. Time itself: past the second it would have run.
        QTest::qWait(1200);
    }

    void nothingForAHiddenAnchor()
    {
        Page page;
        page.button->hide();
        // The event is sent directly, so it reaches the button even though it is hidden, and the
        // tooltip itself has to decline.
        page.enter();
        QVERIFY(page.bubbles().isEmpty());
    }

    void bubblesGoToTheInstalledHost()
    {
        // Declared before the page so that the host is still there when the tooltip is destroyed.
        RecordingHost host;
        vn::FloatingHost::setResolver([&host](const QWidget *) { return &host; });
        Page page;
        page.enter();
        QCOMPARE(host.added.size(), 1);
        // The owner handed over is the tooltip, not the button it wraps.
        QCOMPARE(host.owners.front(), page.tooltip.data());
        page.leave();
        QTRY_COMPARE_WITH_TIMEOUT(host.removed, 1, 3000);
        QTRY_VERIFY(!host.added.front());
    }

    void debouncerRunsOnlyTheLast()
    {
        VDebouncerSystem debouncer(50);
        QStringList ran;
        debouncer.run([&ran] { ran.append(u"first"_s); });
        debouncer.run([&ran] { ran.append(u"second"_s); });
        QVERIFY(debouncer.isPending());
        // Had the first callback run too, the list would begin with "first" and never match.
        QTRY_COMPARE(ran, QStringList { u"second"_s });
        QCOMPARE(VDebouncerSystem().milliseconds(), 1000);
    }
};

QTEST_MAIN(TestAppTooltipAtom)
#include "tst_app_tooltip_atom.moc"
