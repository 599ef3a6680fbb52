/*
 * Checks that copying a product changes its sale price and nothing else, and how its numbers are
 * converted on reading. Expected results are the fixture's JSON with one key changed, compared as
 * dumped text.
 */
#include "shared/models/produto.h"
#include "support/record_fixture.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::Json;

Q_DECLARE_METATYPE(std::optional<vn::Decimal>)

class TestProduto : public QObject
{
    Q_OBJECT
private slots:
    void copyWithChangesOnlyThePrice_data()
    {
        QTest::addColumn<std::optional<Decimal>>("price");
        QTest::addColumn<double>("expected");
        QTest::newRow("5.5") << Decimal::parse(u"5,5") << 5.5;
        // An empty price keeps the old one, so the expected 89.9 is the price in the fixture.
        QTest::newRow("null keeps the price") << std::optional<Decimal>() << 89.9;
    }
    void copyWithChangesOnlyThePrice()
    {
        QFETCH(std::optional<Decimal>, price);
        QFETCH(double, expected);
        const Json original = vn::test::loadFixture(u"models/produto.json"_s).at("Produto");
        const Produto product = Produto::fromJson(original);
        Json changed = original;
        changed["valorVenda"] = expected;
        QCOMPARE(vn::json::dump(product.copyWith(price).toJson()), vn::json::dump(changed));
        QCOMPARE(product.valorVenda, Decimal::parse(u"89,9"));
    }

    void productOfThePart()
    {
        const Produto product
            = Produto::fromJson(vn::json::parse(R"({"id": 12.9, "valorVenda": 10})"));
        // The id 12.9 loses its fraction and becomes 12, while the whole price 10 is written as
        // the real 10.0.
        QCOMPARE(product.id, 12);
        QCOMPARE(vn::json::dump(product.toJson().at("valorVenda")), QByteArray("10.0"));
    }
};

QTEST_GUILESS_MAIN(TestProduto)
#include "tst_produto.moc"
