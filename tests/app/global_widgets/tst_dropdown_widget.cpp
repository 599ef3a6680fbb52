/*
 * Drives a drop-down with real clicks in a 1024x768 window and checks where its list opens, how
 * far it scrolls, what it reports and what remains after it closes or is deleted. Each test gets a
 * new window and page from init(), puts a control on the page with place() and usually opens it
 * with open(), which returns once the opening animation has completed. The checks then read the
 * list through the control's host and count the entries left in the floating layer.
 */
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/dropdown_widget.h"
#include "support/root_window.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace vn;

using vn::test::RootWindow;

namespace {

// A record without ==, like the city record.
struct City
{
    QString nome;
};

// The order matters: tests rely on the index of an item, such as AM at 2, BA at 4 and MA at 9.
QStringList ufs()
{
    return { u"AC"_qs, u"AL"_qs, u"AM"_qs, u"AP"_qs, u"BA"_qs, u"CE"_qs, u"DF"_qs, u"ES"_qs,
        u"GO"_qs, u"MA"_qs };
}

} // namespace

class TestDropdownWidget : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;
    // Parent of the controls made by place(); init() replaces it together with the window, so a
    // pointer to it must not outlive a test.
    QWidget *m_page = nullptr;

    vn::FloatingLayer *layer() const { return m_root->app().floatingLayer(); }

    // A drop-down of the UFs on the page at `top`.
    AppDropDownWidget<QString> *place(int top, AppDropDownWidget<QString>::Params params = {})
    {
        // A caller that passes neither items nor a hint gets the ten UFs. Passing a hint is the
        // way to ask for an empty list; the hint text itself is replaced just below.
        if (params.items.isEmpty() && params.hint.isEmpty())
            params.items = ufs();
        params.hint = u"UF"_qs;
        auto *dropdown = new AppDropDownWidget<QString>(std::move(params), m_page);
        dropdown->setGeometry(100, top, 200, 32);
        dropdown->show();
        return dropdown;
    }

    void open(vn::DropDownBase *dropdown)
    {
        // Waits for the animation to complete, because positions and scroll values are compared at
        // rest.
        m_root->clickOn(dropdown->closedControl());
        QTRY_COMPARE(
            dropdown->host()->controller()->status(), vn::AnimationController::Status::Completed);
    }

    QRect panelBox(vn::DropDownBase *dropdown) const
    {
        QWidget *panel = dropdown->host()->listPanel();
        QWidget *scroll = dropdown->host()->scrollArea();
        // The visible part of the rows, in page coordinates.
        const auto inPage = [this](const QWidget *w, QPoint p) {
            // Goes through window coordinates because mapFrom() needs an ancestor of the page, and
            // the list need not be a child of the page.
            return m_page->mapFrom(m_page->window(), w->mapTo(w->window(), p));
        };
        const QRect rows(inPage(scroll, QPoint(0, 0)), scroll->size());
        // The panel is cut by 8 pixels on each side, hence 16 off its width and height, and
        // intersected with the scroll area. What remains is the part of the rows that can be seen.
        return rows.intersected(QRect(inPage(panel, QPoint(8, 8)), panel->size() - QSize(16, 16)));
    }

private slots:
    void init()
    {
        m_root = std::make_unique<RootWindow>(true, QSize(1024, 768));
        m_page = new QWidget;
        m_root->navigator().openPage(m_page);
    }
    void cleanup() { m_root.reset(); }

    void direction_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("upward");
        // 768 = top + 32 + 5 + 192 exactly: still downward.
        QTest::newRow("room below") << 100 << false;
        QTest::newRow("exactly the window height") << 539 << false;
        // 540 + 32 + 5 + 192 = 769, one more than the window height, so the list turns upward.
        QTest::newRow("one pixel more") << 540 << true;
        QTest::newRow("near the bottom") << 700 << true;
    }

    void direction()
    {
        QFETCH(int, top);
        QFETCH(bool, upward);
        auto *dropdown = place(top);
        QCOMPARE(dropdown->shownLabel(), u"UF"_qs);
        open(dropdown);
        QCOMPARE(dropdown->host()->opensUpward(), upward);
        const QRect box = panelBox(dropdown);
        QCOMPARE(box.height(), 192);
        QCOMPARE(box.width(), 180);
        // The rows are 180 wide under a control of 200, 10 pixels in on each side: 110 to 289 has
        // the same centre, 199, as 100 to 299.
        QCOMPARE(box.center().x(), QRect(100, top, 200, 32).center().x());
        // QRect::bottom() is the last row of pixels inside, hence the + 1. With top at 700 the box
        // ends at 690; with top at 100 it starts at 142.
        if (upward)
            QCOMPARE(box.bottom() + 1, top - 10);
        else
            QCOMPARE(box.top(), top + 32 + 10);
        QCOMPARE(dropdown->arrowTurn(), 0.5);
    }

    void scrollsToTheChoice_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("scrolled");
        QTest::newRow("nothing chosen") << std::optional<QString>() << 0 << 0;
        QTest::newRow("fifth item") << std::optional<QString>(u"BA"_qs) << 176 << 176;
        // Rows are 44 high, so BA at index 4 sits at 176 and MA at index 9 at 396. Ten rows make
        // 440, of which 192 show, so the scroll bar stops at 248 and MA cannot reach the top.
        QTest::newRow("near the end") << std::optional<QString>(u"MA"_qs) << 396 << 440 - 192;
        QTest::newRow("not among the items") << std::optional<QString>(u"SP"_qs) << 0 << 0;
    }

    void scrollsToTheChoice()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(int, position);
        QFETCH(int, scrolled);
        auto *dropdown = place(100, { .selectedItem = selected });
        QCOMPARE(dropdown->getCorrectScrollPosition(), position);
        // A choice missing from the items, such as SP, is still shown as the label although its
        // scroll position is 0.
        QCOMPARE(dropdown->shownLabel(), selected.value_or(u"UF"_qs));
        open(dropdown);
        QCOMPARE(dropdown->host()->scrollArea()->verticalScrollBar()->value(), scrolled);
    }

    void recordsWithoutEqualityCompareByLabel()
    {
        AppDropDownWidget<City> dropdown({ .items = { { u"Recife"_qs }, { u"Olinda"_qs } },
            .selectedItem = City { u"Olinda"_qs },
            .hint = u"Cidade"_qs,
            .width = 300,
            .itemLabel = [](const City &c) {
                return c.nome;
            } });
        // Olinda is found at index 1 by its label, one row of 44 down. This control is never
        // opened, so it needs no page.
        QCOMPARE(dropdown.getCorrectScrollPosition(), 44);
        QCOMPARE(dropdown.convertSelectedItem(std::nullopt), std::nullopt);
        QCOMPARE(dropdown.convertDropdownItem(City { u"Recife"_qs }), u"Recife"_qs);
    }

    void choosingAReportsItFirst()
    {
        QStringList chosen;
        bool openWhenReported = false;
        // Declared before the call because the callback captures it by reference; it is assigned
        // by the time a click runs the callback.
        AppDropDownWidget<QString> *dropdown = nullptr;
        dropdown = place(100, { .onChanged = [&](const QString &uf) {
            chosen << uf;
            openWhenReported = dropdown->host()->overlayEntry() != nullptr;
            dropdown->setSelectedItem(uf); // the owner keeps the choice
        } });
        open(dropdown);
        // Row names count from zero, so contentDropDown2 is the third item, AM.
        QWidget *row = dropdown->host()->listPanel()->findChild<QWidget *>(u"contentDropDown2"_qs);
        QVERIFY(row);
        m_root->clickOn(row);
        QCOMPARE(chosen, QStringList({ u"AM"_qs }));
        // The choice must be reported while the list still has its overlay entry, before closing
        // removes it.
        QVERIFY(openWhenReported);
        QCOMPARE(dropdown->shownLabel(), u"AM"_qs);
        QTRY_VERIFY(!dropdown->host()->overlayEntry());
        QCOMPARE(layer()->count(), 0);
        QTRY_VERIFY(!dropdown->isOpen());
        QTRY_COMPARE(dropdown->arrowTurn(), 0.0);
    }

    void tapOutsideOnlyCloses_data()
    {
        QTest::addColumn<bool>("onTheControl");
        QTest::newRow("elsewhere") << false;
        QTest::newRow("on the closed control") << true;
    }

    void tapOutsideOnlyCloses()
    {
        QFETCH(bool, onTheControl);
        int changes = 0;
        auto *dropdown = place(100, { .onChanged = [&changes](const QString &) {
            ++changes;
        } });
        open(dropdown);
        // While the list is open, a click on the control itself has to close it like a click
        // elsewhere, without choosing anything. The point 900,700 is far from both the control and
        // its list.
        if (onTheControl)
            m_root->clickOn(dropdown->closedControl());
        else
            m_root->clickAt(QPoint(900, 700));
        QTRY_VERIFY(!dropdown->host()->overlayEntry());
        QCOMPARE(changes, 0);
        QCOMPARE(dropdown->shownLabel(), u"UF"_qs);
        QCOMPARE(layer()->count(), 0);
    }

    void emptyListOpensEmpty()
    {
        auto *dropdown = place(100, { .hint = u"x"_qs });
        open(dropdown);
        QVERIFY(dropdown->host()->overlayEntry());
        // The list still opens and gets an overlay entry, but has no first row.
        QVERIFY(!dropdown->host()->listPanel()->findChild<QWidget *>(u"contentDropDown0"_qs));
        m_root->clickAt(QPoint(900, 700));
        QTRY_VERIFY(!dropdown->host()->overlayEntry());
    }

    void listGoesWithItsOwner()
    {
        auto *dropdown = place(100);
        open(dropdown);
        QCOMPARE(layer()->count(), 1);
        delete dropdown;
        // Checked without waiting: deleting the control must take its entry out of the layer at
        // once.
        QCOMPARE(layer()->count(), 0);
        QTest::qWait(20); // time itself: nothing left behind runs into the deleted control
    }

    void closingListGoesWithItsOwner()
    {
        auto *dropdown = place(100);
        open(dropdown);
        m_root->clickAt(QPoint(900, 700)); // the closing animation starts
        // The entry outlives the click while the list animates shut, which proves that the
        // deletion below happens in the middle of closing.
        QVERIFY(dropdown->host()->overlayEntry());
        delete dropdown;
        QCOMPARE(layer()->count(), 0);
        QTest::qWait(600); // time itself: the animation's time runs out on no control
    }
};

QTEST_MAIN(TestDropdownWidget)
#include "tst_dropdown_widget.moc"
