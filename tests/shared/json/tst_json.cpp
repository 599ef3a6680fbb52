/*
 * Checks the JSON reader and writer by their results: parse and dump must round-trip text, parse
 * must throw a matching error for broken or oversized text, and parseIfJson must return nothing
 * for plain text yet still throw past the limits. Table-driven tests pair a _data slot, which adds
 * rows, with the slot of the base name, which Qt Test runs once per row. Column names and types
 * must match what QFETCH asks for.
 */
#include "shared/json/json.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestJson : public QObject
{
    Q_OBJECT
private slots:
    // The comparison is on bytes, so a sorted key, 2.0 written as 2, or -0.0 losing its sign would
    // fail.
    void keepsKeyOrderAndNumberKinds()
    {
        const QByteArray text = R"({"z":2,"a":2.0,"m":[10.0,59.7,1e-06,-0.0],"b":"São"})";
        QCOMPARE(vn::json::dump(vn::json::parse(text)), text);
    }

    void badTextsFailWithoutTheirContent_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        // Positions count from 1. The cut text has 13 bytes, so its fault is at 14, one past the
        // end; empty input fails at 1 for the same reason.
        QTest::newRow("cut short")
            << QByteArray("{\"senha\": \"12") << u"JSON inválido na posição 14"_s;
        QTest::newRow("bad UTF-8") << QByteArray("[\"\xff\"]") << u"JSON inválido na posição 3"_s;
        // Well-formed, but above the largest double (about 1.8e308), so the message gives the
        // range as the cause and no position.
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
            // Matching the whole message proves that none of the input, such as the value after
            // "senha", is quoted in it.
            QCOMPARE(e.text(), error);
        }
    }

    // Nesting is refused past the limit while decoding, before anything deep is built (copying a
    // deep value recurses and would overflow the stack).
    void nestingLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        // Depth 2 gives "[[]]".
        const auto nested = [](int depth, char open, char close) -> QByteArray {
            return QByteArray(depth, open) + QByteArray(depth, close);
        };
        QTest::newRow("lists at the limit") << nested(vn::kMaxJsonDepth, '[', ']') << true;
        QTest::newRow("lists one past") << nested(vn::kMaxJsonDepth + 1, '[', ']') << false;
        // Objects need a key before each inner value, so nested() cannot build them; this wraps
        // the number 1 in limit + 1 objects.
        QByteArray objects;
        for (int i = 0; i < vn::kMaxJsonDepth + 1; ++i)
            objects += "{\"a\":";
        objects += "1" + QByteArray(vn::kMaxJsonDepth + 1, '}');
        QTest::newRow("objects one past") << objects << false;
        // The missing brackets are an error too, but only at the end of the text; the depth error
        // has to come first.
        QTest::newRow("70,000 open lists, never closed") << QByteArray(70'000, '[') << false;
    }
    void nestingLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        if (accepted) {
            QCOMPARE(vn::json::dump(vn::json::parse(text)), text);
            return;
        }
        QVERIFY_THROWS_EXCEPTION(vn::JsonDepthError, vn::json::parse(text));
        // Not taken for a plain text either.
        QVERIFY_THROWS_EXCEPTION(vn::JsonDepthError, vn::json::parseIfJson(text));
    }

    // A list longer than the limit is refused as it is read, at any depth, and never taken for a
    // plain text; one at the limit reads whole.
    void listLengthLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        // A count of 3 gives "[0,0,0]". The first zero is written before the loop, so count must
        // be at least 1.
        const auto zeros = [](std::size_t count) {
            QByteArray list = "[0";
            for (std::size_t i = 1; i < count; ++i)
                list += ",0";
            return QByteArray(list + "]");
        };
        QTest::newRow("at the limit") << zeros(vn::kMaxJsonListLength) << true;
        QTest::newRow("one past") << zeros(vn::kMaxJsonListLength + 1) << false;
        QTest::newRow("one past, inside an object")
            << "{\"data\":{\"itens\":" + zeros(vn::kMaxJsonListLength + 1) + "}}" << false;
        // Dropping the final "]" shows that the length is checked while reading, not once the list
        // is complete.
        QTest::newRow("one past, never closed")
            << zeros(vn::kMaxJsonListLength + 1).chopped(1) << false;
    }
    void listLengthLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        if (accepted) {
            QCOMPARE(vn::json::parse(text).size(), vn::kMaxJsonListLength);
            return;
        }
        QVERIFY_THROWS_EXCEPTION(vn::JsonListLengthError, vn::json::parse(text));
        QVERIFY_THROWS_EXCEPTION(vn::JsonListLengthError, vn::json::parseIfJson(text));
    }

    // A truncated list counts as plain text and gives nullopt, unlike the depth and length limits,
    // which throw from parseIfJson.
    void textThatIsNotJsonIsNone()
    {
        QCOMPARE(vn::json::parseIfJson("Internal Server Error"), std::nullopt);
        QCOMPARE(vn::json::parseIfJson("[1,2"), std::nullopt);
        QCOMPARE(vn::json::parseIfJson("[1,2]"), std::optional(vn::Json { 1, 2 }));
    }

    // Large objects go through a hash index; small and large ones must read as the library's own
    // parser reads them, repeated keys included (first place, last value).
    void objectsReadAsTheLibraryReadsThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("small, repeated key") << QByteArray(R"({"b":1,"a":2,"b":3})");
        // 200 entries over 150 names: k0 appears with 0 and again with 150, so it must stay first
        // and read 150. The inner object repeats "y" to cover a small object nested in a large
        // one.
        QByteArray large = "{";
        for (int i = 0; i < 200; ++i)
            large += "\"k" + QByteArray::number(i % 150) + "\":" + QByteArray::number(i) + ',';
        large += R"("inner":{"x":[{"y":1},{"y":2,"y":3}]}})";
        QTest::newRow("large, repeated keys past the index") << large;
    }
    void objectsReadAsTheLibraryReadsThem()
    {
        QFETCH(QByteArray, text);
        const vn::Json expected = vn::Json::parse(text.toStdString());
        const vn::Json decoded = vn::json::parse(text);
        // Dumped text also exposes differences that == lets pass, such as 1 against 1.0.
        QCOMPARE(vn::json::dump(decoded), vn::json::dump(expected));
        QCOMPARE(decoded, expected);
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
