/*
 * Drives the real checkout dialog against a back-office server run by the test fixture, and checks
 * the amount and label rules beneath it. A typical test seeds an order on that server, opens its
 * checkout, presses keys or clicks, and then compares the requests the server received with the
 * texts, focus and routes on screen. The window and the server live for the whole run, and the
 * notifiers are global, so each test begins by putting that shared state back and ends by closing
 * its dialogs. Because payments, reloads and title keys finish later, through replies and timers,
 * a test waits for a visible effect before its next step. Plain waits for a fixed time are kept
 * for showing that something does not happen.
 */
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/components/finish/checkout_timings.h"
#include "app/modules/invoice/components/finish/discount_section.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/components/finish/paid_section.h"
#include "app/modules/invoice/components/finish/payment_section.h"
#include "app/modules/invoice/components/finish/sale_sections.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "support/dialog_driver.h"
#include "support/order_seed.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

using backoffice::Json;

// Dereferences the parse result without a check, so the text has to be a valid number, as the
// literals in these tests are.
Decimal d(const char *text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// Fills in valorPago alone, which is enough for remainingValue to reckon with the payment.
OrcamentoPag paid(const char *value)
{
    return OrcamentoPag { .valorPago = d(value) };
}

// The texts shown on the floating layer (the overlay messages).
QStringList overlayTexts(QWidget *app)
{
    QStringList texts;
    for (FloatingLayer *layer : app->findChildren<FloatingLayer *>()) {
        for (const QLabel *label : layer->findChildren<QLabel *>())
            texts << label->text();
        // Texts are drawn by two kinds of widget, so both are gathered. Each layer gives its
        // QLabels first and its atoms after them, which is not the order on screen, so callers
        // look for a message with contains and not by position.
        for (const AppTextAtom *atom : layer->findChildren<AppTextAtom *>())
            texts << atom->text();
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around each test and
// around each row of its data. A slot whose name ends in _data supplies the rows that the slot of
// the same name fetches with QFETCH.
class TstCheckout : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Declared after the fixture, so it is destroyed first: the window and its checkouts are gone
    // before the server they talk to.
    std::unique_ptr<test::RootWindow> m_root;
    // Dereferences the fixture, so it can be used only once initTestCase has created it.
    backoffice::Server &server() { return m_fixture->server(); }
    backoffice::State &state() { return server().state(); }

    // A busy table with an order of those items (and payments).
    TableModel slot(qint64 number, test::OrderSeed seed)
    {
        // The number given replaces any in the seed, so the stored order and the table model name
        // the same table.
        seed.numeroMesa = number;
        const qint64 id = test::seedOrder(state(), seed);
        // The status follows the seed, and the later check wins: situacaoBloqueio 2 gives closing,
        // but situacao 2 then overrides it with closed. A seed with both, as in the closed slot
        // test, ends up closed.
        TableModel table = TableModel::free(number, kTableType);
        table.status = seed.situacaoBloqueio == 2 ? TableStatus::closing : TableStatus::busy;
        if (seed.situacao == 2)
            table.status = TableStatus::closed;
        // The table carries a bare order without amounts or payments. Whatever sums the checkout
        // shows must therefore have been loaded from the server by its id.
        table.invoice = Orcamento { .id = id,
            .situacao = seed.situacao,
            .numeroMesa = backoffice::padTableNumber(number),
            .tipoPedido = kTableType,
            .situacaoBloqueio = seed.situacaoBloqueio };
        return table;
    }

    // Looks in the topmost panel only, so the result is null when no checkout is open and also
    // while another dialog covers it. Tests use that null to tell that a confirmation is on top.
    FinishInvoiceContent *content() const
    {
        QWidget *panel = test::topPanel(m_root->navigator());
        return panel ? panel->findChild<FinishInvoiceContent *>() : nullptr;
    }

    // Opens the checkout and waits until the order and its payments are on screen.
    FinishInvoiceContent *open(const TableModel &table)
    {
        // Started without waiting for its end, since the test has to go on and work the dialog
        // that this call opens.
        detach(InvoiceController::onFinish(table));
        // content() is asked again at each check because the panel appears only after the first
        // replies. After 5 seconds without a ready checkout the result is null, which callers must
        // verify before using it.
        if (!QTest::qWaitFor([this] { return content() && content()->isReady(); }, 5000))
            return nullptr;
        return content();
    }

    // A request counts once the server has received it, whatever becomes of the reply: a payment
    // refused with 403 counts, and so does one whose reply is still held back.
    int requestCount(const QString &method, const QString &path) const
    {
        return int(m_fixture->server().requestsTo(method, path).size());
    }

    // Goes through the root window, so the application's shortcuts see the key as well as the
    // widget with the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_root->pressKey(key, modifiers);
    }
    void type(const QString &digits)
    {
        // The focus is looked up for each character, so the intended field must have it before the
        // call; with no focus there is no widget to receive the key. An empty string sends
        // nothing.
        for (const QChar c : digits)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    // The routes above the root page, bottom first.
    QStringList routeNames() const
    {
        QStringList names;
        // The first entry of the stack is the root page, so mid(1) leaves the dialogs alone, and
        // an empty list means that nothing is open.
        for (const Route *route : m_root->navigator().stack().mid(1))
            names << route->name();
        return names;
    }
    // Waits for the checkout to be ready again after a change.
    bool settled()
    {
        // Passes at once if the checkout is still ready. After a change, a test therefore waits
        // first for a sign that it has begun, such as the request count, and only then calls this.
        return QTest::qWaitFor([this] { return content() && content()->isReady(); }, 5000);
    }
    void clickOn(const QWidget *widget) const { m_root->clickOn(widget); }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<test::ServerAccessFixture>();
        // The width matters: the closed slot test expects its panel to take half of these 1600
        // pixels.
        m_root = std::make_unique<test::RootWindow>(true, QSize(1600, 900));
        // Short timings keep the run quick, and the fixed waits in the tests are chosen to outlast
        // them: 100 ms is past the 30 ms debounce, and 300 ms covers several 60 ms focus checks.
        // They hold for the whole run, so a test that changes one has to put it back.
        checkoutTimings() = { .debounce = 30,
            .focusStart = 10,
            .focusCheck = 60,
            .refocusStep = 10,
            .removalReload = 10 };
    }

    void init()
    {
        m_fixture->reset();
        // Storage calls are asynchronous; waiting for each one makes sure the values are in place
        // before a checkout reads them.
        syncWait(Memory1::write(Keys::companyId, qint64(1)));
        syncWait(Memory1::write(Keys::employeeId, qint64(7)));
        // emissionRequirement writes this setting. Left behind, it would make the emission
        // required in later tests that expect it to be optional.
        syncWait(Memory1::remove(Keys::exigirEmissaoNFCe));
        globalNotifier().casasDecimaisValor = 2;
        // Some tests inspect the current snackbar, so a card of an earlier test must not be
        // mistaken for one of theirs.
        kSnackbarKey()->clear();
        // The overlay messages of the test before go at once.
        for (FloatingLayer *layer : m_root->app().findChildren<FloatingLayer *>()) {
            // findChildren returns a list of its own, so entries can be removed while walking it.
            // The contains check passes over children of the layer that are not entries.
            for (QWidget *entry : layer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (layer->contains(entry))
                    layer->remove(entry);
            }
        }
        // titleKeys moves the billing key to F2; the dialog tests count on the default, with F1
        // billing and F2 choosing the first title.
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        // These notifiers outlive a dialog. A title, table or product left from the test before
        // would let a payment go through, or a reset look undone, for the wrong reason.
        finishInvoiceNotifier().clearState();
        selectedTitle().setValue(std::nullopt);
        generalInvoiceNotifier().clearState();
        localProducts().clearProductList();
    }

    void cleanup()
    {
        // Stops at depth 1 so that the root page stays. This also closes dialogs left open by a
        // test that failed halfway, since Qt Test calls cleanup then too.
        while (m_root->navigator().depth() > 1)
            m_root->navigator().pop();
        QTest::qWait(20); // time itself: the closed checkout's timers (10 to 60 ms) lapse
    }

    // ---- the rules ----

    void remainingIsExact_data()
    {
        QTest::addColumn<QString>("net");
        // The payments travel as texts, so that no amount passes through a binary floating-point
        // number on its way to Decimal.
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("3 × 19,90 on 59,70")
            << u"59.7"_s << QStringList { u"19.9"_s, u"19.9"_s, u"19.9"_s } << u"0,00"_s;
        // In binary floating point 0.1 + 0.2 is slightly more than 0.3 and would leave a residue,
        // enough to keep an exactly paid order from counting as paid.
        QTest::newRow("0,10 + 0,20 on 0,30")
            << u"0.3"_s << QStringList { u"0.1"_s, u"0.2"_s } << u"0,00"_s;
        QTest::newRow("part paid") << u"59.7"_s << QStringList { u"20"_s } << u"39,70"_s;
        // The remainder may go below zero: 59.70 − 70 = −10.30. This is the sign that tells change
        // from an amount still due.
        QTest::newRow("overpaid") << u"59.7"_s << QStringList { u"70"_s } << u"-10,30"_s;
        QTest::newRow("nothing paid") << u"0.3"_s << QStringList {} << u"0,30"_s;
        // 10.004 − 10 leaves 0.004, which comes out as 0,00 with two decimals.
        QTest::newRow("a residue below a cent")
            << u"10.004"_s << QStringList { u"10"_s } << u"0,00"_s;
    }
    void remainingIsExact()
    {
        QFETCH(QString, net);
        QFETCH(QStringList, payments);
        QFETCH(QString, remaining);
        QList<OrcamentoPag> list;
        for (const QString &p : payments)
            list << paid(p.toLatin1().constData());
        const Orcamento order { .valorLiquido = Decimal::parse(net) };
        QCOMPARE(remainingValue(order, list).toString(2), remaining);
    }

    void amountsOfTheFields_data()
    {
        // Each row packs an operation and its two numbers into one text, separated by single
        // spaces; amountsOfTheFields splits it again.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("result");
        QTest::newRow("field starts with what is left") << u"initial 50 20"_s << u"30,00"_s;
        // 50 − 60 would be −10, but the entry field starts at zero, unlike the remainder of the
        // order, which may be negative.
        QTest::newRow("never negative") << u"initial 50 60"_s << u"0,00"_s;
        QTest::newRow("half of 35,50") << u"half 35.5 0"_s << u"17,75"_s;
        // Half of 0.05 is 0.025, which is rounded up to 0,03, so paying the half leaves 0,02 and
        // not more.
        QTest::newRow("half of an odd cent") << u"half 0.05 0"_s << u"0,03"_s;
        QTest::newRow("remain") << u"remain 59.7 19.9"_s << u"39,80"_s;
        // 59.70 × 10 / 100 = 5.97. The adjustment texts are written with a point, while the
        // payment field uses a comma.
        QTest::newRow("10 % of 59,70") << u"percent 10 59.7"_s << u"5.97"_s;
        QTest::newRow("10 % of 80") << u"percent 10 80"_s << u"8.00"_s;
        // The percentage is given with a comma, which the parser accepts as it does the point: 200
        // × 2.5 / 100 = 5.00.
        QTest::newRow("2,5 % of 200") << u"percent 2,5 200"_s << u"5.00"_s;
        QTest::newRow("share of 5 in 50") << u"share 5 50"_s << u"10.00"_s;
        // A share is the amount over the gross, as in 5 of 50 giving 10 %. With a gross of zero
        // there is nothing to divide by, and the result is 0.00.
        QTest::newRow("share of a zero gross") << u"share 5 0"_s << u"0.00"_s;
    }
    void amountsOfTheFields()
    {
        QFETCH(QString, what);
        QFETCH(QString, result);
        const QStringList w = what.split(u' ');
        // Both numbers are dereferenced unchecked, so a new row has to name two that parse, even
        // when the second is just 0.
        const Decimal a = *Decimal::parse(w[1]);
        const Decimal b = *Decimal::parse(w[2]);
        QString got;
        // The starting value subtracts valorInformado from the net amount, whereas the half and
        // the remainder subtract valorPago. Each branch therefore fills only the field that its
        // rule reads.
        if (w[0] == u"initial")
            got = paymentFieldText(
                initialPaymentValue(Orcamento { .valorLiquido = a, .valorInformado = b }));
        else if (w[0] == u"half")
            got = paymentFieldText(halfOfRemain(Orcamento { .valorLiquido = a, .valorPago = b }));
        else if (w[0] == u"remain")
            got = paymentFieldText(remainOfOrder(Orcamento { .valorLiquido = a, .valorPago = b }));
        else if (w[0] == u"percent")
            got = adjustmentText(getValueByPercentage(a, b));
        else
            got = percentageFieldText(a, b);
        QCOMPARE(got, result);
    }

    void titleKeys_data()
    {
        // With billing on F1, seven keys are left, F2 to F8, and the modifiers repeat them:
        // indexes 0 to 6 plain, 7 to 13 with Shift, 14 to 20 with Ctrl, 21 to 27 with both. Index
        // 28 is past the last combination and gets an empty label.
        QTest::addColumn<QString>("finishPaymentKey");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("first") << u"f1"_s << 0 << u"F2"_s;
        QTest::newRow("seventh") << u"f1"_s << 6 << u"F8"_s;
        QTest::newRow("eighth with Shift") << u"f1"_s << 7 << u"▲ F2"_s;
        QTest::newRow("fifteenth with Ctrl") << u"f1"_s << 14 << u"▶ F2"_s;
        QTest::newRow("22nd with Ctrl+Shift") << u"f1"_s << 21 << u"▶ + ▲ F2"_s;
        QTest::newRow("29th has none") << u"f1"_s << 28 << QString();
        // Billing on F2 makes the titles start at F3, so a round has only six keys, F3 to F8, and
        // index 6 is already the first one with Shift.
        QTest::newRow("billing on F2: first") << u"f2"_s << 0 << u"F3"_s;
        QTest::newRow("billing on F2: seventh is Shift") << u"f2"_s << 6 << u"▲ F3"_s;
    }
    void titleKeys()
    {
        QFETCH(QString, finishPaymentKey);
        QFETCH(int, index);
        QFETCH(QString, label);
        // Changes the global key map; init puts the default map back before the next row or test.
        globalNotifier().keyboardKeys[Keyboard::finishPayment] = finishPaymentKey;
        QCOMPARE(getHotKeyLabel(index), label);
    }

    void titleIcons_data()
    {
        QTest::addColumn<int>("code"); // -1: none
        QTest::addColumn<QString>("asset");
        QTest::newRow("none") << -1 << u"assets/icons/other.svg"_s;
        // A missing code, 0 and several known kinds share the same fallback icon, so a title
        // without an icon of its own still shows one.
        QTest::newRow("0") << 0 << u"assets/icons/other.svg"_s;
        QTest::newRow("dinheiro") << 1 << u"assets/icons/money.svg"_s;
        QTest::newRow("cheque") << 2 << u"assets/icons/other.svg"_s;
        QTest::newRow("cartaocredito") << 3 << u"assets/icons/credit_card.svg"_s;
        QTest::newRow("creditoloja") << 5 << u"assets/icons/credit_card.svg"_s;
        QTest::newRow("valerefeicao") << 7 << u"assets/icons/ticket.svg"_s;
        QTest::newRow("duplicatamercantil") << 10 << u"assets/icons/other.svg"_s;
        QTest::newRow("boletobancario") << 11 << u"assets/icons/bank_slip.svg"_s;
        QTest::newRow("pix") << 15 << u"assets/icons/pix.svg"_s;
        // A code above the other rows must still give an icon and not fail the lookup.
        QTest::newRow("18 counts as the last kind") << 18 << u"assets/icons/other.svg"_s;
    }
    void titleIcons()
    {
        QFETCH(int, code);
        QFETCH(QString, asset);
        // The int column cannot hold an empty optional, so a negative code is turned into nullopt
        // here.
        QCOMPARE(getAssetPath(code < 0 ? std::nullopt : std::optional<qint64>(code)), asset);
    }

    // ---- the dialog ----

    void opensWithTitlesTotalsAndEmptyPaidList()
    {
        // An item is seeded as price and quantity: 19.90 × 3 makes the 59.70 expected in the field
        // and in the totals.
        FinishInvoiceContent *c = open(slot(21, { .items = { { 19.9, 3 } } }));
        QVERIFY(c);
        QStringList labels;
        for (const AppCheckboxButton *b : c->paymentSection()->titleButtons())
            labels << b->labelAtom()->text();
        QCOMPARE(labels.size(), 9);
        QCOMPARE(labels.at(0), u"F2 - DINHEIRO"_s);
        // The seventh title has the last plain key and the eighth starts again at F2 with Shift,
        // the same rounds of seven that titleKeys checks.
        QCOMPARE(labels.at(6), u"F8 - CHEQUE"_s);
        QCOMPARE(labels.at(7), u"▲ F2 - CREDIÁRIO DA LOJA"_s);
        QCOMPARE(c->paymentSection()->valueField()->text(), u"59,70"_s);
        // The currency sign and the amount are joined by a no-break space; an ordinary space in
        // the expected text would not match.
        QCOMPARE(c->totalsSection()->value(SaleTotalsSection::Net), u"R$\u00A059,70"_s);
        QCOMPARE(c->totalsSection()->label(SaleTotalsSection::Remain), u"Restante"_s);
        QCOMPARE(c->paidSection()->source()->rowCount(), 0);
        QCOMPARE(test::findByLabel(c, u"ESC - Cancelar"_s) != nullptr, true);
        QCOMPARE(test::findByLabel(c, u"F1 - Faturar"_s) != nullptr, true);
        press(Qt::Key_Escape);
        QTRY_COMPARE(m_root->navigator().depth(), 1);
        // The content is still there after Escape because the checkout keeps it for the next
        // opening, so its table can be read here. A checkout opened over another one is destroyed
        // with its dialog.
        QCOMPARE(
            requestCount(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(*c->table().invoiceId())), 0);
    }

    // A checkout never reckons with the payments of an earlier one.
    void enterWaitsForThisOrdersPayments()
    {
        // The leftover payment is exactly this order's total. If it were counted, nothing would
        // remain and the Enter below would bill an unpaid order.
        paidNotifier().payments = QList<OrcamentoPag> { paid("59.7") }; // an earlier checkout's
        paidNotifier().orderId = 1;
        const TableModel table = slot(22, { .items = { { 19.9, 3 } } });
        const QString payments = u"/vendas/venda/%1/pagamento"_s.arg(*table.invoiceId());
        // Holding back only the payments, and only once, opens a gap in which the order is loaded
        // but its payments are not.
        server().delay({ .method = u"GET"_s, .path = payments, .milliseconds = 400, .times = 1 });
        detach(InvoiceController::onFinish(table));
        // The order alone is not enough: loadedInvoice is set here while isReady must still be
        // false.
        QTRY_VERIFY(content() && content()->loadedInvoice());
        QVERIFY(!content()->isReady());
        press(Qt::Key_Return);
        QTest::qWait(100); // time itself: past the Enter's debounce, nothing is billed
        QCOMPARE(requestCount(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(*table.invoiceId())), 0);
        QVERIFY(content());
        QVERIFY(settled());
        // Once the order's own, empty list is in, all of 59.70 is due: the leftover payment has
        // been dropped and not added.
        QCOMPARE(content()->getRemainValue(), d("59.7"));
    }

    // A reload that fails shows its error and is not ready: Enter neither pays nor bills. The
    // next reload that works shows the order again.
    void failedReloadIsNotReady()
    {
        // The order is paid in full, so Enter would bill it if the checkout were ready. That makes
        // the missing request below meaningful.
        FinishInvoiceContent *c
            = open(slot(21, { .items = { { 10, 1 } }, .payments = { { 1, 10 } } }));
        QVERIFY(c);
        const qint64 id = *c->table().invoiceId();
        // The last argument limits the failure to one request, so the second reload further down
        // works without clearing the override.
        server().override(backoffice::Override::text(
            u"GET"_s, u"/vendas/venda"_s, 500, u"Erro interno do servidor"_s, 1));
        // Notifying without changing a payment is enough to make the open checkout load its order
        // and payments again.
        paidNotifier().notify();
        QTRY_VERIFY(!c->errorText().isEmpty());
        QVERIFY(c->errorText().startsWith(u"Houve um erro \n"_s));
        QVERIFY(!c->isReady());
        // The order loaded before is dropped on failure, so no old amounts are left for a payment
        // or billing to rely on.
        QVERIFY(!c->loadedInvoice());
        press(Qt::Key_Return);
        QTest::qWait(100); // time itself: past the Enter's debounce, nothing is paid or billed
        QCOMPARE(requestCount(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)), 0);
        QCOMPARE(requestCount(u"POST"_s, u"/vendas/venda/%1/pagamento"_s.arg(id)), 0);

        paidNotifier().notify();
        QVERIFY(settled());
        QVERIFY(c->errorText().isEmpty());
        QCOMPARE(c->loadedInvoice()->id, std::optional<qint64>(id));
    }

    // Three titles chosen by their keys, two Enter payments and a split with change.
    void splitPaymentWithChange()
    {
        FinishInvoiceContent *c = open(slot(23, { .items = { { 19.9, 3 } } }));
        QVERIFY(c);
        const qint64 id = *c->table().invoiceId();
        const QString path = u"/vendas/venda/%1/pagamento"_s.arg(id);
        const struct
        {
            Qt::Key key {};
            Qt::KeyboardModifiers modifiers;
            // Digits enter the field as cents, so "2000" means 20,00. The three payments make 20 +
            // 20 + 30 = 70 against a total of 59.70.
            const char *typed = nullptr;
            qint64 title = 0;
        } steps[] = { { Qt::Key_F2, Qt::NoModifier, "2000", 1 },
            { Qt::Key_F4, Qt::NoModifier, "2000", 3 },
            { Qt::Key_F2, Qt::ShiftModifier, "3000", 8 } };
        int n = 0;
        for (const auto &step : steps) {
            press(step.key, step.modifiers);
            // The title is chosen only after the debounce. An Enter before that would replace the
            // pending choice and pay without this title.
            QTRY_COMPARE(finishInvoiceNotifier().currentTitle().value_or(Titulo()).id,
                std::optional<qint64>(step.title));
            // The field comes prefilled with what is left, and typed digits would be added to it,
            // so it is emptied first.
            content()->fields().paymentValueController.clear();
            // type sends its digits to whatever has the focus, so the payment field must have it
            // before they go out.
            QTRY_VERIFY(content()->fields().paymentValueField->hasFocus());
            type(QString::fromLatin1(step.typed));
            press(Qt::Key_Return);
            ++n;
            // Two waits in this order: the request shows that the payment went out, and only then
            // does settled speak of the reload that follows it.
            QTRY_COMPARE(requestCount(u"POST"_s, path), n);
            QVERIFY(settled());
            QTRY_VERIFY(!content()->paidSection()->source()->payments().isEmpty());
        }
        c = content();
        const Json last = server().requestsTo(u"POST"_s, path).last().json();
        QCOMPARE(last["valorPago"], Json(30.0));
        QCOMPARE(last["tituloId"], Json(8));
        QTRY_COMPARE(c->paidSection()->source()->rowCount(), 3);
        // New payments are listed last, so the third row is the one made with Shift+F2, the eighth
        // title.
        QCOMPARE(PaymentDataGridSource::cellText(
                     c->paidSection()->source()->payments().at(2), PaymentDataGridSource::Title),
            u"8 - CREDIÁRIO DA LOJA"_s);
        // 59.70 − 70 = −10.30. The label changes from what is left to the change due, and the
        // amount is shown without its sign.
        QCOMPARE(c->totalsSection()->label(SaleTotalsSection::Remain), u"Troco"_s);
        QCOMPARE(c->totalsSection()->value(SaleTotalsSection::Remain), u"R$\u00A010,30"_s);
        QCOMPARE(
            c->totalsSection()->valueColor(SaleTotalsSection::Remain), QColor(0xFC, 0x2E, 0x2E));
        QCOMPARE(c->totalsSection()->value(SaleTotalsSection::Paid), u"R$\u00A070,00"_s);
        // Overpaid: Enter tries another payment (no title is chosen any more), it does not bill.
        press(Qt::Key_Return);
        QTRY_VERIFY(overlayTexts(&m_root->app()).contains(u"Selecione um titulo"_s));
        QCOMPARE(requestCount(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)), 0);
    }

    // 3 × 19,90 pays 59,70 exactly: Enter then bills, and the order screen is reset.
    void exactPaymentsLetEnterBill()
    {
        FinishInvoiceContent *c = open(
            slot(24, { .items = { { 19.9, 3 } }, .payments = { { 1, 19.9 }, { 2, 19.9 } } }));
        QVERIFY(c);
        const qint64 id = *c->table().invoiceId();
        // 59.70 − 2 × 19.90 leaves 19,90, already in the field, so a title and Enter are enough to
        // pay the rest.
        QCOMPARE(c->paymentSection()->valueField()->text(), u"19,90"_s);
        press(Qt::Key_F3);
        QTRY_VERIFY(finishInvoiceNotifier().currentTitle());
        press(Qt::Key_Return);
        QTRY_COMPARE(requestCount(u"POST"_s, u"/vendas/venda/%1/pagamento"_s.arg(id)), 1);
        QTRY_COMPARE(
            content()->totalsSection()->value(SaleTotalsSection::Remain), u"R$\u00A00,00"_s);
        // The order comes back before its payments: settled once both are in.
        QVERIFY(settled());
        // Enter bills only when the remainder is exactly zero; a residue of a fraction of a cent
        // would make it try another payment.
        QVERIFY(content()->getRemainValue().isZero());
        // The order screen is given this table first, so that the reset after billing has
        // something to clear.
        generalInvoiceNotifier().updateTable(c->table());
        // Has to exist before the Enter, as it collects the lines logged from here on.
        test::LogCapture log;
        press(Qt::Key_Return);
        QTRY_COMPARE(requestCount(u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id)), 1);
        QTRY_VERIFY(
            log.lines().contains(u"[openNfceDialog]>> order %1, emission optional"_s.arg(id)));
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::open);
        QVERIFY(!generalInvoiceNotifier().table()->invoice);
        // Comparing the whole list shows that the checkout itself has closed and not just been
        // covered by the new dialog.
        QTRY_COMPARE(routeNames(), QStringList({ u"onNFCEDialog"_s }));
    }

    void paymentsChangedElsewhere_data()
    {
        QTest::addColumn<bool>("removed"); // else one added
        QTest::addColumn<int>("key");
        QTest::newRow("a payment added, F1") << false << int(Qt::Key_F1);
        QTest::newRow("a payment removed, Enter") << true << int(Qt::Key_Return);
    }
    // Another terminal changed the payments after this checkout listed them: the billing shows
    // the new list with its message instead, and only the next confirmation bills.
    void paymentsChangedElsewhere()
    {
        QFETCH(bool, removed);
        QFETCH(int, key);
        // 10 + 10 pays the 20 in full as far as this checkout knows, so either key would bill if
        // it trusted its own list.
        const TableModel table
            = slot(32, { .items = { { 10, 2 } }, .payments = { { 1, 10 }, { 2, 10 } } });
        const qint64 id = *table.invoiceId();
        QVERIFY(open(table));
        const QString payments = u"/vendas/venda/%1/pagamento"_s.arg(id);
        // Talks to the server directly and not through the application, so the open checkout is
        // not told of the change.
        test::HttpClient other(m_fixture->backoffice().baseUrl()); // the other terminal
        other.setToken(m_fixture->backoffice().token());
        if (removed) {
            const qint64 last = backoffice::intOf(*state().paymentsOf(id).back(), "id");
            QCOMPARE(other.del(payments + u"/%1"_s.arg(last)).status, 204);
        } else {
            const test::HttpResult added = other.post(payments,
                Json { { "orcamentoId", id }, { "tituloId", 3 }, { "vencimento", "2026-05-17" },
                    { "valorPago", 5.0 }, { "valorInformado", 5.0 }, { "funcionarioId", 8 },
                    { "planoPagamentoId", 1 } });
            QVERIFY2(added.status == 200, added.body.constData());
        }
        press(Qt::Key(key));
        QTRY_VERIFY(overlayTexts(&m_root->app())
                        .contains(u"Os pagamentos mudaram: confira a lista e fature novamente"_s));
        QVERIFY(settled());
        QCOMPARE(content()->paidSection()->source()->rowCount(), removed ? 1 : 3);
        // Of the 20 due, one payment of 10 left makes 10 remain; a further 5 makes 20 − 25 = −5.
        QCOMPARE(content()->getRemainValue(), removed ? d("10") : d("-5"));
        const QString bill = u"/vendas/venda/%1/faturar"_s.arg(id);
        QCOMPARE(requestCount(u"POST"_s, bill), 0);
        QCOMPARE(routeNames(), QStringList({ u"onFinish"_s }));

        // F1 in both rows, because the remainder is no longer zero and Enter would go for another
        // payment. F1 bills whatever remains once the list shown matches the server's.
        press(Qt::Key_F1);
        QTRY_COMPARE(requestCount(u"POST"_s, bill), 1);
        QTRY_COMPARE(routeNames(), QStringList({ u"onNFCEDialog"_s }));
    }

    // F1 while the reply to the paying payment is still on its way: the billing waits for that
    // payment and the reload after it, takes the list as its own and bills.
    void billRightAfterThePayingPayment()
    {
        // 10 of the 20 are paid, so the field starts with the 10 that complete the order.
        const TableModel table = slot(33, { .items = { { 10, 2 } }, .payments = { { 1, 10 } } });
        const qint64 id = *table.invoiceId();
        QVERIFY(open(table));
        const QString payments = u"/vendas/venda/%1/pagamento"_s.arg(id);
        // The payment is received at once but answered 300 ms later, which leaves time to press F1
        // in between.
        server().delay({ .method = u"POST"_s, .path = payments, .milliseconds = 300, .times = 1 });
        press(Qt::Key_F2);
        QTRY_VERIFY(finishInvoiceNotifier().currentTitle());
        press(Qt::Key_Return);
        QTRY_COMPARE(requestCount(u"POST"_s, payments), 1); // taken, its reply held back
        press(Qt::Key_F1);
        const QString bill = u"/vendas/venda/%1/faturar"_s.arg(id);
        QTRY_COMPARE(requestCount(u"POST"_s, bill), 1);
        // The server's list has grown since the checkout last loaded it, but by its own payment,
        // which must not be taken for another terminal's.
        QVERIFY(!overlayTexts(&m_root->app())
                     .contains(u"Os pagamentos mudaram: confira a lista e fature novamente"_s));
        QTRY_COMPARE(routeNames(), QStringList({ u"onNFCEDialog"_s }));
        // The seeded payment and the new one: waiting has neither lost the payment nor sent it
        // twice.
        QCOMPARE(state().paymentsOf(id).size(), 2u);
    }

    void focusKeeper_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::newRow("the focus lost") << false;
        QTest::newRow("a dialog over the checkout") << true;
    }
    // The focus keeper gives the payment field the focus back once nothing in the checkout has
    // it, but never takes it from a dialog over the checkout.
    void focusKeeper()
    {
        QFETCH(bool, covered);
        FinishInvoiceContent *c = open(slot(34, { .items = { { 10, 1 } } }));
        QVERIFY(c);
        QWidget *field = c->paymentSection()->valueField();
        QTRY_VERIFY(field->hasFocus());
        if (!covered) {
            // Leaves no widget focused at all, the state in which the keeper steps in at its next
            // check.
            QApplication::focusWidget()->clearFocus();
            QVERIFY(!QApplication::focusWidget());
            QTRY_VERIFY(field->hasFocus());
            return;
        }
        auto *edit = new QLineEdit;
        ConfirmationDialogOptions<bool> options;
        options.contentWidget = edit;
        // Detached because its result comes only when the dialog closes, which here is left to
        // cleanup.
        detach(kShowConfirmationDialogWithReturn<bool>(u"Outro"_s, std::move(options)));
        QTRY_VERIFY(edit->isVisible());
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // Time itself: several periods of the keeper (60 ms here).
        QTest::qWait(300);
        QVERIFY(edit->hasFocus());
    }

    // The title keys and the Enter payment share one debouncer: a title key followed at once by
    // Enter runs only the payment, which has no title unless one was chosen before.
    void titleKeyThenEnterRunsOnlyThePayment()
    {
        FinishInvoiceContent *c = open(slot(35, { .items = { { 10, 1 } } }));
        QVERIFY(c);
        const QString payments = u"/vendas/venda/%1/pagamento"_s.arg(*c->table().invoiceId());
        // Waits for the first focus so that the keys below reach a checkout that has finished
        // opening.
        QTRY_VERIFY(c->paymentSection()->valueField()->hasFocus());
        // Both keys fall within the 30 ms debounce, so the Enter takes the place of the title
        // choice before that has run.
        press(Qt::Key_F2);
        press(Qt::Key_Return);
        QTRY_VERIFY(overlayTexts(&m_root->app()).contains(u"Selecione um titulo"_s));
        QVERIFY(!finishInvoiceNotifier().currentTitle());
        QCOMPARE(requestCount(u"POST"_s, payments), 0);

        // Here F2 is given time to run, so title 1 is chosen. F3 is then overtaken by the Enter,
        // and the payment goes out with title 1 and not 2.
        press(Qt::Key_F2);
        QTRY_COMPARE(
            finishInvoiceNotifier().currentTitle().value_or(Titulo()).id, std::optional<qint64>(1));
        press(Qt::Key_F3);
        press(Qt::Key_Return);
        QTRY_COMPARE(requestCount(u"POST"_s, payments), 1);
        QCOMPARE(server().requestsTo(u"POST"_s, payments).first().json()["tituloId"], Json(1));
    }

    // The payment field through the quick buttons and the keypad, clicked; "Inserir Pagamento"
    // sends what the field shows with the title clicked.
    void quickButtonsAndKeypadByClicks()
    {
        FinishInvoiceContent *c = open(slot(36, { .items = { { 35.5, 1 } } }));
        QVERIFY(c);
        PaymentSection *p = c->paymentSection();
        const auto text = [p] {
            return p->valueField()->text();
        };
        const auto keys = [this, p](const QStringList &captions) {
            for (const QString &caption : captions)
                clickOn(p->keypad()->key(caption));
        };
        QCOMPARE(text(), u"35,50"_s);
        // Emptying shows 0,00 and not a blank field, so the keypad has a value to push its digits
        // into.
        clickOn(p->clearButton());
        QCOMPARE(text(), u"0,00"_s);
        // Each digit pushes the others one place to the left: 0,01, then 0,12, then 1,25, then
        // 12,50.
        keys({ u"1"_s, u"2"_s, u"5"_s, u"0"_s });
        QCOMPARE(text(), u"12,50"_s);
        // Drops the last digit, turning 1250 cents into 125. The "00" key below then adds two at
        // once, giving 12500 cents, or 125,00.
        keys({ u"←"_s });
        QCOMPARE(text(), u"1,25"_s);
        keys({ u"00"_s });
        QCOMPARE(text(), u"125,00"_s);
        // Half of what is left of the order, 35.50 / 2, whatever the field held before.
        clickOn(p->halfButton());
        QCOMPARE(text(), u"17,75"_s);
        clickOn(p->remainButton());
        QCOMPARE(text(), u"35,50"_s);
        clickOn(p->titleButtons().at(1));
        QTRY_COMPARE(
            finishInvoiceNotifier().currentTitle().value_or(Titulo()).id, std::optional<qint64>(2));
        clickOn(p->clearButton());
        // The digits 2, 0 and 00 make 2000 cents. The value differs from the 35,50 due, so the
        // request shows that the field's text was sent and not the remainder.
        keys({ u"2"_s, u"0"_s, u"00"_s });
        QCOMPARE(text(), u"20,00"_s);
        clickOn(p->addButton());
        const QString payments = u"/vendas/venda/%1/pagamento"_s.arg(*c->table().invoiceId());
        QTRY_COMPARE(requestCount(u"POST"_s, payments), 1);
        const Json sent = server().requestsTo(u"POST"_s, payments).first().json();
        QCOMPARE(sent["valorPago"], Json(20.0));
        QCOMPARE(sent["tituloId"], Json(2));
    }

    // "Valor" is never narrower than 120, whatever its cells; "Venc." keeps 110.
    void paidListColumns()
    {
        // An amount as short as 4,00 needs far less than 120 pixels, so the width found comes from
        // the minimum and not from the cell.
        FinishInvoiceContent *c
            = open(slot(37, { .items = { { 4, 1 } }, .payments = { { 1, 4 } } }));
        QVERIFY(c);
        QTableView *grid = c->paidSection()->grid();
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        QVERIFY2(grid->columnWidth(PaymentDataGridSource::Value) >= 120,
            qPrintable(QString::number(grid->columnWidth(PaymentDataGridSource::Value))));
        QCOMPARE(grid->columnWidth(PaymentDataGridSource::Expiration), 110);
    }

    // The kept checkout opened for another order lists none of the last order's payments while
    // its own are on their way: none shown, none offered for removal.
    void paidListIsThisOrdersOnly()
    {
        // Two payments are listed first, so that rows carried over to the next order would show in
        // the count.
        QVERIFY(open(slot(38, { .items = { { 4, 1 } }, .payments = { { 1, 2 }, { 2, 2 } } })));
        QCOMPARE(content()->paidSection()->source()->rowCount(), 2);
        press(Qt::Key_Escape);
        QTRY_COMPARE(m_root->navigator().depth(), 1);

        const TableModel other = slot(39, { .items = { { 9, 1 } }, .payments = { { 3, 1 } } });
        const QString payments = u"/vendas/venda/%1/pagamento"_s.arg(*other.invoiceId());
        // Keeps the second order's payments away for 400 ms, long enough to look at the list while
        // the order is loaded and its payments are not.
        server().delay({ .method = u"GET"_s, .path = payments, .milliseconds = 400, .times = 1 });
        detach(InvoiceController::onFinish(other));
        QTRY_VERIFY(content() && content()->loadedInvoice());
        PaidSection *paid = content()->paidSection();
        QCOMPARE(paid->source()->rowCount(), 0);
        QVERIFY(!paid->grid()->isVisible()); // its area shows the loading
        QVERIFY(settled());
        // The count and the 1,00 below identify the row as the second order's, since the first
        // order had two payments of 2.
        QCOMPARE(paid->source()->rowCount(), 1);
        QCOMPARE(PaymentDataGridSource::cellText(
                     paid->source()->payments().at(0), PaymentDataGridSource::Value),
            u"1,00"_s);
        QVERIFY(paid->grid()->isVisible());
    }

    // Reloaded with the same payments, the rows are left as they are; a changed payment, or a
    // title renamed, shows at once.
    void paidListRowsChangeWithWhatTheyShow()
    {
        const TableModel table
            = slot(40, { .items = { { 10, 2 } }, .payments = { { 1, 10 }, { 2, 5 } } });
        const qint64 id = *table.invoiceId();
        FinishInvoiceContent *c = open(table);
        QVERIFY(c);
        PaymentDataGridSource *source = c->paidSection()->source();
        // Attached after the list has been filled, so the counts start at zero and cover only the
        // reloads and changes below.
        QSignalSpy resets(source, &QAbstractItemModel::modelReset);
        QSignalSpy changes(source, &QAbstractItemModel::dataChanged);
        const auto cell = [source](int row, int column) {
            return source->data(source->index(row, column)).toString();
        };

        paidNotifier().notify(); // the checkout's refresh
        // One load from the opening and one from the refresh. Waiting for the second keeps the
        // check for no reset from passing before the reload has happened.
        QTRY_COMPARE(requestCount(u"GET"_s, u"/vendas/venda/%1/pagamento"_s.arg(id)), 2);
        QVERIFY(settled());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(cell(1, PaymentDataGridSource::Value), u"5,00"_s);

        // A copy is edited and handed back through updateTitles, as the notifier tells the list of
        // a change only then.
        QList<Titulo> titles = *finishInvoiceNotifier().titles();
        for (Titulo &title : titles) {
            if (title.id == 2)
                title.descricao = u"CARTAO NOVO"_s;
        }
        finishInvoiceNotifier().updateTitles(titles);
        QCOMPARE(resets.count(), 0);
        // Renaming a title changes a cell and not the set of rows: the list reports changed data
        // once and keeps its rows, without a reset.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(cell(1, PaymentDataGridSource::Title), u"2 - CARTAO NOVO"_s);

        // Changed on the server behind the checkout's back. Only valorInformado is altered, and
        // the Value column follows it, so that is the field it shows.
        backoffice::Json &second = *state().paymentsOf(id).back();
        second["valorInformado"] = 6.5;
        paidNotifier().notify();
        QTRY_COMPARE(cell(1, PaymentDataGridSource::Value), u"6,50"_s);
        QCOMPARE(resets.count(), 1);
    }

    void emissionRequirement_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<qint64>("title");
        QTest::addColumn<bool>("required");
        QTest::newRow("cash") << false << qint64(1) << false;
        QTest::newRow("pix requires it") << false << qint64(4) << true;
        QTest::newRow("the setting") << true << qint64(1) << true;
        // Title 0 stands for an order seeded without payments.
        QTest::newRow("no payment") << false << qint64(0) << false;
    }
    void emissionRequirement()
    {
        QFETCH(bool, setting);
        QFETCH(qint64, title);
        QFETCH(bool, required);
        // Written for false as well, so each row states its setting; init removes it again before
        // the next one.
        syncWait(Memory1::write(Keys::exigirEmissaoNFCe, setting));
        test::OrderSeed seed { .numeroMesa = 25, .items = { { 10, 1 } } };
        if (title)
            seed.payments = { { title, 10 } };
        const qint64 id = test::seedOrder(state(), seed);
        // Only the id is passed, so the titles that decide the answer have to come from the
        // payments stored on the server.
        QCOMPARE(syncWait(InvoiceController::checkEmissionRequirement(Orcamento { .id = id })),
            required);
    }

    // A billing that fails is a failure with its retry: nothing is cleared, no NFC-e follows.
    void failedBillingLeavesEverythingAsItWas_data()
    {
        // A positive status is an error reply with that code, 0 drops the connection and −1 holds
        // the request unanswered. Where the expected text is empty, only the appearance of the
        // error dialog is checked.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        // The server replies "Caixa fechado"; the dialog shows it with a small first letter.
        QTest::newRow("server error") << 400 << u"caixa fechado"_s;
        QTest::newRow("refused") << 403 << u"caixa fechado"_s;
        QTest::newRow("not reachable") << 0 << QString();
        QTest::newRow("taken and never answered, until the time-out") << -1 << QString();
    }
    void failedBillingLeavesEverythingAsItWas()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        const TableModel table = slot(26, { .items = { { 10, 1 } }, .payments = { { 1, 10 } } });
        const qint64 id = *table.invoiceId();
        const QString bill = u"/vendas/venda/%1/faturar"_s.arg(id);
        const InstallationSettings settings = InstallationSettings::current();
        // A failed check returns from the test at once, so the time-out is put back by a guard and
        // not by a last line that might not be reached.
        const auto restore = qScopeGuard([&] { InstallationSettings::setCurrent(settings); });
        if (status < 0) {
            InstallationSettings shortened = settings;
            // Brings the time-out down to 300 ms, so the unanswered billing fails within the time
            // QTRY_VERIFY waits.
            shortened.requestTimeout = std::chrono::milliseconds(300);
            InstallationSettings::setCurrent(shortened);
            server().override(backoffice::Override::hold(u"POST"_s, bill));
        } else {
            server().override(status
                    ? backoffice::Override::error(u"POST"_s, bill, status, u"Caixa fechado"_s, 1)
                    : backoffice::Override::drop(u"POST"_s, bill));
        }
        // Gives the order screen a table and a product, so that a reset after the failed billing
        // would be noticed below.
        generalInvoiceNotifier().updateTable(table);
        localProducts().addProduct(Produto { .id = 101 }, std::nullopt, Decimal(1));
        QVERIFY(open(table));
        finishInvoiceNotifier().updateCurrentTitle(Titulo { .id = 1 });
        test::LogCapture log;
        press(Qt::Key_F1);
        QTRY_VERIFY(test::errorDialog(m_root->navigator()));
        QWidget *error = test::errorDialog(m_root->navigator());
        if (!shown.isEmpty())
            QCOMPARE(test::labelText(error, u"errorMessage"_s), shown);
        // Still 1 on the server, so the order is not billed; the accepted retry at the end turns
        // it into 2.
        QCOMPARE((*test::storedOrder(state(), id))["situacao"].get<int>(), 1);
        QCOMPARE(generalInvoiceNotifier().table()->invoiceId(), std::optional<qint64>(id));
        QCOMPARE(localProducts().productList().size(), 1);
        QVERIFY(finishInvoiceNotifier().currentTitle());
        QVERIFY(log.lines().filter(u"[openNfceDialog]"_s).isEmpty());
        // There may be no card at all, which is as good; only the one announcing a finished order
        // would be wrong.
        const auto *card = qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
        QVERIFY(!card || card->title() != u"Orçamento finalizado");

        // "ENTER - REPETIR" opens the checkout again; this time the server accepts.
        server().clearOverrides();
        // Clearing comes before the Enter so that the retry does not meet the same failure, in
        // particular the held request, which was set without a count.
        press(Qt::Key_Return);
        QTRY_VERIFY(content() && content()->isReady());
        press(Qt::Key_F1);
        QTRY_COMPARE((*test::storedOrder(state(), id))["situacao"].get<int>(), 2);
        // The capture was checked to hold no such line after the failure, so this one comes from
        // the retry.
        QTRY_VERIFY(!log.lines().filter(u"[openNfceDialog]"_s).isEmpty());
        QTRY_COMPARE(routeNames(), QStringList({ u"onNFCEDialog"_s }));
        QCOMPARE(localProducts().productList().size(), 0);
        localProducts().clearProductList();
    }

    // A retry whose checkout cannot open (its payment titles fail) keeps the error dialog and its
    // retry: the next Enter opens the checkout.
    void billingRetryAfterAFailedRetry()
    {
        const TableModel table = slot(28, { .items = { { 10, 1 } }, .payments = { { 1, 10 } } });
        const qint64 id = *table.invoiceId();
        server().override(backoffice::Override::error(
            u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id), 500, u"Erro interno"_s, 1));
        generalInvoiceNotifier().updateTable(table);
        QVERIFY(open(table));
        finishInvoiceNotifier().updateCurrentTitle(Titulo { .id = 1 });
        press(Qt::Key_F1);
        QTRY_VERIFY(test::errorDialog(m_root->navigator()));
        // Follows the dialog without owning it: compared later to show that the same dialog is
        // still up, and null once it has been destroyed.
        QPointer<QWidget> error = test::errorDialog(m_root->navigator());

        server().override(
            backoffice::Override::error(u"GET"_s, u"/financeiro/titulo"_s, 500, u"Erro"_s, 1));
        // Opening the first checkout has loaded the titles already, so the retry is recognised by
        // one request more than this count.
        const int titles = requestCount(u"GET"_s, u"/financeiro/titulo"_s);
        press(Qt::Key_Return);
        QTRY_COMPARE(requestCount(u"GET"_s, u"/financeiro/titulo"_s), titles + 1);
        QTRY_VERIFY(kSnackbarKey()->current());
        QCOMPARE(qobject_cast<SnackbarCard *>(kSnackbarKey()->current())->title(),
            u"Não foi possivel abrir o pagamento"_s);
        // The very same dialog, not a new one in its place, so its retry still leads back to this
        // order.
        QCOMPARE(test::errorDialog(m_root->navigator()), error.data());

        server().clearOverrides();
        press(Qt::Key_Return);
        QTRY_VERIFY(content() && content()->isReady());
        press(Qt::Key_F1);
        QTRY_COMPARE((*test::storedOrder(state(), id))["situacao"].get<int>(), 2);
        QTRY_COMPARE(routeNames(), QStringList({ u"onNFCEDialog"_s }));
        // Once the retry has opened a checkout, the error dialog is no longer needed and must be
        // gone.
        QVERIFY(!error);
        localProducts().clearProductList();
    }

    void discountKeyBeforeTheFirstFocus_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a percentage typed and sent") << u"10"_s;
        QTest::newRow("left as it was") << QString();
    }
    // F9 at once, before the payment field takes its first focus: the discount field keeps it, and
    // the payment field takes it once the four Enters have left the discount fields.
    void discountKeyBeforeTheFirstFocus()
    {
        QFETCH(QString, typed);
        const CheckoutTimings shortened = checkoutTimings();
        // Delays the first focus to 250 ms, so that F9 comes before it. The wait of 400 ms below
        // outlasts this delay and one 60 ms check of the keeper, 310 ms together.
        checkoutTimings().focusStart = 250;
        const auto restore = qScopeGuard([shortened] { checkoutTimings() = shortened; });
        FinishInvoiceContent *c = open(slot(28, { .items = { { 10, 1 } } }));
        QVERIFY(c);
        const qint64 id = *c->table().invoiceId();
        press(Qt::Key_F9);
        QWidget *percent = c->discountSection()->field(DiscountSection::DiscountPercent);
        // Checked without waiting: F9 sets the focus at once and not through a timer.
        QVERIFY(percent->hasFocus());
        QTest::qWait(400); // time itself: past the first focus and a period of the keeper
        QVERIFY(percent->hasFocus());
        type(typed);
        if (!typed.isEmpty()) {
            QCOMPARE(
                c->discountSection()->controller(DiscountSection::DiscountPercent)->text(), typed);
        }
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Return);
        QTRY_VERIFY(content() && content()->paymentSection()->valueField()->hasFocus());
        // Leaving the fields unchanged sends nothing; a typed percentage is sent once, however
        // many Enters follow it.
        QCOMPARE(requestCount(u"POST"_s, u"/vendas/venda/%1/atualizarDesconto"_s.arg(id)),
            typed.isEmpty() ? 0 : 1);
    }

    // F9 and four Enters: the percentage is sent as an exact amount, once.
    void discountByPercentage()
    {
        FinishInvoiceContent *c = open(slot(27, { .items = { { 19.9, 3 } } }));
        QVERIFY(c);
        const qint64 id = *c->table().invoiceId();
        const QString path = u"/vendas/venda/%1/atualizarDesconto"_s.arg(id);
        press(Qt::Key_F9);
        // Waits for the focus because the digits that follow go to whichever field has it.
        QTRY_VERIFY(c->discountSection()->field(DiscountSection::DiscountPercent)->hasFocus());
        QVERIFY(c->fields().discountSelected);
        type(u"10"_s);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Return);
        // 10 % of 59.70 is 5.97. The amount is sent and not the percentage, as a text, so that it
        // reaches the server without binary rounding.
        QTRY_COMPARE(requestCount(u"POST"_s, path), 1);
        QCOMPARE(
            server().requestsTo(u"POST"_s, path).first().json()["descontoAcrescimo"], Json("5.97"));
        QVERIFY(settled());
        c = content();
        QTRY_COMPARE(c->totalsSection()->value(SaleTotalsSection::Discount), u"R$\u00A05,97"_s);
        // After the reload the fields show both forms of the discount, with a point and two
        // decimals, while the totals write the same amount with a comma.
        QCOMPARE(
            c->discountSection()->controller(DiscountSection::DiscountAmount)->text(), u"5.97"_s);
        QCOMPARE(
            c->discountSection()->controller(DiscountSection::DiscountPercent)->text(), u"10.00"_s);
        // The payment field follows the new net amount: 59.70 − 5.97 = 53.73.
        QCOMPARE(c->paymentSection()->valueField()->text(), u"53,73"_s);
        QTest::qWait(100); // time itself: the four Enters sent it once
        QCOMPARE(requestCount(u"POST"_s, path), 1);
        // The Enters pass through the increase fields too, but nothing was changed there, so no
        // increase is sent.
        QCOMPARE(requestCount(u"POST"_s, u"/vendas/venda/%1/atualizarAcrescimo"_s.arg(id)), 0);
    }

    void typedAmounts_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        // Accepted amounts are brought to one form, a point and two decimals: "5,5" is sent as
        // "5.50".
        QTest::addColumn<QString>("sent"); // empty: refused
        QTest::newRow("comma") << int(DiscountSection::DiscountAmount) << u"5,5"_s << u"5.50"_s;
        QTest::newRow("point") << int(DiscountSection::IncreaseAmount) << u"2.25"_s << u"2.25"_s;
        // An emptied field means zero, which is sent like other amounts; text that is no number,
        // or a negative one, is refused with a message.
        QTest::newRow("cleared") << int(DiscountSection::DiscountAmount) << u""_s << u"0.00"_s;
        QTest::newRow("no number") << int(DiscountSection::DiscountAmount) << u"abc"_s << QString();
        QTest::newRow("negative") << int(DiscountSection::IncreaseAmount) << u"-5"_s << QString();
        QTest::newRow("percent no number")
            << int(DiscountSection::DiscountPercent) << u"x%"_s << QString();
    }
    void typedAmounts()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        FinishInvoiceContent *c = open(slot(28, { .items = { { 19.9, 3 } } }));
        QVERIFY(c);
        const qint64 id = *c->table().invoiceId();
        // Relies on the order of the enum, where the discount fields come before the increase
        // fields. The field decides which of the two requests is expected.
        const bool discount = field <= DiscountSection::DiscountAmount;
        const QString path = u"/vendas/venda/%1/%2"_s.arg(id).arg(
            discount ? u"atualizarDesconto"_s : u"atualizarAcrescimo"_s);
        AppTextfieldAtom *input = c->discountSection()->field(DiscountSection::Field(field));
        input->setFocus();
        QTRY_VERIFY(input->hasFocus());
        // Selects and deletes what the field already shows, since the typed text would otherwise
        // be added to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        if (!typed.isEmpty())
            QTest::keyClicks(QApplication::focusWidget(), typed);
        test::RootWindow &root = *m_root;
        root.clickOn(c->discountSection()->sendButton());
        if (sent.isEmpty()) {
            // The message may be part of a longer text, so the texts are joined and searched for
            // the phrase.
            QTRY_VERIFY(overlayTexts(&root.app()).join(u'|').contains(u"Valor inválido"_s));
            QTest::qWait(50); // time itself: nothing is sent after the message
            QCOMPARE(requestCount(u"POST"_s, path), 0);
        } else {
            QTRY_COMPARE(requestCount(u"POST"_s, path), 1);
            QCOMPARE(server().requestsTo(u"POST"_s, path).first().json()["descontoAcrescimo"],
                Json(sent.toStdString()));
        }
        press(Qt::Key_Escape);
    }

    // A tap on a payment asks to remove it; the list reloads whatever the answer.
    void removingAPayment()
    {
        FinishInvoiceContent *c
            = open(slot(29, { .items = { { 10, 1 } }, .payments = { { 1, 4 }, { 4, 6 } } }));
        QVERIFY(c);
        const qint64 id = *c->table().invoiceId();
        QTableView *grid = c->paidSection()->grid();
        QTRY_COMPARE(grid->model()->rowCount(), 2);
        // Clicks the middle of the row's second cell. The cell's position is relative to the
        // grid's viewport and has to be mapped to the window for the click.
        const auto removal = [&](int row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            m_root->clickAt(grid->viewport()->mapTo(&m_root->app(), cell.center()));
        };
        removal(1);
        // The checkout is still open, but no longer in the topmost panel: the confirmation lies
        // over it.
        QTRY_VERIFY(
            test::topPanel(m_root->navigator())->findChild<FinishInvoiceContent *>() == nullptr);
        QVERIFY(test::buttonLabels(test::topPanel(m_root->navigator()))
                    .join(u'|')
                    .contains(u"Confirmar"_s));
        press(Qt::Key_Escape); // declined: nothing is deleted, the list reloads all the same
        // Read before the delayed reload has gone out, so a higher count afterwards means that
        // declining reloaded the list.
        const int loads = requestCount(u"GET"_s, u"/vendas/venda/%1/pagamento"_s.arg(id));
        QTRY_VERIFY(requestCount(u"GET"_s, u"/vendas/venda/%1/pagamento"_s.arg(id)) > loads);
        QVERIFY(settled());
        // The payment of the row tapped, read before the removal can have taken it away.
        const qint64 second = backoffice::intOf(*state().paymentsOf(id).back(), "id");
        removal(1);
        QTRY_VERIFY(!test::topPanel(m_root->navigator())->findChild<FinishInvoiceContent *>());
        press(Qt::Key_Return);
        QTRY_COMPARE(
            requestCount(u"DELETE"_s, u"/vendas/venda/%1/pagamento/%2"_s.arg(id).arg(second)), 1);
        QVERIFY(settled());
        QTRY_COMPARE(content()->paidSection()->source()->rowCount(), 1);
        // The payment of 6 is gone and the one of 4 is left, so 10 − 4 = 6,00 is due again.
        QCOMPARE(content()->totalsSection()->value(SaleTotalsSection::Remain), u"R$\u00A06,00"_s);
    }

    // The payment field's text is what is sent; a refusal is shown, not taken for success.
    void paymentValueAndRefusal()
    {
        FinishInvoiceContent *c = open(slot(30, { .items = { { 35.5, 1 } } }));
        QVERIFY(c);
        const qint64 id = *c->table().invoiceId();
        const QString path = u"/vendas/venda/%1/pagamento"_s.arg(id);
        c->paymentSection()->onHalf();
        QCOMPARE(c->paymentSection()->valueField()->text(), u"17,75"_s);
        QCOMPARE(finishInvoiceNotifier().paymentValue(), std::optional<Decimal>(d("17.75")));
        // Leaves 0,00 in the field, which is refused on the spot even with a title chosen.
        c->paymentSection()->onClear();
        press(Qt::Key_F2);
        QTRY_VERIFY(finishInvoiceNotifier().currentTitle());
        press(Qt::Key_Return);
        QTRY_VERIFY(overlayTexts(&m_root->app()).contains(u"O valor deve ser maior que 0"_s));
        c->paymentSection()->onRemain();
        // Refuses a single payment, so the second Enter below gets through with the same title and
        // value.
        server().override(backoffice::Override::error(
            u"POST"_s, path, 403, u"Usuário sem permissão para receber"_s, 1));
        press(Qt::Key_Return);
        QTRY_VERIFY(overlayTexts(&m_root->app()).contains(u"Usuário sem permissão para receber"_s));
        QVERIFY(finishInvoiceNotifier().currentTitle()); // still chosen: nothing was paid
        QCOMPARE(c->paymentSection()->valueField()->text(), u"35,50"_s);
        press(Qt::Key_Return);
        // Two requests, the refused one and the accepted one. The value is checked on the last,
        // which is the one that was paid.
        QTRY_COMPARE(requestCount(u"POST"_s, path), 2);
        QCOMPARE(server().requestsTo(u"POST"_s, path).last().json()["valorPago"], Json(35.5));
        // The title is given up only after a payment that worked, so the next payment needs a
        // choice of its own.
        QTRY_VERIFY(!finishInvoiceNotifier().currentTitle());
    }

    // A checkout opened over one still open (F4 pressed again while the first was on its way) has
    // a content of its own that goes with its dialog: however often it happens, one content
    // stays, and the next checkout reuses it.
    void checkoutOverAnOpenOneLeavesNothingBehind()
    {
        const TableModel first = slot(41, { .items = { { 10, 1 } } });
        const TableModel second = slot(42, { .items = { { 20, 1 } } });
        // Counts the contents under the navigator whether shown or not, so a closed one that is
        // being kept is included.
        const auto contents = [this] {
            return m_root->navigator().findChildren<FinishInvoiceContent *>().size();
        };
        // Follows the content without owning it and turns null if it is destroyed, so the checks
        // that it has stayed cannot read a dead object.
        QPointer<FinishInvoiceContent> kept = open(first);
        QVERIFY(kept);
        // Several rounds, because contents left behind would add up; the first round uses the
        // checkout already open.
        for (int round = 0; round < 3; ++round) {
            if (round > 0) {
                // Opening again after closing gives back the same object and not a new one.
                QCOMPARE(open(first), kept.data());
                // Its entry fields are the ones the checkout's keys and focus go to.
                QCOMPARE(
                    kept->fields().paymentValueField.data(), kept->paymentSection()->valueField());
                QCOMPARE(kept->fields().discountFields[0].data(),
                    kept->discountSection()->field(DiscountSection::DiscountPercent));
                press(Qt::Key_F3);
                QTRY_VERIFY(kept->paymentSection()->valueField()->hasFocus());
            }
            // Not started through open(), which could return the checkout beneath before the new
            // one has come up.
            detach(InvoiceController::onFinish(second));
            QTRY_VERIFY(content() && content() != kept && content()->isReady());
            QVERIFY(!content()->isKept());
            QCOMPARE(content()->loadedInvoice()->id, second.invoiceId());
            // The kept content and the one on top, no more, in the later rounds too.
            QCOMPARE(contents(), 2);
            press(Qt::Key_Escape);
            // The top content goes away with its dialog, which brings the first checkout back as
            // the topmost.
            QTRY_COMPARE(content(), kept.data());
            // The checkout beneath gets its fields back.
            QCOMPARE(kept->fields().paymentValueField.data(), kept->paymentSection()->valueField());
            press(Qt::Key_Escape);
            QTRY_COMPARE(m_root->navigator().depth(), 1);
            // Waited for, since the upper content need not be destroyed at the very moment its
            // dialog closes.
            QTRY_COMPARE(contents(), 1);
        }
        QVERIFY(kept && kept->isKept());
        // A different order, yet the same object: what is kept is the dialog's content, and the
        // order is loaded anew.
        QCOMPARE(open(second), kept.data());
        QCOMPARE(kept->loadedInvoice()->id, second.invoiceId());
        press(Qt::Key_Escape);
    }

    // Each checkout has its own payment field: the one opened over another shows, clears, types
    // and halves only its own value; the one beneath keeps its value, and once back on top its
    // keypad writes, and "Inserir Pagamento" pays, its own.
    void eachCheckoutWritesItsOwnPaymentField()
    {
        const TableModel first = slot(43, { .items = { { 10, 1 } } });
        const TableModel second = slot(44, { .items = { { 35.5, 1 } } });
        // Reads the field of the checkout passed in, not of the topmost, so the covered one can be
        // checked as well.
        const auto text = [](const FinishInvoiceContent *c) {
            return c->paymentSection()->valueField()->text();
        };
        const auto keys = [this](const FinishInvoiceContent *c, const QStringList &captions) {
            for (const QString &caption : captions)
                clickOn(c->paymentSection()->keypad()->key(caption));
        };
        QPointer<FinishInvoiceContent> beneath = open(first);
        QVERIFY(beneath);
        QCOMPARE(text(beneath), u"10,00"_s);

        detach(InvoiceController::onFinish(second));
        QTRY_VERIFY(content() && content() != beneath && content()->isReady());
        QPointer<FinishInvoiceContent> over = content();
        QCOMPARE(text(over), u"35,50"_s);
        QCOMPARE(text(beneath), u"10,00"_s);
        clickOn(over->paymentSection()->clearButton());
        keys(over, { u"1"_s, u"2"_s, u"5"_s, u"0"_s });
        QCOMPARE(text(over), u"12,50"_s);
        clickOn(over->paymentSection()->halfButton());
        // Half of the upper order, 35.50 / 2 = 17.75; half of the one beneath would have been
        // 5,00.
        QCOMPARE(text(over), u"17,75"_s);
        QCOMPARE(text(beneath), u"10,00"_s);

        press(Qt::Key_Escape);
        QTRY_COMPARE(content(), beneath.data());
        // The pointer turns null when the upper checkout is destroyed, so from here on only the
        // first can receive input.
        QTRY_VERIFY(!over);
        QCOMPARE(text(beneath), u"10,00"_s);
        clickOn(beneath->paymentSection()->clearButton());
        // 5, 0 and 0 make 500 cents, or 5,00. That is neither the 10,00 due here nor a value of
        // the other checkout, so the request shows whose field was read.
        keys(beneath, { u"5"_s, u"0"_s, u"0"_s });
        QCOMPARE(text(beneath), u"5,00"_s);
        press(Qt::Key_F2);
        QTRY_VERIFY(finishInvoiceNotifier().currentTitle());
        clickOn(beneath->paymentSection()->addButton());
        const QString payments = u"/vendas/venda/%1/pagamento"_s.arg(*first.invoiceId());
        QTRY_COMPARE(requestCount(u"POST"_s, payments), 1);
        QCOMPARE(server().requestsTo(u"POST"_s, payments).first().json()["valorPago"], Json(5.0));
        QCOMPARE(
            requestCount(u"POST"_s, u"/vendas/venda/%1/pagamento"_s.arg(*second.invoiceId())), 0);
        QVERIFY(settled());
        // The same text for another reason: the field was refilled after the reload with 10 − 5 =
        // 5.
        QCOMPARE(text(beneath), u"5,00"_s); // what is left after its own payment
        press(Qt::Key_Escape);
    }

    // A closed slot: half the width, no payment entry, no discounts, no "Faturar".
    void closedSlotShowsOnlyTheHistory()
    {
        // situacao 2 is what makes the table closed, although situacaoBloqueio 2 alone would have
        // given closing.
        TableModel table = slot(31,
            { .items = { { 10, 1 } },
                .payments = { { 1, 10 } },
                .situacao = 2,
                .situacaoBloqueio = 2 });
        FinishInvoiceContent *c = open(table);
        QVERIFY(c);
        // isVisibleTo asks whether the section would show when the content does, so it tells a
        // section hidden on purpose from one whose window is not up.
        QVERIFY(!c->paymentSection()->isVisibleTo(c));
        QVERIFY(!c->discountSection()->isVisibleTo(c));
        QVERIFY(!c->billButton()->isVisibleTo(c));
        QCOMPARE(c->cancelButton()->label(), u"ESC - Fechar"_s);
        QCOMPARE(c->customerSection()->heading(), u"Cliente "_s);
        QWidget *panel = test::topPanel(m_root->navigator());
        // Half of the 1600 pixels of the root window, with two pixels allowed for rounding and
        // borders.
        QVERIFY(qAbs(panel->width() - 800) <= 2);
        // Emits the grid's own signal, so the reaction to a tap is tested without working out a
        // position. In an open order this leads to the removal question; here it gives only a
        // message.
        emit c->paidSection()->grid()->clicked(c->paidSection()->grid()->model()->index(0, 0));
        QTRY_VERIFY(overlayTexts(&m_root->app()).contains(u"Venda faturada, reabra para editar"_s));
        press(Qt::Key_Escape);
    }
};

// Supplies main with the application object that widgets need. The moc include below is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstCheckout)
#include "tst_checkout.moc"
