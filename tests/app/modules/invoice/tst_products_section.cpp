/*
 * Drives the product side of the order page against a test back-office: the group tiles in the
 * header, the search field, the grid and its tiles. One server fixture and one root window are
 * built in initTestCase and shared by the tests; init resets the server and the shared selection,
 * search and pending-item state, and cleanup pops what was opened over the root page. The order
 * notifier and the theme are not part of that reset, so the tests that touch them put them back
 * themselves. On-screen tests open a page, wait until it has settled, send keys or clicks, and
 * then read the result from the global notifiers, from localProducts() or from the requests the
 * server recorded. The others call the helper functions directly or compare images drawn off
 * screen.
 */
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/invoice/components/groups_section.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"
#include "support/widget_probe.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;

using vn::test::syncWait;

namespace {

// Description and unit are derived from the arguments: product(101) is "P101" in unit 1. Unit 2 is
// what tileTexts passes to get a product whose pending quantity is written with decimals.
Produto product(qint64 id, qint64 unit = 1)
{
    return Produto { .id = id, .descricao = u"P%1"_s.arg(id), .unidadeId = unit };
}

// Renders the widget off screen and returns the pixels. The image is sized in device pixels while
// painting stays in widget coordinates, so a 1100 x 340 grid at ratio 2 gives 2200 x 680 pixels
// showing the same area.
QImage drawn(QWidget &widget, qreal pixelRatio = 1)
{
    QImage image(widget.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage holds uninitialised memory. Without the fill, pixels the widget does not paint
    // could differ between two renders that ought to compare equal.
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// Products whose tiles show every part: a long title, price, stock, and the placeholder picture.
QList<Produto> tileProducts()
{
    QList<Produto> products;
    for (qint64 id = 1; id <= 8; ++id) {
        // Number, stock and price grow with the row, so no two tiles carry the same texts: the
        // first is 1013 with stock 2.5 at 10.9, the second 2026 with stock 5 at 21.8.
        products.append(Produto { .id = id * 1013,
            .descricao = u"PRATO EXECUTIVO DA CASA COM ARROZ E FEIJÃO %1"_s.arg(id),
            .estoque = *Decimal::parse(u"2,5") * Decimal(int(id)),
            .valorVenda = *Decimal::parse(u"10,9") * Decimal(int(id)),
            .unidadeId = 1 });
    }
    return products;
}

// A free slot with its status replaced. The order is attached only when an id is given, so a slot
// can be busy with no order behind it, as the card in orderTitles and the slots in
// buttonsFollowTheSlot are.
TableModel slot(qint64 number, int kind, TableStatus status, std::optional<qint64> orderId = {})
{
    TableModel t = TableModel::free(number, kind);
    t.status = status;
    if (orderId)
        t.invoice = Orcamento { .id = orderId };
    return t;
}

} // namespace

class TstProductsSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Built once and kept for the whole run, with its own page at depth 1. Members are destroyed
    // in reverse order of declaration, so the window goes before the server fixture above it.
    std::unique_ptr<test::RootWindow> m_root;
    // The order screen the tests add to, as its page would hand it over.
    OrderScreenInputs m_inputs;
    backoffice::Server &server() { return m_fixture->server(); }

    // Counts the product list requests on record. A test that wants a count of its own calls
    // clearRequests() first, after the query made by opening the section has been answered.
    int productQueries()
    {
        return int(server().requestsTo(u"GET"_s, u"/v2/estoque/produto"_s).size());
    }

    // A section on a page of its own, on top of the root window's navigator.
    ProductsSection *shownSection(TableModel table)
    {
        auto *page = new QWidget;
        auto *box = new QVBoxLayout(page);
        // The section is a child of the page, so the returned pointer is good for as long as the
        // page lives. With the page opened the navigator's depth is 2, and a dialog over it makes
        // 3; the tests use those depths to tell whether a dialog is up.
        auto *section = new ProductsSection(std::move(table), m_inputs, page);
        box->addWidget(section);
        m_root->navigator().openPage(page, u"products"_s);
        return section;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<test::ServerAccessFixture>();
        m_root = std::make_unique<test::RootWindow>(true, QSize(1200, 800));
        // The three decimals are what tileTexts expects in "1.500 X".
        globalNotifier().casasDecimaisQuantidade = 3;
        // The search pause is kept short, and the waits in searchQueriesOncePerPause are chosen
        // around it: 20 falls inside the pause and 150 well past it. Changing this value means
        // changing those waits too.
        globalNotifier().tempoEsperaPesquisaProduto = 60;
        loadFonts();
    }

    // Runs before each test and each data row. The notifiers and m_inputs outlive a test, so
    // whatever one leaves there would be the starting point of the next.
    void init()
    {
        m_fixture->reset();
        localProducts().clearProductList();
        productNotifier().clearState();
        productSelectionNotifier().selectedIndex = -1;
        productSelectionNotifier().escaped = false;
        // searchQueriesOncePerPause ends with "x*" in the field and a multiplier of 3. Later tests
        // count on an empty search and on one unit per tap.
        m_inputs.search().clear();
        m_inputs.quantityMultiplier() = Decimal(1);
    }

    // Also runs after a failed check, which leaves the test function at once, so dialogs and pages
    // may still be open. Popping down to depth 1 leaves the root window's own page in place.
    void cleanup()
    {
        while (m_root->navigator().depth() > 1)
            m_root->navigator().pop();
        // aClosedOrderOnlyWarns reads the current snackbar card, so a card must not outlast the
        // test that raised it.
        kSnackbarKey()->clear();
    }

    // Five products at width 1000 make three columns, so the rows are 0 1 2 and 3 4. Right from 2
    // stays because its row ends there, Down from 1 goes to 1 + 3 = 4, and Down from 2 would need
    // a cell 5 that does not exist.
    void keyboardMovesInTheGrid_data()
    {
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // Plain ints, because a data row's values must have exactly the type declared in
        // addColumn; a bare Qt::Key would not match the int column.
        const int right = Qt::Key_Right, left = Qt::Key_Left, down = Qt::Key_Down, up = Qt::Key_Up;
        QTest::newRow("Right from 2 ends the row") << 5 << 1000 << 2 << right << 2;
        QTest::newRow("Right from 3") << 5 << 1000 << 3 << right << 4;
        QTest::newRow("Right from 4 ends the list") << 5 << 1000 << 4 << right << 4;
        QTest::newRow("Down from 1") << 5 << 1000 << 1 << down << 4;
        QTest::newRow("Down from 2 has no cell below") << 5 << 1000 << 2 << down << 2;
        QTest::newRow("Up from 4") << 5 << 1000 << 4 << up << 1;
        QTest::newRow("Up from 1") << 5 << 1000 << 1 << up << 1;
        QTest::newRow("Left from 3 starts the row") << 5 << 1000 << 3 << left << 3;
        QTest::newRow("Left from 4") << 5 << 1000 << 4 << left << 3;
        QTest::newRow("Left without a selection") << 5 << 1000 << -1 << left << -1;
        QTest::newRow("539 wide is one column") << 5 << 539 << 0 << right << 0;
        QTest::newRow("540 wide is two columns") << 5 << 540 << 0 << right << 1;
        QTest::newRow("one product, one column") << 1 << 2000 << 0 << down << 0;
        QTest::newRow("another key") << 5 << 1000 << 1 << int(Qt::Key_A) << 1;
    }

    void keyboardMovesInTheGrid()
    {
        QFETCH(int, products);
        QFETCH(int, width);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        ProductSelectionNotifier &s = productSelectionNotifier();
        // The starting cell is set before the signal is connected, so only what handleSelection
        // does is counted.
        s.selectedIndex = from;
        int notified = 0;
        auto c = connect(&s, &ProductSelectionNotifier::changed, this, [&] { ++notified; });
        // The return value tells whether the selection moved. It has to agree with the signal: one
        // changed() for a move, none for a key that leaves the selection where it was.
        QCOMPARE(s.handleSelection(key, products, width), to != from);
        disconnect(c);
        QCOMPARE(s.selectedIndex, to);
        QCOMPARE(notified, to != from ? 1 : 0);
    }

    // The widths fit one column per 270, rounded down: 540 gives 2, 539 gives 1 and 1000 gives 3.
    // The result stays at 1 or above, as at width 100, and does not exceed the number of products,
    // so a single product at 3000 gets one column.
    void columnsOfTheGrid()
    {
        QCOMPARE(ProductSelectionNotifier::columns(1000, 5), 3);
        QCOMPARE(ProductSelectionNotifier::columns(539, 5), 1);
        QCOMPARE(ProductSelectionNotifier::columns(540, 5), 2);
        QCOMPARE(ProductSelectionNotifier::columns(3000, 1), 1);
        QCOMPARE(ProductSelectionNotifier::columns(100, 5), 1);
    }

    // A multiplier is a number followed by "*", with a point as its decimal mark. "1,5*" is
    // refused even though Decimal::parse itself takes a comma, as tileTexts shows with "2,5". "0*"
    // does count as a multiplier.
    void multiplierTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("multiplier"); // empty: not a multiplier
        QTest::newRow("3*") << u"3*"_s << u"3"_s;
        QTest::newRow("2.5*") << u"2.5*"_s << u"2.5"_s;
        QTest::newRow("0*") << u"0*"_s << u"0"_s;
        QTest::newRow("1,5*") << u"1,5*"_s << QString();
        QTest::newRow("*") << u"*"_s << QString();
        QTest::newRow("x*") << u"x*"_s << QString();
        QTest::newRow("3") << u"3"_s << QString();
    }

    void multiplierTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, multiplier);
        const std::optional<Decimal> m = multiplierFromText(text);
        // An empty expected text stands for no multiplier at all, so presence is checked first and
        // the value is compared only when there is one.
        QCOMPARE(m.has_value(), !multiplier.isEmpty());
        if (m)
            QCOMPARE(*m, *Decimal::parse(multiplier));
    }

    // Checks the texts the model derives for a tile. A whole stock is written without decimals and
    // a fraction with a point, whatever mark it was parsed from.
    void tileTexts()
    {
        Produto p = product(101);
        p.estoque = 12;
        QCOMPARE(ProductListModel::stockText(p), u"Est. 12"_s);
        p.estoque = Decimal::parse(u"2,5");
        QCOMPARE(ProductListModel::stockText(p), u"Est. 2.5"_s);
        p.descricao.reset();
        QCOMPARE(ProductListModel::titleText(p), u"101 - N/A"_s);
        // With "101 - " in front, sixty letters make 66 characters. The cut to 40 counts that
        // prefix as well.
        p.descricao = QString(60, u'A');
        QCOMPARE(ProductListModel::titleText(p).size(), 40);

        const Produto kilo = product(205, 2);
        QCOMPARE(ProductListModel::pendingText(kilo), QString());
        // Pending lines of the same product are summed: 1 + 0.5 is shown as "1.500 X" for the
        // product in unit 2, and 3 + 0 as "3 X" for the one in unit 1. Before the first add the
        // text is empty.
        localProducts().addProduct(kilo, {}, Decimal(1));
        localProducts().addProduct(kilo, {}, *Decimal::parse(u"0.5"));
        localProducts().addProduct(product(101), {}, Decimal(3));
        localProducts().addProduct(product(101), {}, Decimal(0));
        QCOMPARE(ProductListModel::pendingText(kilo), u"1.500 X"_s);
        QCOMPARE(ProductListModel::pendingText(product(101)), u"3 X"_s);
    }

    // A group's colour is computed from its text, so the two fixed pairs here guard against groups
    // changing colour. groupTileText keeps the first three words of a name and gives "N/A" for a
    // group without one.
    void groupColoursAndTexts()
    {
        QCOMPARE(getColorFromText(u"N/A"_s), QColor(0x3F, 0x72, 0x9F));
        QCOMPARE(getColorFromText(u"abc"_s), QColor(0xD9, 0xB9, 0x67));
        const ProdutoGrupo four { .id = 5, .descricao = u"PIZZAS ESPECIAIS DA CASA"_s };
        QCOMPARE(groupTileText(four), u"PIZZAS ESPECIAIS DA"_s);
        QCOMPARE(groupTileText(ProdutoGrupo { .id = 1 }), u"N/A"_s);
    }

    // Each tile shows its group's whole name, on as many lines as it needs, and every tile at
    // the same size; the colour stays the one of the first three words.
    void groupTilesShowWholeNamesAtOneSize_data()
    {
        QTest::addColumn<bool>("twoRows");
        QTest::newRow("one row") << false;
        QTest::newRow("two rows") << true;
    }

    void groupTilesShowWholeNamesAtOneSize()
    {
        QFETCH(bool, twoRows);
        // The second name has four words, one more than groupTileText keeps, and the last group
        // has no name, so both the full wording and the "N/A" fallback get drawn.
        const QList<ProdutoGrupo> groups { { .id = 1, .descricao = u"BEBIDAS"_s },
            { .id = 2, .descricao = u"PIZZAS ESPECIAIS DA CASA"_s },
            { .id = 3, .descricao = u"SUCOS"_s }, { .id = 4, .descricao = u"SOBREMESAS"_s },
            { .id = 5 } };
        auto *page = new QWidget;
        auto *box = new QVBoxLayout(page);
        auto *section
            = new GroupsSection(slot(7, kTableType, TableStatus::busy, 9), groups, twoRows, page);
        section->setFixedHeight(twoRows ? 170 : 110);
        box->addWidget(section);
        box->addStretch();
        m_root->navigator().openPage(page, u"groups"_s);
        // The lines and their size depend on the tile's final geometry, so the texts are read only
        // once the last tile is visible and has been given its height.
        QTRY_VERIFY(section->tiles().constLast()->isVisible()
            && section->tiles().constLast()->height() > 40);

        QStringList names;
        QList<int> sizes;
        for (GroupTile *tile : section->tiles()) {
            QStringList lines;
            // drawnTexts gives the pieces of text the tile paints. Every piece must start inside
            // the tile, and the pieces joined by spaces must give the whole name back, which shows
            // that wrapping lost no word.
            for (const test::DrawnText &t : test::drawnTexts(tile)) {
                QVERIFY(QRectF(tile->rect()).contains(t.at));
                lines.append(t.text);
                // QFontInfo reports the size really used; QFont::pixelSize() would be -1 for a
                // font set in points.
                sizes.append(QFontInfo(t.font).pixelSize());
            }
            names.append(lines.join(u' '));
        }
        QCOMPARE(names,
            (QStringList { u"BEBIDAS"_s, u"PIZZAS ESPECIAIS DA CASA"_s, u"SUCOS"_s, u"SOBREMESAS"_s,
                u"N/A"_s }));
        QCOMPARE(std::count(sizes.cbegin(), sizes.cend(), sizes.first()), sizes.size());
        QVERIFY(sizes.first() >= 11);
        // The tile shows four words, yet its colour comes from the first three, the same text
        // groupTileText returns.
        QCOMPARE(section->tiles().at(1)->color(), getColorFromText(u"PIZZAS ESPECIAIS DA"_s));
    }

    // A name too long for any size keeps the common size and ends in an ellipsis.
    void groupTileLinesElideWhatDoesNotFit()
    {
        QFont font = currentTheme().textTheme.bodyMedium.font();
        font.setWeight(QFont::Bold);
        font.setPixelSize(12);
        // Two lines of this font fit in a height of 40. The rest of the name has no room, so the
        // second line is the one that carries the ellipsis.
        const QSizeF area(108, 40);
        const QStringList lines = groupTileLines(
            u"PIZZAS ESPECIAIS DA CASA COM BORDA RECHEADA DE CATUPIRY E MUITO QUEIJO"_s, font,
            area);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(u'…'));
        for (const QString &line : lines)
            QVERIFY(QFontMetricsF(font).horizontalAdvance(line) <= area.width());
        // A single word wider than the area is broken between letters. There is height enough here
        // for all the pieces, so joining them gives the word back with nothing added or dropped.
        QCOMPARE(
            groupTileLines(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s, font, QSizeF(60, 100)).join(QString()),
            u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s);
    }

    // Tables and cards are titled by slot number padded to three digits, even with an order: table
    // 5 with order 80 is "MESA 005". A counter sale has slot number 0, so it is titled by its
    // order's id, unpadded, and shows 0 while it has none.
    void orderTitles()
    {
        QCOMPARE(orderTitle(slot(7, kTableType, TableStatus::open)), u"MESA 007"_s);
        QCOMPARE(orderTitle(slot(5, kTableType, TableStatus::busy, 80)), u"MESA 005"_s);
        QCOMPARE(orderTitle(slot(0, kCounterSaleType, TableStatus::busy, 57)), u"BALCÃO 57"_s);
        QCOMPARE(orderTitle(slot(0, kCounterSaleType, TableStatus::open)), u"BALCÃO 0"_s);
        QCOMPARE(orderTitle(slot(15, kCardType, TableStatus::busy)), u"COMANDA 015"_s);
    }

    void groupTilesFilterTheGrid()
    {
        const QList<ProdutoGrupo> groups { { .id = 1, .descricao = u"BEBIDAS"_s },
            { .id = 2, .descricao = u"PRATOS EXECUTIVOS"_s } };
        GroupsSection section(slot(7, kTableType, TableStatus::closing, 9), groups, false);
        section.resize(800, 110); // not shown: the root window stays the active one
        QCOMPARE(section.titleText(), u"MESA 007"_s);
        QCOMPARE(section.statusText(), tableStatusLabel(TableStatus::closing).toUpper());
        // The section is never shown here, so isVisible() would be false for all its children.
        // isVisibleTo() tells whether the button would appear if the section did.
        QVERIFY(section.reopenButton()->isVisibleTo(&section));
        QCOMPARE(section.tiles().size(), 2);

        // Taps toggle the filter: the first chooses group 1, the second goes back to kAllGroups
        // and the third chooses group 1 again.
        GroupTile *drinks = section.tiles().at(0);
        QTest::mouseClick(drinks, Qt::LeftButton);
        QCOMPARE(productNotifier().group(), 1);
        QVERIFY(drinks->isChosen());
        QTest::mouseClick(drinks, Qt::LeftButton);
        QCOMPARE(productNotifier().group(), ProductListNotifier::kAllGroups);
        QTest::mouseClick(drinks, Qt::LeftButton);
        QCOMPARE(productNotifier().group(), 1);

        // The observation typed before the order exists shows at once.
        generalInvoiceNotifier().clearState();
        QCOMPARE(section.observation(), u"OBS: --"_s);
        generalInvoiceNotifier().updateObservacoes(u"sem cebola"_s);
        QCOMPARE(section.observation(), u"OBS: sem cebola"_s);
        // init() does not clear this notifier, so the observation would carry over into later
        // tests.
        generalInvoiceNotifier().clearState();

        // The same section is given a new slot: the reopen button shown while the table was
        // closing has to go once it is busy.
        section.setTable(slot(7, kTableType, TableStatus::busy, 9));
        QVERIFY(!section.reopenButton()->isVisibleTo(&section));
    }

    // The header's "Observação" typed as an operator types it: Shift+Enter breaks the line, Enter
    // confirms. Before the order exists the text waits on the terminal for the order to come;
    // once it exists it is stored in the order on the server.
    void headerObservationTyped_data()
    {
        QTest::addColumn<qint64>("order"); // 0: none yet
        QTest::newRow("before the order") << qint64(0);
        QTest::newRow("order on the server") << qint64(1001);
    }

    void headerObservationTyped()
    {
        QFETCH(qint64, order);
        generalInvoiceNotifier().clearState();
        // A failed check returns from the function early. The guard clears the typed observation
        // on that path too, and on the early return of the row without an order.
        const auto restore = qScopeGuard([] { generalInvoiceNotifier().clearState(); });
        const TableModel table = order ? slot(3, kTableType, TableStatus::busy, order)
                                       : slot(3, kTableType, TableStatus::open);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *section = new GroupsSection(table, {}, false, page);
        column->addWidget(section);
        column->addStretch(1);
        m_root->navigator().openPage(page, u"groups"_s);
        QTRY_VERIFY(section->observationArea()->isVisible());
        m_root->clickOn(section->observationArea());
        // Looks up the top panel afresh at each call, so the same lambda serves to wait for the
        // dialog to open and to close. It gives null for any other panel or title.
        const auto dialog = [this] {
            auto *shown = qobject_cast<ConfirmationDialog *>(test::topPanel(m_root->navigator()));
            return shown && shown->setup().title == u"Observação"_s ? shown : nullptr;
        };
        QTRY_VERIFY(dialog());
        auto *editor = dialog()->findChild<QPlainTextEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        // Cleared once the dialog is up, so the requests looked at below come from the typing and
        // the confirmation alone.
        server().clearRequests();
        QTest::keyClicks(editor, u"sem gelo"_s);
        m_root->pressKey(Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor, u"com canudo"_s);
        const QString typed = u"sem gelo\ncom canudo"_s;
        QCOMPARE(editor->toPlainText(), typed);
        QVERIFY(dialog());
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(!dialog());
        QTRY_COMPARE(section->observation(), u"OBS: "_s + typed);
        const auto puts = server().requestsTo(u"PUT"_s, u"/vendas/venda/%1"_s.arg(order));
        // Without an order the text is kept in the notifier and no PUT is sent. With order 1001
        // exactly one PUT carries it, line break included, and the order held in memory takes the
        // same text.
        if (!order) {
            QCOMPARE(generalInvoiceNotifier().observacoes(), std::optional<QString>(typed));
            QVERIFY(puts.isEmpty());
            return;
        }
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json()["observacoes"], backoffice::Json(typed.toStdString()));
        QCOMPARE(
            generalInvoiceNotifier().table()->invoice->observacoes, std::optional<QString>(typed));
    }

    void searchQueriesOncePerPause()
    {
        auto *section = shownSection(slot(5, kTableType, TableStatus::open));
        // Opening the section loads the list by itself. That query has to be finished before the
        // record is cleared, or it would be counted with the search's own.
        QTRY_COMPARE(section->areaState(), u"grid"_s);
        server().clearRequests();

        section->searchField()->setFocus();
        // The keys go to the focus proxy, the inner widget that really takes the typing. Four
        // letters typed in a row must end in one query holding the whole word.
        QTest::keyClicks(section->searchField()->focusProxy(), u"suco"_s);
        QTest::qWait(20); // time itself: within the pause the search waits for
        QCOMPARE(productQueries(), 0);
        QTRY_COMPARE(productQueries(), 1);
        QCOMPARE(server().requestsTo(u"GET"_s, u"/v2/estoque/produto"_s).first().query,
            u"inativo=false&Top=100&Filtro=suco"_s);
        QTRY_COMPARE(section->areaState(), u"grid"_s);
        QCOMPARE(section->model()->rowCount(), 2);

        // Digits never query: they are a product number for Enter.
        m_inputs.search().clear();
        // Emptying the field is a change of search as well and queries the full list. It is waited
        // for here so that the count of 2 is settled before the digits are typed.
        QTRY_COMPARE(productQueries(), 2);
        QTest::keyClicks(section->searchField()->focusProxy(), u"123"_s);
        QTest::qWait(150); // time itself: past the pause after which a search queries
        QCOMPARE(productQueries(), 2);

        // A multiplier is taken and the field emptied.
        m_inputs.search().clear();
        QTest::keyClicks(section->searchField()->focusProxy(), u"3*"_s);
        QCOMPARE(m_inputs.quantityMultiplier(), Decimal(3));
        QCOMPARE(m_inputs.search().text(), QString());
        // "x*" is not a multiplier, so the text stays in the field and the 3 taken before is kept.
        QTest::keyClicks(section->searchField()->focusProxy(), u"x*"_s);
        QCOMPARE(m_inputs.search().text(), u"x*"_s);
        QCOMPARE(m_inputs.quantityMultiplier(), Decimal(3));
    }

    void gridStates()
    {
        // The search is set before the section exists, so its very first load already finds
        // nothing. The second search is made with the product route answering 500, which must show
        // as "error" and not as "empty".
        productNotifier().updateSearch(u"nada disso"_s);
        auto *section = shownSection(slot(5, kTableType, TableStatus::open));
        QTRY_COMPARE(section->areaState(), u"empty"_s);
        server().override(
            backoffice::Override::error(u"GET"_s, u"/v2/estoque/produto"_s, 500, u"falhou"_s));
        productNotifier().updateSearch(u"outra"_s);
        QTRY_COMPARE(section->areaState(), u"error"_s);
    }

    // Each tile gets its picture: the product's image from the image route, the placeholder for a
    // product without one.
    void tilesShowTheirPictures()
    {
        // Stored before the section opens, so that the pictures are requested from the test
        // server.
        syncWait(Memory1::write(Keys::imageRoute, m_fixture->backoffice().baseUrl()));
        auto *section = shownSection(slot(5, kTableType, TableStatus::open));
        QTRY_COMPARE(section->areaState(), u"grid"_s);
        ProductListModel *model = section->model();
        const auto picture = [model](int row) {
            return model->index(row).data(ProductListModel::PictureRole).value<QPixmap>();
        };
        // The macro evaluates its expression again at each try, so the lambda is called in place
        // and walks the rows anew. A row's pixmap is null until its picture has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int row = 0; row < model->rowCount(); ++row) {
                    if (picture(row).isNull())
                        return false;
                }
                return true;
            }(),
            10000);
        const QImage placeholder = Assets::images::placeholder.image().toImage();
        for (int row = 0; row < model->rowCount(); ++row) {
            const Produto &p = model->products().at(row);
            // Checks both directions: a product without an image must show the placeholder, and
            // one with an image must show something else.
            QCOMPARE(picture(row).toImage() == placeholder, !p.imagemGuid.has_value());
        }
        syncWait(Memory1::remove(Keys::imageRoute));
    }

    // Transferring is offered for a busy table only. Tables get "Voltar"; a counter sale gets
    // "Estacionado" while open, to fetch a parked order, and "Estacionar" once busy, to park its
    // own.
    void buttonsFollowTheSlot_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("busy table")
            << kTableType << TableStatus::busy
            << QStringList { u"Térmica"_s, u"Impressão"_s, u"Transferir"_s, u"Voltar"_s };
        QTest::newRow("open table") << kTableType << TableStatus::open
                                    << QStringList { u"Térmica"_s, u"Impressão"_s, u"Voltar"_s };
        QTest::newRow("open counter")
            << kCounterSaleType << TableStatus::open
            << QStringList { u"Térmica"_s, u"Impressão"_s, u"Estacionado"_s };
        QTest::newRow("busy counter")
            << kCounterSaleType << TableStatus::busy
            << QStringList { u"Térmica"_s, u"Impressão"_s, u"Estacionar"_s };
    }

    void buttonsFollowTheSlot()
    {
        QFETCH(int, kind);
        QFETCH(TableStatus, status);
        QFETCH(QStringList, shown);
        // No order id is passed, so the buttons are decided here by kind and status alone.
        ProductsSection section(slot(kind == kCounterSaleType ? 0 : 5, kind, status), m_inputs);
        QStringList visible;
        for (const QString &text : { u"Térmica"_s, u"Impressão"_s, u"Transferir"_s,
                 u"Estacionado"_s, u"Estacionar"_s, u"Voltar"_s }) {
            // button() gives null for a button the section does not have. The result follows the
            // order of this list, not the layout, so the expected lists must be written in the
            // same order.
            if (section.button(text))
                visible << text;
        }
        QCOMPARE(visible, shown);
    }

    void tilesAddAndRemoveAndTheKeyboardSelects()
    {
        productNotifier().updateGroup(1);
        auto *section = shownSection(slot(5, kTableType, TableStatus::busy, 3));
        QTRY_COMPARE(section->areaState(), u"grid"_s);
        ProductGridView *grid = section->grid();
        const int count = section->model()->rowCount();
        // The keyboard part below steps from the first product to the second.
        QVERIFY(count >= 2);

        // A tap adds; the tile then shows the pending quantity.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0).center());
        QTRY_COMPARE(localProducts().productList().size(), 1);
        QCOMPARE(
            section->model()->index(0).data(ProductListModel::PendingRole).toString(), u"1 X"_s);

        // Keys: the first product, Right, Enter adds the second.
        m_inputs.productsFocus().requestFocus();
        productSelectionNotifier().select(0);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(productSelectionNotifier().selectedIndex, 1);
        QTest::keyClick(grid, Qt::Key_F1); // taken by the grid, nothing happens
        QTest::keyClick(grid, Qt::Key_Return);
        // Enter adds the selected product and drops the selection, so a second Enter would not
        // find it still selected. The new item goes to the end of the pending list, which is why
        // it is looked up at index 1.
        QCOMPARE(productSelectionNotifier().selectedIndex, -1);
        QTRY_COMPARE(localProducts().productList().size(), 2);
        QCOMPARE(
            localProducts().productList().at(1).product.id, section->model()->products().at(1).id);
        // The add ends with the focus in the search field.
        QTRY_COMPARE(m_root->navigator().depth(), 2);
        QTRY_VERIFY(m_inputs.searchFocus().hasFocus());

        // Escape drops the selection and hands the focus to the search field.
        m_inputs.productsFocus().requestFocus();
        productSelectionNotifier().select(0);
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(productSelectionNotifier().selectedIndex, -1);
        // The flag is what sets this apart from a selection dropped by Enter or never made; init()
        // puts it back to false.
        QVERIFY(productSelectionNotifier().escaped);
        QTRY_VERIFY(m_inputs.searchFocus().hasFocus());

        // A secondary click asks, then removes.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->cellRect(0).center());
        // Depth 3 means the question is open over the page. The item is removed only after Return
        // confirms it, leaving one of the two pending.
        QTRY_COMPARE(m_root->navigator().depth(), 3);
        m_root->pressKey(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), 1);
    }

    void aClosedOrderOnlyWarns()
    {
        auto *section = shownSection(slot(5, kTableType, TableStatus::closed, 3));
        QTRY_COMPARE(section->areaState(), u"grid"_s);
        ProductGridView *grid = section->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0).center());
        // Read without waiting: the warning is raised while the click is being handled.
        auto *card = qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
        QVERIFY(card);
        QCOMPARE(card->title(), u"Esse orçamento não permite edição"_s);
        QCOMPARE(card->message(), u"Verifique o status antes de editar"_s);
        QTest::qWait(50); // time itself: an add would have landed by now
        QVERIFY(localProducts().productList().isEmpty());
    }

    // The tiles keep what they drew before (backgrounds, pictures, laid-out texts); after each
    // change a grid that drew before shows what a grid drawing for the first time shows.
    void tilesRedrawWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("selection") << u"selection"_s;
        QTest::newRow("pending quantity") << u"pending"_s;
        QTest::newRow("dark theme") << u"theme"_s;
        QTest::newRow("narrower grid") << u"width"_s;
        QTest::newRow("pixel ratio 2") << u"ratio"_s;
    }

    void tilesRedrawWhatChanged()
    {
        QFETCH(QString, change);
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // Fills the model and waits for the last tile's picture. One arriving between two renders
        // would change the image for a reason other than the change under test.
        const auto shown = [](ProductListModel &model) {
            model.setProducts(tileProducts());
            QTRY_VERIFY(!model.index(model.rowCount() - 1)
                             .data(ProductListModel::PictureRole)
                             .value<QPixmap>()
                             .isNull());
        };
        ProductListModel model;
        shown(model);
        ProductGridView grid(&model, &m_inputs);
        grid.resize(1100, 340);
        // Starts on tile 1 so that the "selection" row, moving to tile 4, has an old mark to erase
        // as well as a new one to draw.
        productSelectionNotifier().select(1);
        const QImage before = drawn(grid);

        qreal ratio = 1;
        if (change == u"selection")
            productSelectionNotifier().select(4);
        else if (change == u"pending")
            localProducts().addProduct(model.products().at(1), std::nullopt, Decimal(2));
        else if (change == u"theme")
            applyTheme(*app, appDarkTheme());
        else if (change == u"width")
            grid.resize(700, 340);
        else
            ratio = 2;
        const QImage after = drawn(grid, ratio);

        // This model and grid are made after the change and have drawn nothing before, but they
        // read the same selection, pending items and theme. Their image is therefore what the used
        // grid should show.
        ProductListModel freshModel;
        shown(freshModel);
        ProductGridView fresh(&freshModel, &m_inputs);
        fresh.resize(grid.size());
        const QImage expected = drawn(fresh, ratio);
        // Put back before the checks, since a failing one would leave the function with the dark
        // theme still applied to the application.
        applyTheme(*app, appLightTheme());
        // The change must alter the picture at all; otherwise the comparison below would pass for
        // a grid that simply repeated its old drawing.
        QVERIFY(after != before);
        QCOMPARE(after, expected);
    }

    // A tile's text, laid out once and drawn from the layout, looks as the painter draws it.
    void tileTextDrawsAsThePainter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<int>("flags");
        const TextTheme &fonts = AppTypography::textTheme;
        QFont title = fonts.bodyMedium.font();
        title.setWeight(QFont::DemiBold);
        const QFont detail = fonts.bodySmall.font();
        QFont bold = detail;
        bold.setWeight(QFont::Bold);
        QFont odd = appFont(kInter, 13, QFont::Normal);
        const int wrapped = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
        // Room for exactly three lines of the title font, so a longer title is cut there. The
        // detail texts get a box one line high.
        const qreal titleHeight = QFontMetricsF(title).lineSpacing() * 3;
        const qreal line = QFontMetricsF(detail).height();
        QTest::newRow("title cut after three lines")
            << u"1013 - PRATO EXECUTIVO DA CASA COM ARROZ E FEIJÃO"_s << title
            << QSizeF(150, titleHeight) << wrapped;
        QTest::newRow("short title") << u"7 - X"_s << title << QSizeF(150, titleHeight) << wrapped;
        QTest::newRow("title with a line break")
            << u"12 - SUCO\nDE LARANJA"_s << title << QSizeF(150, titleHeight) << wrapped;
        QTest::newRow("word longer than the line") << u"55 - ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG"_s
                                                   << title << QSizeF(150, titleHeight) << wrapped;
        QTest::newRow("price at the left") << u"R$ 1.032,90"_s << detail << QSizeF(150, line)
                                           << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("stock in the middle") << u"Est. 12.5"_s << detail << QSizeF(150, line)
                                             << int(Qt::AlignHCenter | Qt::AlignVCenter);
        QTest::newRow("pending at the right")
            << u"1.500 X"_s << bold << QSizeF(150, line) << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("wider than its box")
            << u"Est. 123456789012345"_s << detail << QSizeF(60, line)
            << int(Qt::AlignRight | Qt::AlignVCenter);
        // Fractional width and height bring out differences in rounding between the two ways of
        // drawing.
        QTest::newRow("another font, fractional box")
            << u"Uma linha e outra linha e mais outra"_s << odd << QSizeF(97.5, 40.25) << wrapped;
        QTest::newRow("empty") << QString() << detail << QSizeF(150, line)
                               << int(Qt::AlignLeft | Qt::AlignVCenter);
    }

    void tileTextDrawsAsThePainter()
    {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(QSizeF, box);
        QFETCH(int, flags);
        const QPointF at(12, 7);
        // Both drawings go through the same image size, background, render hint, font and pen, so
        // a differing pixel can only come from how the text itself was laid out or placed.
        const auto paint = [&](const std::function<void(QPainter &)> &draw) {
            QImage image(200, 90, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(font);
            painter.setPen(QColor(0x29, 0x29, 0x29));
            draw(painter);
            return image;
        };
        const QImage expected
            = paint([&](QPainter &p) { p.drawText(QRectF(at, box), flags, text); });
        // The layout takes the font back from the painter, which has resolved it for the image
        // being drawn on, so that it measures with the same font drawText uses.
        const QImage laid
            = paint([&](QPainter &p) { TileText(text, p.font(), box, flags).draw(&p, at); });
        QCOMPARE(laid, expected);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because a Q_OBJECT class declared in a .cpp needs its generated code in the same translation
// unit.
QTEST_MAIN(TstProductsSection)
#include "tst_products_section.moc"
