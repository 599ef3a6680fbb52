/*
 * Checks the layer that floats content above the pages and dialogs of a root window, and the
 * snackbars shown through it. Content is added with a function that computes its rectangle, and
 * optionally an anchor to follow and an owner to live with. The snackbar host puts its current
 * snackbar into the same layer and keeps the others queued, so the layer's entry count shows what
 * both are doing. Each test gets a new root window, and with it an empty layer and queue.
 */
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/navigation/snackbar_host.h"
#include "support/root_window.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using vn::test::RootWindow;

namespace {

// Below the anchor, 10 px down, 120 x 60.
QRect belowAnchor(const QRect &anchor, const QRect &)
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. An anchor at y 100 with
    // height 30 has its bottom at 129, so the entry starts at 140.
    return QRect(anchor.left(), anchor.bottom() + 1 + 10, 120, 60);
}

QPoint inLayer(const vn::FloatingLayer *layer, const QWidget *w)
{
    // Goes through window coordinates, as w and the layer need not be ancestors of each other.
    // Both must be in the same window.
    return layer->mapFrom(layer->window(), w->mapTo(w->window(), QPoint(0, 0)));
}

QWidget *snackbar(const QString &name)
{
    auto *w = new QLabel(name);
    // The order test reads this name back from the shown signal.
    w->setObjectName(name);
    w->setFixedHeight(40);
    return w;
}

} // namespace

class TestFloatingLayer : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;

    vn::FloatingLayer *layer() const { return m_root->app().floatingLayer(); }

private slots:
    void init() { m_root = std::make_unique<RootWindow>(); }
    void cleanup() { m_root.reset(); }

    void entryFollowsItsAnchor()
    {
        auto *page = new QWidget;
        auto *box = new QWidget(page);
        box->setGeometry(100, 100, 400, 300);
        auto *anchor = new QPushButton(u"UF"_qs, box);
        anchor->setGeometry(10, 20, 80, 30);
        m_root->navigator().openPage(page);
        auto *list = new QLabel(u"lista"_qs);
        layer()->add(list, belowAnchor, anchor);

        // Computed afresh on each call, because the anchor's position and height change between
        // the checks.
        const auto expected = [&] {
            return QRect(
                inLayer(layer(), anchor) + QPoint(0, anchor->height() + 10), QSize(120, 60));
        };
        QVERIFY(list->isVisible());
        QCOMPARE(list->geometry(), expected());
        anchor->move(40, 50);
        // Compared without waiting: the entry has to move within the anchor's own move or resize.
        QCOMPARE(list->geometry(), expected());
        // Moves the anchor's parent, not the anchor, whose own geometry stays the same. The entry
        // must follow all the same.
        box->move(200, 150);
        QCOMPARE(list->geometry(), expected());
        anchor->resize(80, 60);
        QCOMPARE(list->geometry(), expected());
        // Fixed numbers, independent of the helper: x is 200 + 40, and y is the box's 150, the
        // anchor's 50, its height of 60 and the gap of 10, so 270.
        QCOMPARE(list->geometry().topLeft(), QPoint(240, 150 + 50 + 60 + 10));

        // Another page over the anchor's page hides the entry until the anchor shows again.
        m_root->navigator().openPage(new QLabel(u"outra"_qs));
        QVERIFY(!list->isVisible());
        m_root->navigator().pop();
        QVERIFY(list->isVisible());
        QCOMPARE(list->geometry(), expected());
    }

    void designSystemContentFloatsInTheRootLayer()
    {
        auto *page = new QWidget;
        auto *anchor = new QPushButton(u"?"_qs, page);
        m_root->navigator().openPage(page);
        // Starting from a widget inside a page, the lookup must end at the root window's layer.
        QCOMPARE(vn::FloatingHost::of(anchor), static_cast<vn::FloatingHost *>(layer()));
        auto *bubble = new QLabel(u"dica"_qs);
        vn::FloatingHost::of(anchor)->add(bubble, belowAnchor, anchor);
        QVERIFY(layer()->contains(bubble));
        // The bubble's entry is gone as soon as its anchor is deleted, with no turn of the event
        // loop.
        delete anchor;
        QVERIFY(!layer()->contains(bubble));
    }

    void entryGoesWithItsOwner_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::newRow("owner") << u"owner"_qs;
        QTest::newRow("anchor") << u"anchor"_qs;
        QTest::newRow("content") << u"content"_qs;
    }

    void entryGoesWithItsOwner()
    {
        QFETCH(QString, gone);
        auto *page = new QWidget;
        // Guarded pointers, since the anchor or the content may be deleted by the test itself or
        // by the layer.
        QPointer<QPushButton> anchor = new QPushButton(u"âncora"_qs, page);
        m_root->navigator().openPage(page);
        auto *owner = new QObject;
        QPointer<QLabel> tip = new QLabel(u"dica"_qs);
        layer()->add(tip, belowAnchor, anchor, owner);
        QCOMPARE(layer()->count(), 1);
        QVERIFY(layer()->isVisible());

        if (gone == u"owner"_qs)
            delete owner;
        else if (gone == u"anchor"_qs)
            delete anchor;
        else
            delete tip;
        // The entry leaves at once whichever of the three is deleted, and the emptied layer hides.
        // The content widget itself may go later, so its pointer is polled.
        QCOMPARE(layer()->count(), 0);
        QVERIFY(!layer()->isVisible());
        QTRY_VERIFY(tip.isNull());
        // The layer watches the owner but does not delete it, so the test does, except in the row
        // that has already done so.
        if (gone != u"owner"_qs)
            delete owner;
    }

    void clicksReachTheLayerOnlyOnItsEntries()
    {
        auto *page = new QWidget;
        auto *below = new QPushButton(u"abaixo"_qs, page);
        below->setGeometry(0, 0, 200, 200);
        QSignalSpy belowClicked(below, &QPushButton::clicked);
        m_root->navigator().openPage(page);
        auto *entry = new QPushButton(u"entrada"_qs);
        QSignalSpy entryClicked(entry, &QPushButton::clicked);
        // Placed without an anchor, at a fixed spot that does not overlap the 200 x 200 button, so
        // a click on that button crosses an empty part of the layer.
        layer()->add(entry, [](const QRect &, const QRect &) { return QRect(300, 300, 100, 50); });

        m_root->clickOn(below);
        QCOMPARE(belowClicked.count(), 1);
        m_root->clickOn(entry);
        QCOMPARE(entryClicked.count(), 1);

        // Above dialogs too.
        vn::DialogOptions options;
        options.barrierDismissible = false;
        m_root->navigator().openDialog(new QLabel(u"diálogo"_qs), options);
        m_root->clickOn(entry);
        QCOMPARE(entryClicked.count(), 2);
    }

    void snackbarsShowOneAtATimeInOrder()
    {
        vn::SnackbarHost *host = m_root->app().snackbarHost();
        QStringList order;
        QList<qsizetype> entriesWhenShown;
        connect(host, &vn::SnackbarHost::shown, this, [&](QWidget *content) {
            order << content->objectName();
            // Recorded at the moment of showing. A count of 1 each time means the previous
            // snackbar had left the layer before the next one entered.
            entriesWhenShown << layer()->count();
        });
        QWidget *first = snackbar(u"A"_qs);
        host->show(first, 150ms);
        host->show(snackbar(u"B"_qs), 30ms);
        host->show(snackbar(u"C"_qs), 30ms);
        QCOMPARE(host->current(), first);
        // The event loop has not run since the first show(), so no time can have expired: A is
        // current, B and C wait.
        QCOMPARE(host->queued(), 2);
        QVERIFY(first->isVisible());
        // Leaves 10 px free below. The further 1 is there because bottom() is the last row inside
        // the widget.
        QCOMPARE(first->geometry().bottom(), layer()->height() - 10 - 1);
        QCOMPARE(first->geometry().width(), layer()->width() - 30);

        QTRY_COMPARE(order, (QStringList { u"A"_qs, u"B"_qs, u"C"_qs }));
        QCOMPARE(entriesWhenShown, (QList<qsizetype> { 1, 1, 1 }));
        QTRY_VERIFY(!host->current());
        QCOMPARE(layer()->count(), 0);

        // Ten seconds is far longer than the test waits, so it is clear() that ends D.
        host->show(snackbar(u"D"_qs), 10s);
        host->show(snackbar(u"E"_qs), 10s);
        host->clear();
        QVERIFY(!host->current());
        QCOMPARE(host->queued(), 0);
        // A, B, C and D were shown. E was dropped from the queue without being shown.
        QCOMPARE(order.size(), 4);
    }

    // While a snackbar shows, the pages end above it (its margin included), so that it covers no
    // control at their bottom; dialogs still cover the whole window. Without one, the pages have
    // the whole window again.
    void pagesEndAboveTheSnackbar()
    {
        vn::SnackbarHost *host = m_root->app().snackbarHost();
        auto *page = new QWidget;
        auto *bottom = new QPushButton(u"Confirmar"_qs, page);
        m_root->navigator().openPage(page);
        // The y just past the widget's last row, in window coordinates, so that widgets with
        // different parents can be compared.
        const auto bottomOf = [](const QWidget *w) {
            return w->mapTo(w->window(), QPoint(0, w->height())).y();
        };
        const int full = bottomOf(&m_root->app());
        QCOMPARE(bottomOf(page), full);

        QWidget *shown = snackbar(u"A"_qs);
        host->show(shown, 10s);
        QTRY_VERIFY(shown->isVisible());
        const int snackbarTop = shown->mapTo(shown->window(), QPoint()).y();
        // The page ends 5 px above the snackbar, which is its upper margin.
        QCOMPARE(bottomOf(page), snackbarTop - 5);
        // Puts the button flush with the page's new bottom edge, the place a snackbar would
        // otherwise cover.
        bottom->move(0, page->height() - bottom->height());
        QVERIFY(bottomOf(bottom) < snackbarTop);
        auto *panel = new QLabel(u"diálogo"_qs);
        vn::Route *dialog = m_root->navigator().openDialog(panel);
        QCOMPARE(bottomOf(dialog->view()), full);
        m_root->navigator().remove(dialog);

        host->hideCurrent();
        // Hiding by call gives the room back at once. Below, the snackbar runs out on its own
        // timer, so both changes are polled.
        QCOMPARE(bottomOf(page), full);
        // A snackbar that goes away on its own gives the room back as well.
        host->show(snackbar(u"B"_qs), 10ms);
        QTRY_VERIFY(bottomOf(page) < full);
        QTRY_COMPARE(bottomOf(page), full);
    }
};

// Real widgets, clicks and geometry need a QApplication.
QTEST_MAIN(TestFloatingLayer)
#include "tst_floating_layer.moc"
