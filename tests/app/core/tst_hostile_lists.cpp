// Lists no back-office sends: longer than any establishment has. The request fails as a malformed
// reply does, before a record or a widget is made; at the limit the list is taken.
#include "app/core/navigation/navigator.h"
#include "app/core/utils/end_point.h"
#include "app/data/global_notifier.h"
#include "app/modules/login/components/company_select.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app/modules/tables/tables_page.h"
#include "shared/models/empresa.h"
#include "shared/models/orcamento.h"
#include "shared/models/produto_grupo.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;
using vn::test::syncWait;

namespace {

// {"data": [{}, {}, …]} with `count` empty objects.
QString emptyObjects(qsizetype count)
{
    QString list = u"{}"_s.repeated(count);
    // Goes from the last object to the first, because an insertion shifts what follows it:
    // position 2 * i is right only while nothing before it has changed. With three objects, a
    // comma goes in at 4 and then at 2, giving {},{},{}. For a count of 0 or 1 the loop does not
    // run.
    for (qsizetype i = count - 1; i > 0; --i)
        list.insert(2 * i, u',');
    return u"{\"data\":["_s + list + u"]}"_s;
}

// The start of the message, compared by prefix or by containment, so further detail may surround
// it. The count is written out, so a new limit in the message has to be entered here too.
const QString kRefused = u"Resposta recusada (JSON inválido: lista com mais de 100000 elementos)"_s;

} // namespace

class TestHostileLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    backoffice::Server &server() { return m_fixture->server(); }

    // Gives nullopt when the list arrived with exactly the greatest length allowed, the error's
    // map when the request failed, and the number of records when the length is another one. The
    // last case makes a shortened list fail the caller's comparison instead of passing for a
    // success.
    template<typename T> std::optional<vn::Json> failureOf(const QString &path)
    {
        try {
            const VRequestOptions<T> options { .fromJson = &T::fromJson };
            const QList<T> records = syncWait(EndPoint(path).get<T>(options));
            if (records.size() != qsizetype(kMaxJsonListLength))
                return vn::Json(records.size());
        } catch (const ErrorMapError &e) {
            return e.map();
        }
        return std::nullopt;
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }
    void init() { m_fixture->reset(); }

    void listsOfRecords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("record");
        QTest::newRow("companies") << u"/sistema/empresa"_s << u"Empresa"_s;
        QTest::newRow("open orders") << u"/v2/vendas/venda"_s << u"Orcamento"_s;
        QTest::newRow("product groups") << u"/estoque/grupoproduto"_s << u"ProdutoGrupo"_s;
    }
    void listsOfRecords()
    {
        QFETCH(QString, path);
        QFETCH(QString, record);
        // The record type is a template argument and has to be fixed at compile time, so the name
        // in the row is turned into a type here. A name that matches neither test falls to
        // ProdutoGrupo, so a further type needs its own branch.
        const auto failure = [&]() {
            if (record == u"Empresa")
                return failureOf<Empresa>(path);
            if (record == u"Orcamento")
                return failureOf<Orcamento>(path);
            return failureOf<ProdutoGrupo>(path);
        };
        // First the longest list that is still taken, then one element more. The pair pins the
        // limit from both sides.
        server().override(backoffice::Override::text(
            u"GET"_s, path, 200, emptyObjects(qsizetype(kMaxJsonListLength))));
        QCOMPARE(failure(), std::nullopt);

        // The reply at the limit is removed first, as the next override is for the same method and
        // path.
        server().clearOverrides();
        server().override(backoffice::Override::text(
            u"GET"_s, path, 200, emptyObjects(qsizetype(kMaxJsonListLength) + 1)));
        const std::optional<vn::Json> map = failure();
        // An object is the error's map; a bare number here would mean that the list was taken with
        // some other length.
        QVERIFY(map && map->is_object());
        QCOMPARE(map->value("status", vn::Json()), vn::Json(500));
        const QString debug = QString::fromStdString(map->value("debugMessage", std::string()));
        QVERIFY2(debug.startsWith(kRefused), qPrintable(debug));
    }

    // A long list deep inside a reply is refused as well, for an untyped request too.
    void nestedList()
    {
        // The long list sits at data.a.data, below objects that are short themselves, so checking
        // the outermost list alone would miss it.
        const QString path = u"/sistema/configuracao"_s;
        server().override(backoffice::Override::text(u"GET"_s, path, 200,
            u"{\"data\":{\"a\":"_s + emptyObjects(qsizetype(kMaxJsonListLength) + 1) + u"}}"_s));
        try {
            // Without a record type no fromJson runs, so the refusal cannot come from building
            // records. QFAIL ends the test if no error is thrown.
            syncWait(EndPoint(path).get());
            QFAIL("taken");
        } catch (const ErrorMapError &e) {
            QVERIFY2(e.text().contains(kRefused), qPrintable(e.text()));
        }
    }

    // On the screens: the login page falls back to its default company, as for any failed list;
    // the tables grid shows its error and retry. No tile is made for the list.
    void screens()
    {
        // Both replies are set before the widgets below exist, so that no request of theirs can
        // meet the ordinary reply.
        const auto tooMany = emptyObjects(qsizetype(kMaxJsonListLength) + 1);
        server().override(
            backoffice::Override::text(u"GET"_s, u"/sistema/empresa"_s, 200, tooMany));
        server().override(
            backoffice::Override::text(u"GET"_s, u"/v2/vendas/venda"_s, 200, tooMany));
        vn::test::RootWindow root;

        CompanySelect companies;
        // Waits for the single fallback tile. A list that had been taken would have led to far
        // more tiles than one.
        QTRY_COMPARE(companies.tiles().size(), 1);
        QCOMPARE(companies.tiles().constFirst()->name(), u"Padrão"_s);

        auto *page = new TablesPage(false);
        root.navigator().openPage(page);
        // The error arrives with the reply, some turns of the event loop later, so it is waited
        // for; the absence of tiles is meaningful once it shows.
        QTRY_VERIFY(page->grid()->showsError());
        QVERIFY(page->grid()->tiles().isEmpty());
    }
};

QTEST_MAIN(TestHostileLists)
#include "tst_hostile_lists.moc"
