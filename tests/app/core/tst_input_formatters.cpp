/*
 * Checks the formatters that rewrite a field's text while the user types: ReverseMask for amounts,
 * the document and phone masks, and the test for decimal input. The masks receive the old and the
 * new text, as some results depend on what was there before and not just on what the field holds
 * now. The document and phone masks also place the caret, which is compared together with the
 * text. Everything is driven by data rows and calls the formatters directly, without a widget.
 */
#include "app/core/text/app_decimal_formatter.h"
#include "app/core/text/masked_input.h"

#include <QtTest>

class TestInputFormatters : public QObject
{
    Q_OBJECT

private slots:
    // Digits enter from the right, as on a cash register. In "9+,99" the two places after the
    // comma are fixed and the whole part grows. Typing 3 after "0,52" gives the digits 0523, the
    // leading zero goes, and the text becomes "5,23".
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
        // The whole part grows without a thousands separator, so the seventh character simply
        // joins the others.
        QTest::newRow("many whole digits")
            << qty << 4 << u"123,45"_qs << u"123,456"_qs << u"1234,56"_qs;
        // A typed zero shows as 0,00, while a backspace that leaves nothing but zeros empties the
        // field, as two rows below. The new digits are zeros in both cases; the old text tells
        // them apart.
        QTest::newRow("a zero typed") << qty << 4 << QString() << u"0"_qs << u"0,00"_qs;
        QTest::newRow("backspace") << qty << 4 << u"5,23"_qs << u"5,2"_qs << u"0,52"_qs;
        QTest::newRow("backspace to zeros empties")
            << qty << 4 << u"0,05"_qs << u"0,0"_qs << QString();
        QTest::newRow("everything deleted") << qty << 4 << u"1,00"_qs << QString() << QString();
        QTest::newRow("other characters dropped")
            << qty << 4 << QString() << u"1a2.3"_qs << u"1,23"_qs;
        QTest::newRow("three decimals") << u"9+,999"_qs << 5 << QString() << u"7"_qs << u"0,007"_qs;
        // The pattern ends in a comma with no places after it, and the result carries no dangling
        // comma.
        QTest::newRow("no decimals") << u"9+,"_qs << 2 << u"1"_qs << u"12"_qs << u"12"_qs;
        QTest::newRow("whole number") << u"9+"_qs << 1 << u"4"_qs << u"42"_qs << u"42"_qs;
        QTest::newRow("whole number, leading zero")
            << u"9+"_qs << 1 << u"0"_qs << u"05"_qs << u"5"_qs;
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

    // The caret columns use -1 for the end of the text, so the rows that type at the end need no
    // counting. Positions count the separators too.
    void digitPatterns_data()
    {
        QTest::addColumn<QString>("mask"); // "document" or "phone"
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<int>("oldCaret"); // -1: at the end
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("newCaret");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        const QString doc = u"document"_qs;
        const QString phone = u"phone"_qs;
        QTest::newRow("eleven digits: CPF")
            << doc << QString() << -1 << u"52998224725"_qs << -1 << u"529.982.247-25"_qs << -1;
        // A separator appears together with the digit that follows it. Were it added right after
        // "529", a backspace would remove just the separator and the mask would put it back.
        QTest::newRow("separator waits for its digit")
            << doc << u"529"_qs << -1 << u"5299"_qs << -1 << u"529.9"_qs << -1;
        // Up to eleven digits are grouped as a CPF; one more regroups all of them as a CNPJ:
        // 529982247251 becomes 52.998.224/7251. Deleting it turns the grouping back, as in "back
        // to CPF".
        QTest::newRow("twelfth digit: CNPJ")
            << doc << u"529.982.247-25"_qs << -1 << u"529.982.247-251"_qs << -1
            << u"52.998.224/7251"_qs << -1;
        QTest::newRow("fourteen digits") << doc << QString() << -1 << u"11222333000181"_qs << -1
                                         << u"11.222.333/0001-81"_qs << -1;
        QTest::newRow("fifteenth digit dropped")
            << doc << u"11.222.333/0001-81"_qs << -1 << u"11.222.333/0001-819"_qs << -1
            << u"11.222.333/0001-81"_qs << -1;
        QTest::newRow("back to CPF") << doc << u"52.998.224/7251"_qs << -1 << u"52.998.224/725"_qs
                                     << -1 << u"529.982.247-25"_qs << -1;
        QTest::newRow("letters dropped")
            << doc << u"529"_qs << -1 << u"529a"_qs << -1 << u"529"_qs << -1;
        QTest::newRow("formatted paste")
            << doc << QString() << -1 << u"529.982.247-25"_qs << -1 << u"529.982.247-25"_qs << -1;
        QTest::newRow("long paste cut") << doc << QString() << -1 << u"123456789012345678"_qs << -1
                                        << u"12.345.678/9012-34"_qs << -1;
        QTest::newRow("everything deleted")
            << doc << u"529.982"_qs << -1 << QString() << -1 << QString() << -1;
        // The backspace removed the point and no digit, so the mask takes away the digit before it
        // as well. 529982 without its third digit is 52982, shown as 529.82, with the caret after
        // the two digits that still precede it.
        QTest::newRow("backspace over a separator")
            << doc << u"529.982"_qs << 4 << u"529982"_qs << 3 << u"529.82"_qs << 2;
        // The typed 1 becomes the fourth digit, and the digits after it move one place on. The
        // caret stays behind that digit: four digits and one point make position 5.
        QTest::newRow("digit typed in the middle")
            << doc << u"529.982.247-2"_qs << 3 << u"5291.982.247-2"_qs << 4 << u"529.198.224-72"_qs
            << 5;
        QTest::newRow("area code opens")
            << phone << QString() << -1 << u"69"_qs << -1 << u"(69"_qs << -1;
        QTest::newRow("area code closes")
            << phone << u"(69"_qs << -1 << u"(693"_qs << -1 << u"(69) 3"_qs << -1;
        QTest::newRow("ten phone digits")
            << phone << QString() << -1 << u"6932211234"_qs << -1 << u"(69) 3221-1234"_qs << -1;
        // With eleven digits the first one after the area code is set apart by a point, and the
        // rest shift: 3221-12345 is regrouped as 3.2211-2345.
        QTest::newRow("eleventh phone digit")
            << phone << u"(69) 3221-1234"_qs << -1 << u"(69) 3221-12345"_qs << -1
            << u"(69) 3.2211-2345"_qs << -1;
        QTest::newRow("twelfth phone digit dropped")
            << phone << u"(69) 9.9221-1234"_qs << -1 << u"(69) 9.9221-12345"_qs << -1
            << u"(69) 9.9221-1234"_qs << -1;
        QTest::newRow("back to ten phone digits")
            << phone << u"(69) 9.9221-1234"_qs << -1 << u"(69) 9.9221-123"_qs << -1
            << u"(69) 9922-1123"_qs << -1;
    }

    void digitPatterns()
    {
        QFETCH(QString, mask);
        QFETCH(QString, oldText);
        QFETCH(int, oldCaret);
        QFETCH(QString, newText);
        QFETCH(int, newCaret);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        // Turns a caret column into a selection without extent. For the expected value it is
        // applied to the expected text, so -1 means the end of the result and not of the input.
        const auto at = [](const QString &text, int caret) {
            return vn::TextSelection::collapsed(caret < 0 ? int(text.size()) : caret);
        };
        // A mask name other than "phone" selects the document mask, so a third mask needs its own
        // branch.
        const vn::TextInputFormatterPtr formatter
            = mask == u"phone" ? vn::phoneMask() : vn::cpfCnpjMask();
        const vn::TextEditingValue result = formatter->formatEditUpdate(
            { oldText, at(oldText, oldCaret) }, { newText, at(newText, newCaret) });
        QCOMPARE(result.text, expected);
        QCOMPARE(result.selection, at(expected, expectedCaret));
    }

    // The text is judged as it stands during typing, so unfinished forms such as ",5", "12." and
    // the empty text have to pass, or the user could not get through them. A comma or a point may
    // separate, but not two separators, alike or mixed.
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
        // Arabic-Indic digits are digits in Unicode, yet the check takes none but 0 to 9.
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
