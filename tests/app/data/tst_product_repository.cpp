#include "app/core/storage/memory.h"
#include "app/core/text/formats.h"
#include "app/core/utils/error_map.h"
#include "app/data/image_repository.h"
#include "app/data/product_repository.h"
#include "support/backoffice_fixture.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

QList<qint64> idsOf(const QList<Produto> &products)
{
    QList<qint64> ids;
    for (const auto &p : products)
        ids.append(p.id.value_or(-1));
    return ids;
}

backoffice::Json product(
    qint64 id, backoffice::Json tipoMercadoria, backoffice::Json hidden = false)
{
    return { { "id", id }, { "descricao", "P" }, { "tipoMercadoria", tipoMercadoria },
        { "naoExibirAplicativosExternos", hidden } };
}

const QString kGuid = QStringLiteral("3b1f0a52-6c1e-4a8e-9d1f-0c2a1b7e5d01"); // product 101

} // namespace

class TestProductRepository : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    backoffice::Server &server() { return m_fixture->server(); }

    // The query of the only product request sent since the last reset.
    QString productQuery(const QString &path = QStringLiteral("/v2/estoque/produto"))
    {
        const auto sent = server().requestsTo(QStringLiteral("GET"), path);
        return sent.size() == 1 ? sent.first().query
                                : QStringLiteral("<%1 requests>").arg(sent.size());
    }

    void cannedProducts(const QString &path, const backoffice::Json &list)
    {
        server().override(
            backoffice::Override::json(QStringLiteral("GET"), path, 200, { { "data", list } }));
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }
    void init()
    {
        m_fixture->reset();
        syncWait(Memory1::remove(Keys::imageRoute));
    }

    void productListRequests_data()
    {
        QTest::addColumn<qint64>("group");
        QTest::addColumn<QString>("filter"); // "<null>": no filter
        QTest::addColumn<QString>("query");
        const QString base = QStringLiteral("inativo=false&Top=100");
        QTest::newRow("all groups, no filter") << qint64(-1) << "<null>" << base;
        QTest::newRow("all groups, empty filter") << qint64(-1) << "" << base;
        QTest::newRow("group and name")
            << qint64(7) << "pizza" << base + u"&GrupoId=7&Filtro=pizza"_s;
        QTest::newRow("group 0 is sent") << qint64(0) << "<null>" << base + u"&GrupoId=0"_s;
        QTest::newRow("negative group is sent")
            << qint64(-2) << "<null>" << base + u"&GrupoId=-2"_s;
        QTest::newRow("thirteen digits")
            << qint64(-1) << "7894900011517" << base + u"&CodigoBarra=7894900011517"_s;
        QTest::newRow("digits and a letter")
            << qint64(-1) << "78949a" << base + u"&Filtro=78949a"_s;
        QTest::newRow("digits and a space")
            << qint64(-1) << "789 49" << base + u"&Filtro=789%2049"_s;
        QTest::newRow("non-ASCII digits") << qint64(-1) << QString::fromUtf16(u"\u0661\u0662")
                                          << base + u"&Filtro=%D9%A1%D9%A2"_s;
        QTest::newRow("separators stay in the value") << qint64(
            1) << "a&GrupoId=2+b#c" << base + u"&GrupoId=1&Filtro=a%26GrupoId%3D2%2Bb%23c"_s;
    }
    void productListRequests()
    {
        QFETCH(qint64, group);
        QFETCH(QString, filter);
        QFETCH(QString, query);
        syncWait(ProductRepository::getProductList(
            group, filter == u"<null>" ? std::nullopt : std::optional<QString>(filter)));
        QCOMPARE(productQuery(), query);
    }

    // A filter with "&" and "+" reaches the server intact and finds the product.
    void filterArrivesIntact()
    {
        server().state().produtos.push_back({ { "id", 9001 },
            { "descricao", "FEIJÃO & ARROZ + OVO" }, { "tipoMercadoria", 10 }, { "inativo", false },
            { "naoExibirAplicativosExternos", false }, { "grupoId", 2 } });
        const auto found
            = syncWait(ProductRepository::getProductList(-1, QStringLiteral("& ARROZ +")));
        QCOMPARE(idsOf(found), QList<qint64>({ 9001 }));
        const auto decoded = backoffice::parseQuery(productQuery().toUtf8());
        QCOMPARE(decoded.last(),
            (QPair<QString, QString>(QStringLiteral("Filtro"), QStringLiteral("& ARROZ +"))));
    }

    void productListKeepsOfferedProducts()
    {
        // Group 1 of seed data: 101 and 102 (type 1), 106 (type 2), 107 (hidden), 108 (inactive).
        QCOMPARE(idsOf(syncWait(ProductRepository::getProductList(1, std::nullopt))),
            QList<qint64>({ 101, 102 }));

        cannedProducts(QStringLiteral("/v2/estoque/produto"),
            { product(1, 1), product(2, 10), product(3, 2), product(4, nullptr),
                product(5, 1, true), product(6, 10, nullptr) });
        QCOMPARE(idsOf(syncWait(ProductRepository::getProductList(-1, std::nullopt))),
            QList<qint64>({ 1, 2, 6 }));
    }

    void productById_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("found");
        QTest::newRow("goods type 1") << qint64(101) << true;
        QTest::newRow("goods type 10") << qint64(201) << true;
        QTest::newRow("goods type 2") << qint64(106) << false;
        QTest::newRow("hidden") << qint64(107) << false;
        QTest::newRow("inactive") << qint64(108) << false;
        QTest::newRow("unknown") << qint64(999999) << false;
    }
    void productById()
    {
        QFETCH(qint64, id);
        QFETCH(bool, found);
        const auto p = syncWait(ProductRepository::getProductById(id));
        QCOMPARE(p.has_value(), found);
        if (found)
            QCOMPARE(p->id, std::optional<qint64>(id));
        QCOMPARE(productQuery(), QStringLiteral("inativo=false&Id=") + QString::number(id));
    }

    void productByIdLooksAtTheFirstOnly()
    {
        cannedProducts(QStringLiteral("/v2/estoque/produto"), { product(3, 2), product(1, 1) });
        QVERIFY(!syncWait(ProductRepository::getProductById(3)));
    }

    void productByIdFailureReachesTheCaller()
    {
        server().override(backoffice::Override::error(QStringLiteral("GET"),
            QStringLiteral("/v2/estoque/produto"), 500, QStringLiteral("falhou")));
        QVERIFY_THROWS_EXCEPTION(
            vn::ErrorMapError, syncWait(ProductRepository::getProductById(101)));
    }

    void barcodeLookups()
    {
        // A weighed barcode with its reference quantity and price.
        auto weighed
            = syncWait(ProductRepository::getProductByBarCode(QStringLiteral("2000205003509")));
        QVERIFY(weighed);
        QCOMPARE(weighed->produto.id, std::optional<qint64>(205));
        QCOMPARE(weighed->quantidadeReferencia, Decimal::parse(u"0,35"));
        QCOMPARE(weighed->valorUnitarioReferencia, Decimal::parse(u"39,9"));
        QCOMPARE(productQuery(QStringLiteral("/estoque/produto/localizarProduto")),
            QStringLiteral("filtro=2000205003509"));

        auto ean
            = syncWait(ProductRepository::getProductByBarCode(QStringLiteral("7894900011517")));
        QVERIFY(ean);
        QCOMPARE(ean->produto.id, std::optional<qint64>(101));

        QVERIFY(!syncWait(ProductRepository::getProductByBarCode(QStringLiteral("0000000000000"))));
    }

    void barcodeReplies_data()
    {
        QTest::addColumn<QByteArray>("items"); // the reply's data
        QTest::addColumn<QString>("result"); // "null", "snack", or quantity/price
        const QByteArray p = "{\"id\": 5, \"descricao\": \"X\"}";
        QTest::newRow("empty") << QByteArray("[]") << "null";
        QTest::newRow("inactive") << QByteArray("[{\"produto\": " + p + ", \"inativo\": true}]")
                                  << "null";
        QTest::newRow("hidden") << QByteArray(
            "[{\"produto\": " + p + ", \"naoExibirAplicativosExternos\": true}]")
                                << "null";
        QTest::newRow("no product") << QByteArray("[{\"inativo\": false}]") << "null";
        QTest::newRow("null product") << QByteArray("[{\"produto\": null}]") << "null";
        QTest::newRow("integer quantity")
            << QByteArray("[{\"produto\": " + p + ", \"quantidadeReferencia\": 2}]") << "2.0/null";
        QTest::newRow("only the first item") << QByteArray("[{\"produto\": " + p
            + ", \"quantidadeReferencia\": 1.5, "
              "\"valorUnitarioReferencia\": 3}, 7]")
                                             << "1.5/3.0";
        QTest::newRow("item not an object") << QByteArray("[7]") << "snack";
        QTest::newRow("product not an object") << QByteArray("[{\"produto\": \"5\"}]") << "snack";
        QTest::newRow("quantity as text")
            << QByteArray("[{\"produto\": " + p + ", \"quantidadeReferencia\": \"2\"}]") << "snack";
        QTest::newRow("product field of the wrong kind")
            << QByteArray("[{\"produto\": {\"id\": \"5\"}}]") << "snack";
    }
    void barcodeReplies()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, result);
        cannedProducts(QStringLiteral("/estoque/produto/localizarProduto"),
            backoffice::Json::parse(items.toStdString()));
        QString got;
        try {
            const auto found
                = syncWait(ProductRepository::getProductByBarCode(QStringLiteral("123")));
            const auto text = [](std::optional<Decimal> v) {
                return v ? plainDecimalText(*v) : QStringLiteral("null");
            };
            got = found
                ? text(found->quantidadeReferencia) + u'/' + text(found->valorUnitarioReferencia)
                : QStringLiteral("null");
            if (found)
                QCOMPARE(found->produto.id, std::optional<qint64>(5));
        } catch (const vn::Error &e) {
            QCOMPARE(e.text(), QStringLiteral("snack-produto não encontrado"));
            got = QStringLiteral("snack");
        }
        QCOMPARE(got, result);
    }

    void barcodeFailuresBecomeTheSnack()
    {
        server().override(backoffice::Override::error(QStringLiteral("GET"),
            QStringLiteral("/estoque/produto/localizarProduto"), 500, QStringLiteral("falhou")));
        try {
            syncWait(ProductRepository::getProductByBarCode(QStringLiteral("a&b+c")));
            QFAIL("no failure");
        } catch (const vn::Error &e) {
            QCOMPARE(e.text(), QStringLiteral("snack-produto não encontrado"));
        }
        QCOMPARE(productQuery(QStringLiteral("/estoque/produto/localizarProduto")),
            QStringLiteral("filtro=a%26b%2Bc"));
    }

    void groupsDropHiddenOnes()
    {
        const auto groups = syncWait(ProductRepository::getGroups());
        QList<qint64> ids;
        for (const auto &g : groups)
            ids.append(g.id.value_or(-1));
        QCOMPARE(ids, QList<qint64>({ 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12 }));
    }

    void imageRoutes_data()
    {
        QTest::addColumn<QString>("route"); // "<none>": no route stored
        QTest::addColumn<QString>("guid"); // "<none>": the product has none
        QTest::addColumn<QString>("expected"); // "<none>": no picture
        QTest::addColumn<bool>("local");
        const QString tail = QStringLiteral("/Imagens/Produto/") + kGuid + QStringLiteral(".jpg");
        QTest::newRow("address") << "http://imagens.exemplo" << kGuid
                                 << u"http://imagens.exemplo"_s + tail << false;
        QTest::newRow("address ending in a slash")
            << "http://imagens.exemplo/" << kGuid << u"http://imagens.exemplo/"_s + tail << false;
        QTest::newRow("drive folder with backslashes")
            << "C:\\VATRO\\img" << kGuid << u"C:\\VATRO\\img"_s + tail << true;
        QTest::newRow("drive folder with slashes")
            << "D:/img" << kGuid << u"D:/img"_s + tail << true;
        QTest::newRow("network share")
            << "\\\\servidor\\img" << kGuid << u"\\\\servidor\\img"_s + tail << true;
        QTest::newRow("lower-case drive is an address")
            << "c:\\img" << kGuid << u"c:\\img"_s + tail << false;
        QTest::newRow("upper-case GUID")
            << "http://x" << kGuid.toUpper()
            << u"http://x/Imagens/Produto/"_s + kGuid.toUpper() + u".jpg"_s << false;
        QTest::newRow("no route") << "<none>" << kGuid << "<none>" << false;
        QTest::newRow("no GUID") << "C:\\img"
                                 << "<none>"
                                 << "<none>" << true;
        QTest::newRow("GUID climbing out") << "C:\\img"
                                           << "../../../Windows/win"
                                           << "<none>" << true;
        QTest::newRow("GUID as an absolute path") << "C:\\img"
                                                  << "C:\\Windows\\win"
                                                  << "<none>" << true;
        QTest::newRow("GUID with a path after it")
            << "C:\\img" << kGuid + u"/../../x"_s << "<none>" << true;
        QTest::newRow("GUID with a query") << "http://x" << kGuid + u"?a=1"_s << "<none>" << false;
        QTest::newRow("empty GUID") << "http://x"
                                    << ""
                                    << "<none>" << false;
    }
    void imageRoutes()
    {
        QFETCH(QString, route);
        QFETCH(QString, guid);
        QFETCH(QString, expected);
        QFETCH(bool, local);
        if (route != u"<none>")
            syncWait(Memory1::write(Keys::imageRoute, route));
        QCOMPARE(vn::isLocalImageRoute(route), local);
        Produto p { .id = 1 };
        if (guid != u"<none>")
            p.imagemGuid = guid;
        const auto got = syncWait(ImageRepository::getImageRouteByProduct(p));
        QCOMPARE(got.value_or(QStringLiteral("<none>")), expected);
    }

    // Without a GUID the store is not read: a route of the wrong kind would fail the read.
    void noGuidDoesNotReadTheStore()
    {
        syncWait(Memory1::write(Keys::imageRoute, qint64(5)));
        QVERIFY(!syncWait(ImageRepository::getImageRouteByProduct(Produto {})));
        QVERIFY_THROWS_EXCEPTION(vn::Error,
            syncWait(ImageRepository::getImageRouteByProduct(Produto { .imagemGuid = kGuid })));
    }

    // The address route gives a location the back-office serves; a folder route gives a file
    // inside the folder.
    void imageRouteByIdIsServed()
    {
        syncWait(Memory1::write(Keys::imageRoute, m_fixture->backoffice().baseUrl()));
        const auto url = syncWait(ImageRepository::getImageRouteByProductId(101));
        QCOMPARE(url,
            std::optional<QString>(
                m_fixture->backoffice().baseUrl() + u"/Imagens/Produto/"_s + kGuid + u".jpg"_s));
        vn::test::HttpClient http(QString {});
        const auto reply = http.get(*url);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.contentType.startsWith("image/"));
        QVERIFY(!reply.body.isEmpty());

        // Product 106 is not offered: no picture by id.
        QVERIFY(!syncWait(ImageRepository::getImageRouteByProductId(106)));

        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Imagens/Produto")));
        QFile picture(
            folder.filePath(QStringLiteral("Imagens/Produto/") + kGuid + QStringLiteral(".jpg")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(reply.body);
        picture.close();
        syncWait(Memory1::write(Keys::imageRoute, folder.path()));
        const auto file = syncWait(ImageRepository::getImageRouteByProductId(101));
        QVERIFY(file);
        QCOMPARE(QFileInfo(*file).canonicalFilePath(), QFileInfo(picture).canonicalFilePath());
    }
};

QTEST_MAIN(TestProductRepository)
#include "tst_product_repository.moc"
