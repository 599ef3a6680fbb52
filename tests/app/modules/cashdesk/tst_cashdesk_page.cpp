/*
 * Drives a test terminal to the cash desk and test page routes and checks what the user gets
 * there. One terminal, built before the first test, is shared: the page tests start an
 * installation on it, replace the route and then read widgets, server requests or log lines. Cell
 * text is also checked without a page, by handing movements straight to the grid's source and
 * reading cells by column name. The account list lives in the global notifier, which the tests
 * share, and one of them clears it.
 */
#include "app/core/navigation/navigator.h"
#include "app/core/theme/theme_provider.h"
#include "app/data/global_notifier.h"
#include "app/modules/cashdesk/cashdesk_page.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/test/test_page.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/tokens/app_palette.h"
#include "support/server_access_fixture.h"
#include "support/terminal_fixture.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vn::test::Installation;

// The pages reached only through their routes: the employee's cash desks and the test page.
class TestCashDeskPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::TerminalFixture> m_terminal;
    vn::test::TerminalFixture &t() { return *m_terminal; }

private slots:
    void initTestCase()
    {
        // Set before any login runs, so the keypad logins below do not wait out the usual delay
        // between steps.
        LoginController::setStepDelay(10ms);
        m_terminal = std::make_unique<vn::test::TerminalFixture>();
    }
    void cleanupTestCase() { m_terminal.reset(); }

    // The logged-in employee's movements: nine columns in order, the id in none, the account's
    // name from the employee's accounts, an open movement's closing shown as "null", decimals
    // in plain notation.
    void employeeMovements()
    {
        QVERIFY(t().start(Installation::Configured));
        QVERIFY(t().loginWithKeypad(u"1111"_s));
        // Drops the requests of the start and the login, so the movement request found below comes
        // from opening the page.
        t().server().clearRequests();
        t().navigator().replaceAllNamed(u"/cashDesk/"_s);
        auto *page = qobject_cast<CashDeskPage *>(t().topWidget());
        QVERIFY(page);
        // The grid may not exist yet when the route has just opened, so this polls while events
        // are processed.
        QTRY_VERIFY(page->grid());
        QVERIFY(t().requestLines().contains(u"GET /financeiro/movimento?Funcionario=3"_s));
        auto *view = qobject_cast<QTableView *>(page->grid());
        const auto *source = view->model();
        QStringList headers;
        // Comparing the headers in model order also fixes what the column numbers used below mean.
        for (int c = 0; c < source->columnCount(); ++c)
            headers << source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers,
            QStringList({ u"Abertura"_s, u"Conta-corrente"_s, u"Data fechamento"_s,
                u"Hora fechamento"_s, u"Valor abertura"_s, u"Total entrada"_s, u"Total saida"_s,
                u"Saldo"_s, u"Situação"_s }));
        QVERIFY(source->rowCount() >= 1);
        // Reads the first row by zero-based column, in the header order above: 1 is the account, 4
        // the opening value, 8 the status.
        auto at = [&](int column) {
            return source->index(0, column).data().toString();
        };
        QCOMPARE(at(1), u"CAIXA 01"_s);
        QCOMPARE(at(2), u"null"_s);
        QCOMPARE(at(3), u"null"_s);
        QCOMPARE(at(4), u"50.0"_s);
        QCOMPARE(at(8), u"1"_s);
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), 30);
        QCOMPARE(view->selectionMode(), QAbstractItemView::NoSelection);
    }

    // Without the employee's accounts the account cells stay empty; the rest is shown.
    void noAccountList()
    {
        // With the shared list cleared, contaCorrenteId 1 below has nothing to be looked up in.
        globalNotifier().userAccounts.reset();
        CashDeskDataGridSource source(
            { Movimento { .id = 9, .valorAbertura = 100, .contaCorrenteId = 1 } });
        QCOMPARE(source.cell(0, u"Conta-corrente"_s), QString());
        // Codigo is not among the grid's headers, yet the source still answers for it by name.
        QCOMPARE(source.cell(0, u"Codigo"_s), u"9"_s);
        QCOMPARE(source.cell(0, u"Valor abertura"_s), u"100.0"_s);
        // The opening was left unset and reads as the word null, while the account that can't be
        // resolved is an empty text.
        QCOMPARE(source.cell(0, u"Abertura"_s), u"null"_s);
    }

    // Decimals in plain notation, never an exponent, in every decimal column.
    void plainNumbers_data()
    {
        // Input has a decimal comma, output a point, and a whole number gains one decimal: 100
        // becomes 100.0. The last two rows are sizes that Qt's default number formatting would
        // turn into 1e+07 and 1e-06.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << u"100"_s << u"100.0"_s;
        QTest::newRow("fraction") << u"59,7"_s << u"59.7"_s;
        QTest::newRow("negative") << u"-0,5"_s << u"-0.5"_s;
        QTest::newRow("ten million") << u"10000000"_s << u"10000000.0"_s;
        QTest::newRow("millionth") << u"0,000001"_s << u"0.000001"_s;
    }
    void plainNumbers()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        const std::optional<Decimal> amount = Decimal::parse(value);
        // Stops on a value that can't be parsed, which would otherwise reach the four fields as an
        // empty optional.
        QVERIFY(amount);
        const CashDeskDataGridSource source({ Movimento { .valorAbertura = amount,
            .totalEntrada = amount,
            .totalSaida = amount,
            .saldo = amount } });
        for (const QString &cell :
            { u"Valor abertura"_s, u"Total entrada"_s, u"Total saida"_s, u"Saldo"_s })
            QCOMPARE(source.cell(0, cell), text);
    }

    // The plus icon is drawn in the theme's text colour, in either theme.
    void addIconFollowsTheTheme()
    {
        QVERIFY(t().start(Installation::Configured));
        QVERIFY(t().loginWithKeypad(u"1111"_s));
        t().navigator().replaceAllNamed(u"/cashDesk/"_s);
        auto *page = qobject_cast<CashDeskPage *>(t().topWidget());
        QVERIFY(page);
        auto *icon = page->findChild<SvgIconView *>(u"addIcon"_s);
        QVERIFY(icon);
        QCOMPARE(icon->tint(), kLightColors.text);
        // The same icon is read right after each switch, with no events processed between, so the
        // new tint must be there when applyThemeMode returns. Going back to Light also leaves that
        // theme for the next test.
        applyThemeMode(ThemeMode::Dark);
        QCOMPARE(icon->tint(), kDarkColors.text);
        applyThemeMode(ThemeMode::Light);
        QCOMPARE(icon->tint(), kLightColors.text);
    }

    // The test page's button reads a sample company and writes it to the debug output only.
    void testPage()
    {
        QVERIFY(t().start(Installation::Configured));
        t().navigator().replaceAllNamed(u"/test/"_s);
        QVERIFY(t().waitForText(u"GridView com Colunas Dinâmicas"_s));
        // Requests from the start and from opening the page are dropped; those recorded from here
        // on follow the click.
        t().server().clearRequests();
        // Capturing has to begin before the click, or the line could be logged unseen.
        vn::test::LogCapture log;
        QVERIFY(t().click(u"Botão"_s));
        QTRY_VERIFY(
            !log.lines().filter(u"[]>>{\"id\":1,\"nomeFantasia\":\"EMPRESA TESTE\""_s).isEmpty());
        // Checked once the log line is there: the sample has been read by then, so a request made
        // for it would be on record.
        QVERIFY(t().requests().isEmpty());
    }
};

QTEST_MAIN(TestCashDeskPage)
#include "tst_cashdesk_page.moc"
