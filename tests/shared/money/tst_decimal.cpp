/*
 * Pins down a fixed-point decimal type: arithmetic, rounding, text, overflow and the trip through
 * JSON. Values carry six decimals, so one raw unit is a millionth. Table checks come in pairs: Qt
 * Test calls the slot ending in _data first, then runs its partner once per row, with QFETCH
 * reading the columns by name. Range and kind errors must surface as DecimalError, while
 * unreadable text makes parse return an empty optional.
 */
#include "shared/json/json.h"
#include "shared/money/decimal.h"

#include <QtTest>

#include <limits>

using vn::Decimal;
using vn::Rounding;
using namespace Qt::StringLiterals;

// Lets Qt Test keep these two types in table columns, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(vn::Decimal)
Q_DECLARE_METATYPE(vn::Rounding)

namespace {

// Builds a Decimal from a literal. It is used inside expressions and while tables are filled,
// where a QVERIFY could not return from the caller, so a bad literal aborts the whole run.
Decimal d(const char16_t *text)
{
    const std::optional<Decimal> value = Decimal::parse(QStringView(text));
    if (!value)
        qFatal("bad decimal literal in the test");
    return *value;
}

} // namespace

class TestDecimal : public QObject
{
    Q_OBJECT
private slots:
    void arithmetic_data()
    {
        QTest::addColumn<Decimal>("result");
        QTest::addColumn<QString>("expected");

        // Must be exactly zero. With doubles, 3 * 19.9 falls just short of 59.7 and a residue
        // would remain.
        QTest::newRow("59,70 - 3 x 19,90") << d(u"59,70") - 3 * d(u"19,90") << u"0,000000"_s;
        QTest::newRow("0,10 + 0,20") << d(u"0,10") + d(u"0,20") << u"0,300000"_s;
        QTest::newRow("half of 12,35") << d(u"12,35") / 2 << u"6,175000"_s;
        // 12,35 / 2 is 6,175, a tie at the third decimal, which the default mode sends to 6,18.
        // toString() without a count still prints six decimals.
        QTest::newRow("half of 12,35, to cents") << (d(u"12,35") / 2).round(2) << u"6,180000"_s;
        QTest::newRow("10 % of 59,70") << d(u"59,70") * 10 / 100 << u"5,970000"_s;
        // The exact product 1,005 is a tie and goes to 1,01. The double nearest to 1.005 lies
        // below it and would round to 1.00.
        QTest::newRow("0,5 x 2,01, to cents") << (d(u"0,5") * d(u"2,01")).round(2) << u"1,010000"_s;
        QTest::newRow("0,5 x 2,01, exact") << d(u"0,5") * d(u"2,01") << u"1,005000"_s;
        QTest::newRow("1 / 3 rounds once") << Decimal(1) / 3 << u"0,333333"_s;
        QTest::newRow("2 / 3 rounds half-up") << Decimal(2) / 3 << u"0,666667"_s;
        QTest::newRow("2 / 3 toward zero")
            << Decimal(2).divide(3, Rounding::TowardZero) << u"0,666666"_s;
        QTest::newRow("negative divisor") << Decimal(-2) / -4 << u"0,500000"_s;
        // The exact product is minus half a millionth. The tie goes away from zero, so the
        // smallest unit survives.
        QTest::newRow("negative product") << d(u"-0,000001") * d(u"0,5") << u"-0,000001"_s;
        QTest::newRow("weighed 0,35 kg x 39,90")
            << (d(u"0,35") * d(u"39,90")).round(2) << u"13,970000"_s;
    }
    void arithmetic()
    {
        QFETCH(Decimal, result);
        QFETCH(QString, expected);
        QCOMPARE(result.toString(), expected);
    }

    void comparison()
    {
        // Both sides are raw 300000, so equality does not depend on how many decimals were typed.
        QVERIFY(d(u"0,10") + d(u"0,20") == d(u"0,3"));
        QVERIFY(d(u"59,70") > d(u"59,69"));
        QVERIFY(d(u"-1") < Decimal());
        QVERIFY((d(u"59,70") - 3 * d(u"19,90")).isZero());
    }

    void rounding_data()
    {
        QTest::addColumn<Decimal>("value");
        QTest::addColumn<Rounding>("mode");
        QTest::addColumn<QString>("expected");

        QTest::newRow("half-up tie") << d(u"0,125") << Rounding::HalfUp << u"0,13"_s;
        // Half-up works on the magnitude: the tie goes away from zero to -0,13, not up to -0,12.
        QTest::newRow("half-up tie, negative") << d(u"-0,125") << Rounding::HalfUp << u"-0,13"_s;
        QTest::newRow("half-up below tie") << d(u"0,124999") << Rounding::HalfUp << u"0,12"_s;
        // The kept digit 2 is even and stays. In the next row the 3 is odd, so 0,135 goes to 0,14.
        QTest::newRow("half-even tie down") << d(u"0,125") << Rounding::HalfEven << u"0,12"_s;
        QTest::newRow("half-even tie up") << d(u"0,135") << Rounding::HalfEven << u"0,14"_s;
        QTest::newRow("half-down tie") << d(u"0,125") << Rounding::HalfDown << u"0,12"_s;
        // One millionth above the tie is the smallest excess a value can hold.
        QTest::newRow("half-down above tie") << d(u"0,125001") << Rounding::HalfDown << u"0,13"_s;
        QTest::newRow("toward zero") << d(u"-0,129") << Rounding::TowardZero << u"-0,12"_s;
        QTest::newRow("away from zero") << d(u"0,121") << Rounding::AwayFromZero << u"0,13"_s;
        // Floor and ceiling follow the number line, not the magnitude: -0,121 goes down to -0,13,
        // and below -0,129 goes up to -0,12.
        QTest::newRow("floor") << d(u"-0,121") << Rounding::Floor << u"-0,13"_s;
        QTest::newRow("ceiling") << d(u"-0,129") << Rounding::Ceiling << u"-0,12"_s;
        QTest::newRow("no minus on zero") << d(u"-0,001") << Rounding::HalfUp << u"0,00"_s;
    }
    void rounding()
    {
        QFETCH(Decimal, value);
        QFETCH(Rounding, mode);
        QFETCH(QString, expected);
        // Rounding while printing and rounding beforehand must agree. After round(2, mode) nothing
        // is left for toString(2) to round, so its default mode has no effect.
        QCOMPARE(value.toString(2, mode), expected);
        QCOMPARE(value.round(2, mode).toString(2), expected);
    }

    void formatting()
    {
        QCOMPARE(d(u"59,7").toString(2), u"59,70"_s);
        QCOMPARE(d(u"59,7").toString(0), u"60"_s);
        QCOMPARE(d(u"-0,5").toString(2), u"-0,50"_s);
        QCOMPARE(d(u"1234,5").toString(2, Rounding::HalfUp, u'.'), u"1234.50"_s);
        // The seventh decimal is gone before toString runs: parse already rounds the text to
        // 0,123457.
        QCOMPARE(d(u"0,1234567").toString(6), u"0,123457"_s);
    }

    // A decimal count from outside (a server setting) beyond 0..6 is refused in release builds
    // too, not turned into a wrong power of ten.
    void decimalCountOutOfRange_data()
    {
        QTest::addColumn<int>("decimals");
        // -1 and 7 are the nearest counts outside the range; 10 to the power of 40 would not fit
        // 64 bits.
        QTest::newRow("negative") << -1;
        QTest::newRow("seven") << 7;
        QTest::newRow("huge") << 40;
    }
    void decimalCountOutOfRange()
    {
        QFETCH(int, decimals);
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, d(u"1,5").toString(decimals));
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, d(u"1,5").round(decimals));
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: refused

        QTest::newRow("comma") << u"12,5"_s << u"12,500000"_s;
        QTest::newRow("dot") << u"12.5"_s << u"12,500000"_s;
        QTest::newRow("letters") << u"abc"_s << QString();
        QTest::newRow("whole") << u"7"_s << u"7,000000"_s;
        QTest::newRow("blanks and sign") << u"  -3,25 "_s << u"-3,250000"_s;
        QTest::newRow("plus sign") << u"+3"_s << u"3,000000"_s;
        QTest::newRow("leading comma") << u",5"_s << u"0,500000"_s;
        QTest::newRow("trailing comma") << u"12,"_s << u"12,000000"_s;
        // With a comma present, dots are group marks and must split the digits into threes.
        QTest::newRow("pt_BR thousands") << u"1.234,56"_s << u"1234,560000"_s;
        QTest::newRow("pt_BR millions") << u"1.234.567,00"_s << u"1234567,000000"_s;
        // A lone dot without a comma is the decimal point, so this is a little over one, not 1234.
        // Several dots without a comma are refused.
        QTest::newRow("one dot is decimal") << u"1.234"_s << u"1,234000"_s;
        QTest::newRow("dots without comma") << u"1.234.567"_s << QString();
        QTest::newRow("en_US grouping") << u"1,234.56"_s << QString();
        QTest::newRow("misplaced group") << u"12.34,5"_s << QString();
        QTest::newRow("leading group dot") << u".234,5"_s << QString();
        QTest::newRow("long first group") << u"1234.567,5"_s << QString();
        QTest::newRow("two commas") << u"1,2,3"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("separator only") << u","_s << QString();
        QTest::newRow("sign only") << u"-"_s << QString();
        QTest::newRow("two signs") << u"--5"_s << QString();
        QTest::newRow("inner blank") << u"1 234,56"_s << QString();
        QTest::newRow("exponent") << u"1e3"_s << QString();
        // Unicode classes these as digits too, so a test by character class would let them
        // through; parse takes ASCII digits.
        QTest::newRow("non-ASCII digits") << u"\u0661\u0662"_s << QString();
        QTest::newRow("seven decimals round half-up") << u"0,0000005"_s << u"0,000001"_s;
        QTest::newRow("below half") << u"0,00000049999"_s << u"0,000000"_s;
        // This is 2^63 - 1 millionths, the largest raw qint64. The next row is one millionth more.
        QTest::newRow("largest") << u"9223372036854,775807"_s << u"9223372036854,775807"_s;
        QTest::newRow("out of range") << u"9223372036854,775808"_s << QString();
        QTest::newRow("far out of range") << u"99999999999999999999999"_s << QString();
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<Decimal> value = Decimal::parse(text);
        // A refusal becomes a null string, which compares equal to the empty expectation.
        QCOMPARE(value ? value->toString() : QString(), expected);
    }

    void overflowIsDetected()
    {
        const Decimal largest = Decimal::fromRaw(std::numeric_limits<qint64>::max());
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, largest + Decimal::fromRaw(1));
        // -largest is one unit above the qint64 minimum, so subtracting 1 would still fit the
        // integer; 2 is the first step that cannot.
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, -largest - Decimal::fromRaw(2));
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, largest * 2);
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, largest / d(u"0,5"));
        // The fraction ,775807 rounds up to 9223372036855, which is more than the largest value.
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, largest.round(0));
        // Ten trillion units are 10^19 millionths, above the limit of about 9.22 * 10^18.
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, Decimal::fromUnits(10'000'000'000'000));
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, Decimal(1) / 0);
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, Decimal::fromDouble(1e300));
        QVERIFY_THROWS_EXCEPTION(
            vn::DecimalError, Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(
            vn::DecimalError, Decimal::fromDouble(std::numeric_limits<double>::infinity()));
        QCOMPARE((largest - largest).toString(), u"0,000000"_s);
    }

    void json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("59.7") << QByteArray("59.7") << u"59,700000"_s << QByteArray("59.7");
        // Whole numbers are written back in floating-point form, so 2 returns as 2.0.
        QTest::newRow("integer 2") << QByteArray("2") << u"2,000000"_s << QByteArray("2.0");
        QTest::newRow("0.1") << QByteArray("0.1") << u"0,100000"_s << QByteArray("0.1");
        QTest::newRow("19.9") << QByteArray("19.9") << u"19,900000"_s << QByteArray("19.9");
        QTest::newRow("negative") << QByteArray("-1234.56") << u"-1234,560000"_s
                                  << QByteArray("-1234.56");
        QTest::newRow("exponent") << QByteArray("1.5e3") << u"1500,000000"_s
                                  << QByteArray("1500.0");
        QTest::newRow("tiny rounds to zero")
            << QByteArray("1e-7") << u"0,000000"_s << QByteArray("0.0");
        // 5e-7 has no exact double, yet it must count as a tie and become one millionth.
        QTest::newRow("half a millionth")
            << QByteArray("5e-7") << u"0,000001"_s << QByteArray("1e-06");
        QTest::newRow("denormal") << QByteArray("5e-324") << u"0,000000"_s << QByteArray("0.0");
    }
    void json()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, decimal);
        QFETCH(QByteArray, written);
        const Decimal value = Decimal::fromJson(vn::json::parse(json));
        QCOMPARE(value.toString(), decimal);
        QCOMPARE(vn::json::dump(value.toJson()), written);
    }

    void jsonSumIsExact()
    {
        // Adding the doubles gives 0.30000000000000004. Here raw 100000 + 200000 is 300000, which
        // writes as 0.3.
        const Decimal sum
            = Decimal::fromJson(vn::json::parse("0.1")) + Decimal::fromJson(vn::json::parse("0.2"));
        QCOMPARE(vn::json::dump(sum.toJson()), QByteArray("0.3"));
        QCOMPARE(Decimal::fromDouble(59.7).toDouble(), 59.7);
    }

    void jsonRefusesOtherKinds()
    {
        // Text is refused even when it looks like a number; callers with strings have to go
        // through parse.
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, Decimal::fromJson(vn::json::parse("\"5\"")));
        QVERIFY_THROWS_EXCEPTION(vn::DecimalError, Decimal::fromJson(vn::Json()));
        // This is 2^64 - 1, too large for a qint64 even before scaling to millionths.
        QVERIFY_THROWS_EXCEPTION(
            vn::DecimalError, Decimal::fromJson(vn::json::parse("18446744073709551615")));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
