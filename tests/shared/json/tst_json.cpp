#include "shared/json/json.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestJson : public QObject
{
    Q_OBJECT
private slots:
    void keepsKeyOrderAndNumberKinds()
    {
        const QByteArray text = R"({"z":2,"a":2.0,"m":[10.0,59.7,1e-06,-0.0],"b":"São"})";
        QCOMPARE(vn::json::dump(vn::json::parse(text)), text);
    }

    void badTextsFailWithoutTheirContent_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("cut short")
            << QByteArray("{\"senha\": \"12") << u"JSON inválido na posição 14"_s;
        QTest::newRow("bad UTF-8") << QByteArray("[\"\xff\"]") << u"JSON inválido na posição 3"_s;
        QTest::newRow("number beyond a double")
            << QByteArray("[1e400]") << u"JSON inválido: número fora do intervalo"_s;
        QTest::newRow("empty") << QByteArray() << u"JSON inválido na posição 1"_s;
    }
    void badTextsFailWithoutTheirContent()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        try {
            vn::json::parse(text);
            QFAIL("parsed");
        } catch (const vn::JsonParseError &e) {
            QCOMPARE(e.text(), error);
        }
    }

    void qstringGoesInAsUtf8()
    {
        const vn::Json json = { { "nome", u"Balcão 🍖"_s } };
        QCOMPARE(vn::json::dump(json), QByteArray("{\"nome\":\"Balcão 🍖\"}"));
        QCOMPARE(vn::json::toQString(json.at("nome").get<std::string>()), u"Balcão 🍖"_s);
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
