#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/dialog_panel.h"
#include "support/root_window.h"
#include "support/sync_wait.h"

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

using vn::test::RootWindow;
using vn::test::syncWait;

namespace {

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
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 20) {
            for (int x = 0; x < width(); x += 20)
                painter.fillRect(x, y, 20, 20, QColor::fromHsv((x + 3 * y) % 360, 200, 220));
        }
    }
};

// A page with a text field, to see whether keys or focus leak into it.
struct FieldPage
{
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
        return false;
    }
};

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
    void cleanup() { m_root.reset(); }

    void removeAllAndPushLeavesOnlyTheNewPage()
    {
        vn::Navigator &nav = m_root->navigator();
        QCOMPARE(nav.depth(), 1);
        QPointer<vn::Route> first = nav.top();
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

        QSignalSpy removed(&routeObserver(), &vn::RouteObserver::didRemove);
        QPointer<QWidget> fresh = new QLabel(u"nova"_qs);
        auto freshDone = nav.removeAllAndPush<int>(fresh, u"/home/"_qs);

        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.top()->widget(), fresh.data());
        QCOMPARE(nav.top()->name(), u"/home/"_qs);
        QVERIFY(fresh->isVisible());
        QCOMPARE(removed.count(), 4);
        QVERIFY(!syncWait(std::move(firstDone)).has_value());
        QVERIFY(!syncWait(std::move(dialogADone)).has_value());
        QVERIFY(!syncWait(std::move(pageDone)).has_value());
        QVERIFY(!syncWait(std::move(dialogBDone)).has_value());
        QVERIFY(!freshDone.isReady());
        QTRY_VERIFY(first.isNull() && dialogA.isNull() && page.isNull() && dialogB.isNull());
    }

    void dialogResultReachesTheAwaitingCoroutine()
    {
        vn::Navigator &nav = m_root->navigator();
        QPointer<QWidget> panel = makePanel(u"pergunta"_qs);
        auto flow = doubledAnswer(&nav, panel);
        QVERIFY(panel->isVisible());
        QPointer<vn::Route> route = nav.top();
        bool panelAliveAtCompletion = false;
        connect(
            route, &vn::Route::completed, this, [&] { panelAliveAtCompletion = !panel.isNull(); });
        nav.pop(21);
        QCOMPARE(syncWait(std::move(flow)), 42);
        QVERIFY(panelAliveAtCompletion);
        QTRY_VERIFY(route.isNull() && panel.isNull());

        auto nothing = nav.pushDialog<int>(makePanel(u"nada"_qs));
        nav.pop();
        QVERIFY(!syncWait(std::move(nothing)).has_value());

        auto text = nav.pushDialog<QString>(makePanel(u"texto"_qs));
        nav.pop(u"cancel"_qs);
        QCOMPARE(syncWait(std::move(text)).value(), u"cancel"_qs);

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

        QVERIFY(nav.remove(routeA));
        QCOMPARE(nav.depth(), 2);
        QCOMPARE(nav.top(), routeB.data());
        QVERIFY(b->isVisible());
        QVERIFY(!a->isVisible());
        QVERIFY(!syncWait(std::move(aDone)).has_value());
        QVERIFY(!bDone.isReady());
        QTRY_VERIFY(routeA.isNull());
        QVERIFY(!nav.remove(routeA));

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
        below->setGeometry(0, 0, 300, 300);
        QSignalSpy belowClicked(below, &QPushButton::clicked);
        nav.openPage(page);
        m_root->clickOn(below);
        QCOMPARE(belowClicked.count(), 1);

        auto *panel = new QPushButton(u"painel"_qs);
        panel->setMinimumSize(200, 100);
        QSignalSpy panelClicked(panel, &QPushButton::clicked);
        vn::DialogOptions options;
        options.barrierDismissible = dismissible;
        options.barrierColor = QColor(0xFF, 0x00, 0x00);
        auto done = nav.pushDialog<int>(panel, options);
        QPointer<vn::Route> dialog = nav.top();

        m_root->clickOn(panel);
        QCOMPARE(panelClicked.count(), 1);
        QCOMPARE(nav.top(), dialog.data());
        QCOMPARE(m_root->app().grab().toImage().pixelColor(10, 10), QColor(0xFF, 0x00, 0x00));

        m_root->clickAt(QPoint(10, 10));
        QCOMPARE(belowClicked.count(), 1); // the page below never gets it
        if (dismissible) {
            QCOMPARE(nav.top()->widget(), page);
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
        QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
        text->setText(u"depois"_qs);
        QCoreApplication::sendPostedEvents(&app, QEvent::UpdateRequest);
        const QImage shown
            = screen->grabWindow(app.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, expected());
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
        m_root->pressKey(Qt::Key_A);
        QCOMPARE(ran, QStringList { u"page"_qs });
        QCOMPARE(below.field->text(), u"a"_qs);

        vn::Route *dialog = nav.openDialog(makePanel(u"diálogo"_qs));
        dialog->keys()->bind(Qt::Key_F1, [&ran] { ran << u"dialog 1"_qs; });
        dialog->keys()->bind(Qt::Key_F2, [&ran] { ran << u"dialog F2"_qs; });
        dialog->keys()->bind(Qt::Key_F1, [&ran] { ran << u"dialog 2"_qs; });
        dialog->keys()->bind(Qt::Key_Escape, [&nav] { nav.pop(); });
        dialog->keys()->bind(
            Qt::Key_F3, [&ran] { ran << u"repeat"_qs; }, vn::KeyRepeat::Run);
        ran.clear();
        m_root->pressKey(Qt::Key_F1);
        m_root->pressKey(Qt::Key_A);
        m_root->pressKey(Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(ran, (QStringList { u"dialog 1"_qs, u"dialog 2"_qs }));
        QCOMPARE(below.field->text(), u"a"_qs);

        ran.clear();
        QWindow *window = m_root->app().windowHandle();
        QTest::simulateEvent(window, true, Qt::Key_F2, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(window, true, Qt::Key_F3, Qt::NoModifier, QString(), true);
        QCOMPARE(ran, QStringList { u"repeat"_qs });

        m_root->pressKey(Qt::Key_Escape);
        QCOMPARE(nav.top(), page);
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
        QVERIFY(panel && barrier);
        QVERIFY(!panel->isVisible());
        QCOMPARE(vn::Route::of(panel), nullptr);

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
        QCOMPARE(panel->width(), nav.width() - 200); // this dialog's own options
        secondRoute->keys()->bind(Qt::Key_F2, [&ran] { ran << u"second"_qs; });
        m_root->pressKey(Qt::Key_F1); // the first dialog's keys went with it
        m_root->pressKey(Qt::Key_F2);
        QCOMPARE(ran, QStringList { u"second"_qs });
        m_root->clickAt(QPoint(10, 10));
        QCOMPARE(nav.top(), secondRoute);

        // Moved to another navigator, the panel leaves its barrier, which goes.
        vn::Navigator other;
        other.resize(400, 300);
        other.openPage(new QWidget);
        nav.pop();
        vn::DialogOptions elsewhere;
        elsewhere.keepPanel = true;
        other.openDialog(panel, elsewhere);
        QCOMPARE(panel->parentWidget()->parentWidget(), &other);
        QTRY_VERIFY(barrier.isNull());

        // Deleted between its dialogs, the panel takes its barrier with it.
        other.pop();
        barrier = panel->parentWidget();
        delete panel.data();
        QTRY_VERIFY(barrier.isNull());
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
        options.initialFocus = second;
        nav.openDialog(panel, options);
        QCOMPARE(QApplication::focusWidget(), second);
        for (int i = 0; i < 3; ++i) {
            m_root->pressKey(Qt::Key_Tab);
            QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
        }
        below.field->setFocus(); // a route below cannot take the focus
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));

        nav.pop();
        QCOMPARE(QApplication::focusWidget(), below.field);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
