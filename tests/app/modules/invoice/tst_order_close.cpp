// Closing, reopening and cancelling an order from the order page, and the checkout it leads to,
// driven by keys and clicks through the window against the back-office. The order page is pushed
// on the root navigator as the tables page pushes it.

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/dialog_panel.h"
#include "app/global_widgets/select_customer_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/invoice/components/finish/checkout_timings.h"
#include "app/modules/invoice/components/finish/discount_section.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/paid_section.h"
#include "app/modules/invoice/components/finish/payment_section.h"
#include "app/modules/invoice/components/finish/sale_sections.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "support/dialog_driver.h"
#include "support/order_screen_probe.h"
#include "support/order_seed.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QLabel>
#include <QTableView>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

using backoffice::Json;

// The permission rows of a user group of the back-office's seed data, with changes.
QList<GrupoUsuarioPermissao> rowsOf(
    const backoffice::State &state, qint64 group, const QString &changed = {}, bool liberar = true)
{
    // The rows are parsed again from the fixture's state on every call, so a caller gets its own
    // list and can change a permission without touching the seed data. The state has to be in its
    // final form before the call; init() therefore resets the fixture first.
    QList<GrupoUsuarioPermissao> rows;
    for (const Json &row : state.permissoes) {
        if (row["grupoUsuarioId"] != group)
            continue;
        GrupoUsuarioPermissao permission = GrupoUsuarioPermissao::fromJson(row);
        // Overwrites `liberar` on the row named by `changed` and leaves the group's other rows as
        // seeded. For example, rowsOf(state(), 3, u"FATVENDA"_s, false) is group 3 with just that
        // one permission withdrawn.
        if (permission.objeto == changed)
            permission.liberar = liberar;
        rows.append(permission);
    }
    return rows;
}

// Whether a visible text inside `root` reads `text`.
bool shows(const QWidget *root, const QString &text)
{
    // A null root counts as "not shown", so passing the result of topPanel() directly gives a
    // failed check instead of a crash when no panel is open.
    if (!root)
        return false;
    // The match is on the whole text, not a part of it, and on visible widgets only. Labels and
    // text atoms are searched separately because the screens use both kinds.
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    for (const AppTextAtom *atom : root->findChildren<AppTextAtom *>()) {
        if (atom->isVisible() && atom->text() == text)
            return true;
    }
    return false;
}

} // namespace

// Each test seeds an order in the back-office state, opens it through the navigator, sends keys to
// the window and then checks three places: the requests the server logged, the notifiers' state
// and the dialogs on top. The server fixture and the window are created once for the whole class;
// init() puts data, settings and notifiers back to a known start and cleanup() pops whatever a
// test left open, so a test may end with dialogs still showing.
class TstOrderClose : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Declared after the fixture so that it is destroyed before it: the window and its pages go
    // while the server object still exists.
    std::unique_ptr<test::RootWindow> m_root;
    // Watches the page without owning it. It turns null when the page is destroyed, which is how
    // the tests recognise that the order page was left.
    QPointer<InvoicePage> m_page;

    backoffice::Server &server() { return m_fixture->server(); }
    backoffice::State &state() { return server().state(); }
    Navigator &navigator() { return m_root->navigator(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_root->pressKey(key, modifiers);
    }
    void type(const QString &text)
    {
        // The focus widget is looked up again for every character, so typing follows a focus
        // change midway. Some widget must have the focus before the call, hence the waits for
        // focus ahead of it. toLatin1() gives 0 for characters outside Latin-1, so keep the text
        // to plain digits and letters.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    int requests(const QString &method, const QString &path)
    {
        // Counts everything logged for the path, including what opening the page itself sent.
        // Where opening may already have used the path, compare with a count taken beforehand, as
        // closePayAndBill() does for the order reads.
        return int(server().requestsTo(method, path).size());
    }
    QString topTitle()
    {
        // Any other top panel, such as the checkout, gives an empty title just as no panel does.
        // Comparing with QString() therefore means "no confirmation dialog on top", not "nothing
        // open".
        auto *dialog = qobject_cast<ConfirmationDialog *>(test::topPanel(navigator()));
        return dialog ? dialog->setup().title : QString();
    }
    QString snackTitle()
    {
        // Title and message are joined by a bar so that one comparison covers both: a card without
        // a message reads "Orçamento reaberto|", and no card at all gives an empty string.
        auto *card = qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
        return card ? card->title() + u'|' + card->message() : QString();
    }
    FinishInvoiceContent *checkout()
    {
        // Looks the content up afresh on each call and yields null until it reports itself ready.
        // The checkout may be missing for a moment between two polls, so conditions that are
        // retried test checkout() before using it.
        QWidget *panel = test::topPanel(navigator());
        auto *content = panel ? panel->findChild<FinishInvoiceContent *>() : nullptr;
        return content && content->isReady() ? content : nullptr;
    }

    // A table with an order of those items on its order page, as a tap on its tile opens it.
    qint64 openTable(qint64 number, test::OrderSeed seed)
    {
        // The table number given here replaces whatever the seed holds, so the stored order and
        // the slot below cannot disagree.
        seed.numeroMesa = number;
        const qint64 id = test::seedOrder(state(), seed);
        // The slot is handed over as a free table without an order, so the page has to find the
        // seeded order itself; that is what the wait below checks through the notifier.
        TableModel slot = TableModel::free(number, kTableType);
        m_page = new InvoicePage(slot, true);
        navigator().openPage(m_page, u"invoice"_s);
        // Ready once the loading dialog has gone, the order is known and the sent list has shown
        // its fetch for it.
        if (!QTest::qWaitFor(
                [this] {
                    // The page is tested first because the pointer may become null while the
                    // events are being processed.
                    if (!m_page || m_page->isDialogVisible() || !generalInvoiceNotifier().table()
                        || !generalInvoiceNotifier().table()->invoice)
                        return false;
                    const QList<TableHistoryProducts *> lists
                        = m_page->findChildren<TableHistoryProducts *>();
                    // The emptiness test is needed because none_of is true for an empty range:
                    // without it, a page that has not built its list yet would pass as loaded.
                    return !lists.isEmpty()
                        && std::none_of(lists.begin(), lists.end(),
                            [](const TableHistoryProducts *list) { return list->isLoading(); });
                },
                5000))
            return 0;
        // The order's id, or 0 from the branch above when the page did not get ready within five
        // seconds. A failed QVERIFY in here could not stop the calling test, so the callers verify
        // the returned value themselves.
        return id;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<test::ServerAccessFixture>();
        m_root = std::make_unique<test::RootWindow>(true, QSize(1600, 900));
        // These delays are static settings, shortened once for the whole run so that focus changes
        // and debounced sends happen within milliseconds.
        InvoicePage::setFocusKeeperDelay(std::chrono::milliseconds(20));
        checkoutTimings() = { .debounce = 30,
            .focusStart = 10,
            .focusCheck = 60,
            .refocusStep = 10,
            .removalReload = 10 };
    }

    void init()
    {
        // Must come before the permissions are set below, since those are read from the state that
        // this call resets.
        m_fixture->reset();
        // These ids come back in the request bodies the tests compare: company 1 as "empresaId",
        // employee 4 as "funcionarioId", "faturadorId" or "vendedorId". Changing them here breaks
        // those exact comparisons.
        syncWait(Memory1::write(Keys::companyId, qint64(1)));
        syncWait(Memory1::write(Keys::employeeId, qint64(4)));
        syncWait(Memory1::write(Keys::employeeIdAccountId, qint64(1)));
        // Removed rather than set, so that each test starts from the default, where F4 asks before
        // closing. closeKeyAgainWhileClosing() stores false here, and without the removal that
        // would carry over into the tests after it.
        syncWait(Memory1::remove(Keys::confirmCloseInvoice));
        syncWait(Memory1::remove(Keys::exigirEmissaoNFCe));
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        // Group 3 as seeded is the baseline. Tests that need a missing permission replace the
        // whole list again before they open the page.
        globalNotifier().updateUserPermissions(rowsOf(state(), 3));
        // The notifier outlives the pages, so a payment title still chosen at the end of one test
        // would otherwise be seen as chosen in the next.
        finishInvoiceNotifier().clearState();
        kSnackbarKey()->clear();
    }

    void cleanup()
    {
        // Depth 1 is the root page, which stays for the whole run; everything above it goes,
        // including dialogs a test left open on purpose.
        while (navigator().depth() > 1)
            navigator().pop();
        // The page need not be destroyed within pop() itself, so this keeps processing events
        // until the pointer clears. The next test then starts without an old page reacting to its
        // keys.
        QTRY_VERIFY(!m_page);
        // Time itself: the closed page's focus keeper and checkout timers (10 to 60 ms) lapse.
        QTest::qWait(20);
    }

    // F4, "Fechar Mesa?", Enter: the close request, then the checkout; one title key, Enter pays
    // what is left, Enter again bills, and the table is free.
    void closePayAndBill()
    {
        const qint64 id = openTable(21, { .items = { { 19.9, 3 } } });
        QVERIFY(id);
        // Opening the page may already have read the order, so the check after F4 is made against
        // this count and not against a fixed number.
        const int loads = requests(u"GET"_s, u"/vendas/venda"_s);
        press(Qt::Key_F4);
        QTRY_COMPARE(topTitle(), u"Fechar Mesa?"_s);
        QVERIFY(shows(test::topPanel(navigator()),
            u"Essa Mesa não aceitará mais produtos após o fechamento."_s));
        QCOMPARE(requests(u"GET"_s, u"/vendas/venda"_s), loads + 1); // the value check
        press(Qt::Key_Return);
        QTRY_COMPARE(requests(u"POST"_s, u"/mobile/21/solicitarFechamento"_s), 1);
        // Compared byte for byte, so the order of the keys counts as well. The table number is
        // padded to three digits in the body ("021") but not in the path (21).
        QCOMPARE(server().requestsTo(u"POST"_s, u"/mobile/21/solicitarFechamento"_s).first().body,
            QByteArray(
                R"({"incluirTaxaServico":true,"tipoPedido":5,"numeroMesa":"021","empresaId":1})"));
        QTRY_VERIFY(checkout());
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::closing);
        QCOMPARE(checkout()->paymentSection()->titleButtons().first()->labelAtom()->text(),
            u"F2 - DINHEIRO"_s);

        press(Qt::Key_F2);
        // F2 chooses the title and the value field is filled with what is left to pay, so the
        // Enter that follows pays the full amount without any typing.
        QTRY_VERIFY(finishInvoiceNotifier().currentTitle());
        // The close added the service charge: 59,70 + 10 %.
        QCOMPARE(checkout()->paymentSection()->valueField()->text(), u"65,67"_s);
        press(Qt::Key_Return);
        QTRY_COMPARE(requests(u"POST"_s, u"/vendas/venda/%1/pagamento"_s.arg(id)), 1);
        const Json payment = server()
                                 .requestsTo(u"POST"_s, u"/vendas/venda/%1/pagamento"_s.arg(id))
                                 .first()
                                 .json();
        QCOMPARE(payment["valorPago"], Json(65.67));
        QCOMPARE(payment["valorInformado"], Json(65.67));
        QCOMPARE(payment["tituloId"], Json(1));
        QCOMPARE(payment["funcionarioId"], Json(4));
        // The same key pays and then bills, so the second Enter must wait until the remainder
        // reads zero. The text has a no-break space (U+00A0) between "R$" and the amount; an
        // ordinary space would not match.
        QTRY_VERIFY(checkout()
            && checkout()->totalsSection()->value(SaleTotalsSection::Remain) == u"R$\u00A00,00"_s);

        // Started before the key is pressed, so that the line logged during billing is not missed.
        test::LogCapture log;
        press(Qt::Key_Return);
        QTRY_COMPARE(requests(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)), 1);
        QCOMPARE(server().requestsTo(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)).first().body,
            QByteArray(R"({"orcamentoId":)" + QByteArray::number(id)
                + R"(,"faturadorId":4,"empresaId":1})"));
        QTRY_COMPARE(snackTitle(), u"Orçamento finalizado|"_s);
        QTRY_VERIFY(
            log.lines().contains(u"[openNfceDialog]>> order %1, emission optional"_s.arg(id)));
        // The dialog opens after its reads: shown here, it closes with this test.
        QTRY_COMPARE(topTitle(), u"Finalização orçamento"_s);
        // Locally the slot is free and has no order, while the back-office still keeps the order,
        // now with situacao 2, the same value the billed orders in the tests below are given.
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::open);
        QVERIFY(!generalInvoiceNotifier().table()->invoice);
        QCOMPARE((*test::storedOrder(state(), id))["situacao"].get<int>(), 2);
    }

    // The close keys pressed again while the close is under way (the payment titles slow to come,
    // no spinner over the page) open no second checkout of the order over the first.
    void closeKeyAgainWhileClosing_data()
    {
        // The first key pressed. The second one is F5 in both rows, so the F4 row also covers a
        // close started by one key and repeated by the other.
        QTest::addColumn<int>("key");
        QTest::newRow("F5") << int(Qt::Key_F5);
        QTest::newRow("F4, then F5") << int(Qt::Key_F4);
    }
    void closeKeyAgainWhileClosing()
    {
        QFETCH(int, key);
        // With the question switched off F4 closes at once like F5, so both rows can expect the
        // close request straight after the key.
        syncWait(Memory1::write(Keys::confirmCloseInvoice, false));
        const qint64 id = openTable(22, { .items = { { 10, 1 } } });
        QVERIFY(id);
        const QString close = u"/mobile/22/solicitarFechamento"_s;
        // Holds back the first read of the titles by 800 ms. That opens a gap in which the close
        // has been answered but no checkout is on screen, and the second key is pressed in that
        // gap.
        server().delay({ u"GET"_s, u"/financeiro/titulo"_s, 800, 1 });
        press(Qt::Key(key));
        QTRY_COMPARE(requests(u"POST"_s, close), 1);
        // The close done, its checkout waiting for the titles.
        QTRY_COMPARE(requests(u"GET"_s, u"/financeiro/titulo"_s), 1);
        press(Qt::Key_F5);
        QTRY_VERIFY(checkout());
        QTest::qWait(900); // time itself: no second close within the titles' delay
        QCOMPARE(requests(u"POST"_s, close), 1);
        int shown = 0;
        // checkout() looks at the top panel alone and would miss a second one beneath it, so the
        // whole navigator is searched here and the visible ones are counted.
        for (const FinishInvoiceContent *c : navigator().findChildren<FinishInvoiceContent *>())
            shown += c->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
    }

    // F5 closes without asking and opens the checkout; only a missing closing report is taken
    // for a close; any other failure is shown and the checkout does not open.
    void directFinish_data()
    {
        QTest::addColumn<QString>("failure"); // "", "report", "server", "refused"
        QTest::addColumn<bool>("checkoutOpens");
        QTest::newRow("closed") << QString() << true;
        QTest::newRow("no closing report") << u"report"_s << true;
        QTest::newRow("server error") << u"server"_s << false;
        QTest::newRow("refused") << u"refused"_s << false;
    }
    void directFinish()
    {
        QFETCH(QString, failure);
        QFETCH(bool, checkoutOpens);
        const QString close = u"/mobile/22/solicitarFechamento"_s;
        // The failure has to be in place before F5, since the close request goes out without a
        // question in between. The "report" and "refused" rows are both 4xx answers, yet they must
        // end differently.
        if (failure == u"report")
            server().override(backoffice::Override::error(
                u"POST"_s, close, 400, u"Erro: relatorio de fechamento não configurado"_s));
        else if (failure == u"server")
            server().override(backoffice::Override::error(u"POST"_s, close, 500, u"falhou"_s));
        else if (failure == u"refused")
            server().override(backoffice::Override::error(
                u"POST"_s, close, 403, u"Usuário sem permissão para fechar"_s));
        QVERIFY(openTable(22, { .items = { { 10, 1 } } }));
        press(Qt::Key_F5);
        QTRY_COMPARE(requests(u"POST"_s, close), 1);
        QVERIFY(topTitle() != u"Fechar Mesa?");
        if (checkoutOpens) {
            QTRY_VERIFY(checkout());
            // Holds for the missing report too: although the request was answered with 400, the
            // table counts as closing from here on.
            QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::closing);
            press(Qt::Key_Escape);
        } else {
            QTRY_VERIFY(test::errorDialog(navigator()));
            QTest::qWait(100); // time itself: no checkout follows the error
            QVERIFY(!checkout());
            // After a real failure the table stays busy, so the order can still be edited and
            // closed again.
            QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::busy);
            press(Qt::Key_Escape);
            QTRY_VERIFY(!test::errorDialog(navigator()));
            // Two levels are the root page and the order page: just the error dialog was closed,
            // and the order page is still there.
            QCOMPARE(navigator().depth(), 2);
        }
    }

    // Without the billing permission: after a confirmed close the page is left without a word;
    // after a direct one the page stays with "Usuário sem permissão".
    void closingWithoutBillingPermission_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::newRow("F4") << false;
        QTest::newRow("F5") << true;
    }
    void closingWithoutBillingPermission()
    {
        QFETCH(bool, direct);
        // Replaces the rows set by init() before the page is opened. Closing stays allowed;
        // billing alone is withdrawn, which is why the close request is still expected below.
        globalNotifier().updateUserPermissions(rowsOf(state(), 3, u"FATVENDA"_s, false));
        QVERIFY(openTable(23, { .items = { { 10, 1 } } }));
        press(direct ? Qt::Key_F5 : Qt::Key_F4);
        if (!direct) {
            QTRY_COMPARE(topTitle(), u"Fechar Mesa?"_s);
            press(Qt::Key_Return);
            QTRY_VERIFY(!m_page);
        } else {
            QTRY_COMPARE(snackTitle(),
                u"Usuário sem permissão|Você não possui permissão para faturar a Mesa"_s);
            QVERIFY(m_page);
        }
        QCOMPARE(requests(u"POST"_s, u"/mobile/23/solicitarFechamento"_s), 1);
        // The titles are read for the checkout, so no such request shows that it was not even
        // started, rather than opened and shut again.
        QCOMPARE(requests(u"GET"_s, u"/financeiro/titulo"_s), 0);
    }

    void closingRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("shown");
        // The "shown" column is the snackbar as title and message joined by a bar. The declined
        // row leaves it empty because that branch checks for the dialog's disappearance instead.
        QTest::newRow("nothing to pay")
            << u"zero"_s << u"Erro|O valor liquido da  deve ser maior que 0"_s;
        QTest::newRow("declined") << u"declined"_s << QString();
    }
    void closingRefusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, shown);
        // One item at price 0 makes the order's net value 0, which is refused before any close
        // request; the other row uses 10.00 so that the question does appear.
        QVERIFY(openTable(24, { .items = { { what == u"zero" ? 0.0 : 10.0, 1 } } }));
        press(Qt::Key_F4);
        if (what == u"declined") {
            QTRY_COMPARE(topTitle(), u"Fechar Mesa?"_s);
            press(Qt::Key_Escape);
            QTRY_COMPARE(topTitle(), QString());
        } else {
            QTRY_COMPARE(snackTitle(), shown);
        }
        // Common to both rows: neither a refused nor a declined close may reach the back-office or
        // change the table's status.
        QCOMPARE(requests(u"POST"_s, u"/mobile/24/solicitarFechamento"_s), 0);
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::busy);
        QVERIFY(m_page);
    }

    // A billed order never reaches the close: its payments are shown (the history's finish
    // button of a billed table).
    void billedOrderShowsItsPayments()
    {
        // Only stored, not opened: the confirmation is called directly with a hand-made slot, so
        // no order page lies under the dialog. That is why the depth at the end is 1 and not 2.
        const qint64 id = test::seedOrder(state(),
            { .numeroMesa = 25,
                .items = { { 10, 1 } },
                .payments = { { 1, 10 } },
                .situacao = 2,
                .situacaoBloqueio = 2 });
        TableModel slot = TableModel::free(25, kTableType);
        slot.status = TableStatus::closed;
        slot.invoice = Orcamento { .id = id, .situacao = 2, .tipoPedido = kTableType };
        // Started without waiting for it to finish, because the test itself still has to work the
        // dialog it opens.
        detach(InvoiceController::finishConfirmation(slot));
        QTRY_COMPARE(topTitle(), u"Histórico de Pagamentos"_s);
        auto *paid = test::topPanel(navigator())->findChild<PaidSection *>();
        QVERIFY(paid);
        QTRY_COMPARE(paid->source()->rowCount(), 1);
        QCOMPARE(requests(u"POST"_s, u"/mobile/25/solicitarFechamento"_s), 0);
        // No read of the order either: the value check that precedes a close is skipped for a
        // billed order.
        QCOMPARE(requests(u"GET"_s, u"/vendas/venda"_s), 0);
        // Emits the grid's signal for the first payment instead of clicking at a position. The
        // notice is then looked for in the whole window, as it need not be inside the dialog.
        emit paid->grid()->clicked(paid->grid()->model()->index(0, 0));
        QTRY_VERIFY(shows(m_root->app().window(), u"Venda faturada, reabra para editar"_s));
        // No cancel action: the close mark on the title closes it.
        auto *dialog = qobject_cast<ConfirmationDialog *>(test::topPanel(navigator()));
        m_root->clickOn(dialog->closeButton());
        QTRY_COMPARE(navigator().depth(), 1);
    }

    // F12 with a manager's release: the password dialog names the order; the manager's code
    // releases it and the order is deleted; a wrong code refuses it and nothing is deleted.
    void cancelWithManagerRelease_data()
    {
        // The code typed into the password dialog. Both "wrong code" and "no release" must end in
        // an error with the order kept, so they share the same branch below.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("manager") << u"3333"_s << true;
        QTest::newRow("wrong code") << u"9090"_s << false;
        QTest::newRow("no release") << u"1111"_s << false;
    }
    void cancelWithManagerRelease()
    {
        QFETCH(QString, code);
        QFETCH(bool, cancelled);
        // Withdrawing this permission is what turns F12 from the plain question of
        // cancelDeclined() into the password dialog.
        globalNotifier().updateUserPermissions(rowsOf(state(), 3, u"LIBEXCORCAMENTO"_s, false));
        const qint64 id = openTable(26, { .items = { { 10, 1 } } });
        QVERIFY(id);
        press(Qt::Key_F12);
        QTRY_COMPARE(topTitle(), u"Liberação de rotina"_s);
        QVERIFY(shows(test::topPanel(navigator()), u"Cancelar orçamento %1"_s.arg(id)));
        // type() sends its characters to whatever has the focus, so the password field must have
        // it first; otherwise the digits would go to another widget.
        QTRY_VERIFY(test::lineEditFocusedIn(test::topPanel(navigator())));
        type(code);
        press(Qt::Key_Return);
        const QString removal = u"/v2/vendas/venda/%1"_s.arg(id);
        if (cancelled) {
            QTRY_VERIFY(!m_page);
            QCOMPARE(requests(u"DELETE"_s, removal), 1);
            // The last such request is the one made for the release. The code travels as a JSON
            // string, so comparing with a number would fail.
            QCOMPARE(server()
                         .requestsTo(u"POST"_s, u"/vendas/venda/identificarVendedor"_s)
                         .last()
                         .json()["identificacao"],
                Json(code.toStdString()));
            QVERIFY(!test::storedOrder(state(), id));
        } else {
            QTRY_VERIFY(test::errorDialog(navigator()));
            QCOMPARE(requests(u"DELETE"_s, removal), 0);
            // Closing the error must not take the order page with it: the user is back on the
            // order and can try again.
            press(Qt::Key_Escape);
            QTRY_VERIFY(!test::errorDialog(navigator()));
            QVERIFY(m_page);
        }
    }

    // A plain confirmation: declining it leaves the page and the order alone.
    void cancelDeclined()
    {
        const qint64 id = openTable(27, { .items = { { 10, 1 } } });
        QVERIFY(id);
        press(Qt::Key_F12);
        QTRY_COMPARE(topTitle(), u"Cancelar orçamento"_s);
        press(Qt::Key_Escape);
        QTRY_COMPARE(topTitle(), QString());
        QVERIFY(m_page);
        QCOMPARE(requests(u"DELETE"_s, u"/v2/vendas/venda/%1"_s.arg(id)), 0);
        // The second round shows that declining left the page working: the same key asks again,
        // and this time Enter removes the order with exactly one request.
        press(Qt::Key_F12);
        QTRY_COMPARE(topTitle(), u"Cancelar orçamento"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY(!m_page);
        QCOMPARE(requests(u"DELETE"_s, u"/v2/vendas/venda/%1"_s.arg(id)), 1);
    }

    // The removal's reply lost after the back-office removed the order: F12 again meets 404 and
    // the order counts as removed. A 404 with no earlier removal still shows as an error.
    void cancelAfterLostReply_data()
    {
        QTest::addColumn<bool>("replyLost");
        QTest::newRow("reply lost, removed again") << true;
        QTest::newRow("not found at once") << false;
    }
    void cancelAfterLostReply()
    {
        QFETCH(bool, replyLost);
        // A copy, since the settings are replaced for the whole process. The guard below puts them
        // back even when a failed check returns early, and `before` is declared ahead of it so
        // that it still exists when the guard runs.
        const InstallationSettings before = InstallationSettings::current();
        InstallationSettings shortened = before;
        shortened.requestTimeout = std::chrono::milliseconds(300);
        InstallationSettings::setCurrent(shortened);
        const auto restore = qScopeGuard([&before] { InstallationSettings::setCurrent(before); });
        const qint64 id = openTable(29, { .items = { { 10, 1 } } });
        QVERIFY(id);
        const QString removal = u"/v2/vendas/venda/%1"_s.arg(id);
        if (replyLost) {
            // The reply takes 1500 ms against the client's limit of 300 ms, so the client gives up
            // first and shows an error. The delay covers one request, so the second DELETE is
            // answered at once.
            server().delay({ u"DELETE"_s, removal, 1500, 1 });
            press(Qt::Key_F12);
            QTRY_COMPARE(topTitle(), u"Cancelar orçamento"_s);
            press(Qt::Key_Return);
            QTRY_VERIFY(test::errorDialog(navigator()));
            // The page shows a failure, yet the order is already gone from the back-office. This
            // mismatch is what the second F12 has to cope with.
            QVERIFY(!test::storedOrder(state(), id));
            press(Qt::Key_Escape);
            QTRY_VERIFY(!test::errorDialog(navigator()));
            QVERIFY(m_page);
        } else {
            // Answers a single DELETE with 404 while the order is still stored, and without any
            // earlier attempt, so the page has no reason to take it as removed.
            server().override(backoffice::Override::error(
                u"DELETE"_s, removal, 404, u"Orçamento não encontrado"_s, 1));
        }
        press(Qt::Key_F12);
        QTRY_COMPARE(topTitle(), u"Cancelar orçamento"_s);
        press(Qt::Key_Return);
        if (replyLost) {
            QTRY_VERIFY(!m_page);
            // Two requests: the one whose reply was lost and the one that met the 404. The page
            // closes after the second without showing an error.
            QCOMPARE(requests(u"DELETE"_s, removal), 2);
        } else {
            QTRY_VERIFY(test::errorDialog(navigator()));
            QVERIFY(m_page);
            press(Qt::Key_Escape);
            QTRY_VERIFY(!test::errorDialog(navigator()));
        }
    }

    // A billed order is cancelled in two steps, as the back-office's log shows them: its billing
    // is cancelled, then the order removed.
    void cancelBilledOrder()
    {
        const qint64 id = openTable(30, { .items = { { 10, 1 } }, .payments = { { 1, 10 } } });
        QVERIFY(id);
        // A copy of the slot is marked as billed and the stored order is set to match, so that
        // client and back-office agree. The notifier's own table is left as it was.
        TableModel billed = *generalInvoiceNotifier().table();
        billed.status = TableStatus::closed;
        billed.invoice->situacao = 2;
        (*state().orcamento(id))["situacao"] = 2;
        // Drops the traffic of opening the page, which also used this order's paths, so the log
        // compared below starts with the cancellation.
        server().clearRequests();
        detach(InvoiceController::onCancelInvoice(billed));
        QTRY_COMPARE(topTitle(), u"Cancelar orçamento"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY(!m_page);
        QStringList log;
        // Keeps the order's own requests in the sequence the server got them, with their status.
        // Comparing the whole list also fails on an extra request, which separate counts for the
        // two expected ones would miss.
        for (const auto &r : server().requests()) {
            if (r.path.startsWith(u"/vendas/venda/%1"_s.arg(id))
                || r.path.startsWith(u"/v2/vendas/venda/%1"_s.arg(id)))
                log << r.method + u' ' + r.path + u' ' + QString::number(r.status);
        }
        QCOMPARE(log,
            (QStringList { u"POST /vendas/venda/%1/cancelar 200"_s.arg(id),
                u"DELETE /v2/vendas/venda/%1 204"_s.arg(id) }));
        QVERIFY(!test::storedOrder(state(), id));
    }

    // A closing table cancelled by a password is reopened first.
    void cancelClosingTable()
    {
        globalNotifier().updateUserPermissions(rowsOf(state(), 4)); // confirmar: a password
        // Seeding situacaoBloqueio 2 makes the table come up as closing without going through a
        // close first, as the check below confirms.
        const qint64 id = openTable(28, { .items = { { 10, 1 } }, .situacaoBloqueio = 2 });
        QVERIFY(id);
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::closing);
        press(Qt::Key_F12);
        QTRY_COMPARE(topTitle(), u"Liberação de rotina"_s);
        QVERIFY(shows(test::topPanel(navigator()), u"Reabrir orçamento %1 & CANCELAR"_s.arg(id)));
        QTRY_VERIFY(test::lineEditFocusedIn(test::topPanel(navigator())));
        type(u"3333"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY(!m_page);
        QStringList order;
        // Only the two paths of interest are kept, so reads made by the page do not matter; what
        // is tested is that the reopening comes before the removal.
        for (const auto &r : server().requests()) {
            if (r.path == u"/mobile/28/solicitarReabertura"
                || r.path == u"/v2/vendas/venda/%1"_s.arg(id))
                order << r.method + u' ' + r.path;
        }
        QCOMPARE(order,
            (QStringList { u"POST /mobile/28/solicitarReabertura"_s,
                u"DELETE /v2/vendas/venda/%1"_s.arg(id) }));
    }

    // F10 on a closing table: the note check, the question, the reopen request; a note blocks it.
    void reopen_data()
    {
        QTest::addColumn<bool>("withNote");
        QTest::newRow("reopened") << false;
        QTest::newRow("has a fiscal note") << true;
    }
    void reopen()
    {
        QFETCH(bool, withNote);
        // The page is opened before the note is added to the state, so F10 has to ask the
        // back-office at that moment; a result remembered from opening would miss the note.
        const qint64 id = openTable(29, { .items = { { 10, 1 } }, .situacaoBloqueio = 2 });
        QVERIFY(id);
        if (withNote)
            state().notasFiscais.push_back(Json {
                { "id", 77 }, { "orcamentoId", id }, { "situacao", 3 }, { "numero", "77" } });
        press(Qt::Key_F10);
        if (withNote) {
            QTRY_VERIFY(test::errorDialog(navigator()));
            QCOMPARE(test::labelText(test::errorDialog(navigator()), u"errorMessage"_s),
                u"este orçamento possui uma nota fiscal emitida, cancele a nota para reabrir"_s);
            press(Qt::Key_Escape);
            // The note stops the reopening before the question, so no request may have gone out.
            QCOMPARE(requests(u"POST"_s, u"/mobile/29/solicitarReabertura"_s), 0);
            return;
        }
        QTRY_COMPARE(topTitle(), u"Reabrir orçamento"_s);
        // The check has to ask for the notes of this order: a query without the id could block the
        // reopening because of another order's note.
        QCOMPARE(server().requestsTo(u"GET"_s, u"/fiscal/notafiscal"_s).last().query,
            u"OrcamentoId=%1"_s.arg(id));
        press(Qt::Key_Return);
        QTRY_COMPARE(requests(u"POST"_s, u"/mobile/29/solicitarReabertura"_s), 1);
        QCOMPARE(server().requestsTo(u"POST"_s, u"/mobile/29/solicitarReabertura"_s).first().body,
            QByteArray(R"({"numeroMesa":"029","tipoPedido":5})"));
        QTRY_COMPARE(snackTitle(), u"Orçamento reaberto|"_s);
        // The slot returns from closing to busy, the status an open order has, so it accepts
        // changes again.
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::busy);
    }

    // In the checkout: F9, 10 in "Desc. %", four Enters; then F11 and a customer.
    void discountAndCustomerInCheckout()
    {
        // The items come to 59.70 and the close adds 10 %, giving 65.67. The discount of 10 % is
        // taken from the items alone: 5.97. The net is then 65.67 - 5.97 = 59.70, equal to the
        // items' sum only because charge and discount cancel out.
        const qint64 id = openTable(30, { .items = { { 19.9, 3 } } });
        QVERIFY(id);
        press(Qt::Key_F5);
        QTRY_VERIFY(checkout());
        press(Qt::Key_F9);
        QTRY_VERIFY(
            checkout()->discountSection()->field(DiscountSection::DiscountPercent)->hasFocus());
        type(u"10"_s);
        // The Enters move through the fields and end in the send. One request is expected in
        // total, so leaving a field on the way must not send anything by itself.
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Return);
        const QString discount = u"/vendas/venda/%1/atualizarDesconto"_s.arg(id);
        QTRY_COMPARE(requests(u"POST"_s, discount), 1);
        // The percentage is turned into an amount before sending: the body has "5.97" as a string,
        // not the 10 that was typed.
        QCOMPARE(server().requestsTo(u"POST"_s, discount).first().body,
            QByteArray(R"({"empresaId":1,"funcionarioId":4,"descontoAcrescimo":"5.97"})"));
        QTRY_VERIFY(checkout()
            && checkout()->totalsSection()->value(SaleTotalsSection::Net) == u"R$\u00A059,70"_s);
        QCOMPARE(
            checkout()->totalsSection()->value(SaleTotalsSection::Discount), u"R$\u00A05,97"_s);
        // The send took the focus from the fields; the checkout takes it back.
        QTRY_VERIFY(checkout()->isAncestorOf(QApplication::focusWidget()));

        press(Qt::Key_F11);
        QTRY_COMPARE(topTitle(), u"Selecionar Cliente"_s);
        QWidget *dialog = test::topPanel(navigator());
        auto *search = dialog->findChild<CustomerSelectDialogContent *>();
        QVERIFY(search);
        // Typing waits until the first list is there, the search is up to date and the field has
        // the focus; otherwise the characters could be lost or typed into another widget.
        QTRY_VERIFY(!search->shownPeople().isEmpty() && search->isUpToDate()
            && test::lineEditFocusedIn(search->searchField()));
        type(u"MARIANA"_s);
        QWidget *person = nullptr;
        // The search runs anew on each poll, because the list is rebuilt as results arrive and an
        // earlier pointer may no longer be valid. `person` keeps the result of the last run.
        // Accessible names are tried first, then label texts.
        QTRY_VERIFY((person = [&]() -> QWidget * {
            for (QWidget *w : dialog->findChildren<QWidget *>()) {
                if (w->isVisible() && w->accessibleName().contains(u"MARIANA COSTA"_s))
                    return w;
            }
            for (QLabel *l : dialog->findChildren<QLabel *>()) {
                if (l->isVisible() && l->text().contains(u"MARIANA COSTA"_s))
                    return l;
            }
            return nullptr;
        }()));
        m_root->clickOn(person);
        const QString change = u"/vendas/venda/%1/alterarCliente"_s.arg(id);
        QTRY_COMPARE(requests(u"POST"_s, change), 1);
        // The customer's id in the seed data is 10; both ids are sent as numbers.
        QCOMPARE(server().requestsTo(u"POST"_s, change).first().body,
            QByteArray(R"({"clienteId":10,"orcamentoId":)" + QByteArray::number(id) + "}"));
        QTRY_VERIFY(
            checkout() && checkout()->customerSection()->customerName() == u"MARIANA COSTA"_s);
        press(Qt::Key_Escape);
    }

    // A split over three titles, the last one with change due, then F1 bills.
    void splitPaymentWithChange()
    {
        const qint64 id = openTable(31, { .items = { { 19.9, 3 } } });
        QVERIFY(id);
        press(Qt::Key_F5);
        QTRY_VERIFY(checkout());
        const QString payments = u"/vendas/venda/%1/pagamento"_s.arg(id);
        // Digits are typed without a separator and fill the value from the cents, so "2000" is
        // 20.00 and "3000" is 30.00. In the checkout F5 picks a title, whereas on the order page
        // it closes the order.
        const struct
        {
            Qt::Key key;
            const char *typed;
        } steps[] = { { Qt::Key_F2, "2000" }, { Qt::Key_F3, "2000" }, { Qt::Key_F5, "3000" } };
        int n = 0;
        for (const auto &step : steps) {
            press(step.key);
            QTRY_VERIFY(finishInvoiceNotifier().currentTitle());
            // Choosing the title and focusing its value field are separate steps; the Backspaces
            // must not be sent before the field can take them.
            QTRY_VERIFY(checkout() && checkout()->fields().paymentValueField->hasFocus());
            // The field comes filled with the remainder, 65,67 at first. Six Backspaces are more
            // than its digits, so the typed amount starts from nothing.
            for (int i = 0; i < 6; ++i)
                press(Qt::Key_Backspace);
            type(QString::fromLatin1(step.typed));
            press(Qt::Key_Return);
            ++n;
            QTRY_COMPARE(requests(u"POST"_s, payments), n);
            // The next title key must wait until this payment is finished: the title is released
            // and the paid list shows n rows. Pressed earlier, it would fall into the reload.
            QTRY_VERIFY(!finishInvoiceNotifier().currentTitle());
            QTRY_VERIFY(checkout() && checkout()->paidSection()->source()->rowCount() == n);
        }
        FinishInvoiceContent *c = checkout();
        // Paid 20 + 20 + 30 = 70.00 against 65.67 due leaves 4.33 too much. The same line of the
        // totals then changes its label to change due and shows the amount as positive.
        QCOMPARE(c->totalsSection()->label(SaleTotalsSection::Remain), u"Troco"_s);
        QCOMPARE(c->totalsSection()->value(SaleTotalsSection::Remain), u"R$\u00A04,33"_s); // 65,67
        QCOMPARE(c->totalsSection()->value(SaleTotalsSection::Paid), u"R$\u00A070,00"_s);
        // The last payment is the one made with F5, which stands for title 4 here.
        QCOMPARE(server().requestsTo(u"POST"_s, payments).last().json()["tituloId"], Json(4));
        test::LogCapture log;
        press(Qt::Key_F1);
        QTRY_COMPARE(requests(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)), 1);
        // The PIX title asks for the NFC-e.
        QTRY_VERIFY(
            log.lines().contains(u"[openNfceDialog]>> order %1, emission required"_s.arg(id)));
        // The dialog opens after its reads: shown here, it closes with this test.
        QTRY_COMPARE(topTitle(), u"Finalização orçamento"_s);
    }

    // A counter sale: F4 asks "Fechar Balcão?", the close confirms the order; after the billing
    // the stored counter order is forgotten and the same page starts a new counter sale, whose
    // slot does not keep the billed order's number.
    void counterSaleStartsAnew()
    {
        // The id is stored as the current counter order before the page is created, because the
        // slot passed to the page does not name any order; the page has to find it through that
        // key.
        const qint64 id
            = test::seedOrder(state(), { .tipoPedido = kCounterSaleType, .items = { { 12, 1 } } });
        syncWait(Memory1::write(Keys::currentFastCashId, id));
        m_page = new InvoicePage(TableModel::freshCounterSale(), false);
        navigator().openPage(m_page, u"invoice"_s);
        QTRY_VERIFY(generalInvoiceNotifier().table() && generalInvoiceNotifier().table()->invoice);
        // A counter sale has no table, so its slot takes the order's id as its number. That is the
        // value that must be gone again at the end.
        QCOMPARE(generalInvoiceNotifier().table()->number, id);
        // Waits until the page has settled with the focus in its search field, so that F4 arrives
        // at a page ready to handle keys.
        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus());
        press(Qt::Key_F4);
        QTRY_COMPARE(topTitle(), u"Fechar Balcão?"_s);
        press(Qt::Key_Return);
        const QString confirm = u"/vendas/venda/%1/confirmar"_s.arg(id);
        QTRY_COMPARE(requests(u"POST"_s, confirm), 1);
        // A counter sale is closed by confirming the order, not by the close request of a table,
        // and this body carries numbers only.
        QCOMPARE(server().requestsTo(u"POST"_s, confirm).first().body,
            QByteArray(R"({"orcamentoId":)" + QByteArray::number(id)
                + R"(,"vendedorId":4,"empresaId":1,"planoPagamentoId":1,"tituloId":1})"));
        QTRY_VERIFY(checkout());
        press(Qt::Key_F2);
        QTRY_VERIFY(finishInvoiceNotifier().currentTitle());
        press(Qt::Key_Return);
        QTRY_VERIFY(!finishInvoiceNotifier().currentTitle());
        // As with a table, Enter bills only once nothing is left to pay, so the test waits for
        // both the released title and a zero remainder.
        QTRY_VERIFY(checkout() && checkout()->getRemainValue().isZero());
        press(Qt::Key_Return);
        QTRY_COMPARE(requests(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)), 1);
        // The key is cleared some time after the billing request, so it is read again on each
        // poll. Were it kept, the next counter sale would pick up the billed order.
        QTRY_VERIFY(syncWait(Memory1::read(Keys::currentFastCashId)).isNull());
        QTRY_VERIFY(generalInvoiceNotifier().table() && !generalInvoiceNotifier().table()->invoice);
        // The new sale has no order yet, hence number 0, but it keeps the counter sale type, so
        // the page does not fall back to being a table.
        QCOMPARE(generalInvoiceNotifier().table()->number, 0);
        QCOMPARE(
            generalInvoiceNotifier().table()->invoiceType, std::optional<int>(kCounterSaleType));
        // The NFC-e dialog opens over the page, which stays for the next sale.
        QTRY_COMPARE(navigator().top()->name(), u"onNFCEDialog"_s);
        QVERIFY(m_page);
        // The route just below the dialog must hold the very same page object, which shows that
        // the page was reused and not replaced by a new one.
        const QList<Route *> stack = navigator().stack();
        QCOMPARE(stack.at(stack.size() - 2)->widget(), m_page.data());
    }
};

// Creates the application object and runs the private slots, each with its _data rows. The moc
// file has to be included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TstOrderClose)
#include "tst_order_close.moc"
