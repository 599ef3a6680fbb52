// The customer of an order: the "Infos Cliente" form of a customer without registration, driven
// through the window against the back-office's cities.
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/dropdown_widget.h"
#include "app/global_widgets/uf_city_picker.h"
#include "app/modules/invoice/components/customer_select_dialog.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QApplication>
#include <QtTest>

using namespace vn;

using vn::test::RootWindow;
using namespace Qt::StringLiterals;

class TestCustomerOfOrder : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    std::unique_ptr<RootWindow> m_root;

    vn::Navigator &nav() const { return m_root->navigator(); }

    CustomerSelectDialog *form() const
    {
        QWidget *panel = vn::test::topPanel(nav());
        return panel ? panel->findChild<CustomerSelectDialog *>() : nullptr;
    }

    static QString focusedName()
    {
        QWidget *w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }

    static void type(const QString &text)
    {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, text);
    }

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
        CustomerSelectDialog *shown = form();
        if (!shown || !QTest::qWaitFor([] { return focusedName() == u"nome"_s; })
            || !QTest::qWaitFor([shown] { return !shown->ufCity()->isLoading(); }))
            return nullptr;
        return shown;
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }

    void init()
    {
        m_fixture->reset();
        generalInvoiceNotifier().clearState();
        m_root = std::make_unique<RootWindow>(true, QSize(1280, 800));
    }

    void cleanup() { m_root.reset(); }

    // Each field opens with the order's value, else the cached customer's; "CONSUMIDOR FINAL"
    // opens an empty name even with a customer cached.
    void openingValues()
    {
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
        QVERIFY(!vn::test::syncWait(std::move(answer)));
        generalInvoiceNotifier().updateCachedCustomer(std::nullopt);
        order.clienteNome = u"maria"_s;
        shown = open(order, &answer);
        QVERIFY(shown);
        QCOMPARE(shown->field(CustomerSelectDialog::Name)->text(), u"maria"_s);
        QCOMPARE(shown->field(CustomerSelectDialog::Phone)->text(), QString());
        QVERIFY(!shown->ufCity()->uf());
    }

    // Enter walks Nome → Telefone → Logradouro → Número → Bairro → the form; the Enter that leaves
    // "Bairro" confirms nothing, the next one confirms with what was typed.
    void enterWalksTheFieldsThenConfirms()
    {
        QCoro::Task<std::optional<CustomerForm>> answer;
        QVERIFY(open(Orcamento {}, &answer));
        type(u"joana lima"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"telefone"_s);
        type(u"69992345678"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"logradouro"_s);
        type(u"Rua Um"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"numero"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"bairro"_s);
        m_root->pressKey(Qt::Key_Return);
        QCOMPARE(focusedName(), u"customerSelectDialog"_s);
        QVERIFY(form());
        m_root->pressKey(Qt::Key_Return);
        const std::optional<CustomerForm> result = vn::test::syncWait(std::move(answer));
        QVERIFY(result);
        QCOMPARE(result->name, std::optional<QString>(u"joana lima"_s));
        QCOMPARE(result->phone, std::optional<QString>(u"(69) 9.9234-5678"_s));
        QCOMPARE(result->logradouro, std::optional<QString>(u"Rua Um"_s));
        QCOMPARE(result->numero, std::optional<QString>(QString()));
        QVERIFY(!result->uf && !result->cidade && !result->cidadeId);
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
        QTRY_VERIFY(!shown->ufCity()->isLoading());
        QVERIFY(!shown->ufCity()->city());
        m_root->clickOn(shown->confirmButton());
        const std::optional<CustomerForm> result = vn::test::syncWait(std::move(answer));
        QVERIFY(result);
        QCOMPARE(result->uf, std::optional<QString>(u"AC"_s));
        QVERIFY(!result->cidade);
        QCOMPARE(result->cidadeId, std::optional<qint64>(1));
    }

    void clearButtonsAndCancel()
    {
        Orcamento order;
        order.clienteNome = u"JOANA"_s;
        order.entregaTelefoneCliente = u"(69) 3222-1111"_s;
        QCoro::Task<std::optional<CustomerForm>> answer;
        CustomerSelectDialog *shown = open(order, &answer);
        QVERIFY(shown);
        const QList<QWidget *> clears = shown->findChildren<QWidget *>(u"clearButton"_s);
        QCOMPARE(clears.size(), 2);
        for (QWidget *clear : clears)
            m_root->clickOn(clear);
        QCOMPARE(shown->field(CustomerSelectDialog::Name)->text(), QString());
        QCOMPARE(shown->field(CustomerSelectDialog::Phone)->text(), QString());
        m_root->clickOn(shown->cancelButton());
        QVERIFY(!vn::test::syncWait(std::move(answer)));
    }
};

QTEST_MAIN(TestCustomerOfOrder)
#include "tst_customer_of_order.moc"
