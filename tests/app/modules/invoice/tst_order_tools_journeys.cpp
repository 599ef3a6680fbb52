// End to end, as a person uses the terminal: the real start-up and main window against the
// back-office, logged in on the keypad, driven by keys and clicks. The billing of a table up to
// its printed fiscal note, the emission that cannot be skipped, the printing menu and the
// production reprint, the customer without registration, parking and resuming a counter sale, and
// the transfer of items to another table.
#include "app/bootstrap/main_window.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/nfce_dialog_flag.h"
#include "app/core/storage/keys.h"
#include "app/core/text/formats.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/view_pdf_dialog.h"
#include "app/modules/invoice/components/customer_select_dialog.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/sale_sections.h"
#include "app/modules/invoice/components/item_transfer_dialog.h"
#include "app/modules/invoice/components/nfce_dialog.h"
#include "app/modules/invoice/components/open_invoices_selection.h"
#include "app/modules/invoice/components/reimpress_dialog.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "backoffice/routes.h"
#include "shared/core/detach.h"
#include "support/order_screen_probe.h"
#include "support/order_seed.h"
#include "support/recording_printing.h"
#include "support/terminal_fixture.h"

#include <QApplication>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using namespace Qt::StringLiterals;

namespace {

const QString kBiller = u"2222"_s; // ANA SOUZA: her group may bill

} // namespace

class TestOrderToolsJourneys : public QObject
{
    Q_OBJECT

    vn::test::TerminalFixture m_terminal;
    std::optional<vn::test::RecordingPrintingScope> m_printing;
    QPointer<InvoicePage> m_page;

    backoffice::Server &server() { return m_terminal.server(); }

    vn::test::RecordingPrinting &printing() { return **m_printing; }

    QString topTitle() const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(m_terminal.topWidget());
        return dialog ? dialog->setup().title : QString();
    }

    bool waitForTitle(const QString &title, int timeoutMs = 5000) const
    {
        return QTest::qWaitFor([this, title] { return topTitle() == title; }, timeoutMs);
    }

    // Logged in on the keypad, with a printer for every report.
    bool loggedIn()
    {
        if (!m_terminal.start(vn::test::Installation::Configured)
            || !m_terminal.loginWithKeypad(kBiller))
            return false;
        m_printing.emplace();
        printing().installed = { u"Cozinha"_s, u"Impressora Caixa"_s, u"Impressora Escritório"_s };
        return true;
    }

    // The order page of table `number`, opened over the home page as a tap on its tile opens it,
    // with its order loaded and the focus in the page.
    bool openTable(qint64 number)
    {
        m_page = new InvoicePage(TableModel::free(number, kTableType), true);
        m_terminal.navigator().openPage(m_page, u"invoice"_s);
        return QTest::qWaitFor([] {
            const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
            return shown && shown->hasInvoice();
        }) && QTest::qWaitFor([this] {
            QWidget *focused = QApplication::focusWidget();
            return m_page && focused && (focused == m_page || m_page->isAncestorOf(focused));
        });
    }

    // A table in service with its items, paid in full (title 1) when asked.
    qint64 seedTable(qint64 number, bool paid, qint64 clienteId = 1)
    {
        return vn::test::seedOrder(server().state(),
            { .tipoPedido = 5,
                .numeroMesa = number,
                .items = { { 19.9, 3 } },
                .payments = paid ? QList<std::pair<qint64, double>> { { 1, 59.7 } }
                                 : QList<std::pair<qint64, double>> {},
                .clienteId = clienteId,
                .clienteNome = clienteId == 11 ? u"JOSÉ RIBAMAR SILVA"_s : u"CONSUMIDOR FINAL"_s });
    }

    // The checkout shown (the navigator keeps its panel, hidden, between openings).
    FinishInvoiceContent *checkout()
    {
        for (auto *content : m_terminal.navigator().findChildren<FinishInvoiceContent *>()) {
            if (content->isVisible())
                return content;
        }
        return nullptr;
    }

    // The checkout of the slot on screen, as the close of the table opens it, with its order read.
    bool openCheckout()
    {
        detach(InvoiceController::onFinish(*generalInvoiceNotifier().table()));
        return QTest::qWaitFor([this] {
            auto *checkout = this->checkout();
            return checkout && checkout->loadedInvoice().has_value();
        });
    }

    template<typename T> T *topContent() const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(m_terminal.topWidget());
        return dialog ? qobject_cast<T *>(dialog->content()) : nullptr;
    }

    // Clicks the tile of that number on a tables page once it is drawn.
    bool clickTable(TablesPage *page, qint64 number)
    {
        if (!page || !QTest::qWaitFor([page, number] {
                return page->grid()->tileFor(number) != nullptr;
            }))
            return false;
        m_terminal.clickOn(page->grid()->tileFor(number));
        return true;
    }

    QStringList linesSince(qsizetype from) const
    {
        QStringList lines = m_terminal.requestLines().mid(from);
        lines.removeIf([](const QString &l) { return l.startsWith(u"POST /autenticar"); });
        return lines;
    }

private slots:
    void cleanup()
    {
        m_printing.reset();
        m_terminal.stop();
    }

    // J4: F4 closes the table and opens the checkout; F2 takes the first title for what is left,
    // Enter pays it and Enter again bills; the NFC-e dialog opens with the customer, F1
    // authorises the note and prints it, and the order page closes: the table is free again.
    void closePayBillAndPrintTheNote()
    {
        QVERIFY(loggedIn());
        const qint64 id = seedTable(5, false, 11);
        QVERIFY(openTable(5));
        m_terminal.press(Qt::Key_F4);
        QVERIFY(waitForTitle(u"Fechar Mesa?"_s));
        m_terminal.press(Qt::Key_Return);
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, u"/mobile/5/solicitarFechamento"_s));
        QVERIFY(QTest::qWaitFor([this] {
            auto *checkout = this->checkout();
            return checkout && checkout->loadedInvoice().has_value();
        }));
        m_terminal.press(Qt::Key_F2); // the first title, for what is left
        QVERIFY(QTest::qWaitFor([] { return finishInvoiceNotifier().currentTitle().has_value(); }));
        m_terminal.press(Qt::Key_Return);
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, u"/vendas/venda/%1/pagamento"_s.arg(id)));
        // The checkout reads the order again: nothing is left to pay.
        QVERIFY(QTest::qWaitFor([this] {
            auto *checkout = this->checkout();
            return checkout
                && checkout->totalsSection()->value(SaleTotalsSection::Remain) == u"R$\u00A00,00"_s;
        }));
        const qsizetype before = m_terminal.requestLines().size();
        m_terminal.press(Qt::Key_F1); // bill
        QVERIFY(waitForTitle(u"Finalização orçamento"_s, 10000));
        QVERIFY(isNFCEDialogOpen);
        QVERIFY(m_terminal.waitForRequest(u"GET"_s, u"/sistema/cidade"_s));
        QVERIFY(QTest::qWaitFor([] {
            return qobject_cast<NFCEDialogContent *>(QApplication::focusWidget()) != nullptr;
        }));
        auto *nfce = qobject_cast<NFCEDialogContent *>(QApplication::focusWidget());
        QCOMPARE(nfce->field(NFCEDialogContent::Name)->text(), u"JOSÉ RIBAMAR SILVA"_s);
        QCOMPARE(nfce->field(NFCEDialogContent::Document)->text(), u"111.444.777-35"_s);
        const QStringList billing = linesSince(before);
        QVERIFY2(billing.contains(u"POST /vendas/venda/%1/faturar"_s.arg(id)),
            qPrintable(billing.join(u'\n')));
        QVERIFY(billing.contains(u"GET /v2/pessoas/pessoa?inativo=false&id=11"_s));

        const qsizetype beforeNote = m_terminal.requestLines().size();
        m_terminal.press(Qt::Key_F1); // authorise
        QVERIFY(QTest::qWaitFor([] { return !isNFCEDialogOpen; }, 10000));
        QVERIFY(QTest::qWaitFor([this] { return !m_page; }));
        QVERIFY(m_terminal.waitForRoute(u"/home/"_s));

        const qint64 note = server().state().notasFiscais.back()["id"].get<qint64>();
        const QStringList noteFlow = linesSince(beforeNote);
        QCOMPARE(noteFlow,
            QStringList({ u"GET /relatorios/configuracaorelatorio?Modulo=notafiscal"_s,
                u"GET /fiscal/notafiscal?OrcamentoId=%1"_s.arg(id),
                u"POST /vendas/venda/%1/gerarNFe"_s.arg(id),
                u"GET /fiscal/seriefiscal?Modelo=2&Padrao=true"_s,
                u"PUT /fiscal/notafiscal/%1"_s.arg(note),
                u"POST /fiscal/notafiscal/%1/autorizar"_s.arg(note),
                u"GET /fiscal/notafiscal?OrcamentoId=%1"_s.arg(id),
                u"POST /fiscal/notafiscal/%1/imprimirNFeNFCe"_s.arg(note) })
                + noteFlow.mid(8)); // the grids reload behind
        QCOMPARE(printing().jobs.size(), 1);
        QVERIFY(printing().jobs.first().pdf.startsWith("%PDF-"));
        QCOMPARE(server().state().notasFiscais.back()["situacao"], Json(3));
        QCOMPARE((*server().state().orcamento(id))["situacao"], Json(2));
        QVERIFY(!backoffice::openOrderByNumber(server().state(), 5, 5));
    }

    // When emission is required Escape is ignored; F8 asks for the emergency close and Enter
    // closes without a request.
    void requiredEmission()
    {
        QVERIFY(loggedIn());
        // PIX requires the NFC-e.
        const qint64 id = vn::test::seedOrder(server().state(),
            { .tipoPedido = 5,
                .numeroMesa = 6,
                .items = { { 10.0, 2 } },
                .payments = { { 4, 20.0 } } });
        QVERIFY(openTable(6));
        QVERIFY(openCheckout());
        m_terminal.press(Qt::Key_F1);
        QVERIFY(waitForTitle(u"Finalização orçamento"_s, 10000));
        QVERIFY(QTest::qWaitFor([] {
            return qobject_cast<NFCEDialogContent *>(QApplication::focusWidget()) != nullptr;
        }));
        QVERIFY(!m_terminal.find(u"FECHAR"_s));
        m_terminal.press(Qt::Key_Escape);
        QTest::qWait(100); // time itself: Escape closes nothing
        QCOMPARE(topTitle(), u"Finalização orçamento"_s);
        const qsizetype before = m_terminal.requestLines().size();
        m_terminal.press(Qt::Key_F8);
        QVERIFY(waitForTitle(u"Fechamento de Emergência"_s));
        QVERIFY(m_terminal.find(u"SIM, FECHAR"_s));
        m_terminal.press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([] { return !isNFCEDialogOpen; }));
        QVERIFY(QTest::qWaitFor([this] { return !m_page; }));
        const QStringList after = linesSince(before);
        for (const QString &line : after)
            QVERIFY2(
                !line.contains(u"notafiscal"_s) && !line.contains(u"gerarNFe"_s), qPrintable(line));
        QCOMPARE((*server().state().orcamento(id))["situacao"], Json(2));
        QVERIFY(printing().jobs.isEmpty());
    }

    // J14: F7 opens the printing menu; a report is generated, shown and printed with F2; F6
    // prints the default thermal report; the production reprint sends the chosen quantity.
    void printingMenu()
    {
        QVERIFY(loggedIn());
        QVERIFY(openTable(7)); // the demo's table 7, in service
        const qint64 id = *generalInvoiceNotifier().table()->invoiceId();
        m_terminal.press(Qt::Key_F7);
        QVERIFY(waitForTitle(u"Opções de Impressão"_s));
        QVERIFY(m_terminal.click(u"Conferência de mesa"_s));
        QVERIFY(waitForTitle(u"Documento pedido %1"_s.arg(id)));
        const auto generated
            = server().requestsTo(u"POST"_s, u"/relatorios/relatorio/gerarRelatorio"_s);
        QCOMPARE(generated.size(), 1);
        QCOMPARE(Json::parse(generated.first().body)["parametros"],
            Json::parse(QStringLiteral(R"([{"nome":"id","valor":"%1"}])").arg(id).toStdString()));
        QTRY_VERIFY(qobject_cast<ReportDialogContent *>(QApplication::focusWidget()));
        m_terminal.press(Qt::Key_F2);
        QVERIFY(QTest::qWaitFor([this] { return printing().jobs.size() == 1; }));
        m_terminal.press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([this] { return m_terminal.topWidget() == m_page; }));

        m_terminal.press(Qt::Key_F6);
        QVERIFY(waitForTitle(u"Documento pedido %1"_s.arg(id)));
        QVERIFY(QTest::qWaitFor([this] { return printing().jobs.size() == 2; }));
        QCOMPARE(Json::parse(server()
                                 .requestsTo(u"POST"_s, u"/relatorios/relatorio/gerarRelatorio"_s)
                                 .last()
                                 .body)["codigoRelatorio"],
            Json("Pedido.PED0001"));
        m_terminal.press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([this] { return m_terminal.topWidget() == m_page; }));

        m_terminal.press(Qt::Key_F7);
        QVERIFY(waitForTitle(u"Opções de Impressão"_s));
        QVERIFY(m_terminal.click(u"REIMPRESSÃO PRODUÇÃO"_s));
        QVERIFY(waitForTitle(u"Reimprimir item"_s));
        auto *reprint = qobject_cast<ReimpressDialogContent *>(
            qobject_cast<vn::ConfirmationDialog *>(m_terminal.topWidget())->content());
        QVERIFY(QTest::qWaitFor([reprint] { return !reprint->isLoading(); }));
        m_terminal.clickOn(reprint->plusButton(0));
        m_terminal.press(Qt::Key_Return);
        QVERIFY(
            m_terminal.waitForRequest(u"POST"_s, u"/vendas/venda/%1/reimprimirProducao"_s.arg(id)));
        const Json body = Json::parse(
            m_terminal.requestsTo(u"POST"_s, u"/vendas/venda/%1/reimprimirProducao"_s.arg(id))
                .constFirst()
                .body);
        QCOMPARE(body["listaReimpressao"][0]["quantidadeInformada"], Json(1.0));
        QCOMPARE(body["listaReimpressao"].size(), 3u); // the cancelled pudding is left out
    }

    // J16: a table without registration: the name and phone typed in "Infos Cliente" go to the
    // order, upper-cased, and the panel shows them.
    void unregisteredCustomer()
    {
        QVERIFY(loggedIn());
        const qint64 id = seedTable(23, false);
        QVERIFY(openTable(23));
        // "Sem Cadastro", in whichever form the panel's width gives it.
        QWidget *mode = nullptr;
        for (const char *name : { "customerModeCheck", "customerModeText", "customerModeIcon" }) {
            for (QWidget *w : m_page->findChildren<QWidget *>(QString::fromLatin1(name))) {
                if (w->isVisible())
                    mode = w;
            }
        }
        QVERIFY(mode);
        m_terminal.clickOn(mode);
        QVERIFY(m_terminal.waitForRequest(u"PUT"_s, u"/vendas/venda/%1"_s.arg(id)));
        QVERIFY(QTest::qWaitFor([] {
            const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
            return shown && shown->invoice && shown->invoice->clienteSemCadastro.value_or(false);
        }));
        QWidget *customer = nullptr;
        for (QWidget *w : m_page->findChildren<QWidget *>(u"customerArea"_s)) {
            if (w->isVisible())
                customer = w;
        }
        QVERIFY(customer);
        // The pointer leaves the control, and its hover tooltip goes.
        QWidget *win = customer->window();
        QTest::mouseMove(win->windowHandle(), QPoint(win->width() - 5, win->height() - 5));
        const QPoint centre = customer->mapTo(win, customer->rect().center());
        QVERIFY(QTest::qWaitFor([&] {
            return win->childAt(centre) == customer || customer->isAncestorOf(win->childAt(centre));
        }));
        m_terminal.clickOn(customer);
        QVERIFY(waitForTitle(u"Infos Cliente"_s));
        auto *form = m_terminal.navigator().findChild<CustomerSelectDialog *>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitFor(
            [form] { return form->field(CustomerSelectDialog::Name)->hasFocus(); }));
        m_terminal.type(u"maria das dores"_s);
        m_terminal.press(Qt::Key_Return);
        m_terminal.type(u"69992345678"_s);
        const qsizetype before
            = m_terminal.requestsTo(u"PUT"_s, u"/vendas/venda/%1"_s.arg(id)).size();
        QVERIFY(m_terminal.click(u"ENTER - Confirmar"_s));
        QVERIFY(QTest::qWaitFor([&] {
            return m_terminal.requestsTo(u"PUT"_s, u"/vendas/venda/%1"_s.arg(id)).size()
                == before + 1;
        }));
        const Json body = Json::parse(
            m_terminal.requestsTo(u"PUT"_s, u"/vendas/venda/%1"_s.arg(id)).constLast().body);
        QVERIFY(!body.contains("id"));
        QCOMPARE(body["clienteNome"], Json("MARIA DAS DORES"));
        QCOMPARE(body["entregaTelefoneCliente"], Json("(69) 9.9234-5678"));
        QVERIFY(m_terminal.waitForText(u"MARIA DAS DORES"_s));
        QVERIFY(m_terminal.waitForText(u"CLIENTE (69) 9.9234-5678"_s));
    }

    // J7: on the counter, "Estacionado" resumes a parked sale; F8 parks it again and a fresh sale
    // shows; F9 and the typed number bring another one back.
    void parkAndResume()
    {
        QVERIFY(loggedIn());
        QVERIFY(m_terminal.click(u"Balcão"_s));
        QVERIFY(QTest::qWaitFor([] {
            const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
            return shown && shown->isCounterSale();
        }));
        QVERIFY(m_terminal.waitForText(u"Estacionado - F9"_s));
        QVERIFY(m_terminal.click(u"Estacionado - F9"_s));
        QVERIFY(waitForTitle(u"Selecionar orçamento"_s));
        auto *list = topContent<OpenInvoicesSelection>();
        QVERIFY(list);
        QVERIFY(QTest::qWaitFor([list] { return list->grid()->tileFor(1020) != nullptr; }));
        m_terminal.clickOn(list->grid()->tileFor(1020));
        QVERIFY(QTest::qWaitFor([] {
            const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
            return shown && shown->invoiceId() == 1020;
        }));
        QCOMPARE(
            m_terminal.read(Keys::currentFastCashId).as<qint64>(), std::optional<qint64>(1020));
        QVERIFY(m_terminal.requestLines().contains(u"GET /vendas/venda?TipoPedido=2&id=1020"_s));

        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus()); // the page has the keys
        m_terminal.press(Qt::Key_F8);
        QVERIFY(waitForTitle(u"Estacionar balcão?"_s));
        m_terminal.press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([] { return !generalInvoiceNotifier().table()->hasInvoice(); }));
        QCOMPARE(generalInvoiceNotifier().table()->number, 0);
        QVERIFY(!m_terminal.read(Keys::currentFastCashId).as<qint64>());

        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus());
        const qsizetype from = m_terminal.requestLines().size();
        m_terminal.press(Qt::Key_F9);
        QVERIFY(waitForTitle(u"Selecionar orçamento"_s));
        list = topContent<OpenInvoicesSelection>();
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        // The list's own request: the log held others of that path from before the F9.
        QTRY_VERIFY(linesSince(from).contains(
            u"GET /v2/vendas/venda?Top=100&TipoPedido=2&DataInicial=%1&DataFinal=%1"_s.arg(today)));
        QVERIFY(QTest::qWaitFor([list] { return list->numberField()->hasFocus(); }));
        m_terminal.type(u"1021"_s);
        QVERIFY(m_terminal.waitForRequest(u"GET"_s, u"/v2/vendas/venda/1021"_s));
        QVERIFY(QTest::qWaitFor([list] {
            return list->grid()->slotList().size() == 1 && list->grid()->tileFor(1021);
        }));
        m_terminal.clickOn(list->grid()->tileFor(1021));
        QVERIFY(QTest::qWaitFor([] {
            const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
            return shown && shown->invoiceId() == 1021;
        }));
        QCOMPARE(
            m_terminal.read(Keys::currentFastCashId).as<qint64>(), std::optional<qint64>(1021));
        QCOMPARE(generalInvoiceNotifier().table()->invoice->clienteNome,
            std::optional<QString>(u"PADARIA PÃO DOURADO LTDA"_s));
    }

    // J10: table 7 in service: "Transferir", the destination picked on the tables page, one of
    // the first item, "ENTER - Confirmar"; the back-office gets the transfer and table 8 fills.
    void itemTransfer()
    {
        QVERIFY(loggedIn());
        // A click on the tile of the demo's table 7 (order 1002, in service) on the tables tab.
        QVERIFY(QTest::qWaitFor(
            [this] { return m_terminal.topWidget()->findChild<TablesPage *>() != nullptr; }));
        QVERIFY(clickTable(m_terminal.topWidget()->findChild<TablesPage *>(), 7));
        QVERIFY(QTest::qWaitFor([this] {
            m_page = qobject_cast<InvoicePage *>(m_terminal.topWidget());
            const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
            return m_page && shown && shown->invoiceId() == 1002;
        }));
        QVERIFY(m_terminal.waitForText(u"Transferir - F11"_s));
        auto *sent = m_page->findChild<TableInfosSection *>()->historyProducts();
        QVERIFY(
            QTest::qWaitFor([sent] { return sent->tiles().size() == 4 && !sent->isLoading(); }));
        // The key the button names opens it as well; Escape leaves it.
        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus()); // the page has the keys
        m_terminal.press(Qt::Key_F11);
        QVERIFY(waitForTitle(u"Selecionar itens para transferência"_s));
        m_terminal.press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([this] { return m_terminal.topWidget() == m_page; }));
        QVERIFY(m_terminal.click(u"Transferir - F11"_s));
        QVERIFY(waitForTitle(u"Selecionar itens para transferência"_s));
        QVERIFY(m_terminal.waitForRequest(u"GET"_s, u"/vendas/venda/1002/item"_s));
        auto *transfer = topContent<ItemTransferDialogContent>();
        QVERIFY(transfer);
        QCOMPARE(transfer->itemCount(), 3); // the cancelled pudding is left out
        // The origin's tile shows the table's total.
        const auto money = [](const Json &value) {
            return DoubleFormater::toMoney(Decimal::fromJson(value));
        };
        const QString before = money((*server().state().orcamento(1002))["valorLiquido"]);
        QCOMPARE(transfer->findChild<TableCardWidget *>()->totalText(), before);

        QVERIFY(m_terminal.click(u"ENTER - Confirmar"_s));
        QVERIFY(m_terminal.waitForText(u"Escolha uma mesa"_s));

        m_terminal.clickOn(transfer->destinationArea());
        QVERIFY(waitForTitle(u"Mesa Destino"_s));
        QVERIFY(clickTable(m_terminal.topWidget()->findChild<TablesPage *>(), 8));
        QVERIFY(waitForTitle(u"Selecionar itens para transferência"_s));
        // The destination's dialog is gone before the transfer's own buttons are clicked.
        QTRY_COMPARE(topContent<ItemTransferDialogContent>(), transfer);
        QVERIFY(transfer->destinationTile());
        m_terminal.clickOn(transfer->plusButton(0));
        QCOMPARE(transfer->quantityField(0)->text(), u"1"_s);
        // The first confirmation's message lies over the button until it goes.
        QVERIFY(QTest::qWaitFor([this] { return !m_terminal.find(u"Escolha uma mesa"_s); }, 10000));
        QVERIFY(m_terminal.click(u"ENTER - Confirmar"_s));
        const QString path = u"/vendas/venda/1002/transferirItensMesa"_s;
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, path));
        const Json body = Json::parse(m_terminal.requestsTo(u"POST"_s, path).constFirst().body);
        QCOMPARE(body["mesaOrigemId"], Json(1002));
        QCOMPARE(body["numeroMesaDestino"], Json("8"));
        QCOMPARE(body["usuarioId"], Json(4)); // ANA SOUZA
        QCOMPARE(body["empresaId"], Json(1));
        QCOMPARE(body["listaItens"].size(), 1u);
        QCOMPARE(body["listaItens"][0]["qtdeTransferir"], Json(1.0));
        QCOMPARE(body["listaItens"][0]["observacao"], Json("Transferido da mesa 7 - SEM CEBOLA"));
        // The order page stays and shows what is left, and says where the items went; the
        // back-office opened table 8 with the dish.
        QVERIFY(QTest::qWaitFor(
            [this] { return qobject_cast<InvoicePage *>(m_terminal.topWidget()) != nullptr; }));
        QVERIFY(m_terminal.waitForText(u"Itens transferidos"_s));
        const QString left = money((*server().state().orcamento(1002))["valorLiquido"]);
        QVERIFY(left != before);
        QVERIFY(
            QTest::qWaitFor([sent] { return sent->tiles().size() == 3 && !sent->isLoading(); }));
        QCOMPARE(sent->totalText(), u"Total - "_s + left);
        QCOMPARE(generalInvoiceNotifier().table()->invoice->valorLiquido,
            std::optional(Decimal::fromJson((*server().state().orcamento(1002))["valorLiquido"])));
        QVERIFY(QTest::qWaitFor([this] {
            for (const Json &order : server().state().orcamentos) {
                if (order.value("numeroMesa", Json()) == Json("008"))
                    return true;
            }
            return false;
        }));
    }
};

QTEST_MAIN(TestOrderToolsJourneys)
#include "tst_order_tools_journeys.moc"
