#include "app/core/utils/app_decimal_formatter.h"
#include "app/core/utils/masked_input.h"

#include <QtTest>

class TestInputFormatters : public QObject
{
    Q_OBJECT

private slots:
    void reverseMask_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("maxPlaceholders");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("expected");
        const QString qty = u"9+,99"_qs;
        QTest::newRow("first digit") << qty << 4 << QString() << u"5"_qs << u"0,05"_qs;
        QTest::newRow("second digit") << qty << 4 << u"0,05"_qs << u"0,052"_qs << u"0,52"_qs;
        QTest::newRow("third digit") << qty << 4 << u"0,52"_qs << u"0,523"_qs << u"5,23"_qs;
        QTest::newRow("many whole digits") << qty << 4 << u"123,45"_qs << u"123,456"_qs << u"1234,56"_qs;
        QTest::newRow("a zero typed") << qty << 4 << QString() << u"0"_qs << u"0,00"_qs;
        QTest::newRow("backspace") << qty << 4 << u"5,23"_qs << u"5,2"_qs << u"0,52"_qs;
        QTest::newRow("backspace to zeros empties") << qty << 4 << u"0,05"_qs << u"0,0"_qs << QString();
        QTest::newRow("everything deleted") << qty << 4 << u"1,00"_qs << QString() << QString();
        QTest::newRow("other characters dropped") << qty << 4 << QString() << u"1a2.3"_qs << u"1,23"_qs;
        QTest::newRow("three decimals") << u"9+,999"_qs << 5 << QString() << u"7"_qs << u"0,007"_qs;
        QTest::newRow("no decimals") << u"9+,"_qs << 2 << u"1"_qs << u"12"_qs << u"12"_qs;
        QTest::newRow("whole number") << u"9+"_qs << 1 << u"4"_qs << u"42"_qs << u"42"_qs;
        QTest::newRow("whole number, leading zero") << u"9+"_qs << 1 << u"0"_qs << u"05"_qs << u"5"_qs;
        QTest::newRow("whole number, a zero") << u"9+"_qs << 1 << QString() << u"0"_qs << u"0"_qs;
    }

    void reverseMask()
    {
        QFETCH(QString, pattern);
        QFETCH(int, maxPlaceholders);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, expected);
        const vn::ReverseMask mask { pattern, QLatin1Char('0'), maxPlaceholders };
        QCOMPARE(mask.format(oldText, newText), expected);
    }

    void decimalInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("12,5") << u"12,5"_qs << true;
        QTest::newRow(",5") << u",5"_qs << true;
        QTest::newRow("12.") << u"12."_qs << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("1,2,3") << u"1,2,3"_qs << false;
        QTest::newRow("1.2,3") << u"1.2,3"_qs << false;
        QTest::newRow("12a") << u"12a"_qs << false;
        QTest::newRow("other digits") << u"١٢"_qs << false;
        QTest::newRow("sign") << u"-1"_qs << false;
    }

    void decimalInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(vn::isDecimalInput(text), accepted);
    }
};

QTEST_MAIN(TestInputFormatters)
#include "tst_input_formatters.moc"
