// The tables and cards services against the back-office: the requests they send, the slots they
// build from the replies and the failures they let through or turn into texts.
#include "app/bootstrap/routes.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/error_map.h"
#include "app/modules/card/repository/card_repository.h"
#include "app/modules/tables/repository/tables_respository.h"
#include "app/modules/tables/tables_controller.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

// Holds its own copies of a request's parts, so a list taken from sent() can still be read after
// the server's log is cleared.
struct Sent
{
    QString method;
    QString path;
    // Kept percent-encoded and without the leading question mark; lines() puts the mark back.
    QString query;
    QByteArray body;
};

// Turns a status into a word so that a failed comparison prints something readable. The switch has
// no default, so a value outside the four cases falls through to the empty string at the end.
QString statusName(TableStatus status)
{
    switch (status) {
    case TableStatus::open:
        return u"open"_s;
    case TableStatus::busy:
        return u"busy"_s;
    case TableStatus::closing:
        return u"closing"_s;
    case TableStatus::closed:
        return u"closed"_s;
    }
    return {};
}

// "7 busy", "3 closing", one word a slot.
QStringList describe(const QList<TableModel> &found, bool onlyOccupied = true)
{
    // Keeps the order of the slots, so comparing the result checks the sorting too. With the
    // default argument the open slots are left out: a grid of 30 tables with three in use comes
    // down to three entries.
    QStringList out;
    for (const TableModel &s : found) {
        if (!onlyOccupied || s.status != TableStatus::open)
            out.append(QString::number(s.number) + u' ' + statusName(s.status));
    }
    return out;
}

// The text of what a task threw, or "" when it did not.
template<typename T> QString failureOf(QCoro::Task<T> task)
{
    // Only vn::Error is turned into text; another exception type leaves this function. An error
    // with an empty text would look the same as success, so callers that expect a failure check
    // that the result is not empty.
    try {
        // A QCoro task can be moved but not copied, hence the move. The value it yields is
        // dropped, since only the failure matters here.
        syncWait(std::move(task));
    } catch (const vn::Error &e) {
        return e.text();
    }
    return {};
}

} // namespace

// Runs the real controllers and repositories against one local server that lives for the whole
// run. A test usually prepares the server's state with addOrder() or an override, drives the
// coroutine with syncWait(), then compares the logged requests and the returned slots. Many
// expected values rest on the seed that the fixture restores before each test, so changing the
// seed changes them too.
class TestTablesServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    // Usable only once initTestCase() has built the fixture, as the pointer is null until then.
    backoffice::Server &server() { return m_fixture->server(); }
    backoffice::State &state() { return server().state(); }

    // Every request of the terminal since the last reset, but the token's.
    QList<Sent> sent()
    {
        // Reads the whole log again on each call, so requests add up over a test unless
        // clearRequests() comes in between.
        QList<Sent> out;
        for (const auto &r : server().requests()) {
            if (r.path != u"/autenticar")
                out.append({ r.method, r.path, r.query, r.body });
        }
        return out;
    }
    // Gives one string a request, such as "GET /path?query", in the order sent. Comparing the full
    // list therefore also proves that nothing else was requested; bodies have to be checked
    // through sent().
    QStringList lines()
    {
        QStringList out;
        for (const Sent &s : sent())
            out.append(s.method + u' ' + s.path + (s.query.isEmpty() ? QString() : u'?' + s.query));
        return out;
    }

    // Puts an order straight into the server's state, so it leaves no request in the log. A lock
    // of 1 makes the slot busy and 2 makes it closing; a situacao of 1 is what the grids ask for
    // and 2 what the history asks for. The number is text so that tests can store padded or
    // unreadable ones like "051" or "x9". Returns the new order's id.
    qint64 addOrder(qint64 kind, const QString &numeroMesa, qint64 lock = 1, qint64 situacao = 1)
    {
        Json values { { "tipoPedido", kind }, { "numeroMesa", numeroMesa.toStdString() },
            { "situacao", situacao }, { "situacaoBloqueio", lock }, { "empresaId", 1 },
            { "dataEmissao", "2024-05-02T10:00:00" }, { "horaEmissao", "10:00" } };
        // Both dates of such an order fall on 2 May 2024, the day the last search in
        // historySlots() asks for.
        if (situacao == 2)
            values["dataFaturamento"] = "2024-05-02T11:00:00";
        return state().addOrcamento(values)["id"].get<qint64>();
    }

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase()
    {
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        vn::routes(); // the page table registers the order module, which creates a join's order
    }
    // Qt Test calls this before every test and again before each data row, so rows don't build on
    // each other's orders or requests.
    void init()
    {
        // Comes before the writes below, so that they are made on the freshly reset fixture. The
        // values written return in the expected requests: company 1 as empresaId, employee 4 as
        // vendedorId or usuarioId, account 2 as ContaCorrenteId.
        m_fixture->reset();
        syncWait(Memory1::write(Keys::companyId, 1));
        syncWait(Memory1::write(Keys::employeeId, 4));
        syncWait(Memory1::write(Keys::employeeIdAccountId, 2));
        // Puts the optional settings back to unset, because tests write them: tableGrid() stores
        // 50 tables, cardGrid() a card total. The row "unset: 30" counts on no value being there.
        syncWait(Memory1::remove(Keys::totalTables));
        syncWait(Memory1::remove(Keys::totalCards));
        syncWait(Memory1::remove(Keys::isFixedCardAmount));
        syncWait(Memory1::remove(Keys::pedidoTaxaServico));
    }

    // --- Tables ---

    void tableGrid_data()
    {
        // An empty optional means the key is not written at all, which is how the default of 30 is
        // reached.
        QTest::addColumn<std::optional<int>>("stored"); // Keys.totalTables
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        QTest::newRow("unset: 30") << std::optional<int>() << u"Top=30&Skip=0"_s << 30;
        QTest::newRow("50") << std::optional<int>(50) << u"Top=50&Skip=0"_s << 50;
    }

    // Checks that the grid has a slot for every number from 1 to the total, whether or not the
    // table has an order, and that orders outside that range are dropped without an error.
    void tableGrid()
    {
        QFETCH(std::optional<int>, stored);
        QFETCH(QString, query);
        QFETCH(int, count);
        if (stored)
            syncWait(Memory1::write(Keys::totalTables, *stored));
        // Seed: 3 busy, 7 busy, 12 closing. Added: a second order on 7 (it wins), orders on 51,
        // on "abc" and on "000" (none shown).
        const qint64 later7 = addOrder(5, u"7"_s, 2);
        // 51 lies just above the larger grid of 50, so it is out of range in both rows. "abc" is
        // no number, and "000" reads as 0, below the first slot.
        addOrder(5, u"051"_s);
        addOrder(5, u"abc"_s);
        addOrder(5, u"000"_s);
        const QList<TableModel> found = syncWait(TablesController::fetchTables());
        QCOMPARE(lines(),
            QStringList { u"GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&"_s + query });
        QCOMPARE(found.size(), count);
        // The slot at index i carries number i + 1 with no gaps; other tests rely on this when
        // they pick a table by index.
        for (int i = 0; i < count; ++i)
            QCOMPARE(found.at(i).number, qint64(i + 1));
        // Table 7 is busy in the seed and the added order has lock 2. The reply is sorted by
        // rising id, so the later order comes last and its "closing" replaces "busy".
        QCOMPARE(describe(found), (QStringList { u"3 busy"_s, u"7 closing"_s, u"12 closing"_s }));
        const TableModel &seven = found.at(6);
        QCOMPARE(seven.invoice->id, std::optional<qint64>(later7));
        QCOMPARE(seven.invoiceType, std::optional<int>(5));
        // A free table has neither order nor total, yet its type is still set to 5.
        const TableModel &free = found.at(0);
        QVERIFY(!free.invoice);
        QVERIFY(!free.total);
        QCOMPARE(free.invoiceType, std::optional<int>(5));
        // Index 11 is table 12. The total is the sum of two amounts, 104.6 + 10.46 = 115.06, and
        // not the first one alone.
        QCOMPARE(found.at(11).total, std::optional(Decimal::fromDouble(104.6 + 10.46)));
    }

    void pagedTables()
    {
        // Pages count from 0: page 2 with 10 a page skips 2 * 10 = 20 orders.
        syncWait(TablesRespository::getCurrentTables(2, 10));
        QCOMPARE(lines().value(0),
            u"GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=10&Skip=20"_s);
    }

    // The count is of distinct table numbers, not of orders. The seed's 3, 7 and 12 give three;
    // the second order on 7 adds nothing, and neither "xyz" nor 100000 is counted.
    void openTablesCount()
    {
        addOrder(5, u"7"_s); // the same table again
        addOrder(5, u"xyz"_s);
        addOrder(5, u"100000"_s);
        QCOMPARE(syncWait(TablesRespository::getOpenTablesNumber()), 3);
        QCOMPARE(lines(),
            QStringList {
                u"GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=99999&Skip=0"_s });
    }

    void findTable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<bool>("withOrder");
        QTest::newRow("closing 12")
            << u"12"_s << u"NumeroMesa=12"_s << u"closing"_s << qint64(12) << true;
        // The text goes out as typed, with its zeros, while the slot that comes back carries the
        // plain number 7.
        QTest::newRow("busy, typed padded")
            << u"007"_s << u"NumeroMesa=007"_s << u"busy"_s << qint64(7) << true;
        // A table without an order is not a failure: the slot comes back open, with its number
        // read from the typed text.
        QTest::newRow("free") << u"21"_s << u"NumeroMesa=21"_s << u"open"_s << qint64(21) << false;
        // A bare plus sign in a query can be read as a space, so it must go out as %2B. The text
        // is no whole number, so the slot gets number 0.
        QTest::newRow("plus escaped")
            << u"1+1"_s << u"NumeroMesa=1%2B1"_s << u"open"_s << qint64(0) << false;
        // Unescaped, this text would end the number at 3 and add a second Situacao to the request.
        QTest::newRow("ampersand escaped") << u"3&Situacao=2"_s << u"NumeroMesa=3%26Situacao%3D2"_s
                                           << u"open"_s << qint64(0) << false;
    }

    void findTable()
    {
        QFETCH(QString, typed);
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(qint64, number);
        QFETCH(bool, withOrder);
        const TableModel slot = syncWait(TablesRespository::findTable(typed));
        QCOMPARE(lines(),
            QStringList { u"GET /vendas/venda?"_s + query + u"&Situacao=1&TipoPedido=5"_s });
        QCOMPARE(statusName(slot.status), status);
        QCOMPARE(slot.number, number);
        QCOMPARE(bool(slot.invoice), withOrder);
        // Here the type is set only when no order was found, unlike the grid, which sets 5 in both
        // cases. The total stays empty even with an order.
        QCOMPARE(slot.invoiceType, withOrder ? std::nullopt : std::optional<int>(5));
        QVERIFY(!slot.total);
    }

    // Goes from a closing table back to a busy one: the order's lock must be 1 again afterwards.
    void reopenTable()
    {
        syncWait(TablesRespository::openTable(
            TableModel { .status = TableStatus::closing, .number = 12, .invoiceType = 5 }));
        const QList<Sent> s = sent();
        QCOMPARE(s.size(), 1);
        QCOMPARE(
            s.first().method + u' ' + s.first().path, u"POST /mobile/12/solicitarReabertura"_s);
        // The path carries the bare number 12, while the body carries it as text padded to three
        // digits, "012". The comparison is on raw bytes, so the order of the keys counts as well.
        QCOMPARE(s.first().body, QByteArray(R"({"numeroMesa":"012","tipoPedido":5})"));
        QCOMPARE(state().orcamento(1003)->value("situacaoBloqueio", 0), 1);
    }

    // An empty line stands for a row in which nothing may be sent.
    void closeRequests_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<qint64>("orderId"); // 0: no order
        QTest::addColumn<bool>("companySet");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("table")
            << qint64(5) << qint64(3) << qint64(1001) << true
            << u"POST /mobile/3/solicitarFechamento"_s
            << QByteArray(
                   R"({"incluirTaxaServico":true,"tipoPedido":5,"numeroMesa":"003","empresaId":1})");
        // The company key is removed for this row, yet the body must still say company 1, the
        // value used when none is stored.
        QTest::newRow("card, company unset")
            << qint64(4) << qint64(15) << qint64(1010) << false
            << u"POST /mobile/15/solicitarFechamento"_s
            << QByteArray(
                   R"({"incluirTaxaServico":true,"tipoPedido":4,"numeroMesa":"015","empresaId":1})");
        // Type 2 is confirmed through its order id, 1020, and not through a slot number, which is
        // why the number is 0 and the address differs from the other rows.
        QTest::newRow("counter sale")
            << qint64(2) << qint64(0) << qint64(1020) << true
            << u"POST /vendas/venda/1020/confirmar"_s
            << QByteArray(
                   R"({"orcamentoId":1020,"vendedorId":4,"empresaId":1,"planoPagamentoId":1,"tituloId":1})");
        QTest::newRow("counter sale without order")
            << qint64(2) << qint64(0) << qint64(0) << true << QString() << QByteArray();
    }

    void closeRequests()
    {
        QFETCH(qint64, kind);
        QFETCH(qint64, number);
        QFETCH(qint64, orderId);
        QFETCH(bool, companySet);
        QFETCH(QString, line);
        QFETCH(QByteArray, body);
        // init() has already stored a company, so this row has to take it away again.
        if (!companySet)
            syncWait(Memory1::remove(Keys::companyId));
        TableModel slot { .status = TableStatus::busy, .number = number, .invoiceType = kind };
        // An order id of 0 leaves the slot without an invoice, which the last row needs.
        if (orderId)
            slot.invoice = Orcamento { .id = orderId, .situacaoBloqueio = 1 };
        // Must exist before the call, since the line it looks for is written during it.
        vn::test::LogCapture log;
        syncWait(TablesRespository::closeTable(slot));
        const QList<Sent> s = sent();
        // Closing a type 2 slot without an order returns normally: the only trace is the log line,
        // with no exception and no request.
        if (line.isEmpty()) {
            QVERIFY(s.isEmpty());
            QVERIFY(log.contains(u"[closeTable]>> cant confirm null invoice"_s));
            return;
        }
        QCOMPARE(s.size(), 1);
        QCOMPARE(s.first().method + u' ' + s.first().path, line);
        QCOMPARE(s.first().body, body);
        // Whichever address was used, the order on the server ends up with lock 2. The default of
        // 0 makes a missing field fail the comparison.
        QCOMPARE(state().orcamento(orderId)->value("situacaoBloqueio", 0), 2);
    }

    // Only the missing closing report counts as closed; every other failure reaches the caller.
    void closeFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("thrown"); // the start of the text thrown
        // This failure is marked by the "ignore-" at the start of its text.
        QTest::newRow("closing report missing")
            << u"report"_s << u"ignore-relatorio de fechamento não configurado"_s;
        // The reply is plain text with no message to take out, so the message is null. A dropped
        // connection gives a text with the same start.
        QTest::newRow("server error") << u"500"_s << u"{message: null, debugMessage: "_s;
        // Here the server's own message has to come through in the text.
        QTest::newRow("refusal") << u"refused"_s << u"{message: Mesa ocupada por outro terminal"_s;
        QTest::newRow("no server") << u"down"_s << u"{message: null, debugMessage: "_s;
    }

    void closeFailures()
    {
        QFETCH(QString, how);
        QFETCH(QString, thrown);
        const QString path = u"/mobile/3/solicitarFechamento"_s;
        // The missing report is a setting of the server's state, so its normal handler produces
        // the error. The other cases replace the reply for this one method and path.
        if (how == u"report")
            state().closingReportConfigured = false;
        else if (how == u"500")
            server().override(backoffice::Override::text(u"POST"_s, path, 500, u"falha"_s));
        else if (how == u"refused")
            server().override(backoffice::Override::error(
                u"POST"_s, path, 409, u"Mesa ocupada por outro terminal"_s));
        else
            server().override(backoffice::Override::drop(u"POST"_s, path));
        const QString text = failureOf(TablesRespository::closeTable(
            TableModel { .invoice = Orcamento { .id = 1001, .situacaoBloqueio = 1 },
                .status = TableStatus::busy,
                .number = 3,
                .invoiceType = 5 }));
        // Only the start is compared, because the rest of the text is not fixed by these rows. The
        // whole text is printed on failure.
        QVERIFY2(text.startsWith(thrown), qPrintable(text));
        if (how != u"report")
            QVERIFY(!text.startsWith(u"ignore-"));
    }

    void joinRequests_data()
    {
        QTest::addColumn<qint64>("destination");
        QTest::addColumn<QList<qint64>>("sources");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QByteArray>("body");
        const QString join = u"POST /vendas/venda/juncaoPedido"_s;
        QTest::newRow("busy destination")
            << qint64(3) << QList<qint64> { 7 } << QStringList { join }
            << QByteArray(
                   R"({"tipoPedido":5,"mesaDestino":3,"mesasOrigem":[7],"empresaId":1,"usuarioId":4})");
        // An empty list of sources is still sent to the server rather than stopped beforehand.
        QTest::newRow("no sources")
            << qint64(3) << QList<qint64> {} << QStringList { join }
            << QByteArray(
                   R"({"tipoPedido":5,"mesaDestino":3,"mesasOrigem":[],"empresaId":1,"usuarioId":4})");
        // Table 4 has no order to join into, so one is created first, after looking up the open
        // movement for company 1, employee 4 and account 2. The sources keep the order in which
        // they were chosen, 7 before 3.
        QTest::newRow("free destination: its order first")
            << qint64(4) << QList<qint64> { 7, 3 }
            << QStringList { u"GET /financeiro/movimento/movimentoAberto?EmpresaId=1&FuncionarioId=4&ContaCorrenteId=2"_s,
                   u"POST /vendas/venda"_s, join }
            << QByteArray(
                   R"({"tipoPedido":5,"mesaDestino":4,"mesasOrigem":[7,3],"empresaId":1,"usuarioId":4})");
    }

    void joinRequests()
    {
        QFETCH(qint64, destination);
        QFETCH(QList<qint64>, sources);
        QFETCH(QStringList, requests);
        QFETCH(QByteArray, body);
        // joinTables() takes whole slots, so they are read from the server first. That read is
        // then cleared from the log, leaving just the requests of the join to compare.
        const QList<TableModel> grid = syncWait(TablesRespository::getCurrentTables(0, 30));
        server().clearRequests();
        QList<TableModel> from;
        // Table n sits at index n - 1 because the grid starts at 1 and has no gaps.
        for (qint64 n : sources)
            from.append(grid.at(n - 1));
        syncWait(TablesRespository::joinTables(grid.at(destination - 1), from));
        QCOMPARE(lines(), requests);
        // The join is the last request in every row, also when the destination's order had to be
        // created first.
        QCOMPARE(sent().constLast().body, body);
        // The sources' orders went onto the destination's.
        const QList<TableModel> after = syncWait(TablesRespository::getCurrentTables(0, 30));
        QCOMPARE(after.at(destination - 1).status, TableStatus::busy);
        for (qint64 n : sources)
            QCOMPARE(after.at(n - 1).status, TableStatus::open);
    }

    void history_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<std::optional<HistoryFilters>>("filters");
        QTest::addColumn<HistoryPage>("page");
        QTest::addColumn<QString>("query");
        const QDateTime may1(QDate(2024, 5, 1), QTime(0, 0));
        const QDateTime may31(QDate(2024, 5, 31), QTime(0, 0));
        const QString base = u"Situacao=2&TipoPedido=5&Sort=id:asc"_s;
        // No number at all leaves NumeroMesa out of the query. Compare "number emptied" below,
        // where an empty text still sends "NumeroMesa=".
        QTest::newRow("period, no number")
            << qint64(5) << std::optional(HistoryFilters { may1, may31, std::nullopt })
            << HistoryPage {} << base + u"&Skip=0&DataInicial=2024-05-01&DataFinal=2024-05-31"_s;
        QTest::newRow("number typed")
            << qint64(5) << std::optional(HistoryFilters { may1, may31, u"12"_s }) << HistoryPage {}
            << base + u"&Skip=0&NumeroMesa=12&DataInicial=2024-05-01&DataFinal=2024-05-31"_s;
        QTest::newRow("number emptied")
            << qint64(5) << std::optional(HistoryFilters { may1, may1, u""_s }) << HistoryPage {}
            << base + u"&Skip=0&NumeroMesa=&DataInicial=2024-05-01&DataFinal=2024-05-01"_s;
        QTest::newRow("number escaped")
            << qint64(5) << std::optional(HistoryFilters { may1, may1, u"1+2&x"_s })
            << HistoryPage {}
            << base + u"&Skip=0&NumeroMesa=1%2B2%26x&DataInicial=2024-05-01&DataFinal=2024-05-01"_s;
        // The day is taken as it stands, without converting to UTC. With a conversion, 23:59:59
        // could move to the next day west of Greenwich, and 00:00:01 to the day before east of it.
        QTest::newRow("late evening stays on its day")
            << qint64(5)
            << std::optional(HistoryFilters { QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)),
                   QDateTime(QDate(2024, 5, 2), QTime(0, 0, 1)), std::nullopt })
            << HistoryPage {} << base + u"&Skip=0&DataInicial=2024-05-01&DataFinal=2024-05-02"_s;
        // Page 2 with 10 a page gives Top=10 and Skip=20, and the page's own text "9" becomes the
        // number. Without filters there are no dates, and the 7 appears nowhere in the query. The
        // default page of the other rows sends Skip=0 and no Top.
        QTest::newRow("paged, number by name")
            << qint64(5) << std::optional<HistoryFilters>() << HistoryPage { 2, 10, 7, u"9"_s }
            << base + u"&Top=10&Skip=20&NumeroMesa=9"_s;
        QTest::newRow("cards")
            << qint64(4) << std::optional(HistoryFilters { may1, may31, u"20"_s }) << HistoryPage {}
            << u"Situacao=2&TipoPedido=4&Sort=id:asc&Skip=0&NumeroMesa=20&DataInicial=2024-05-01&DataFinal=2024-05-31"_s;
    }

    void history()
    {
        QFETCH(qint64, kind);
        QFETCH(std::optional<HistoryFilters>, filters);
        QFETCH(HistoryPage, page);
        QFETCH(QString, query);
        // Both repositories use the same address, so the type in the query is what separates
        // tables from cards.
        if (kind == 5)
            syncWait(TablesRespository::getClosedTables(filters, page));
        else
            syncWait(CardRepository::getClosedCards(filters, page));
        QCOMPARE(lines(), QStringList { u"GET /v2/vendas/venda?"_s + query });
    }

    void historySlots()
    {
        // The same moment serves as start and end, which still covers the seed's orders closed
        // today, since only the dates are sent.
        const QDateTime today = QDateTime::currentDateTime();
        const HistoryFilters filters { today, today, std::nullopt };
        const QList<TableModel> tables = syncWait(TablesRespository::getClosedTables(filters));
        QCOMPARE(describe(tables), (QStringList { u"5 closed"_s, u"9 closed"_s }));
        QCOMPARE(tables.first().invoice->id, std::optional<qint64>(1004));
        QCOMPARE(tables.first().invoiceType, std::optional<int>(5));
        QVERIFY(tables.first().total);
        const QList<TableModel> cards = syncWait(CardRepository::getClosedCards(filters));
        QCOMPARE(describe(cards), QStringList { u"20 closed"_s });
        QCOMPARE(cards.first().invoiceType, std::optional<int>(4));

        // A number that is not a whole number fails the whole history.
        addOrder(5, u"7b"_s, 2, 2);
        // A valid date with a null QTime gives midnight. Searching 2 May brings in the order "7b"
        // added above, and reading its number throws, whereas the table grid just leaves out
        // unreadable numbers.
        const HistoryFilters may { QDateTime(QDate(2024, 5, 2), QTime()),
            QDateTime(QDate(2024, 5, 2), QTime()), std::nullopt };
        QVERIFY(!failureOf(TablesRespository::getClosedTables(may)).isEmpty());
    }

    // --- Cards ---

    void cardGrid_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<std::optional<int>>("total");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QStringList>("occupied");
        QTest::addColumn<int>("count");
        // Seed: 15 and 42 open. Added: 3 (twice, the first is shown), 25, and "x9" (card 0).
        QTest::newRow("open cards by number")
            << false << std::optional<int>() << u"100"_s
            << QStringList { u"0 busy"_s, u"3 busy"_s, u"3 closing"_s, u"15 busy"_s, u"25 busy"_s,
                   u"42 busy"_s }
            << 6;
        // The total of 2 is sent as Top, and the reply is sorted by id, so the two seed orders
        // fill it and the cards added later never arrive.
        QTest::newRow("at most the total") << false << std::optional<int>(2) << u"2"_s
                                           << QStringList { u"15 busy"_s, u"42 busy"_s } << 2;
    }

    void cardGrid()
    {
        QFETCH(bool, fixed);
        QFETCH(std::optional<int>, total);
        QFETCH(QString, top);
        QFETCH(QStringList, occupied);
        QFETCH(int, count);
        syncWait(Memory1::write(Keys::isFixedCardAmount, fixed));
        if (total)
            syncWait(Memory1::write(Keys::totalCards, *total));
        // "003" and "3" are the same card. Without the fixed layout both orders are listed, so one
        // number can take two slots.
        addOrder(4, u"003"_s);
        addOrder(4, u"3"_s, 2);
        addOrder(4, u"25"_s);
        addOrder(4, u"x9"_s);
        const QList<TableModel> found = syncWait(CardController().fetchCards());
        QCOMPARE(lines(),
            QStringList {
                u"GET /v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top="_s + top });
        QCOMPARE(found.size(), count);
        // Passing false also lists open slots, so this proves that the result holds none.
        QCOMPARE(describe(found, false), occupied);
    }

    // With a fixed amount the grid shows cards 1 to 20 even when free, and adds occupied cards
    // above 20 at the end: 20 + 2 = 22 slots.
    void fixedCards()
    {
        syncWait(Memory1::write(Keys::isFixedCardAmount, true));
        syncWait(Memory1::write(Keys::totalCards, 20));
        const qint64 first3 = addOrder(4, u"003"_s);
        addOrder(4, u"3"_s, 2);
        addOrder(4, u"25"_s);
        const QList<TableModel> found = syncWait(CardController().fetchCards());
        // The request asks for 10000 and not for the stored total of 20; otherwise orders past the
        // first 20 of the reply could not be shown.
        QCOMPARE(lines().value(0),
            u"GET /v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=10000"_s);
        // Cards 1 to 20, then those above in reply order: 42 (seed) before 25.
        QCOMPARE(found.size(), 22);
        QCOMPARE(describe(found),
            (QStringList { u"3 busy"_s, u"15 busy"_s, u"42 busy"_s, u"25 busy"_s }));
        // For cards the first order of a number is kept, so card 3 stays busy although a closing
        // order follows. Tables do the reverse and keep the last one.
        QCOMPARE(found.at(2).invoice->id, std::optional<qint64>(first3));
        QCOMPARE(found.at(0).invoiceType, std::optional<int>(4));
        QCOMPARE(found.last().number, qint64(25));

        // A card whose number is not a whole number fails the fixed layout.
        addOrder(4, u"x9"_s);
        // The same "x9" is shown as card 0 when the amount is not fixed, but here it makes the
        // whole call throw.
        QVERIFY(!failureOf(CardController().fetchCards()).isEmpty());
    }

    // The seed's 15 and 42 plus "x9" make three: an unreadable number counts for cards, while
    // openTablesCount() leaves it out.
    void openCardsCount()
    {
        addOrder(4, u"x9"_s);
        QCOMPARE(syncWait(CardRepository::getOpenCardsNumber()), 3);
        QCOMPARE(lines(),
            QStringList {
                u"GET /v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=99999"_s });
    }

    // A free card gives an empty list, not an open slot as findTable() does, so callers must check
    // the list before taking its first entry.
    void findCard()
    {
        QList<TableModel> found = syncWait(CardRepository::findCard(u"15"_s));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().number, qint64(15));
        QCOMPARE(found.first().status, TableStatus::busy);
        QCOMPARE(found.first().invoiceType, std::optional<int>(4));
        QVERIFY(!found.first().total);
        QVERIFY(syncWait(CardRepository::findCard(u"16"_s)).isEmpty());
        QCOMPARE(lines(),
            (QStringList {
                u"GET /vendas/venda?NumeroMesa=15&Situacao=1&TipoPedido=4&Sort=id:asc&Top=1"_s,
                u"GET /vendas/venda?NumeroMesa=16&Situacao=1&TipoPedido=4&Sort=id:asc&Top=1"_s }));
    }

    void createCardBodies_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("unregistered");
        QTest::newRow("consumidor final") << u"7"_s << u"CONSUMIDOR FINAL"_s << QString() << false;
        QTest::newRow("named, with a telephone")
            << u"123"_s << u"MARIA"_s << u"(69) 9.9999-0000"_s << true;
    }

    void createCardBodies()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(bool, unregistered);
        // Written as a double on purpose: the body is later searched for "10.0" with its decimal.
        syncWait(Memory1::write(Keys::pedidoTaxaServico, 10.0));
        // Taken before the call, to be the lower bound for the date of issue checked below.
        const QDateTime before = QDateTime::currentDateTime();
        const std::optional<Orcamento> created
            = syncWait(CardRepository::createCard(number, false, name, phone));
        QVERIFY(created && created->id);
        const QList<Sent> s = sent();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s.first().method + u' ' + s.first().path, u"POST /vendas/venda"_s);
        const Json body = Json::parse(s.first().body.toStdString());
        // The keys are compared in order, which works because Json keeps them in the order of the
        // text instead of sorting them.
        QStringList keys;
        for (const auto &[key, value] : body.items())
            keys.append(QString::fromStdString(key));
        QCOMPARE(keys,
            (QStringList { u"tipoPedido"_s, u"situacao"_s, u"valorBruto"_s, u"valorInformado"_s,
                u"valorLiquido"_s, u"valorDesconto"_s, u"valorAcrescimo"_s, u"valorPago"_s,
                u"movimentoId"_s, u"planoPagamentoId"_s, u"numeroMesa"_s, u"empresaId"_s,
                u"clienteId"_s, u"entregaTelefoneCliente"_s, u"situacaoBloqueio"_s,
                u"percentualTaxaServico"_s, u"clienteNome"_s, u"tipoMovimentacaoId"_s,
                u"vendedorId"_s, u"dataEmissao"_s, u"tempoAtendimento"_s, u"horaEmissao"_s,
                u"clienteSemCadastro"_s, u"taxaServico"_s }));
        // Padding reaches three digits and no further: "7" becomes "007" and "123" stays as it is.
        QCOMPARE(body["numeroMesa"], Json(number.rightJustified(3, u'0').toStdString()));
        QCOMPARE(body["clienteSemCadastro"], Json(unregistered));
        QCOMPARE(body["entregaTelefoneCliente"], Json(phone.toStdString()));
        QCOMPARE(body["valorBruto"], Json(0));
        // Searched in the raw bytes, since parsed numbers compare equal whether written as 10 or
        // 10.0.
        QVERIFY(s.first().body.contains(R"("taxaServico":10.0)"));
        // The date must have exactly three decimals and no time zone at the end; without a zone,
        // Qt reads it back as local time, like the bound it is compared with.
        const QString emitted = QString::fromStdString(body["dataEmissao"].get<std::string>());
        QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"_s)
                     .match(emitted)
                     .hasMatch(),
            qPrintable(emitted));
        // The bound is cut to its whole second, so 10:00:05.730 becomes 10:00:05.000 and a date
        // sent with its milliseconds at zero still passes.
        QVERIFY(QDateTime::fromString(emitted, Qt::ISODateWithMs)
            >= before.addMSecs(-before.time().msec()));
        // Position 11 is just after the "T", so five characters give hours and minutes, "10:00"
        // from "2024-05-02T10:00:00.000".
        QCOMPARE(
            QString::fromStdString(body["horaEmissao"].get<std::string>()), emitted.mid(11, 5));
        QCOMPARE(created->numeroMesa, std::optional(number.rightJustified(3, u'0')));
    }

    // With the second argument true, createCard() sends a PUT to the generated number's address
    // instead of a POST for a new order.
    void generatedCard()
    {
        const std::optional<QString> number = syncWait(CardRepository::generateCardNumber());
        QVERIFY(number && !number->isEmpty());
        const std::optional<Orcamento> created
            = syncWait(CardRepository::createCard(*number, true, u"CONSUMIDOR FINAL"_s, QString()));
        QVERIFY(created);
        const QList<Sent> s = sent();
        QCOMPARE(s.size(), 2);
        QCOMPARE(s.at(0).method + u' ' + s.at(0).path, u"POST /mobile/gerarNumeroNovaComanda"_s);
        QCOMPARE(s.at(0).body, QByteArray(R"({"empresaId":1})"));
        QCOMPARE(s.at(1).method + u' ' + s.at(1).path, u"PUT /vendas/venda/"_s + *number);

        // No number at all: nothing is sent and the text says so.
        server().clearRequests();
        // A successful reply with an empty list yields no number and no exception, so it is the
        // caller who has to check the optional.
        server().override(backoffice::Override::json(u"POST"_s, u"/mobile/gerarNumeroNovaComanda"_s,
            200, Json { { "data", Json::array() } }));
        QCOMPARE(syncWait(CardRepository::generateCardNumber()), std::optional<QString>());
        vn::test::LogCapture log;
        // The empty number is refused before any request goes out, and the same text is both
        // thrown and logged. The one request left in the log is the earlier one for a number.
        QCOMPARE(failureOf(CardRepository::createCard(QString(), true, u"X"_s, QString())),
            u"[createCard]>> cant generate invoice number"_s);
        QVERIFY(log.contains(u"[createCard]>> cant generate invoice number"_s));
        QCOMPARE(lines(), QStringList { u"POST /mobile/gerarNumeroNovaComanda"_s });
    }

    // Card 15 already has an open order in the seed, so the server refuses a second one and its
    // message must reach the caller.
    void cardNumberConflict()
    {
        const QString text = failureOf(
            CardRepository::createCard(u"15"_s, false, u"CONSUMIDOR FINAL"_s, QString()));
        QVERIFY2(text.startsWith(u"{message: Já existe"_s), qPrintable(text));
    }
};

// Supplies main() with the application object that Qt's event loop needs. The moc file has to be
// included after it because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(TestTablesServices)
#include "tst_tables_services.moc"
