/*
 * Drives InvoiceController's adding and removing of products in a real root window against a test
 * server, then checks the pending list, the order inputs, the snackbar and the requests sent.
 * Where no dialog is expected, the test simply blocks with syncWait. Where one is, it keeps the
 * running task, waits for the panel, acts on it and only then waits for the task to finish. The
 * product list, the notifiers, the navigator and the snackbar outlive a single test, so init()
 * resets the data and cleanup() closes whatever is still open.
 */
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/invoice/components/addtionals_dialog_content.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;

using vn::test::syncWait;

namespace {

const QString kAddTitle = u"Não foi possível adicionar o item"_s;

// With tipoMercadoria 1 a fractional quantity is refused. The id is a parameter so the removal
// test can tell records apart.
Produto unitProduct(qint64 id = 101)
{
    return Produto { .id = id,
        .descricao = u"REFRIGERANTE COLA LATA 350ML"_s,
        .valorVenda = Decimal::parse(u"6.5"),
        .tipoMercadoria = 1,
        .unidadeId = 1 };
}

Decimal dec(const char *text)
{
    // Dereferences the parse result without a check, so the text must be a valid number.
    return *Decimal::parse(QString::fromLatin1(text));
}

SnackbarCard *snackbar()
{
    // Null when no snackbar is showing, which is why the tests verify the pointer before reading
    // its title or message.
    return qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
}

} // namespace

class TstInvoiceProducts : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Declared after the fixture, so the window is destroyed before the server access it was used
    // with.
    std::unique_ptr<test::RootWindow> m_root;
    // The order screen the tests add to, as its page would hand it over.
    OrderScreenInputs m_inputs;

    backoffice::Server &server() { return m_fixture->server(); }
    Navigator &nav() { return m_root->navigator(); }

    // The GET requests of a path since the last reset, as "path?query".
    QStringList sent(const QString &path)
    {
        QStringList lines;
        for (const auto &r : server().requestsTo(u"GET"_s, path))
            lines << r.path + u'?' + r.query;
        return lines;
    }

    // Searches only the topmost panel and returns null while there is none or it holds no T. That
    // lets QTRY_VERIFY poll it until a dialog opens.
    template<typename T> T *dialogContent()
    {
        QWidget *panel = test::topPanel(nav());
        return panel ? panel->findChild<T *>() : nullptr;
    }

    // Depth 1 is the root page, so the loop stops there. The snackbar is cleared so that the next
    // test cannot mistake an old message for its own.
    void settle()
    {
        // Leaves nothing open behind a failed check.
        while (nav().depth() > 1)
            nav().pop();
        kSnackbarKey()->clear();
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<test::ServerAccessFixture>();
        m_root = std::make_unique<test::RootWindow>();
        // Three decimals for quantities; the converter test expects the amount as "1,000".
        globalNotifier().casasDecimaisQuantidade = 3;
    }

    void init()
    {
        m_fixture->reset();
        // With the key absent the converter is on: the weighed product tests rely on this, and the
        // one test without the converter stores false.
        syncWait(Memory1::remove(Keys::hasPriceConversion));
        syncWait(Memory1::remove(Keys::hasPriceConversionAmountFocus));
        localProducts().clearProductList();
        invoiceProductNotifier().clearState();
        // These are also the values the controller puts back after an add, so each test starts as
        // if the previous item had just been finished.
        m_inputs.amount().setText(u"1"_s);
        m_inputs.quantityMultiplier() = Decimal(1);
    }

    void cleanup() { settle(); }

    void codesUpToAMillionAreIds_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        // The limit belongs to the ids: 1000000 is looked up by Id, 1000001 already goes to the
        // barcode search.
        QTest::newRow("1000000 is an id")
            << qint64(1'000'000) << QString() << u"/v2/estoque/produto"_s
            << u"inativo=false&Id=1000000"_s;
        QTest::newRow("1000001 is a barcode")
            << qint64(1'000'001) << QString() << u"/estoque/produto/localizarProduto"_s
            << u"filtro=1000001"_s;
        // As a number the code has lost its zeros, so the filter has to be taken from the typed
        // text.
        QTest::newRow("a barcode keeps its leading zeros")
            << qint64(7894900011517) << u"0007894900011517"_s
            << u"/estoque/produto/localizarProduto"_s << u"filtro=0007894900011517"_s;
    }

    void codesUpToAMillionAreIds()
    {
        QFETCH(qint64, code);
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QFETCH(QString, query);
        // Rows without typed text pass nullopt, and the filter is then made from the number.
        syncWait(InvoiceController::onAddProduct(&m_inputs, {}, std::nullopt, code,
            typed.isEmpty() ? std::nullopt : std::optional(typed)));
        // Comparing the whole list also proves that the path was requested exactly once.
        QCOMPARE(sent(path), QStringList { path + u'?' + query });
        // Nothing matches: nothing is added and the user is told so.
        QVERIFY(localProducts().productList().isEmpty());
        QVERIFY(snackbar());
        QCOMPARE(snackbar()->title(), kAddTitle);
        QCOMPARE(snackbar()->message(), u"Produto não encontrado"_s);
    }

    void quantityFromAmountAndMultiplier_data()
    {
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("quantity"); // empty: refused
        QTest::addColumn<QString>("message");
        // The quantity is multiplier times amount, so 3 × 1 and 1 × 2 give 3 and 2.
        QTest::newRow("3 times 1") << u"3"_s << u"1"_s << u"3"_s << QString();
        QTest::newRow("1 times 2") << u"1"_s << u"2"_s << u"2"_s << QString();
        // 2.5 × 1 is not a whole number, which a unit product does not accept. It has its own
        // message, different from the one for zero or an unreadable amount.
        QTest::newRow("2.5 for a unit product")
            << u"2.5"_s << u"1"_s << QString()
            << u"A quantidade informada para a unidade é inválida"_s;
        QTest::newRow("0") << u"0"_s << u"1"_s << QString()
                           << u"A quantidade informada é inválida"_s;
        QTest::newRow("unreadable amount")
            << u"1"_s << u"x"_s << QString() << u"A quantidade informada é inválida"_s;
    }

    void quantityFromAmountAndMultiplier()
    {
        QFETCH(QString, multiplier);
        QFETCH(QString, amount);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        m_inputs.quantityMultiplier() = *Decimal::parse(multiplier);
        m_inputs.amount().setText(amount);
        syncWait(InvoiceController::onAddProduct(&m_inputs, {}, unitProduct()));

        // Checked before the two outcomes split: the inputs go back to 1 after a refusal as well
        // as after an add.
        QCOMPARE(m_inputs.quantityMultiplier(), Decimal(1));
        QCOMPARE(m_inputs.amount().text(), u"1"_s);
        const QList<PendingItem> &list = localProducts().productList();
        if (quantity.isEmpty()) {
            QVERIFY(list.isEmpty());
            QVERIFY(snackbar());
            QCOMPARE(snackbar()->title(), kAddTitle);
            QCOMPARE(snackbar()->message(), message);
            // A refused item must not raise the pending tab; init() had cleared it.
            QVERIFY(!invoiceProductNotifier().pendingTab());
            return;
        }
        // Also protects first(), which needs a list that is not empty.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().quantity, *Decimal::parse(quantity));
        QCOMPARE(list.first().additionals->size(), 0);
        QVERIFY(!list.first().observation);
        QVERIFY(invoiceProductNotifier().pendingTab());
        // The product given was added as it was: no lookup by id.
        QVERIFY(sent(u"/v2/estoque/produto"_s).isEmpty());
        // The product's additionals are still requested, once, even when the product itself is
        // passed in.
        QCOMPARE(sent(u"/estoque/produto/101/produtoadicional/getAdicionaisProduto"_s).size(), 1);
    }

    void byIdWithoutAProduct()
    {
        // With only a code, the product comes from the server, so the description checked next is
        // the server's own.
        syncWait(InvoiceController::onAddProduct(&m_inputs, {}, std::nullopt, qint64(102)));
        QCOMPARE(localProducts().productList().size(), 1);
        QCOMPARE(localProducts().productList().first().product.descricao,
            std::optional(u"ÁGUA MINERAL SEM GÁS 500ML"_s));
        QCOMPARE(sent(u"/v2/estoque/produto"_s),
            QStringList { u"/v2/estoque/produto?inativo=false&Id=102"_s });

        // Neither a product nor a code.
        syncWait(InvoiceController::onAddProduct(&m_inputs, {}));
        // The earlier item stays and nothing joins it. This case has its own title, not kAddTitle.
        QCOMPARE(localProducts().productList().size(), 1);
        QVERIFY(snackbar());
        QCOMPARE(snackbar()->title(), u"Erro ao adicionar produto"_s);
        QCOMPARE(snackbar()->message(), u"Nenhum produto foi selecionado"_s);
    }

    void aWeightedBarcodeBringsItsQuantityAndPrice()
    {
        // "3*", a weighed label, then a soda: the converter is on and a multiplier waits; neither
        // applies to the label, and the multiplier is spent on it, not left for the soda.
        m_inputs.quantityMultiplier() = Decimal(3);
        syncWait(InvoiceController::onAddProduct(
            &m_inputs, {}, std::nullopt, qint64(2000205003509), u"2000205003509"_s));
        QCOMPARE(localProducts().productList().size(), 1);
        // A copy, because the second add below changes the list the item lives in.
        const PendingItem label = localProducts().productList().first();
        // The weight is taken from the label alone; with the waiting multiplier it would be 3 ×
        // 0.35 = 1.05.
        QCOMPARE(label.quantity, dec("0.35"));
        // The item keeps the price for a quantity of 1, the same 39,90 that the converter shows
        // for 1,000 of this product.
        QCOMPARE(label.product.valorVenda, Decimal::parse(u"39,9"));
        QCOMPARE(label.product.id, std::optional<qint64>(205));
        QCOMPARE(m_inputs.quantityMultiplier(), Decimal(1));
        QCOMPARE(m_inputs.amount().text(), u"1"_s);

        syncWait(InvoiceController::onAddProduct(&m_inputs, {}, unitProduct()));
        QCOMPARE(localProducts().productList().size(), 2);
        // 1 and not 3: the multiplier was already spent on the label.
        QCOMPARE(localProducts().productList().last().quantity, Decimal(1));
    }

    void aPlainBarcodeUsesTheAmount()
    {
        // An ordinary barcode carries no quantity, so the inputs decide: 2 × 1 = 2.
        m_inputs.quantityMultiplier() = Decimal(2);
        syncWait(InvoiceController::onAddProduct(
            &m_inputs, {}, std::nullopt, qint64(7894900011517), u"7894900011517"_s));
        QCOMPARE(localProducts().productList().size(), 1);
        QCOMPARE(localProducts().productList().first().quantity, Decimal(2));
        QCOMPARE(localProducts().productList().first().product.valorVenda, Decimal::parse(u"6,5"));
    }

    void weighedProductsGoThroughTheConverter()
    {
        m_inputs.quantityMultiplier() = Decimal(3);
        // The task is held, not waited for: it cannot finish until the dialog is answered, and the
        // answer comes from the key press below.
        auto adding = InvoiceController::onAddProduct(&m_inputs, {}, std::nullopt, qint64(205));
        QTRY_VERIFY(dialogContent<PriceConverterDialog>());
        auto *converter = dialogContent<PriceConverterDialog>();
        QCOMPARE(m_inputs.amount().text(), u"1,000"_s);
        QCOMPARE(converter->totalController()->text(), u"39,90"_s);
        // The key goes to the focused widget, so it must not be sent before the field has the
        // focus.
        QTRY_VERIFY(converter->amountField()->hasFocus());
        // The text is set from code, so the dialog's recalculation is called explicitly before
        // Return confirms it.
        m_inputs.amount().setText(u"0,5"_s);
        converter->updateByAmount();
        m_root->pressKey(Qt::Key_Return);
        syncWait(std::move(adding));

        QCOMPARE(localProducts().productList().size(), 1);
        // The converter's amount is the final quantity: 0.5, not 3 × 0.5 = 1.5.
        QCOMPARE(localProducts().productList().first().quantity, dec("0.5"));
        // A converted quantity leaves the multiplier as it was.
        QCOMPARE(m_inputs.quantityMultiplier(), Decimal(3));
        QCOMPARE(m_inputs.amount().text(), u"1"_s);
    }

    void aCancelledConversionAddsNothing()
    {
        auto adding = InvoiceController::onAddProduct(&m_inputs, {}, std::nullopt, qint64(205));
        QTRY_VERIFY(dialogContent<PriceConverterDialog>());
        QTRY_VERIFY(dialogContent<PriceConverterDialog>()->amountField()->hasFocus());
        // Escape ends the whole add. The task still finishes normally, with a warning in place of
        // an error.
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(adding));
        QVERIFY(localProducts().productList().isEmpty());
        QCOMPARE(nav().depth(), 1);
        QVERIFY(snackbar());
        QCOMPARE(snackbar()->kind(), SnackbarKind::Warning);
        QCOMPARE(snackbar()->title(), u"Inserção cancelada"_s);
        QCOMPARE(snackbar()->message(), u"Houve cancelamento na conversão"_s);
        QCOMPARE(m_inputs.amount().text(), u"1"_s);
    }

    void withoutTheConverterAFractionIsTakenAsTyped()
    {
        // With the converter off the inputs apply again: 3 × 0.5 = 1.5, and this time the
        // multiplier is spent. Product 205 accepts the fraction that a unit product refuses.
        syncWait(Memory1::write(Keys::hasPriceConversion, false));
        m_inputs.amount().setText(u"0,5"_s);
        m_inputs.quantityMultiplier() = Decimal(3);
        syncWait(InvoiceController::onAddProduct(&m_inputs, {}, std::nullopt, qint64(205)));
        QCOMPARE(localProducts().productList().size(), 1);
        QCOMPARE(localProducts().productList().first().quantity, dec("1.5"));
        QCOMPARE(m_inputs.quantityMultiplier(), Decimal(1));
    }

    void chosenAdditionalsGoWithTheItem()
    {
        // Product 201 has additionals to choose from, so the add stops at their dialog.
        auto adding = InvoiceController::onAddProduct(&m_inputs, {}, std::nullopt, qint64(201));
        QTRY_VERIFY(dialogContent<AddtionalsDialogContent>());
        auto *content = dialogContent<AddtionalsDialogContent>();
        QTRY_VERIFY(content->hasFocus());
        // Two of the first, raised and lowered back on the third. Time itself: presses closer
        // together than the dialog's key window count once.
        m_root->pressKey(Qt::Key_Right);
        QTest::qWait(120);
        m_root->pressKey(Qt::Key_Right);
        QTest::qWait(120);
        m_root->pressKey(Qt::Key_Down);
        m_root->pressKey(Qt::Key_Down);
        // Indexes start at 0, so 2 is the third additional, the one two Down presses lead to.
        // Raised and lowered, it ends at 0 and must be missing from the result.
        content->increment(2);
        content->decrement(2);
        m_root->pressKey(Qt::Key_Return);
        syncWait(std::move(adding));

        QCOMPARE(localProducts().productList().size(), 1);
        const AdditionalQuantities chosen = *localProducts().productList().first().additionals;
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first.descricao, std::optional(u"ARROZ EXTRA"_s));
        QCOMPARE(chosen.first().second, Decimal(2));
    }

    void dismissedAdditionalsAddThePlainItem()
    {
        auto adding = InvoiceController::onAddProduct(&m_inputs, {}, std::nullopt, qint64(201));
        QTRY_VERIFY(dialogContent<AddtionalsDialogContent>());
        auto *content = dialogContent<AddtionalsDialogContent>();
        QTRY_VERIFY(content->hasFocus());
        // Raises one additional first, so that Escape has a choice to discard. The item is still
        // added, unlike a cancelled conversion, which adds nothing.
        m_root->pressKey(Qt::Key_Right);
        QTest::qWait(120); // time itself: past the dialog's key window
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(adding));
        QCOMPARE(localProducts().productList().size(), 1);
        QVERIFY(localProducts().productList().first().additionals->isEmpty());
    }

    void removalTakesTheFirstRecordAfterAsking()
    {
        // Products 101, 102 and 101 again, the last with quantity 4, so the two records of 101 can
        // be told apart after a removal.
        localProducts().addProduct(unitProduct(), AdditionalQuantities {}, Decimal(1));
        localProducts().addProduct(unitProduct(102), AdditionalQuantities {}, Decimal(1));
        localProducts().addProduct(unitProduct(), AdditionalQuantities {}, Decimal(4));

        auto declined = InvoiceController::onRemoveProduct(unitProduct());
        // Depth 2 means the question is open above the root page.
        QTRY_COMPARE(nav().depth(), 2);
        auto *question = qobject_cast<ConfirmationDialog *>(test::topPanel(nav()));
        QVERIFY(question);
        QCOMPARE(question->setup().title, u"Remover Produto"_s);
        // The question shows a shortened description, without "LATA 350ML".
        QCOMPARE(dialogTextOf(question->content()),
            u"Tem certeza que deseja remover REFRIGERANTE COLA"_s);
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(declined));
        QCOMPARE(localProducts().productList().size(), 3);

        // Asks afresh with a new task; the declined one has been moved into syncWait and is used
        // up.
        auto removed = InvoiceController::onRemoveProduct(unitProduct());
        QTRY_COMPARE(nav().depth(), 2);
        m_root->pressKey(Qt::Key_Return);
        syncWait(std::move(removed));
        QCOMPARE(localProducts().productList().size(), 2);
        // What remains is 102 and then the 101 with quantity 4, so the earliest matching record
        // was removed and the order kept.
        QCOMPARE(localProducts().productList().at(0).product.id, std::optional<qint64>(102));
        QCOMPARE(localProducts().productList().at(1).quantity, Decimal(4));
        QVERIFY(invoiceProductNotifier().pendingTab());

        // A product with no record asks nothing.
        syncWait(InvoiceController::onRemoveProduct(unitProduct(999)));
        QCOMPARE(nav().depth(), 1);
    }
};

QTEST_MAIN(TstInvoiceProducts)
#include "tst_invoice_products.moc"
