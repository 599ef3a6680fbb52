// End to end, as a person uses the terminal: the real start-up and main window against the
// back-office, logged in on the keypad, a click on a table's tile, then keys and clicks. The direct
// finish paid and billed by Enter, the cancel released by a manager's code (and refused for a wrong
// one), a discount by percent and a customer change in the checkout, and a split over three titles
// with change due.
#include "app/bootstrap/main_window.h"
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/select_customer_dialog.h"
#include "app/modules/invoice/components/finish/checkout_timings.h"
#include "app/modules/invoice/components/finish/discount_section.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/paid_section.h"
#include "app/modules/invoice/components/finish/payment_section.h"
#include "app/modules/invoice/components/finish/sale_sections.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "support/dialog_driver.h"
#include "support/order_seed.h"
#include "support/terminal_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using namespace Qt::StringLiterals;

namespace {

const QString kCashier = u"2222"_s; // ANA SOUZA: her group may bill and cancel
const QString kManager = u"3333"_s; // CARLOS LIMA: a manager's group
const QString kMoneySpace = u"\u00A0"_s;

QString money(const QString &amount)
{
    return u"R$"_s + kMoneySpace + amount;
}

} // namespace

class TestCheckoutJourneys : public QObject
{
    Q_OBJECT

    vn::test::TerminalFixture m_terminal;
    QPointer<InvoicePage> m_page;

    backoffice::Server &server() { return m_terminal.server(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_terminal.press(key, modifiers);
    }
    int requests(const QString &method, const QString &path) const
    {
        return int(m_terminal.requestsTo(method, path).size());
    }
    QString topTitle() const
    {
        auto *dialog = qobject_cast<ConfirmationDialog *>(m_terminal.topWidget());
        return dialog ? dialog->setup().title : QString();
    }
    // The checkout on top, once it has read its order.
    FinishInvoiceContent *checkout() const
    {
        QWidget *top = m_terminal.topWidget();
        auto *content = top ? top->findChild<FinishInvoiceContent *>() : nullptr;
        return content && content->isReady() ? content : nullptr;
    }
    // What the back-office saw from `from` on, the token requests left out.
    QStringList linesSince(qsizetype from) const
    {
        QStringList lines = m_terminal.requestLines().mid(from);
        lines.removeIf([](const QString &l) { return l.startsWith(u"POST /autenticar"); });
        return lines;
    }

    // A table in service with 3 × 19,90, put on the back-office before the login, so that the
    // home page's grid shows it busy.
    qint64 seedTable(qint64 number)
    {
        return vn::test::seedOrder(
            server().state(), { .tipoPedido = 5, .numeroMesa = number, .items = { { 19.9, 3 } } });
    }

    bool logIn(const QString &code = kCashier) { return m_terminal.loginWithKeypad(code); }

    // A click on the table's busy tile of the home page's tables tab; true once its order page is
    // on top with the order loaded and the focus in the page.
    bool openTable(qint64 number)
    {
        const QString label = u"Mesa "_s + QString::number(number).rightJustified(3, u'0');
        TableCardWidget *tile = nullptr;
        if (!QTest::qWaitFor([&] {
                tile = qobject_cast<TableCardWidget *>(m_terminal.find(label));
                return tile && tile->model().status == TableStatus::busy;
            }))
            return false;
        m_terminal.clickOn(tile);
        return QTest::qWaitFor([this] {
            m_page = qobject_cast<InvoicePage *>(m_terminal.topWidget());
            const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
            QWidget *focused = QApplication::focusWidget();
            return m_page && shown && shown->hasInvoice() && focused
                && (focused == m_page || m_page->isAncestorOf(focused));
        });
    }

    // F5 from the order page: the close without a question, then the checkout.
    bool directFinish(qint64 number)
    {
        press(Qt::Key_F5);
        if (!m_terminal.waitForRequest(u"POST"_s, u"/mobile/%1/solicitarFechamento"_s.arg(number)))
            return false;
        return QTest::qWaitFor([this] { return checkout() != nullptr; });
    }

    // A title key, then the amount typed into the payment field (from the right: "2000" is
    // 20,00) and Enter; true once the checkout shows that many payments.
    bool pay(Qt::Key titleKey, const QString &typed, int paymentsAfter)
    {
        press(titleKey);
        if (!QTest::qWaitFor([this] {
                return finishInvoiceNotifier().currentTitle().has_value() && checkout()
                    && checkout()->fields().paymentValueField
                    && checkout()->fields().paymentValueField->hasFocus();
            }))
            return false;
        if (!typed.isEmpty()) {
            for (int i = 0; i < 8; ++i)
                press(Qt::Key_Backspace);
            m_terminal.type(typed);
        }
        press(Qt::Key_Return);
        return QTest::qWaitFor([this, paymentsAfter] {
            return !finishInvoiceNotifier().currentTitle() && checkout()
                && checkout()->paidSection()->source()->rowCount() == paymentsAfter;
        });
    }

private slots:
    void initTestCase()
    {
        InvoicePage::setFocusKeeperDelay(std::chrono::milliseconds(20));
        checkoutTimings() = { .debounce = 30,
            .focusStart = 10,
            .focusCheck = 60,
            .refocusStep = 10,
            .removalReload = 10 };
    }

    void init() { QVERIFY(m_terminal.start(vn::test::Installation::Configured)); }

    void cleanup() { m_terminal.stop(); }

    // J5 and J4 up to the billing: F5 closes without asking; the checkout offers the titles on
    // F2 to F8 with what is left in the field; F2 and Enter pay it, the totals show nothing left,
    // and Enter bills; the NFC-e dialog takes over the billed order.
    void directFinishPaidAndBilledByEnter()
    {
        const qint64 id = seedTable(14);
        QVERIFY(logIn());
        QVERIFY(openTable(14));
        const qsizetype before = m_terminal.requestLines().size();
        QVERIFY(directFinish(14));
        QVERIFY(topTitle() != u"Fechar Mesa?"_s);
        FinishInvoiceContent *c = checkout();
        const QList<AppCheckboxButton *> titles = c->paymentSection()->titleButtons();
        QVERIFY(titles.size() >= 7);
        QCOMPARE(titles.at(0)->labelAtom()->text(), u"F2 - DINHEIRO"_s);
        QCOMPARE(titles.at(6)->labelAtom()->text().left(5), u"F8 - "_s);
        // The close added the service charge: 59,70 + 10 %.
        QCOMPARE(c->totalsSection()->value(SaleTotalsSection::Net), money(u"65,67"_s));
        QCOMPARE(c->totalsSection()->label(SaleTotalsSection::Remain), u"Restante"_s);
        QCOMPARE(c->paymentSection()->valueField()->text(), u"65,67"_s);
        const QStringList opening = linesSince(before);
        QVERIFY2(opening.indexOf(u"POST /mobile/14/solicitarFechamento"_s)
                < opening.indexOf(u"GET /financeiro/titulo"_s),
            qPrintable(opening.join(u'\n')));
        QVERIFY(opening.contains(u"GET /vendas/venda/%1/pagamento"_s.arg(id)));

        QVERIFY(pay(Qt::Key_F2, QString(), 1));
        const Json payment
            = m_terminal.requestsTo(u"POST"_s, u"/vendas/venda/%1/pagamento"_s.arg(id))
                  .constFirst()
                  .json();
        QCOMPARE(payment["valorPago"], Json(65.67));
        QCOMPARE(payment["valorInformado"], Json(65.67));
        QCOMPARE(payment["tituloId"], Json(1));
        QCOMPARE(payment["funcionarioId"], Json(4));
        QCOMPARE(payment["planoPagamentoId"], Json(1));
        QTRY_COMPARE(
            checkout()->totalsSection()->value(SaleTotalsSection::Remain), money(u"0,00"_s));
        QCOMPARE(checkout()->totalsSection()->value(SaleTotalsSection::Paid), money(u"65,67"_s));

        press(Qt::Key_Return);
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)));
        QCOMPARE(m_terminal.requestsTo(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id))
                     .constFirst()
                     .json(),
            Json({ { "orcamentoId", id }, { "faturadorId", 4 }, { "empresaId", 1 } }));
        QTRY_COMPARE(topTitle(), u"Finalização orçamento"_s);
        QCOMPARE((*vn::test::storedOrder(server().state(), id))["situacao"], Json(2));
        // Dismissing the optional note leaves the order page too: the table is free again.
        press(Qt::Key_Escape);
        QVERIFY(m_terminal.waitForRoute(u"/home/"_s));
        QTRY_VERIFY(!m_page);
    }

    // J12: without the cancel right of her own the cashier's F12 asks for a manager's password,
    // which names the order; the manager's code deletes the order and leaves the page, a wrong
    // code is refused with "Senha não encontrada" and nothing is deleted.
    void cancelWithManagerRelease_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("manager") << kManager << QString();
        QTest::newRow("wrong code") << u"9090"_s << u"Senha não encontrada"_s;
    }
    void cancelWithManagerRelease()
    {
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        for (Json &row : server().state().permissoes) {
            if (row["grupoUsuarioId"] == 3 && row["objeto"] == "LIBEXCORCAMENTO")
                row["liberar"] = false;
        }
        const qint64 id = seedTable(10);
        QVERIFY(logIn());
        QVERIFY(openTable(10));
        const QString identify = u"/vendas/venda/identificarVendedor"_s;
        const int identified = requests(u"POST"_s, identify); // the login's
        press(Qt::Key_F12);
        QTRY_COMPARE(topTitle(), u"Liberação de rotina"_s);
        QVERIFY(m_terminal.find(u"Cancelar orçamento %1"_s.arg(id)));
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget())); // after 200 ms
        m_terminal.type(code);
        press(Qt::Key_Return);
        const QString removal = u"/v2/vendas/venda/%1"_s.arg(id);
        QTRY_COMPARE(requests(u"POST"_s, identify), identified + 1);
        QCOMPARE(m_terminal.requestsTo(u"POST"_s, identify).constLast().json(),
            Json({ { "identificacao", code.toStdString() } }));
        if (refusal.isEmpty()) {
            QVERIFY(m_terminal.waitForRequest(u"DELETE"_s, removal));
            QVERIFY(m_terminal.waitForRoute(u"/home/"_s));
            QTRY_VERIFY(!m_page);
            QVERIFY(!vn::test::storedOrder(server().state(), id));
            QCOMPARE(requests(u"POST"_s, u"/vendas/venda/%1/cancelar"_s.arg(id)), 0);
        } else {
            QTRY_VERIFY(vn::test::errorDialog(m_terminal.navigator()));
            QCOMPARE(vn::test::labelText(
                         vn::test::errorDialog(m_terminal.navigator()), u"errorMessage"_s)
                         .compare(refusal, Qt::CaseInsensitive),
                0);
            QCOMPARE(requests(u"DELETE"_s, removal), 0);
            press(Qt::Key_Escape);
            QTRY_VERIFY(!vn::test::errorDialog(m_terminal.navigator()));
            QVERIFY(m_page);
            QVERIFY(vn::test::storedOrder(server().state(), id));
        }
    }

    // J15: F9 puts the focus in "Desc. %"; 10 and four Enters send 10 % of the gross as an
    // exact decimal; F11 chooses a customer, whom the customer box then shows.
    void discountByPercentAndCustomer()
    {
        const qint64 id = seedTable(11);
        QVERIFY(logIn());
        QVERIFY(openTable(11));
        QVERIFY(directFinish(11));
        press(Qt::Key_F9);
        QTRY_VERIFY(
            checkout()->discountSection()->field(DiscountSection::DiscountPercent)->hasFocus());
        m_terminal.type(u"10"_s);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Return);
        const QString discount = u"/vendas/venda/%1/atualizarDesconto"_s.arg(id);
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, discount));
        QCOMPARE(m_terminal.requestsTo(u"POST"_s, discount).constFirst().body,
            QByteArray(R"({"empresaId":1,"funcionarioId":4,"descontoAcrescimo":"5.97"})"));
        QTRY_VERIFY(checkout()
            && checkout()->totalsSection()->value(SaleTotalsSection::Discount) == money(u"5,97"_s));
        QCOMPARE(checkout()->totalsSection()->value(SaleTotalsSection::Net), money(u"59,70"_s));
        QCOMPARE(checkout()->discountSection()->field(DiscountSection::DiscountAmount)->text(),
            u"5.97"_s);
        QCOMPARE(requests(u"POST"_s, u"/vendas/venda/%1/atualizarAcrescimo"_s.arg(id)), 0);
        // The send took the focus from the fields; the checkout takes it back.
        QTRY_VERIFY(checkout()->isAncestorOf(QApplication::focusWidget()));

        press(Qt::Key_F11);
        QTRY_COMPARE(topTitle(), u"Selecionar Cliente"_s);
        CustomerSelectDialogContent *search = nullptr;
        QTRY_VERIFY((search = m_terminal.topWidget()->findChild<CustomerSelectDialogContent *>())
            && !search->shownPeople().isEmpty());
        qsizetype row = -1;
        QTRY_VERIFY((row = [search] {
            for (qsizetype i = 0; i < search->shownPeople().size(); ++i) {
                if (search->shownPeople().at(i).razaoSocial == u"MARIANA COSTA")
                    return i;
            }
            return qsizetype(-1);
        }()) >= 0);
        m_terminal.clickOn(search->rows().at(row));
        const QString change = u"/vendas/venda/%1/alterarCliente"_s.arg(id);
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, change));
        QCOMPARE(m_terminal.requestsTo(u"POST"_s, change).constFirst().json(),
            Json({ { "clienteId", 10 }, { "orcamentoId", id } }));
        QTRY_VERIFY(
            checkout() && checkout()->customerSection()->customerName() == u"MARIANA COSTA"_s);
        QCOMPARE(generalInvoiceNotifier().table()->invoice->clienteNome,
            std::optional<QString>(u"MARIANA COSTA"_s));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!checkout());
        QCOMPARE(requests(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)), 0);
    }

    // Three titles, 20,00 + 20,00 + 30,00 on 65,67: the totals show 70,00 paid and 4,33 change
    // in "Troco"; Enter would add a payment, F1 bills; PIX among the payments requires the note.
    void splitOfThreeTitlesWithChange()
    {
        const qint64 id = seedTable(13);
        QVERIFY(logIn());
        QVERIFY(openTable(13));
        QVERIFY(directFinish(13));
        QVERIFY(pay(Qt::Key_F2, u"2000"_s, 1)); // DINHEIRO
        QCOMPARE(checkout()->paymentSection()->valueField()->text(), u"45,67"_s);
        QVERIFY(pay(Qt::Key_F3, u"2000"_s, 2)); // CARTÃO CRÉDITO
        QCOMPARE(checkout()->totalsSection()->value(SaleTotalsSection::Remain), money(u"25,67"_s));
        QVERIFY(pay(Qt::Key_F5, u"3000"_s, 3)); // PIX

        const QList<backoffice::RecordedRequest> posted
            = m_terminal.requestsTo(u"POST"_s, u"/vendas/venda/%1/pagamento"_s.arg(id));
        QCOMPARE(posted.size(), 3);
        const std::pair<int, double> expected[] = { { 1, 20.0 }, { 2, 20.0 }, { 4, 30.0 } };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(posted.at(i).json()["tituloId"], Json(expected[i].first));
            QCOMPARE(posted.at(i).json()["valorPago"], Json(expected[i].second));
        }
        FinishInvoiceContent *c = checkout();
        QCOMPARE(c->totalsSection()->value(SaleTotalsSection::Paid), money(u"70,00"_s));
        QCOMPARE(c->totalsSection()->label(SaleTotalsSection::Remain), u"Troco"_s);
        QCOMPARE(c->totalsSection()->value(SaleTotalsSection::Remain), money(u"4,33"_s));
        const QAbstractItemModel *rows = c->paidSection()->source();
        QCOMPARE(rows->index(2, 0).data().toString(), u"4 - PIX"_s);
        QCOMPARE(rows->index(2, 2).data().toString(), u"30,00"_s);
        QCOMPARE(c->paymentSection()->valueField()->text(), u"0,00"_s);

        press(Qt::Key_F1);
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)));
        QTRY_COMPARE(topTitle(), u"Finalização orçamento"_s);
        // Required emission: Escape does not dismiss the note.
        press(Qt::Key_Escape);
        QTest::qWait(100); // time itself: Escape closes nothing
        QCOMPARE(topTitle(), u"Finalização orçamento"_s);
    }
};

QTEST_MAIN(TestCheckoutJourneys)
#include "tst_checkout_journeys.moc"
