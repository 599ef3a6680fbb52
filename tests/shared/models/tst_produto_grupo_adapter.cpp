/*
 * Checks the binary form of a product group, from single byte sequences up to a store file that is
 * closed and reopened. The helpers encode and decode through a shared registry that holds the
 * group's adapter, because the writer and reader look the adapter up there. Decoded groups are
 * compared as their JSON text, which shows each field and its nulls at once. The tests cover the
 * exact layout written, the looser input the reader accepts, and the errors it raises on damaged
 * bytes.
 */
#include "shared/models/produto_grupo.h"
#include "shared/store/box_codec.h"
#include "support/box_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {

// A registry holding the product-group adapter, as start-up sets the store up.
const vn::BoxAdapterRegistry &registry()
{
    // Built once, on the first call, and kept until the program ends, so the pointers handed to
    // writers and readers stay valid.
    static const vn::BoxAdapterRegistry registry = [] {
        vn::BoxAdapterRegistry r;
        r.registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
        return r;
    }();
    return registry;
}

QByteArray encode(const ProdutoGrupo &group)
{
    vn::BoxWriter writer(&registry());
    writer.writeValue(vn::BoxValue::fromRecord(group));
    return writer.bytes().toByteArray();
}

// Takes hex text, in which spaces are allowed because fromHex skips them. The bytes are held in a
// local declared before the reader, so they outlive it. A value of another type gives no group and
// becomes an exception, so a test cannot go on with an empty one.
ProdutoGrupo decode(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    vn::BoxReader reader(bytes, &registry());
    const std::optional<ProdutoGrupo> group = reader.readValue().as<ProdutoGrupo>();
    if (!group)
        throw vn::Error(u"not a group"_s);
    return *group;
}

QString groupText(const ProdutoGrupo &group)
{
    return QString::fromUtf8(vn::json::dump(group.toJson()));
}

} // namespace

class TestProdutoGrupoAdapter : public QObject
{
    Q_OBJECT
private slots:
    void writesTheStoreLayout_data()
    {
        QTest::addColumn<qint64>("id"); // -1: null
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("the example group")
            << qint64(7) << u"ABC"_s
            << QByteArray("a2 04 00 01 00 00 00 00 00 00 1c 40 01 04 03 00 00 00 41 42 43 02 03 "
                          "00 03 00");
        QTest::newRow("all null") << qint64(-1) << QString()
                                  << QByteArray("a2 04 00 00 01 00 02 00 03 00");
    }
    void writesTheStoreLayout()
    {
        QFETCH(qint64, id);
        QFETCH(QString, descricao);
        QFETCH(QByteArray, hex);
        ProdutoGrupo group;
        // With the id -1 no field is set at all, which gives the all-null group. In the other row
        // naoExibirAplicativosExternos stays unset, so that null is written too.
        if (id >= 0) {
            group.id = id;
            group.descricao = descricao;
            group.inativo = false;
        }
        const QByteArray expected = QByteArray::fromHex(hex);
        // Both sides are turned into spaced hex again, so a mismatch is shown as readable bytes.
        QCOMPARE(encode(group).toHex(' '), expected.toHex(' '));
        QCOMPARE(groupText(decode(hex)), groupText(group));
    }

    // Fields are found by their index, not by position: absent ones stay null, a repeated index
    // takes its last value, and an index the record does not know is skipped without disturbing
    // the rest.
    void readsAnyPairs_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("group");
        const QString allNull
            = uR"({"id":null,"descricao":null,"inativo":null,"naoExibirAplicativosExternos":null})"_s;
        QTest::newRow("count 0") << QByteArray("a2 00") << allNull;
        QTest::newRow("only index 1")
            << QByteArray("a2 01 01 04 02 00 00 00 4f 4b")
            << uR"({"id":null,"descricao":"OK","inativo":null,"naoExibirAplicativosExternos":null})"_s;
        QTest::newRow("index 1 twice: the second text")
            << QByteArray("a2 02 01 04 01 00 00 00 41 01 04 01 00 00 00 42")
            << uR"({"id":null,"descricao":"B","inativo":null,"naoExibirAplicativosExternos":null})"_s;
        QTest::newRow("unknown index ignored")
            << QByteArray("a2 01 09 04 01 00 00 00 5a") << allNull;
        QTest::newRow("pairs out of order")
            << QByteArray("a2 02 03 03 01 00 01 00 00 00 00 00 00 f0 3f")
            << uR"({"id":1,"descricao":null,"inativo":null,"naoExibirAplicativosExternos":true})"_s;
    }
    void readsAnyPairs()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, group);
        QCOMPARE(groupText(decode(hex)), group);
    }

    void failsOnShortOrWrongBytes_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("error");
        QTest::newRow("no count") << QByteArray("a2") << u"Not enough bytes available."_s;
        QTest::newRow("ends after one pair")
            << QByteArray("a2 04 02 03 01") << u"Not enough bytes available."_s;
        QTest::newRow("a value cut short")
            << QByteArray("a2 01 01 04 05 00 00 00 41") << u"Not enough bytes available."_s;
        // Here the bytes are complete but the value has the wrong kind for its field. The reader
        // must name both kinds instead of converting.
        QTest::newRow("a text as the id")
            << QByteArray("a2 01 00 04 01 00 00 00 41") << u"Expected an integer, found a text."_s;
        QTest::newRow("a number as inativo") << QByteArray("a2 01 02 01 00 00 00 00 00 00 00 00")
                                             << u"Expected a boolean, found an integer."_s;
    }
    void failsOnShortOrWrongBytes()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, error);
        // decode throws on such input; errorOf runs the lambda and hands back the error's text for
        // the comparison.
        QCOMPARE(vn::test::errorOf([&] { decode(hex); }), error);
    }

    void adaptersCompareByTypeId()
    {
        // Two separate instances count as equal because they share a type id, and the hash follows
        // that id, as equal keys must hash alike.
        const ProdutoGrupoAdapter a, b;
        QCOMPARE(a.typeId(), 130);
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(130));
    }

    // Through the real store: the offline box of groups written, closed and opened again.
    void groupsSurviveTheBoxFile()
    {
        vn::test::TempStore temp;
        // The adapter is registered before the box is opened, since both writing and reading the
        // groups depend on it.
        temp.store.registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
        // Each group leaves a different field unset, so nulls have to survive the file as well as
        // values.
        const QList<ProdutoGrupo> groups = {
            { .id = 7, .descricao = u"CARNES NA CHAPA"_s, .inativo = false },
            { .id = 8, .descricao = u"BEBIDAS"_s, .naoExibirAplicativosExternos = true },
        };
        {
            auto box = vn::test::syncWait(temp.store.openBox(u"produtoGrupo-offline"_s));
            vn::test::syncWait(box->put(0, vn::BoxValue::fromRecord(groups[0])));
            vn::test::syncWait(box->put(1, vn::BoxValue::fromRecord(groups[1])));
            vn::test::syncWait(box->close());
        }
        // Opens the same box name again after the first one was closed, so the groups are read
        // back by a new box object.
        auto box = vn::test::syncWait(temp.store.openBox(u"produtoGrupo-offline"_s));
        const QList<ProdutoGrupo> read = box->valuesAs<ProdutoGrupo>();
        QCOMPARE(read.size(), 2);
        QCOMPARE(groupText(read[0]), groupText(groups[0]));
        QCOMPARE(groupText(read[1]), groupText(groups[1]));
        vn::test::syncWait(box->close());
    }
};

QTEST_GUILESS_MAIN(TestProdutoGrupoAdapter)
#include "tst_produto_grupo_adapter.moc"
