// The customer of an order, driven through the window against the back-office: the "Infos
// Cliente" form of a customer without registration, and the choice cached before the order
// exists, sent for an order in progress, refused for other states.
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/dropdown_widget.h"
#include "app/global_widgets/select_customer_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/global_widgets/uf_city_picker.h"
#include "app/modules/invoice/components/customer_select_dialog.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "shared/core/detach.h"
#include "support/dialog_driver.h"
#include "support/order_seed.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QApplication>
#include <QWindow>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::RootWindow;
using namespace Qt::StringLiterals;

// The tests start a dialog coroutine, drive the window with clicks and keys while it is suspended,
// and then take its answer with syncWait. One back-office fixture serves the whole run, while the
// window is built anew for each test. What was chosen is checked in the form's answer, in
// generalInvoiceNotifier() and in the requests the server recorded. The notifiers outlive a test,
// so init() clears the invoice state and the server before the new window stands. The metatype
// declared here lets a TableStatus travel in a test data column.
Q_DECLARE_METATYPE(TableStatus)

class TestCustomerOfOrder : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    // Made in init() and destroyed in cleanup(), so no dialog left open by one test is on top in
    // the next.
    std::unique_ptr<RootWindow> m_root;
    // Titles of the snackbar cards shown since init(), in the order they came.
    QStringList m_snacks;
    // Counts PaidNotifier::changed since the end of init(). The tests ask for at least one, not
    // for an exact number.
    int m_paidReloads = 0;

    vn::Navigator &nav() const { return m_root->navigator(); }
    backoffice::Server &server() { return m_fixture->server(); }

    QString topTitle() const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        return dialog ? dialog->setup().title : QString();
    }

    // The customer search over the window, with the people listed.
    CustomerSelectDialogContent *search() const
    {
        // Null as long as the panel on top has no search or its list is still empty, so polling
        // this one call waits for both the dialog and its people.
        QWidget *panel = vn::test::topPanel(nav());
        auto *content = panel ? panel->findChild<CustomerSelectDialogContent *>() : nullptr;
        return content && !content->shownPeople().isEmpty() ? content : nullptr;
    }

    void pickPerson(const QString &name)
    {
        // The caller has only started the coroutine; the dialog and its list arrive while the
        // event loop runs, which this wait allows.
        QTRY_VERIFY(search());
        CustomerSelectDialogContent *content = search();
        const QList<Pessoa> &people = content->shownPeople();
        for (int i = 0; i < people.size(); ++i) {
            if (people.at(i).razaoSocial == name) {
                // Rows and people are matched by position: the widget at index i is clicked for
                // the person at index i.
                m_root->clickOn(content->rows().at(i));
                return;
            }
        }
        QFAIL(qPrintable(u"not listed: "_s + name));
    }

    // A table in service, as the order screen shows it.
    TableModel busyTable(bool unregistered)
    {
        // One item of 10.00 on table 6. The id comes from the back-office state, so the tests
        // build their expected paths from it rather than from a fixed number.
        const qint64 id = vn::test::seedOrder(
            server().state(), { .tipoPedido = 5, .numeroMesa = 6, .items = { { 10.0, 1 } } });
        // The flag must be set before the stored order is read below, or the model would not carry
        // it and would differ from the server's order.
        if (unregistered)
            (*server().state().orcamento(id))["clienteSemCadastro"] = true;
        // Starts from a free table and turns it busy by hand. updateTable then makes it the order
        // on screen, which the tests read back after the choice.
        TableModel table = TableModel::free(6, 5);
        table.status = TableStatus::busy;
        table.invoice = Orcamento::fromJson(*vn::test::storedOrder(server().state(), id));
        generalInvoiceNotifier().updateTable(table);
        return table;
    }

    // Null when the panel on top holds no such form, so it serves both to wait for the opening and
    // to check that the form is still there.
    CustomerSelectDialog *form() const
    {
        QWidget *panel = vn::test::topPanel(nav());
        return panel ? panel->findChild<CustomerSelectDialog *>() : nullptr;
    }

    // Climbs from the focused widget to the nearest ancestor with an object name, so focus inside
    // an unnamed child still answers with its field's name. Empty when nothing has the focus or no
    // ancestor is named.
    static QString focusedName()
    {
        QWidget *w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }

    // The keys go to whatever has the focus at that moment. A caller must have waited for the
    // right field first, as open() does for "nome".
    static void type(const QString &text)
    {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, text);
    }

    // Picks an entry of a drop-down as a user does. The row is looked up only after the opening
    // animation has completed, and the method returns once the overlay is gone, so the next click
    // does not meet a list still open.
    void choose(DropDownBase *dropDown, const QString &label)
    {
        m_root->clickOn(dropDown->closedControl());
        QTRY_COMPARE(
            dropDown->host()->controller()->status(), AnimationController::Status::Completed);
        QWidget *row = vn::test::findByLabel(dropDown->host()->listPanel(), label);
        QVERIFY2(row, qPrintable(label));
        m_root->clickOn(row);
        QTRY_VERIFY(!dropDown->host()->overlayEntry());
    }

    // Opens the form and waits until its name field has the focus and the cities came.
    CustomerSelectDialog *open(
        std::optional<Orcamento> order, QCoro::Task<std::optional<CustomerForm>> *answer)
    {
        *answer = customerSelectDialog(std::move(order));
        // A QCoro task runs at once up to its first suspension, so the form is looked up without a
        // wait. The two waits after it are for the focus and the cities; if one times out the
        // caller gets null and its QVERIFY stops the test.
        CustomerSelectDialog *shown = form();
        if (!shown || !QTest::qWaitFor([] { return focusedName() == u"nome"_s; })
            || !QTest::qWaitFor([shown] { return !shown->ufCity()->isLoading(); }))
            return nullptr;
        return shown;
    }

private slots:
    // The connection to paidNotifier() is made once for the run. Made in init() it would be added
    // again for each test, and one change would then count several times.
    void initTestCase()
    {
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        connect(&paidNotifier(), &PaidNotifier::changed, this, [this] { ++m_paidReloads; });
    }

    // Server and invoice state are reset before the window is built, so that it does not start on
    // what the previous test left.
    void init()
    {
        m_fixture->reset();
        generalInvoiceNotifier().clearState();
        m_root = std::make_unique<RootWindow>(true, QSize(1280, 800));
        m_snacks.clear();
        // Connected after each new window is built. Content that is not a SnackbarCard is passed
        // over.
        connect(kSnackbarKey(), &vn::SnackbarHost::shown, this, [this](QWidget *content) {
            if (auto *card = qobject_cast<vn::SnackbarCard *>(content))
                m_snacks.append(card->title());
        });
        // Zeroed last, so that changes raised by the resets above do not count for the test.
        m_paidReloads = 0;
    }

    // QtTest calls this after a failed test too, so a form still open goes away with its window.
    void cleanup() { m_root.reset(); }

    // Each field opens with the order's value, else the cached customer's; "CONSUMIDOR FINAL"
    // opens an empty name even with a customer cached.
    void openingValues()
    {
        // The cache fills every field the form can show, so each value below tells its source:
        // number "10" here against "99" in the order, and a phone that only the cache has.
        generalInvoiceNotifier().updateCachedCustomer(Pessoa { .razaoSocial = u"ANA CACHE"_s,
            .logradouro = u"Rua do Cache"_s,
            .numero = u"10"_s,
            .bairro = u"Centro"_s,
            .uf = u"RO"_s,
            .cidadeId = 2,
            .telefone = u"(69) 3222-1111"_s });
        Orcamento order;
        order.clienteNome = u"CONSUMIDOR FINAL"_s;
        order.entregaNumero = u"99"_s;
        QCoro::Task<std::optional<CustomerForm>> answer;
        CustomerSelectDialog *shown = open(order, &answer);
        QVERIFY(shown);
        QCOMPARE(shown->field(CustomerSelectDialog::Name)->text(), QString());
        QCOMPARE(shown->field(CustomerSelectDialog::Phone)->text(), u"(69) 3222-1111"_s);
        QCOMPARE(shown->field(CustomerSelectDialog::Street)->text(), u"Rua do Cache"_s);
        QCOMPARE(shown->field(CustomerSelectDialog::Number)->text(), u"99"_s);
        QCOMPARE(shown->field(CustomerSelectDialog::Neighbourhood)->text(), u"Centro"_s);
        QCOMPARE(shown->ufCity()->uf(), std::optional<QString>(u"RO"_s));
        QVERIFY(shown->ufCity()->city());
        QCOMPARE(shown->ufCity()->city()->id, std::optional<qint64>(2));

        // A name of the order itself, and no cache: the order's values only.
        m_root->pressKey(Qt::Key_Escape);
        // Escape answers with no form. The answer is taken before the same variable receives the
        // second dialog's task.
        QVERIFY(!vn::test::syncWait(std::move(answer)));
        generalInvoiceNotifier().updateCachedCustomer(std::nullopt);
        // Lower case on purpose: the form shows the name as the order has it. Upper-casing belongs
        // to the later step that caches or sends it.
        order.clienteNome = u"maria"_s;
        shown = open(order, &answer);
        QVERIFY(shown);
        QCOMPARE(shown->field(CustomerSelectDialog::Name)->text(), u"maria"_s);
        QCOMPARE(shown->field(CustomerSelectDialog::Phone)->text(), QString());
        QVERIFY(!shown->ufCity()->uf());
    }

    // Enter walks Nome → Telefone → Logradouro → Número → Bairro → the form; the Enter that leaves
    // "Bairro" moves the focus to the form with its press and confirms with its release, with
    // what was typed.
    void enterWalksTheFieldsThenConfirms()
    {
        QCoro::Task<std::optional<CustomerForm>> answer;
        QVERIFY(open(Orcamento {}, &answer));
        type(u"joana lima"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"telefone"_s);
        // Eleven bare digits; the field formats them while they are typed: 69, 9, 9234 and 5678
        // become "(69) 9.9234-5678", which is also what the answer holds.
        type(u"69992345678"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"logradouro"_s);
        type(u"Rua Um"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"numero"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"bairro"_s);
        // Press and release are sent separately to the window from here on, since the test has to
        // look at the state between the two.
        QWindow *window = m_root->app().windowHandle();
        QTest::keyPress(window, Qt::Key_Return);
        QCOMPARE(focusedName(), u"customerSelectDialog"_s);
        QTest::qWait(20); // time itself: held down, Enter has not chosen yet
        QVERIFY(form());
        QVERIFY(!answer.isReady());
        QTest::keyRelease(window, Qt::Key_Return);
        const std::optional<CustomerForm> result = vn::test::syncWait(std::move(answer));
        QVERIFY(result);
        QCOMPARE(result->name, std::optional<QString>(u"joana lima"_s));
        QCOMPARE(result->phone, std::optional<QString>(u"(69) 9.9234-5678"_s));
        QCOMPARE(result->logradouro, std::optional<QString>(u"Rua Um"_s));
        // The number field was passed with Enter and nothing typed: a text field left empty
        // answers with an empty string, whereas a state or city not chosen answers with no value.
        QCOMPARE(result->numero, std::optional<QString>(QString()));
        QVERIFY(!result->uf && !result->cidade && !result->cidadeId);
    }

    // On the form itself a press of Enter confirms; the release of an Enter whose press the form
    // did not see (the key that opened it) does not.
    void enterOnTheFormConfirmsOnlyWhatItSaw()
    {
        QCoro::Task<std::optional<CustomerForm>> answer;
        CustomerSelectDialog *shown = open(Orcamento {}, &answer);
        QVERIFY(shown);
        type(u"rui"_s);
        shown->setFocus(Qt::MouseFocusReason); // a tap beside the fields
        QCOMPARE(focusedName(), u"customerSelectDialog"_s);
        // Only the release is sent, as happens when the key went down before the form was there.
        QTest::keyRelease(m_root->app().windowHandle(), Qt::Key_Return);
        QTest::qWait(20); // time itself: a release alone chooses nothing
        QVERIFY(!answer.isReady());
        QCOMPARE(form(), shown);
        m_root->pressKey(Qt::Key_Return);
        const std::optional<CustomerForm> result = vn::test::syncWait(std::move(answer));
        QVERIFY(result);
        QCOMPARE(result->name, std::optional<QString>(u"rui"_s));
    }

    // Another state clears the chosen city; the form's city id stays and is returned.
    void anotherStateClearsTheCity()
    {
        Orcamento order;
        order.clienteNome = u"JOANA"_s;
        order.entregaUf = u"RO"_s;
        order.entregaCidadeId = 1;
        QCoro::Task<std::optional<CustomerForm>> answer;
        CustomerSelectDialog *shown = open(order, &answer);
        QVERIFY(shown);
        QVERIFY(shown->ufCity()->city());
        choose(shown->ufCity()->ufDropDown(), u"AC"_s);
        // The new state loads its own cities; checking earlier would look at a picker still in
        // transition.
        QTRY_VERIFY(!shown->ufCity()->isLoading());
        QVERIFY(!shown->ufCity()->city());
        m_root->clickOn(shown->confirmButton());
        const std::optional<CustomerForm> result = vn::test::syncWait(std::move(answer));
        QVERIFY(result);
        QCOMPARE(result->uf, std::optional<QString>(u"AC"_s));
        QVERIFY(!result->cidade);
        // State and city id can come from different choices: the id 1 was given with RO, while the
        // state is now AC. So a city id alone does not tell that a city was picked; only cidade
        // does.
        QCOMPARE(result->cidadeId, std::optional<qint64>(1));
    }

    // The order fills name and phone first, so that clearing has something to remove. Cancelling
    // then answers with no form at all, not with a form of empty fields.
    void clearButtonsAndCancel()
    {
        Orcamento order;
        order.clienteNome = u"JOANA"_s;
        order.entregaTelefoneCliente = u"(69) 3222-1111"_s;
        QCoro::Task<std::optional<CustomerForm>> answer;
        CustomerSelectDialog *shown = open(order, &answer);
        QVERIFY(shown);
        // Found by object name over the whole form; the count of two ties them to the name and
        // phone fields checked below.
        const QList<QWidget *> clears = shown->findChildren<QWidget *>(u"clearButton"_s);
        QCOMPARE(clears.size(), 2);
        for (QWidget *clear : clears)
            m_root->clickOn(clear);
        QCOMPARE(shown->field(CustomerSelectDialog::Name)->text(), QString());
        QCOMPARE(shown->field(CustomerSelectDialog::Phone)->text(), QString());
        m_root->clickOn(shown->cancelButton());
        QVERIFY(!vn::test::syncWait(std::move(answer)));
    }

    // Before the order exists the choice is only cached: a registered customer from the search,
    // or one typed in "Infos Cliente" (the name upper-cased, the chosen city before the city id).
    void freeTableCachesTheChoice()
    {
        const TableModel table = TableModel::free(4, 5);
        generalInvoiceNotifier().updateTable(table);
        // The task is kept in a variable while the window is driven; waiting on it before the pick
        // would never end, as the pick is what lets it finish.
        QCoro::Task<void> choosing = InvoiceController::onSelectCustomer(table);
        pickPerson(u"MARIANA COSTA"_s);
        vn::test::syncWait(std::move(choosing));
        QVERIFY(generalInvoiceNotifier().cachedCustomer());
        QCOMPARE(generalInvoiceNotifier().cachedCustomer()->id, std::optional<qint64>(10));

        // The first choice is dropped so that it can neither fill the form nor pass for the second
        // result. The flag then leads the same call to the form instead of the search.
        generalInvoiceNotifier().updateCachedCustomer(std::nullopt);
        generalInvoiceNotifier().updateCachedNoRegistredCustomer(true);
        // From here on only the second choice's requests are recorded, which the loop at the end
        // relies on.
        server().clearRequests();
        choosing = InvoiceController::onSelectCustomer(table);
        QTRY_VERIFY(form());
        CustomerSelectDialog *shown = form();
        QTRY_COMPARE(focusedName(), u"nome"_s);
        type(u"joana lima"_s);
        shown->field(CustomerSelectDialog::Phone)->controller()->setText(u"(69) 3222-1111"_s);
        choose(shown->ufCity()->ufDropDown(), u"RO"_s);
        // The city list depends on the state, so it is opened only once the cities of RO have
        // come.
        QTRY_VERIFY(!shown->ufCity()->isLoading());
        choose(shown->ufCity()->cityDropDown(), u"CACOAL"_s);
        m_root->clickOn(shown->confirmButton());
        vn::test::syncWait(std::move(choosing));
        const std::optional<Pessoa> &cached = generalInvoiceNotifier().cachedCustomer();
        QVERIFY(cached);
        QCOMPARE(cached->razaoSocial, std::optional<QString>(u"JOANA LIMA"_s));
        QCOMPARE(cached->telefone, std::optional<QString>(u"(69) 3222-1111"_s));
        QCOMPARE(cached->uf, std::optional<QString>(u"RO"_s));
        QCOMPARE(cached->cidadeId, std::optional<qint64>(4));
        // A table without an order has no id to send; a PUT to order 0 would mean the choice was
        // sent anyway. The loop after it widens this to any write: reading is allowed, so each
        // request must be a GET.
        QVERIFY(server().requestsTo(u"PUT"_s, u"/vendas/venda/%1"_s.arg(0)).isEmpty());
        for (const auto &r : server().requests())
            QVERIFY2(r.method == u"GET", qPrintable(r.path));
    }

    // An empty name is refused; a name of blanks is taken as it is.
    void emptyNameIsRefused()
    {
        const TableModel table = TableModel::free(4, 5);
        generalInvoiceNotifier().updateCachedNoRegistredCustomer(true);
        QCoro::Task<void> choosing = InvoiceController::onSelectCustomer(table);
        QTRY_VERIFY(form());
        m_root->clickOn(form()->confirmButton());
        // The coroutine ends after the refusal without asking again: nobody is there to answer a
        // second form, and the wait still returns.
        vn::test::syncWait(std::move(choosing));
        QVERIFY(m_snacks.contains(u"Informe um nome"_s));
        QVERIFY(!generalInvoiceNotifier().cachedCustomer());
    }

    // For an order in progress a registered customer goes to the server at once and the order on
    // screen takes it; the paid list reloads.
    void busyTableSendsTheRegisteredCustomer()
    {
        const TableModel table = busyTable(false);
        const qint64 id = *table.invoiceId();
        // Drops what was recorded up to here, so that the count of one below covers the choice
        // alone.
        server().clearRequests();
        QCoro::Task<void> choosing = InvoiceController::onSelectCustomer(table);
        pickPerson(u"MARIANA COSTA"_s);
        vn::test::syncWait(std::move(choosing));
        const auto sent
            = server().requestsTo(u"POST"_s, u"/vendas/venda/%1/alterarCliente"_s.arg(id));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(
            Json::parse(sent.first().body), Json({ { "clienteId", 10 }, { "orcamentoId", id } }));
        // Read from the notifier, because the local table is a copy made before the choice and
        // still has the old customer.
        const Orcamento &shown = *generalInvoiceNotifier().table()->invoice;
        QCOMPARE(shown.clienteId, std::optional<qint64>(10));
        QCOMPARE(shown.clienteNome, std::optional<QString>(u"MARIANA COSTA"_s));
        QVERIFY(m_paidReloads >= 1);
    }

    // For an order in progress without registration the typed name and phone go to the order,
    // upper-cased, and the order on screen shows them.
    void busyTableSendsTheTypedCustomer()
    {
        // The flag on the order, not the notifier's one, leads to the form here, since init() has
        // cleared the notifier.
        const TableModel table = busyTable(true);
        const qint64 id = *table.invoiceId();
        server().clearRequests();
        QCoro::Task<void> choosing = InvoiceController::onSelectCustomer(table);
        QTRY_VERIFY(form());
        QTRY_COMPARE(focusedName(), u"nome"_s);
        type(u"pedro alves"_s);
        // Enter moves the focus from the name to the phone, so the digits typed next land there.
        m_root->pressKey(Qt::Key_Return);
        type(u"69992345678"_s);
        m_root->clickOn(form()->confirmButton());
        vn::test::syncWait(std::move(choosing));
        const auto sent = server().requestsTo(u"PUT"_s, u"/vendas/venda/%1"_s.arg(id));
        QCOMPARE(sent.size(), 1);
        const Json body = Json::parse(sent.first().body);
        // The order is named by the path alone. The body has the name in upper case and the phone
        // as formatted by the field, not the digits typed.
        QVERIFY(!body.contains("id"));
        QCOMPARE(body["clienteNome"], Json("PEDRO ALVES"));
        QCOMPARE(body["entregaTelefoneCliente"], Json("(69) 9.9234-5678"));
        const Orcamento &shown = *generalInvoiceNotifier().table()->invoice;
        QCOMPARE(shown.clienteNome, std::optional<QString>(u"PEDRO ALVES"_s));
        QCOMPARE(shown.entregaTelefoneCliente, std::optional<QString>(u"(69) 9.9234-5678"_s));
        QVERIFY(m_paidReloads >= 1);
    }

    // The two states past service: a table being closed and one already billed.
    void otherStatesAreRefused_data()
    {
        QTest::addColumn<TableStatus>("status");
        QTest::newRow("closing") << TableStatus::closing;
        QTest::newRow("billed") << TableStatus::closed;
    }

    void otherStatesAreRefused()
    {
        QFETCH(TableStatus, status);
        TableModel table = TableModel::free(5, 5);
        table.status = status;
        // Waited on directly, with nothing driving the window: the refusal must come without a
        // dialog, since one would leave the wait without an answer.
        vn::test::syncWait(InvoiceController::onSelectCustomer(table));
        QVERIFY(m_snacks.contains(u"Edição bloqueada"_s));
        // A depth of one means that only the root page is on the navigator, so no dialog was left
        // behind.
        QCOMPARE(nav().depth(), 1);
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header; its meta-object code has to be compiled here.
QTEST_MAIN(TestCustomerOfOrder)
#include "tst_customer_of_order.moc"
