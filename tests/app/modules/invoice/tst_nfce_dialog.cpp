// The NFC-e dialog as an operator uses it after a billing, against the back-office: the recipient
// form, the generate flow's requests in order, rejections, contingency, the print on the chosen
// printer, required emission with its emergency close, and the note's status information.
#include "app/bootstrap/my_window_listener.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/nfce_dialog_flag.h"
#include "app/core/printing/printer_choice.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/uf_city_picker.h"
#include "app/global_widgets/view_pdf_dialog.h"
#include "app/modules/invoice/components/nfce_dialog.h"
#include "app/modules/invoice/components/nfce_status.h"
#include "app/modules/invoice/components/printing_menu.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "shared/core/detach.h"
#include "shared/core/vn_error.h"
#include "support/dialog_driver.h"
#include "support/order_seed.h"
#include "support/recording_printing.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QApplication>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::RootWindow;
using vn::test::syncWait;
using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH need the type known to Qt's meta-type system, and
// statusFollowsSituacao_data has a column of it. The macro has to stand at global scope, ahead of
// that use.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The masked form, as the document field shows it and as the note stores it. The bare digits
// 11144477735 in generateFlow and the ten typed in invalidDocument are written out by hand, so a
// change here has to reach them too.
const QString kCpf = u"111.444.777-35"_s;
const QString kCustomerName = u"JOSÉ RIBAMAR SILVA"_s;

// How a request reads in the log of the test: "GET /fiscal/notafiscal?OrcamentoId=7".
QString line(const backoffice::RecordedRequest &r)
{
    // The question mark is added only when there is a query, so a request without one reads "POST
    // /vendas/venda/7/gerarNFe". Bodies are left out: a test that cares about them looks at the
    // stored note instead.
    return r.method + u' ' + r.path + (r.query.isEmpty() ? QString() : u'?' + r.query);
}

} // namespace

// One back-office fixture serves the whole run and is reset before each test, while the window and
// the recording printers are built anew in init() and dropped in cleanup(). The tests drive the
// dialog with keys and clicks, then compare the requests, the server's stored note and the print
// jobs. The data tests at the end call the status and document helpers directly, without a dialog.
class TestNfceDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    std::unique_ptr<RootWindow> m_root;
    // Optional so that each test gets a fresh recorder, and so that printsOnARealQueue can drop it
    // early and reach the system's printers.
    std::optional<vn::test::RecordingPrintingScope> m_printing;

    backoffice::Server &server() { return m_fixture->server(); }
    vn::Navigator &nav() const { return m_root->navigator(); }
    // The first star opens the optional, the second the scope inside it. It must not be called
    // once m_printing has been reset.
    vn::test::RecordingPrinting &printing() { return **m_printing; }

    // Keeps the order in which the server recorded the requests, so comparing the whole list
    // checks the sequence and also that nothing extra was sent.
    QStringList requestLines()
    {
        QStringList out;
        for (const backoffice::RecordedRequest &r : server().requests()) {
            if (r.path != u"/autenticar") // the service account's token, when due
                out.append(line(r));
        }
        return out;
    }

    // Looks at the topmost panel only: a dialog covered by an error or by another dialog gives
    // null here. That is why the tests use it to tell that the dialog below is back on top.
    vn::ConfirmationDialog *dialogTitled(const QString &title) const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        return dialog && dialog->setup().title == title ? dialog : nullptr;
    }

    // Searches everything below the navigator, so unlike dialogTitled() it still finds the form
    // while another dialog covers it. Null means that the form is gone.
    NFCEDialogContent *content() const { return nav().findChild<NFCEDialogContent *>(); }

    void setFiscalMode(const char *mode)
    {
        vn::test::HttpClient http(m_fixture->backoffice().baseUrl());
        QCOMPARE(http.post(u"/__test/settings"_s, Json { { "fiscalMode", mode } }).status, 204);
    }

    static void store(Keys key, vn::BoxValue value)
    {
        // Waits for the write to finish, so a dialog opened on the next line already reads the new
        // setting.
        syncWait(Memory1::write(key, std::move(value)));
    }

    // A billed table order of the customer (11: a CPF and an address in RO), as the checkout
    // hands it over.
    Orcamento billedOrder(qint64 clienteId = 11, int tipoPedido = 5)
    {
        // The payment covers the order in full: 25.0 times 2 makes the 50.0 paid. Customer 11 goes
        // with kCustomerName, and any other id gets the name "CONSUMIDOR FINAL", which
        // generateFlow expects to read in the form.
        vn::test::OrderSeed seed { .tipoPedido = tipoPedido,
            .numeroMesa = 8,
            .items = { { 25.0, 2 } },
            .payments = { { 1, 50.0 } },
            .situacao = 2,
            .situacaoBloqueio = 2,
            .clienteId = clienteId,
            .clienteNome = clienteId == 11 ? kCustomerName : u"CONSUMIDOR FINAL"_s };
        // The order is seeded straight into the server's state and read back as JSON, so the test
        // holds it with the id the server knows, which the routes and the note refer to.
        const qint64 id = vn::test::seedOrder(server().state(), seed);
        return Orcamento::fromJson(*vn::test::storedOrder(server().state(), id));
    }

    // Opens the dialog and waits until it holds the focus (its keys act) and the cities came.
    NFCEDialogContent *open(const Orcamento &order, NfceDialogOptions options = {})
    {
        // The flow is left running on its own, and the test follows it from outside through
        // content() and isNFCEDialogOpen.
        detach(onNFCEDialog(order, options));
        if (!QTest::qWaitFor([this] { return content() != nullptr; }))
            return nullptr;
        NFCEDialogContent *shown = content();
        // Keys sent before the form has the focus would go elsewhere, and the city request could
        // still arrive after a later clearRequests(). A form without a city picker counts as ready
        // on focus alone.
        const bool ready = QTest::qWaitFor([shown] {
            return QApplication::focusWidget() == shown
                && (!shown->ufCity() || !shown->ufCity()->isLoading());
        });
        // Null stands for either wait running out, so callers check the result with QVERIFY before
        // they use it.
        return ready ? shown : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
    }

    void init()
    {
        // The server is reset before the window is built, because the login page in that window
        // already sends requests of its own.
        m_fixture->reset();
        m_root = std::make_unique<RootWindow>(true, QSize(1280, 800));
        m_printing.emplace();
        // Two printers, so that a job on the right one is a choice and not the only possibility:
        // generateFlow expects "Impressora Caixa Térmica", the second in the list.
        printing().installed = { u"Cozinha"_s, u"Impressora Caixa Térmica"_s };
        store(Keys::habilitarEmissaoNFCe, true);
        store(Keys::mostrarDialogoInfoNfce, false);
        store(Keys::companyId, 1);
        store(Keys::employeeId, 7);
        // With this value as the default printer the choice falls to the printer of the report's
        // own setting, which is what generateFlow checks. printsOnARealQueue overwrites it with a
        // queue name.
        store(Keys::defaultPrinter, QString::fromUtf16(kReportOwnPrinter));
        // Repeated before each test because requiredEmission moves the authorise action to F8, and
        // the notifier is global: the F1 of the tests after it would otherwise do nothing.
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
    }

    void cleanup()
    {
        m_root.reset();
        m_printing.reset();
        // The flag is global and outlives the window. Waiting here lets the detached flow finish,
        // so that a dialog still counted as open does not leak into the next test.
        QTRY_VERIFY(!isNFCEDialogOpen);
    }

    void generateFlow_data()
    {
        QTest::addColumn<qint64>("clienteId");
        QTest::addColumn<bool>("withSeries");
        QTest::addColumn<QStringList>("flow");
        // In these templates %1 stands for the order's id and %2 for the note's. Neither is known
        // while the rows are built, so generateFlow fills them in after the run.
        const QString notes = u"GET /fiscal/notafiscal?OrcamentoId=%1"_s;
        const QString generate = u"POST /vendas/venda/%1/gerarNFe"_s;
        const QString series = u"GET /fiscal/seriefiscal?Modelo=2&Padrao=true"_s;
        const QString update = u"PUT /fiscal/notafiscal/%2"_s;
        const QString authorise = u"POST /fiscal/notafiscal/%2/autorizar"_s;
        const QString print = u"POST /fiscal/notafiscal/%2/imprimirNFeNFCe"_s;
        const QString configs = u"GET /relatorios/configuracaorelatorio?Modulo=notafiscal"_s;
        // The longest path: the generated note has no series yet, so the default one is looked up
        // and written with the recipient before authorising. The notes are read a second time
        // between authorising and printing.
        QTest::newRow("customer with a CPF")
            << qint64(11) << false
            << QStringList { configs, notes, generate, series, update, authorise, notes, print };
        // With no document to record, both the series lookup and the update drop out, and the note
        // goes from generation straight to authorisation.
        QTest::newRow("customer without a document") << qint64(
            1) << false << QStringList { configs, notes, generate, authorise, notes, print };
        // The first read of the notes finds one, so nothing is generated. It has a series already,
        // so that lookup is skipped too, but the recipient still has to be written by the update.
        QTest::newRow("note already generated with its series") << qint64(
            11) << true << QStringList { configs, notes, update, authorise, notes, print };
    }

    // F1 generates, completes, authorises and prints the note, one request after the other, and
    // the dialog closes; the note's PDF reaches the printer of the NFC-e report setting.
    void generateFlow()
    {
        QFETCH(qint64, clienteId);
        QFETCH(bool, withSeries);
        QFETCH(QStringList, flow);
        const Orcamento order = billedOrder(clienteId);
        const qint64 orderId = *order.id;
        // Prepares a note as an earlier attempt would have left it: generated over HTTP, then
        // given series 3 directly in the server's state. The flow's own lookup would give 1, so
        // the value checked at the end tells whether the existing series was kept.
        if (withSeries) {
            vn::test::HttpClient http(m_fixture->backoffice().baseUrl());
            http.setToken(m_fixture->backoffice().token());
            QCOMPARE(http.post(u"/vendas/venda/%1/gerarNFe"_s.arg(orderId),
                             Json { { "orcamentoId", orderId }, { "modelo", 2 },
                                 { "operacaoPresencial", true } })
                         .status,
                200);
            server().state().notasFiscais.back()["dFeSerieId"] = 3;
            server().state().notasFiscais.back()["serieNFe"] = "2";
        }
        // Drops the request that prepared the note, so that the next list holds only what opening
        // the dialog causes.
        server().clearRequests();

        NFCEDialogContent *shown = open(order);
        QVERIFY(shown);
        QVERIFY(isNFCEDialogOpen);
        QStringList opening = requestLines();
        // What the login page under the dialog asks for is not the dialog's.
        opening.removeIf([](const QString &l) { return l.startsWith(u"GET /sistema/empresa"); });
        // For customer 11 the person is read first and the cities second, since the state RO comes
        // from that person's address. For customer 1 the opening requests are not compared.
        if (clienteId == 11)
            QCOMPARE(opening,
                QStringList({ u"GET /v2/pessoas/pessoa?inativo=false&id=11"_s,
                    u"GET /sistema/cidade?uf=RO"_s }));
        QCOMPARE(shown->field(NFCEDialogContent::Name)->text(),
            clienteId == 11 ? kCustomerName : u"CONSUMIDOR FINAL"_s);
        QCOMPARE(
            shown->field(NFCEDialogContent::Document)->text(), clienteId == 11 ? kCpf : QString());
        // From here on only the requests caused by F1 are recorded, which is what the expected
        // flow lists.
        server().clearRequests();

        // Capturing starts just before F1, so the check at the end covers the lines written while
        // the recipient's data travels to the note.
        vn::test::LogCapture log;
        m_root->pressKey(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(!content(), 10000);
        QTRY_VERIFY(!isNFCEDialogOpen);

        const Json &note = server().state().notasFiscais.back();
        const qint64 noteId = note["id"].get<qint64>();
        QStringList expected;
        // Each step is a copy, because replace() changes it in place. arg() would not do: it fills
        // the lowest marker present, so the order's id would land in a step that has only %2. With
        // note 3, "PUT /fiscal/notafiscal/%2" becomes "PUT /fiscal/notafiscal/3".
        for (QString step : std::as_const(flow))
            expected.append(step.replace(u"%1"_s, QString::number(orderId))
                                .replace(u"%2"_s, QString::number(noteId)));
        QCOMPARE(requestLines(), expected);
        // Situation 3 is the authorised one, see statusFollowsSituacao_data.
        QCOMPARE(note["situacao"], Json(3));
        if (clienteId == 11) {
            QCOMPARE(note["destinatarioCNPJCPF"], Json(kCpf.toStdString()));
            QCOMPARE(note["destinatarioNome"], Json(kCustomerName.toStdString()));
            QCOMPARE(note["dFeSerieId"], Json(withSeries ? 3 : 1));
        }
        QCOMPARE(printing().jobs.size(), 1);
        QCOMPARE(printing().jobs.first().printer, u"Impressora Caixa Térmica"_s);
        QVERIFY(printing().jobs.first().pdf.startsWith("%PDF-"));
        // The recipient is never written to the log.
        for (const QString &written : log.lines()) {
            // The document is looked for both masked and as bare digits, since either form would
            // give the customer away.
            QVERIFY2(!written.contains(kCpf) && !written.contains(u"11144477735"_s)
                    && !written.contains(kCustomerName),
                qPrintable(written));
        }
    }

    void rejection_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("message");
        // Here the authority's error is shown as it came. In the two rows below there is no error
        // to show, so the text is built from the note's own answer behind "NFC-e não autorizada:
        // ".
        QTest::newRow("with an error")
            << QByteArray("rejeitar") << u"Rejeição: 778 - Informado NCM inexistente"_s;
        QTest::newRow("without an error")
            << QByteArray("recusar")
            << u"NFC-e não autorizada: Rejeição: 539 - Duplicidade de NF-e, com diferença na "
               u"Chave de Acesso"_s;
        QTest::newRow("still processing")
            << QByteArray("processando") << u"NFC-e não autorizada: Lote em processamento"_s;
    }

    // A note the tax authority did not take is neither printed nor handed over: the error shows
    // and the dialog stays for another try, still required.
    void rejection()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, message);
        setFiscalMode(mode.constData());
        NFCEDialogContent *shown = open(billedOrder(), { .requiresEmission = true });
        QVERIFY(shown);
        m_root->pressKey(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(vn::test::errorDialog(nav()), 10000);
        QWidget *error = vn::test::errorDialog(nav());
        // "show-" texts read in lower case under "Operação inválida", as every screen shows them.
        QCOMPARE(vn::test::labelText(error, u"errorTitle"_s), u"Operação inválida"_s);
        QCOMPARE(vn::test::labelText(error, u"errorMessage"_s), message.toLower());
        // The note itself exists even though it was rejected, so its id can be taken from the
        // state to make sure that its print route was never called.
        QVERIFY(server()
                    .requestsTo(u"POST"_s,
                        u"/fiscal/notafiscal/%1/imprimirNFeNFCe"_s.arg(
                            server().state().notasFiscais.back()["id"].get<qint64>()))
                    .isEmpty());
        QVERIFY(printing().jobs.isEmpty());
        m_root->pressKey(Qt::Key_Escape); // the error dialog
        QTRY_VERIFY(dialogTitled(u"Finalização orçamento"_s));
        m_root->pressKey(Qt::Key_Escape); // required: ignored
        QTest::qWait(50); // time itself: nothing closes it
        QVERIFY(dialogTitled(u"Finalização orçamento"_s));
        QVERIFY(isNFCEDialogOpen);
        // Escape has just been ignored, so the dialog is closed by the function behind the
        // window's close guard, which works in required mode too. cleanup() then finds the flag
        // cleared.
        QVERIFY(closeNfceDialog());
    }

    // An authorisation that failed on the way (a 500, a reply cut off) leaves the dialog open on
    // its error, required or not, however the error is answered: nothing is printed, and F1 again
    // authorises, prints and closes it.
    void failedAuthorisationKeepsTheDialog_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("answer");
        QTest::newRow("optional, 500, Escape") << false << u"500"_s << u"escape"_s;
        QTest::newRow("optional, cut, FECHAR") << false << u"cut"_s << u"FECHAR"_s;
        QTest::newRow("required, 500, FECHAR") << true << u"500"_s << u"FECHAR"_s;
    }
    void failedAuthorisationKeepsTheDialog()
    {
        QFETCH(bool, required);
        QFETCH(QString, fault);
        QFETCH(QString, answer);
        // Customer 1 has no document, so no series or update step comes between. The note is
        // generated beforehand because the faulty route below contains its id, which must be known
        // before F1.
        const Orcamento order = billedOrder(1);
        vn::test::HttpClient http(m_fixture->backoffice().baseUrl());
        http.setToken(m_fixture->backoffice().token());
        QCOMPARE(http.post(u"/vendas/venda/%1/gerarNFe"_s.arg(*order.id),
                         Json { { "orcamentoId", *order.id }, { "modelo", 2 },
                             { "operacaoPresencial", true } })
                     .status,
            200);
        const qint64 noteId = server().state().notasFiscais.back()["id"].get<qint64>();
        const QString authorise = u"/fiscal/notafiscal/%1/autorizar"_s.arg(noteId);
        // The last argument limits the fault to one request: the first F1 meets it, and the second
        // reaches the normal answer and authorises the same note.
        server().override(fault == u"cut"
                ? backoffice::Override::cut(u"POST"_s, authorise, 1)
                : backoffice::Override::text(u"POST"_s, authorise, 500, u"falhou"_s, 1));
        QVERIFY(open(order, { .requiresEmission = required }));
        m_root->pressKey(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(vn::test::errorDialog(nav()), 10000);
        if (answer == u"escape") {
            m_root->pressKey(Qt::Key_Escape);
        } else {
            QWidget *close = vn::test::findByLabel(vn::test::errorDialog(nav()), u"ESC - FECHAR"_s);
            QVERIFY(close);
            m_root->clickOn(close);
        }
        QTRY_VERIFY(dialogTitled(u"Finalização orçamento"_s));
        QTest::qWait(100); // time itself: the dialog stays, nothing is printed
        QVERIFY(dialogTitled(u"Finalização orçamento"_s));
        QVERIFY(isNFCEDialogOpen);
        // The note is still open (1) after the failure, which is what lets the second F1 take it
        // to 3.
        QCOMPARE(server().state().notasFiscais.back()["situacao"], Json(1));
        QVERIFY(printing().jobs.isEmpty());

        // Closing the error gives the focus back a little later, and F1 acts only while the form
        // holds it.
        QTRY_VERIFY(QApplication::focusWidget() == content());
        m_root->pressKey(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(!isNFCEDialogOpen, 10000);
        QCOMPARE(server().state().notasFiscais.back()["situacao"], Json(3));
        QCOMPARE(printing().jobs.size(), 1);
    }

    void customerLookupFails_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("retry");
        QTest::newRow("required, ENTER - REPETIR") << true << true;
        QTest::newRow("required, FECHAR") << true << false;
        QTest::newRow("optional, FECHAR") << false << false;
    }

    // The customer's lookup fails: its error offers the retry, and the dialog opens however the
    // error is answered. After a retry it shows the customer; closed without one, it shows the
    // order's name, and a document typed then still reaches the note.
    void customerLookupFails()
    {
        QFETCH(bool, required);
        QFETCH(bool, retry);
        const Orcamento order = billedOrder();
        const QString lookup = u"/v2/pessoas/pessoa"_s;
        // Only the first lookup fails. ENTER - REPETIR therefore gets the real customer, while
        // FECHAR leaves the form without one.
        server().override(
            backoffice::Override::text(u"GET"_s, lookup, 500, u"Erro interno do servidor"_s, 1));
        // open() cannot be used here: it waits for the form, which does not appear until the error
        // has been answered.
        detach(onNFCEDialog(order, { .requiresEmission = required }));
        QTRY_VERIFY(vn::test::errorDialog(nav()));
        QVERIFY(!isNFCEDialogOpen);
        QWidget *error = vn::test::errorDialog(nav());
        QVERIFY(vn::test::findByLabel(error, u"ENTER - REPETIR"_s));
        if (retry)
            m_root->pressKey(Qt::Key_Return);
        else
            m_root->clickOn(vn::test::findByLabel(error, u"ESC - FECHAR"_s));
        QTRY_VERIFY(content());
        QVERIFY(isNFCEDialogOpen);
        NFCEDialogContent *shown = content();
        QCOMPARE(shown->params().requiresEmission, required);
        // A retry repeats the lookup, which makes two requests. Closing the error sends no second
        // one.
        QCOMPARE(server().requestsTo(u"GET"_s, lookup).size(), retry ? 2 : 1);
        QCOMPARE(shown->field(NFCEDialogContent::Name)->text(), kCustomerName);
        // The name is known from the order in both cases, but the document comes only with the
        // looked-up customer, so without a retry the field starts empty.
        QCOMPARE(shown->field(NFCEDialogContent::Document)->text(), retry ? kCpf : QString());
        if (!retry) {
            shown->field(NFCEDialogContent::Document)->controller()->setText(kCpf);
            QTRY_VERIFY(QApplication::focusWidget() == shown);
        }
        m_root->pressKey(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(!isNFCEDialogOpen, 10000);
        const Json &note = server().state().notasFiscais.back();
        QCOMPARE(note["situacao"], Json(3));
        QCOMPARE(note["destinatarioCNPJCPF"], Json(kCpf.toStdString()));
        // The id is taken from the order, so the note is tied to customer 11 even when the lookup
        // never succeeded.
        QCOMPARE(note["destinatarioId"], Json(11));
    }

    // In contingency, with the information dialog on: "Documento NFCE" shows the status, and its
    // print generates the note's PDF and prints it.
    void contingencyWithTheInformationDialog()
    {
        setFiscalMode("contingencia");
        store(Keys::mostrarDialogoInfoNfce, true);
        QVERIFY(open(billedOrder(1)));
        m_root->pressKey(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(dialogTitled(u"Documento NFCE"_s), 10000);
        auto *report
            = qobject_cast<ReportDialogContent *>(dialogTitled(u"Documento NFCE"_s)->content());
        QVERIFY(report && report->statusBox() && !report->previewButton());
        QStringList statusTexts;
        for (const AppTextAtom *text : report->statusBox()->findChildren<AppTextAtom *>())
            statusTexts.append(text->text());
        // The whole list is compared, so the box must hold this one text and nothing beside it,
        // such as a protocol line.
        QCOMPARE(statusTexts, QStringList { u"Contingência"_s });
        // With the information dialog on, the flow stops here without printing. The single job
        // appears only after F2.
        QVERIFY(printing().jobs.isEmpty());
        QTRY_VERIFY(QApplication::focusWidget() == report);
        m_root->pressKey(Qt::Key_F2);
        QTRY_COMPARE(printing().jobs.size(), 1);
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!content());
    }

    // With emission required nothing closes the dialog but emitting or F8's emergency close,
    // which takes F8 even from another of the dialog's actions and sends nothing.
    void requiredEmission()
    {
        // Puts the authorise action on the key of the emergency close. If authorising won, the
        // requests checked at the end would not be empty.
        globalNotifier().keyboardKeys[Keyboard::authorizeNfce] = u"f8"_s;
        NFCEDialogContent *shown = open(billedOrder(), { .requiresEmission = true });
        QVERIFY(shown);
        auto *dialog = dialogTitled(u"Finalização orçamento"_s);
        QVERIFY(dialog && !dialog->cancelButton() && !dialog->closeButton());
        server().clearRequests();
        m_root->pressKey(Qt::Key_Escape);
        // The window is 1280 by 800 and the dialog does not reach its corner, so this click falls
        // on the area around it.
        m_root->clickAt(QPoint(5, 5)); // outside the dialog
        QTest::qWait(50); // time itself: neither closes it
        QVERIFY(content());
        m_root->pressKey(Qt::Key_F8);
        QTRY_VERIFY(dialogTitled(u"Fechamento de Emergência"_s));
        // The first round is declined and must lead back to the form, still open. Only the second,
        // answered with Return, closes it.
        m_root->pressKey(Qt::Key_Escape); // "CANCELAR"
        QTRY_VERIFY(dialogTitled(u"Finalização orçamento"_s));
        m_root->pressKey(Qt::Key_F8);
        QTRY_VERIFY(dialogTitled(u"Fechamento de Emergência"_s));
        m_root->pressKey(Qt::Key_Return); // "SIM, FECHAR"
        QTRY_VERIFY(!content());
        QTRY_VERIFY(!isNFCEDialogOpen);
        QVERIFY(requestLines().isEmpty());
    }

    void closeWhenNotRequired_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("FECHAR") << u"FECHAR"_s;
        QTest::newRow("close icon") << u"icon"_s;
        QTest::newRow("window close guard") << u"guard"_s;
    }

    void closeWhenNotRequired()
    {
        QFETCH(QString, how);
        QVERIFY(open(billedOrder(1)));
        // The route is set as long as the dialog is open and must be gone after each way of
        // closing, as the last check of the test asserts.
        QVERIFY(nfceDialogRoute());
        auto *dialog = dialogTitled(u"Finalização orçamento"_s);
        QVERIFY(dialog);
        if (how == u"escape")
            m_root->pressKey(Qt::Key_Escape);
        else if (how == u"FECHAR")
            m_root->clickOn(dialog->cancelButton());
        else if (how == u"icon")
            m_root->clickOn(dialog->closeButton());
        else
            QVERIFY(closeNfceDialog());
        QTRY_VERIFY(!content());
        QTRY_VERIFY(!isNFCEDialogOpen);
        QVERIFY(!nfceDialogRoute());
    }

    // A document that is neither a CPF nor a CNPJ stops the flow before any request.
    void invalidDocument()
    {
        NFCEDialogContent *shown = open(billedOrder());
        QVERIFY(shown);
        // Enter walks the fields: the name, then the document, typed through its mask.
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(shown->field(NFCEDialogContent::Name)->hasFocus());
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(shown->field(NFCEDialogContent::Document)->hasFocus());
        shown->field(NFCEDialogContent::Document)->controller()->clear();
        // Ten of a CPF's eleven digits, so the mask stops at "111.444.777-3" and the check refuses
        // it as a CPF.
        QTest::keyClicks(QApplication::focusWidget(), u"1114447773"_s);
        QCOMPARE(shown->field(NFCEDialogContent::Document)->text(), u"111.444.777-3"_s);
        server().clearRequests();
        m_root->clickOn(shown->authorizeButton());
        QTRY_VERIFY(vn::test::errorDialog(nav()));
        QCOMPARE(vn::test::labelText(vn::test::errorDialog(nav()), u"errorMessage"_s),
            u"cpf inválido"_s);
        QVERIFY(requestLines().isEmpty());
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(content());
        // The refusal leaves the typed text in place, so the operator can complete it instead of
        // starting again.
        QCOMPARE(shown->field(NFCEDialogContent::Document)->text(), u"111.444.777-3"_s);
        m_root->pressKey(Qt::Key_Escape);
    }

    // Without emission the dialog only offers the printing menu.
    void emissionDisabled()
    {
        store(Keys::habilitarEmissaoNFCe, false);
        detach(onNFCEDialog(billedOrder(1)));
        QTRY_VERIFY(content());
        NFCEDialogContent *shown = content();
        // The form's fields are not built at all in this mode, so field() and authorizeButton()
        // give null and must be tested before use.
        QVERIFY(!shown->field(NFCEDialogContent::Name) && !shown->authorizeButton());
        QCOMPARE(vn::test::buttonLabels(shown), QStringList { u"IMPRESSÕES"_s });
        m_root->clickOn(shown->printButton());
        QTRY_VERIFY(dialogTitled(u"Opções de Impressão"_s));
        m_root->clickOn(dialogTitled(u"Opções de Impressão"_s)->closeButton());
        QTRY_VERIFY(dialogTitled(u"Finalização orçamento"_s));
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!content());
    }

    // After the dialog a table's order page closes, a counter sale's stays, and from the
    // printing menu nothing closes.
    void closesTheOrderPage_data()
    {
        // Type 5 is a table's order and 2 a counter sale. The page closes only when both hold: a
        // table's order and closeOnDone set, so the other two rows each change one of them.
        QTest::addColumn<int>("tipoPedido");
        QTest::addColumn<bool>("closeOnDone");
        QTest::addColumn<bool>("pageStays");
        QTest::newRow("table") << 5 << true << false;
        QTest::newRow("counter sale") << 2 << true << true;
        QTest::newRow("from the printing menu") << 5 << false << true;
    }

    void closesTheOrderPage()
    {
        QFETCH(int, tipoPedido);
        QFETCH(bool, closeOnDone);
        QFETCH(bool, pageStays);
        auto *page = new QWidget;
        // The page may be deleted while it is being closed. The guarded pointer then turns null,
        // and pageOnTop() answers false instead of comparing with a stale address.
        QPointer<QWidget> guard(page);
        nav().openPage(page, u"orderPage"_s);
        QVERIFY(open(billedOrder(1, tipoPedido), { .closeOnDone = closeOnDone }));
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!content());
        const auto pageOnTop = [&] {
            return guard && nav().top() && nav().top()->widget() == page;
        };
        if (pageStays) {
            QTest::qWait(20); // time itself: nothing closes the page
            QVERIFY(pageOnTop());
        } else {
            QTRY_VERIFY(!pageOnTop());
        }
        // Whatever was closed, the page at the bottom must remain: the flow may take away the
        // order page but not empty the navigator.
        QVERIFY(nav().depth() >= 1);
    }

    // The note printed for real, on a private CUPS queue chosen by the stored default printer
    // (run by tests/scripts/nfce_cups_print.sh, which checks what came out).
    void printsOnARealQueue()
    {
        const QString queue = qEnvironmentVariable("VN_CUPS_QUEUE");
        if (queue.isEmpty())
            QSKIP("needs the private CUPS daemon of tests/scripts/nfce_cups_print.sh");
        // From here printing() must not be called, as there is no recorder left. The second reset
        // in cleanup() does nothing on an empty optional.
        m_printing.reset(); // the printers of the system
        // Stores the queue's name without its first three characters and in lower case: "VN_Caixa"
        // would give "caixa". The printer must therefore be found from a part of its name,
        // whatever the case.
        store(Keys::defaultPrinter, queue.mid(3).toLower());
        QVERIFY(open(billedOrder(1)));
        m_root->pressKey(Qt::Key_F1);
        // Sixty seconds instead of ten, since the job goes through a real print queue.
        QTRY_VERIFY_WITH_TIMEOUT(!content(), 60000);
        QVERIFY(vn::test::errorDialog(nav()) == nullptr);
    }
    void statusFollowsSituacao_data()
    {
        QTest::addColumn<std::optional<qint64>>("situacao");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("issued");
        QTest::newRow("authorised") << std::optional<qint64>(3) << u"Autorizado"_qs << true;
        // Contingency counts as issued, so such a note may be printed, although its status does
        // not read "Autorizado".
        QTest::newRow("contingency") << std::optional<qint64>(2) << u"Contingência"_qs << true;
        QTest::newRow("open") << std::optional<qint64>(1) << u"Não autorizada"_qs << false;
        QTest::newRow("processing") << std::optional<qint64>(4) << u"Processando"_qs << false;
        QTest::newRow("cancelled") << std::optional<qint64>(5) << u"Cancelada"_qs << false;
        QTest::newRow("unknown code") << std::optional<qint64>(9) << u"Desconhecido"_qs << false;
        // A missing situation is treated like an unknown code: not issued.
        QTest::newRow("absent") << std::optional<qint64>() << u"Desconhecido"_qs << false;
    }

    // Only an authorised note reads "Autorizado" (the PDF dialog paints that one green); a note
    // that was not authorised never looks as if it were.
    void statusFollowsSituacao()
    {
        QFETCH(std::optional<qint64>, situacao);
        QFETCH(QString, status);
        QFETCH(bool, issued);
        NotaFiscal note;
        note.situacao = situacao;
        // Set for every row, so the issued ones show that this text alone does not make a note
        // fail. For the others it is the reason given in the error.
        note.retornoWebService = u"Rejeição: 539 - Duplicidade"_qs;
        QCOMPARE(nfceStatusInfo(note).value(u"status"_qs), status);
        QCOMPARE(isNfceIssued(note), issued);
        // An issued note must pass without throwing. For the rest the call has to throw, and QFAIL
        // catches the case where it returns normally.
        if (issued) {
            requireIssuedNote(note);
        } else {
            try {
                requireIssuedNote(note);
                QFAIL("a note that was not issued passed");
            } catch (const Error &e) {
                QCOMPARE(e.text(), u"show-NFC-e não autorizada: Rejeição: 539 - Duplicidade"_qs);
            }
        }
    }

    void statusInformation()
    {
        NotaFiscal note;
        note.situacao = 3;
        note.protocolo = u"111250000012345"_qs;
        note.chaveAcesso = u"1125"_qs;
        note.dataEntSai = u"2024-05-03T00:00:00"_qs;
        // Single-digit parts on purpose: "9:5:07" must come out as 09:05, padded and without
        // seconds, behind the date turned from 2024-05-03 into 03/05/24.
        note.horaEntSai = u"9:5:07"_qs;
        note.retornoWebService = u"Autorizado o uso da NF-e"_qs;
        const QMap<QString, QString> info = nfceStatusInfo(note);
        QCOMPARE(info.value(u"protocolo"_qs), u"111250000012345"_qs);
        QCOMPARE(info.value(u"protocoloDataHora"_qs), u"03/05/24 09:05"_qs);
        QCOMPARE(info.value(u"chaveAcesso"_qs), u"1125"_qs);
        QCOMPARE(info.value(u"message"_qs), u"Autorizado o uso da NF-e"_qs);

        NotaFiscal bare;
        const QMap<QString, QString> none = nfceStatusInfo(bare);
        // The fallback "x" would come back if the key were missing, so an empty result proves that
        // the key is there with an empty value. The message is different: without an answer its
        // key is left out altogether.
        QCOMPARE(none.value(u"protocolo"_qs, u"x"_qs), QString());
        QCOMPARE(none.value(u"chaveAcesso"_qs, u"x"_qs), QString());
        QCOMPARE(none.value(u"protocoloDataHora"_qs, u"x"_qs), QString());
        QVERIFY(!none.contains(u"message"_qs));
    }

    void dateTimeFallsBackToRawDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << u"2031-12-24T00:00:00"_qs << u"23:59:59"_qs
                              << u"24/12/31 23:59"_qs;
        // Neither the date's time part nor the seconds are required: hours and minutes are enough
        // for the short form.
        QTest::newRow("date only") << u"2031-12-24"_qs << u"08:30"_qs << u"24/12/31 08:30"_qs;
        // An hour alone cannot be shown as a time, so the raw date comes back whole, with its
        // T00:00:00. An unreadable date does the same in the next row, even with a good time.
        QTest::newRow("no minutes")
            << u"2031-12-24T00:00:00"_qs << u"23"_qs << u"2031-12-24T00:00:00"_qs;
        QTest::newRow("unreadable date") << u"24/12/2031"_qs << u"23:59:59"_qs << u"24/12/2031"_qs;
    }

    void dateTimeFallsBackToRawDate()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, shown);
        NotaFiscal note;
        note.dataEntSai = date;
        note.horaEntSai = time;
        QCOMPARE(nfceDateTime(note), shown);
    }

    void documentCheck_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("failure");
        // The document is optional: an empty one raises no error.
        QTest::newRow("empty passes") << QString() << QString();
        QTest::newRow("valid CPF") << u"529.982.247-25"_qs << QString();
        // For 529.982.247 the check digits come to 2 and 5, so 25 passes in the row above and 26
        // fails here.
        QTest::newRow("wrong CPF digit") << u"529.982.247-26"_qs << u"show-CPF inválido"_qs;
        // The kind is told by the length of the text with its punctuation. These 13 characters are
        // still within a masked CPF's 14, so the message speaks of a CPF. The incomplete one below
        // has 15 and is judged as a CNPJ.
        QTest::newRow("13 characters, a CNPJ meant")
            << u"11.222.333/00"_qs << u"show-CPF inválido"_qs;
        QTest::newRow("valid CNPJ") << u"11.222.333/0001-81"_qs << QString();
        QTest::newRow("wrong CNPJ digit") << u"11.222.333/0001-82"_qs << u"show-CNPJ inválido"_qs;
        QTest::newRow("incomplete CNPJ") << u"11.222.333/0001"_qs << u"show-CNPJ inválido"_qs;
    }

    void documentCheck()
    {
        QFETCH(QString, document);
        QFETCH(QString, failure);
        // Stays empty when nothing is thrown, so a single comparison covers both the documents
        // that pass and the exact text of those that do not.
        QString thrown;
        try {
            checkRecipientDocument(document);
        } catch (const Error &e) {
            thrown = e.text();
        }
        QCOMPARE(thrown, failure);
    }
};

// Supplies main() with the application object that the windows need. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestNfceDialog)
#include "tst_nfce_dialog.moc"
