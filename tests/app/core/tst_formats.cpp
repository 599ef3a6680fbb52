/*
 * Checks the texts built for money, dates, hours, ids, names, units and enumerations, and the
 * validators of taxpayer numbers. Most tests come in pairs: a _data slot fills a table, and Qt
 * Test runs the slot of the same name once per row, fetching the columns by name. The number of
 * decimals for money is no argument of the formatters; they take it from the global notifier, so
 * state is shared between tests. The tests that vary it set it before formatting, and cleanup puts
 * it back to 2 before the next row runs.
 */
#include "app/core/enums.h"
#include "app/core/hotkeys/keyboard.h"
#include "app/core/text/formats.h"
#include "app/core/text/validators.h"
#include "app/data/global_notifier.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {
// The no-break space U+00A0 that stands between the currency sign and the amount. In a failure
// report it looks like an ordinary space, but a text typed with an ordinary space does not compare
// equal.
const QString kNbsp = QString(QChar(0x00A0));
}

class TestFormats : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and after each data row. The setting outlives the row
    // that changed it: the last row of toMoneyOfDecimal leaves 0 decimals, and
    // formatMoneyOfARecordAmount, which sets nothing itself, expects two.
    void cleanup() { globalNotifier().casasDecimaisValor = 2; }

    void toMoney_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QVariant>("currency"); // null: none given
        QTest::addColumn<QString>("expected");

        // An invalid QVariant is null, while one that holds an empty string is not. That is what
        // separates "no currency given" from the "empty currency" rows.
        const QVariant none;
        QTest::newRow("zero") << 0.0 << 2 << none << u"R$"_s + kNbsp + u"0,00"_s;
        QTest::newRow("thousands") << 1234.5 << 2 << none << u"R$"_s + kNbsp + u"1.234,50"_s;
        QTest::newRow("millions, cut")
            << 1234567.891 << 2 << none << u"R$"_s + kNbsp + u"1.234.567,89"_s;
        QTest::newRow("three decimals") << 1.5 << 3 << none << u"R$"_s + kNbsp + u"1,500"_s;
        // With no decimals the comma goes away too, and the half still counts: 1234.5 becomes
        // 1.235.
        QTest::newRow("no decimals") << 1234.5 << 0 << none << u"R$"_s + kNbsp + u"1.235"_s;
        // 0.125 is exact in binary, so this is a true tie. Rounding half to even would give 0,12.
        QTest::newRow("half up") << 0.125 << 2 << none << u"R$"_s + kNbsp + u"0,13"_s;
        // The double nearest to 1.005 lies slightly below it, so rounding the binary value would
        // give 1,00. The expected 1,01 needs the rounding to work on the shortest decimal text of
        // the number.
        QTest::newRow("decimal text, not binary")
            << 1.005 << 2 << none << u"R$"_s + kNbsp + u"1,01"_s;
        // The carry runs through all the nines and makes a fourth whole digit, so the thousands
        // separator has to be placed after the rounding, not before.
        QTest::newRow("carry into thousands")
            << 999.995 << 2 << none << u"R$"_s + kNbsp + u"1.000,00"_s;
        QTest::newRow("negative") << -1234.5 << 2 << none << u"-R$"_s + kNbsp + u"1.234,50"_s;
        // The sign depends on the rounded amount: -0.001 rounds to zero and loses its minus.
        // Taking the sign from the input would give a negative zero.
        QTest::newRow("negative rounding to zero")
            << -0.001 << 2 << none << u"R$"_s + kNbsp + u"0,00"_s;
        QTest::newRow("large") << 1e15 << 2 << none
                               << u"R$"_s + kNbsp + u"1.000.000.000.000.000,00"_s;
        // An empty currency removes the sign and the no-break space with it; a minus then stands
        // directly before the digits.
        QTest::newRow("empty currency") << 1234.5 << 2 << QVariant(u""_s) << u"1.234,50"_s;
        QTest::newRow("empty currency negative") << -7.0 << 2 << QVariant(u""_s) << u"-7,00"_s;
        // The code BRL is shown as R$, the same as when no currency is given. Another code, as in
        // the next row, is printed as it came.
        QTest::newRow("BRL") << 10.0 << 2 << QVariant(u"BRL"_s) << u"R$"_s + kNbsp + u"10,00"_s;
        QTest::newRow("other currency")
            << 10.0 << 2 << QVariant(u"USD"_s) << u"USD"_s + kNbsp + u"10,00"_s;
    }

    void toMoney()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QVariant, currency);
        QFETCH(QString, expected);
        // Has to come before the call below, since toMoney receives no number of decimals.
        globalNotifier().casasDecimaisValor = decimals;
        // A null variant becomes nullopt, which leaves the choice of currency to the formatter;
        // the rows expect R$ then. An empty string stays a given value.
        const auto name = currency.isNull() ? std::nullopt : std::optional(currency.toString());
        QCOMPARE(DoubleFormater::toMoney(value, name), expected);
    }

    // The amounts are texts in Brazilian notation, with a point for thousands and a comma for
    // decimals, so they reach Decimal without passing through a double and its binary rounding.
    void toMoneyOfDecimal_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands") << "1.234,5" << 2 << u"R$"_s + kNbsp + u"1.234,50"_s;
        QTest::newRow("three decimals") << "1,5" << 3 << u"R$"_s + kNbsp + u"1,500"_s;
        // A tie on the negative side: -0,005 moves away from zero to -0,01 and keeps its minus,
        // whereas rounding up would give zero. The next row, 0,004999, stays just under the half
        // and falls to zero.
        QTest::newRow("half away from zero") << "-0,005" << 2 << u"-R$"_s + kNbsp + u"0,01"_s;
        QTest::newRow("below half") << "0,004999" << 2 << u"R$"_s + kNbsp + u"0,00"_s;
        QTest::newRow("six decimals") << "0,123456" << 6 << u"R$"_s + kNbsp + u"0,123456"_s;
        QTest::newRow("no decimals") << "-1234,5" << 0 << u"-R$"_s + kNbsp + u"1.235"_s;
    }

    void toMoneyOfDecimal()
    {
        QFETCH(QString, amount);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        globalNotifier().casasDecimaisValor = decimals;
        const auto value = vn::Decimal::parse(amount);
        // Ends the row here when the text did not parse, so that the dereferences below have a
        // value.
        QVERIFY(value);
        QCOMPARE(DoubleFormater::toMoney(*value), expected);
        // The same amount with an empty currency. Its expected text is cut from the first one: in
        // "-R$", no-break space, "1.235" the space is at index 3, so mid(4) gives "1.235", and the
        // minus lost with the prefix is put back to make "-1.235".
        QCOMPARE(DoubleFormater::toMoney(*value, u""_s),
            expected.mid(expected.indexOf(kNbsp) + 1)
                .prepend(expected.startsWith(u'-') ? u"-"_s : QString()));
    }

    // A record's amount: its money text, or none when the record holds no amount.
    void formatMoneyOfARecordAmount_data()
    {
        QTest::addColumn<QString>("amount"); // empty: none
        QTest::addColumn<QVariant>("expected"); // null: none
        QTest::newRow("none") << QString() << QVariant();
        QTest::newRow("cents") << "92,37" << QVariant(u"R$"_s + kNbsp + u"92,37"_s);
        QTest::newRow("negative") << "-1" << QVariant(u"-R$"_s + kNbsp + u"1,00"_s);
        QTest::newRow("zero") << "0" << QVariant(u"R$"_s + kNbsp + u"0,00"_s);
    }
    void formatMoneyOfARecordAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QVariant, expected);
        // An empty text means no amount and is never parsed. A text that fails to parse would also
        // end up without a value, and the has_value comparison below would then report it for the
        // rows that expect a text.
        const std::optional<Decimal> value
            = amount.isEmpty() ? std::nullopt : vn::Decimal::parse(amount);
        const std::optional<QString> text = formatMoney(value);
        QCOMPARE(text.has_value(), !expected.isNull());
        if (text)
            QCOMPARE(*text, expected.toString());
    }

    // Plain notation whatever the magnitude: never an exponent, no padding to six decimals.
    void plainDecimalText_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        // A whole number keeps one decimal, so 100 gives 100.0. Input is written with a comma,
        // output with a point and no thousands separator.
        QTest::newRow("whole") << "100" << u"100.0"_s;
        QTest::newRow("ten") << "10" << u"10.0"_s;
        // A conversion in the style of %g would print this one as 1e+07, and the millionth below
        // as 1e-06.
        QTest::newRow("ten million") << "10000000" << u"10000000.0"_s;
        QTest::newRow("fraction") << "59,7" << u"59.7"_s;
        QTest::newRow("negative") << "-0,5" << u"-0.5"_s;
        QTest::newRow("millionth") << "0,000001" << u"0.000001"_s;
        QTest::newRow("zero") << "0" << u"0.0"_s;
    }
    void plainDecimalText()
    {
        QFETCH(QString, amount);
        const auto value = vn::Decimal::parse(amount);
        QVERIFY(value);
        // QTEST fetches the "expected" column itself, which is why just the amount is fetched
        // above.
        QTEST(vn::plainDecimalText(*value), "expected");
    }

    // A check against QLocale instead of a text written here, so it also covers the position of
    // the sign and the kind of space that Qt's Brazilian locale uses. It sets no decimals and
    // depends on the setting being 2, as the explicit 2 passed to Qt shows.
    void toMoneyMatchesQtCurrencyFormat()
    {
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        QCOMPARE(DoubleFormater::toMoney(1234.5), brazil.toCurrencyString(1234.5, u"R$"_s, 2));
    }

    // The "function" column names the formatter that stringFormats calls. The separator column
    // matters to toDate and toHour; the other two never receive it.
    void stringFormats_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");

        QTest::newRow("date") << "toDate"
                              << "2024-03-05T10:20:30"
                              << "T"
                              << "05/03/24";
        QTest::newRow("date, other separator") << "toDate"
                                               << "2024-03-05 10:20:30"
                                               << " "
                                               << "05/03/24";
        // The separator does not occur in the text, so the whole text is taken as the date. "hour
        // alone" below is the counterpart: without a separator the whole text is the hour.
        QTest::newRow("date only") << "toDate"
                                   << "2024-03-05"
                                   << "T"
                                   << "05/03/24";
        // Hour and minute are each padded to two digits, and the seconds are dropped without
        // rounding.
        QTest::newRow("hour padded") << "toHour"
                                     << "2024-03-05T9:5:00"
                                     << "T"
                                     << "09:05";
        QTest::newRow("hour with fraction") << "toHour"
                                            << "2024-03-05T10:20:30.123"
                                            << "T"
                                            << "10:20";
        QTest::newRow("hour alone") << "toHour"
                                    << "7:30"
                                    << "T"
                                    << "07:30";
        // Missing minutes count as 00.
        QTest::newRow("hour without minutes") << "toHour"
                                              << "2024-03-05T9"
                                              << "T"
                                              << "09:00";
        QTest::newRow("id padded") << "toIdString"
                                   << "42"
                                   << ""
                                   << "000042";
        // Six is the least width, not a limit: a seventh digit is kept.
        QTest::newRow("id long") << "toIdString"
                                 << "1234567"
                                 << ""
                                 << "1234567";
        QTest::newRow("id empty") << "toIdString"
                                  << ""
                                  << ""
                                  << "000000";
        // Up to two words the name comes back exactly as given, outer spaces included. From three
        // words on it is trimmed, as the next row shows.
        QTest::newRow("name of two words, untouched") << "abbreviateName"
                                                      << "  Ana Souza "
                                                      << ""
                                                      << "  Ana Souza ";
        QTest::newRow("name of three words, trimmed") << "abbreviateName"
                                                      << " Ana Maria Souza "
                                                      << ""
                                                      << "Ana Maria Souza";
        // Beyond three pieces, the first three are kept and a single upper-case initial with a
        // point closes the name.
        QTest::newRow("name of five words") << "abbreviateName"
                                            << "w1 w2 w3 w4 w5"
                                            << ""
                                            << "w1 w2 w3 W.";
        // Splitting at single spaces gives "ana", "", "maria" and "souza". The empty piece counts
        // as one of the three that are kept, so the joined text still has its double space and
        // "souza" shrinks to "S.".
        QTest::newRow("double space is a piece") << "abbreviateName"
                                                 << "ana  maria souza"
                                                 << ""
                                                 << "ana  maria S.";
        QTest::newRow("one word") << "abbreviateName"
                                  << "Ana"
                                  << ""
                                  << "Ana";
    }

    void stringFormats()
    {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        QString actual;
        // The last branch takes whatever name is left, so a row for another formatter needs a
        // branch of its own here; otherwise it would run abbreviateName.
        if (function == u"toDate")
            actual = StringFormater::toDate(input, separator);
        else if (function == u"toHour")
            actual = StringFormater::toHour(input, separator);
        else if (function == u"toIdString")
            actual = StringFormater::toIdString(input);
        else
            actual = abbreviateName(input);
        QCOMPARE(actual, expected);
    }

    void dateFormats()
    {
        // One second before midnight: the time must not push the date to the next day.
        const QDateTime t(QDate(2024, 3, 5), QTime(23, 59, 59));
        QCOMPARE(DateFormater::toDate(t), u"2024-03-05"_s);
        QCOMPARE(DateFormaterNull::toDate(t), std::optional(u"2024-03-05"_s));
        QCOMPARE(DateFormaterNull::toDate(std::nullopt), std::nullopt);
        // A year below 1000 is padded to four digits, which keeps the year-month-day text at a
        // fixed width.
        QCOMPARE(DateFormater::toDate(QDateTime(QDate(987, 1, 2), QTime(0, 0))), u"0987-01-02"_s);
    }

    // Codes 1 and 63 have a text, while 0 and 64, just outside, have none. This agrees with the 63
    // values counted in enumerations. A null code gives no text either.
    void units_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("un") << QVariant(1) << QVariant(u"UN"_s);
        QTest::newRow("kg") << QVariant(2) << QVariant(u"KG"_s);
        QTest::newRow("m") << QVariant(43) << QVariant(u"M"_s);
        QTest::newRow("vd") << QVariant(63) << QVariant(u"VD"_s);
        QTest::newRow("64") << QVariant(64) << QVariant();
        QTest::newRow("0") << QVariant(0) << QVariant();
        QTest::newRow("null") << QVariant() << QVariant();
    }

    void units()
    {
        QFETCH(QVariant, code);
        QFETCH(QVariant, expected);
        const auto id = code.isNull() ? std::nullopt : std::optional(code.toInt());
        const auto text = fromId<UnidadeEnum>(id);
        // Compares whether there is a text before looking at it, so a row that expects none never
        // dereferences an empty optional.
        QCOMPARE(text.has_value(), !expected.isNull());
        if (text)
            QCOMPARE(*text, expected.toString());
    }

    void enumerations()
    {
        QCOMPARE(vn::enumCount<UnidadeEnum>(), 63);
        QCOMPARE(vn::enumText(UnidadeEnum::kg), u"UnidadeEnum.kg"_s);
        QCOMPARE(vn::enumText(Modules::fastCash), u"Modules.fastCash"_s);
        QCOMPARE(vn::enumText(Keyboard::balanceWeigth), u"Keyboard.balanceWeigth"_s);
        QCOMPARE(vn::enumText(TableStatus::closing), u"TableStatus.closing"_s);
        QCOMPARE(vn::enumText(SearchType::cpf), u"SearchType.cpf"_s);
        // A code without a value gives nullopt rather than a cast to an unnamed enumerator: 6
        // here, and 20 for TituloTipoTitulo below, one past 19, which is still known.
        QCOMPARE(vn::enumFromCode<NotaFiscalSituacao>(3), NotaFiscalSituacao::autorizado);
        QCOMPARE(vn::enumFromCode<NotaFiscalSituacao>(6), std::nullopt);
        QCOMPARE(vn::enumFromCode<TituloTipoTitulo>(15), TituloTipoTitulo::pagamentoinstantaneopix);
        QCOMPARE(vn::enumFromCode<TituloTipoTitulo>(19), TituloTipoTitulo::pagamentoPosterior);
        QCOMPARE(vn::enumFromCode<TituloTipoTitulo>(20), std::nullopt);
        QCOMPARE(vn::enumCode(TituloTipoTitulo::dinheiro), 1);
        // Names are matched with their case: "ticket" is found, "Ticket" is not.
        QCOMPARE(vn::enumFromName<Modules>(u"ticket"), Modules::ticket);
        QCOMPARE(vn::enumFromName<Modules>(u"Ticket"), std::nullopt);

        // Copied to a list so that the order is compared as well. The entries come as 5, 6, 2, 4,
        // which is not the order of the codes, so a container that sorts its keys would fail here.
        QList<std::pair<int, QString>> types(kTypeDescription.begin(), kTypeDescription.end());
        QCOMPARE(types,
            (QList<std::pair<int, QString>> {
                { 5, u"Mesa"_s }, { 6, u"Ficha"_s }, { 2, u"Balcão"_s }, { 4, u"Comanda"_s } }));
        QCOMPARE(kTypeDescription.value(3), std::nullopt);
    }

    void taxpayerNumbers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");

        // The first check digit weighs the nine leading digits by 10 down to 2: the sum is 295,
        // which leaves 9 modulo 11, and 11 - 9 = 2. The second weighs ten digits by 11 down to 2:
        // 347 leaves 6, giving 5. Hence the ending 25.
        QTest::newRow("cpf") << "cpf"
                             << "52998224725" << true;
        QTest::newRow("cpf formatted") << "cpf"
                                       << "529.982.247-25" << true;
        // The weighted sum is 221, which leaves 1 modulo 11. 11 - 1 = 10 is no digit, and the rule
        // turns it into 0.
        QTest::newRow("cpf first digit 0") << "cpf"
                                           << "39053344705" << true;
        QTest::newRow("cpf wrong second digit") << "cpf"
                                                << "52998224724" << false;
        QTest::newRow("cpf wrong first digit") << "cpf"
                                               << "52998224735" << false;
        // Eleven equal digits satisfy the check digit arithmetic (54 leaves 10, which gives 1, and
        // so does 65), so they need a refusal of their own.
        QTest::newRow("cpf all alike") << "cpf"
                                       << "111.111.111-11" << false;
        // The arithmetic accepts this number too: the sums 210 and 255 give the check digits 0 and
        // 9. It is refused as a particular value.
        QTest::newRow("cpf 12345678909") << "cpf"
                                         << "12345678909" << false;
        QTest::newRow("cpf 10 digits") << "cpf"
                                       << "5299822472" << false;
        QTest::newRow("cpf 12 digits") << "cpf"
                                       << "529982247250" << false;
        QTest::newRow("cpf empty") << "cpf"
                                   << "" << false;
        // The weights run from 5 down to 2 and then from 9 down to 2. The sum 102 leaves 3 and
        // gives 8; with that digit included and the weights starting at 6, 120 leaves 10 and gives
        // 1.
        QTest::newRow("cnpj") << "cnpj"
                              << "11222333000181" << true;
        QTest::newRow("cnpj formatted") << "cnpj"
                                        << "11.222.333/0001-81" << true;
        QTest::newRow("cnpj second digit 0") << "cnpj"
                                             << "04.252.011/0001-10" << true;
        QTest::newRow("cnpj leading zeros") << "cnpj"
                                            << "00000000000191" << true;
        QTest::newRow("cnpj wrong digit") << "cnpj"
                                          << "11222333000182" << false;
        // Zeros add up to zero and yield the check digits 00, so this too is caught by the equal
        // digits and not by the arithmetic.
        QTest::newRow("cnpj all alike") << "cnpj"
                                        << "00000000000000" << false;
        QTest::newRow("cnpj 13 digits") << "cnpj"
                                        << "1122233300018" << false;
        QTest::newRow("cnpj 15 digits") << "cnpj"
                                        << "112223330001811" << false;
        QTest::newRow("cnpj of a cpf") << "cnpj"
                                       << "52998224725" << false;
    }

    void taxpayerNumbers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(
            kind == u"cpf" ? CPFValidator::isValid(text) : CNPJValidator::isValid(text), valid);
    }

    // Keeps the digits 0 to 9 and nothing else. The Arabic-Indic three is a digit to
    // QChar::isDigit, yet it must go, or a number could hold characters the check digit arithmetic
    // does not expect.
    void strip() { QCOMPARE(CNPJValidator::strip(u" 11.222/333-x٣0"), u"112223330"_s); }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
