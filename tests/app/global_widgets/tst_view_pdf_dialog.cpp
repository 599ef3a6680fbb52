// The PDF dialog as a person uses it: its title and buttons, the hot keys (print, preview, exit),
// printing on the chosen printer with the back-office's report PDF, generation at every print and
// its failures, print on start, and the fiscal-note information block.
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/printing/pdf_preview.h"
#include "app/core/storage/keys.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/dialog_panel.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/global_widgets/view_pdf_dialog.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "shared/core/vn_error.h"
#include "shared/store/box_store.h"
#include "support/dialog_driver.h"
#include "support/file_opener.h"
#include "support/recording_printing.h"
#include "support/report_pdf.h"
#include "support/root_window.h"
#include "support/sync_wait.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <stdexcept>

using namespace vn;

using namespace std::chrono_literals;
using vn::test::RootWindow;
using vn::test::syncWait;
using vn::test::topPanel;

namespace {

// What a snackbar card said, copied as it appears, so a test can still read it when the card
// itself may be gone.
struct Shown
{
    vn::SnackbarKind kind;
    QString title;
    QString message;
};

// Technical is a standard exception and leads to the "Erro ao gerar PDF" dialog. ShowText is a
// vn::Error whose text starts with "show-" and leads to the general error dialog.
enum class Failure { Technical, ShowText };

// Counts the call before the first suspension, so that a failed call is counted too. The short
// sleep makes the exception arrive through the awaited task in a later turn of the event loop.
QCoro::Task<std::optional<QByteArray>> failingGenerator(Failure failure, int *calls)
{
    ++*calls;
    co_await QCoro::sleepFor(5ms);
    if (failure == Failure::ShowText)
        throw vn::Error(u"show-relatório indisponível"_qs);
    throw std::runtime_error("o gerador falhou");
}

// pdf is taken by value because the coroutine goes on after the call has returned: its own copy is
// still there when the sleep ends. calls points to a counter of the test, which must live until
// the task is done.
QCoro::Task<std::optional<QByteArray>> generator(QByteArray pdf, int *calls)
{
    ++*calls;
    co_await QCoro::sleepFor(5ms);
    co_return pdf;
}

// Ends without an error but also without a document: an empty optional, which is neither empty
// bytes nor an exception.
QCoro::Task<std::optional<QByteArray>> nothing(int *calls)
{
    ++*calls;
    co_await QCoro::sleepFor(5ms);
    co_return std::nullopt;
}

// Keeps the event loop running until the condition holds, for at most five seconds. A time-out
// gives false and no failure of its own, so callers wrap it in QVERIFY.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// This title goes with two messages: kNotGenerated when a print yields no usable document, and
// another text when the dialog is asked for with neither document nor generator.
const QString kInvalid = u"PDF inválido"_qs;
const QString kNotGenerated = u"O PDF não foi gerado corretamente, tente novamente mais tarde."_qs;

} // namespace

// Needed for the Failure column in generatorThatFails_data; like any such declaration it stands
// outside the namespace.
Q_DECLARE_METATYPE(Failure)

class TestViewPdfDialog : public QObject
{
    Q_OBJECT
    vn::test::BackofficeFixture m_backoffice;
    // The folder is deleted together with the test object, which comes after cleanupTestCase() has
    // closed the store inside it.
    QTemporaryDir m_store;
    QTemporaryDir m_previews; // the preview folder while the tests run
    // Fetched once from the back office and then only read; the tests compare printed and written
    // files with it byte by byte.
    QByteArray m_pdf;
    // Receives the request to open a written preview, records its address and can be told to
    // refuse. It is shared by all tests, so init() empties the record.
    vn::test::FileOpener m_opener;
    std::unique_ptr<RootWindow> m_root;
    // Print jobs are recorded here and can be compared by printer and bytes. It is optional so
    // that init() can build a new recording for a test and cleanup() can end it.
    std::optional<vn::test::RecordingPrintingScope> m_printing;
    // Filled by the connection made in init(), in the order in which the cards appear.
    QList<Shown> m_snacks;

    vn::Navigator &nav() const { return m_root->navigator(); }
    // The first star opens the optional and the second the scope, so this holds only between
    // init() and cleanup().
    vn::test::RecordingPrinting &printing() { return **m_printing; }

    // Null unless the top panel is a ConfirmationDialog with the report content in it: before the
    // dialog opens, after it closes and while another panel lies above it. The tests wait on this
    // in all these cases.
    ReportDialogContent *content() const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(topPanel(nav()));
        return dialog ? qobject_cast<ReportDialogContent *>(dialog->content()) : nullptr;
    }

    // The generator's error is shown in a ConfirmationDialog as well, so the title is what tells
    // it from the report dialog.
    vn::ConfirmationDialog *dialogTitled(const QString &title) const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(topPanel(nav()));
        return dialog && dialog->setup().title == title ? dialog : nullptr;
    }

    QStringList previews() const { return QDir(m_previews.path()).entryList(QDir::Files); }

    // Without a printer an empty value is written instead of skipping the write, so that the name
    // left by an earlier test does not stay.
    void storePrinters(const std::optional<QString> &defaultPrinter)
    {
        syncWait(Memory1::write(
            Keys::defaultPrinter, defaultPrinter ? vn::BoxValue(*defaultPrinter) : vn::BoxValue()));
    }

private slots:
    void initTestCase()
    {
        // The order matters: the back office must be up before a report can be fetched from it. If
        // one of these checks fails, QtTest runs none of the test functions.
        QVERIFY2(m_backoffice.problem().isEmpty(), qPrintable(m_backoffice.problem()));
        m_pdf = vn::test::fetchReportPdf(m_backoffice, "Pedido.PED0002", 1002, 1);
        QVERIFY(m_pdf.startsWith("%PDF-"));
        QVERIFY(m_store.isValid() && m_previews.isValid());
        // Opened before the first init(), which already writes the default printer into the store.
        vn::initLocalStore(m_store.path());
        vn::setPreviewFolder(m_previews.path());
        // Set once for the whole class. The captions "F2 - Imprimir", "F3 - Visualizar em PDF" and
        // "ESC - FECHAR" expected below come from these keys.
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
    }

    void cleanupTestCase()
    {
        syncWait(vn::localStore().closeAll());
        vn::setPreviewFolder({});
    }

    void init()
    {
        m_root = std::make_unique<RootWindow>(true, QSize(1280, 800));
        // Starts a new recording, so that jobs from the test before are not counted.
        m_printing.emplace();
        // The stored name below is "cozinha" while the installed printer is "Cozinha": the lookup
        // has to ignore case for the print tests to pass.
        printing().installed = { u"Caixa"_qs, u"Cozinha"_qs, u"Balcão térmica"_qs };
        storePrinters(u"cozinha"_qs);
        m_snacks.clear();
        // Connected after the root window exists, because the key leads to the snackbar host.
        // Content that is no SnackbarCard is passed over.
        connect(kSnackbarKey(), &vn::SnackbarHost::shown, this, [this](QWidget *content) {
            if (auto *card = qobject_cast<vn::SnackbarCard *>(content))
                m_snacks.append({ card->kind(), card->title(), card->message() });
        });
        m_opener.opened.clear();
        // The preview folder serves the whole run and the tests count its files, so it is emptied
        // before each one.
        for (const QString &file : previews())
            QFile::remove(m_previews.filePath(file));
    }

    void cleanup()
    {
        // The window goes first, so that the widgets which can print are gone before the recording
        // ends.
        m_root.reset();
        m_printing.reset();
    }

    void noDocumentAndNoGenerator()
    {
        // Nothing to show and nothing to generate it with: the task must end by itself, with one
        // failure card and no dialog on the stack.
        syncWait(viewPdfDialog({}, u"pedido_1"_qs, 0.2, 0.5), 1000);
        QCOMPARE(nav().depth(), 1);
        QCOMPARE(m_snacks.size(), 1);
        QCOMPARE(m_snacks[0].kind, vn::SnackbarKind::Failure);
        QCOMPARE(m_snacks[0].title, kInvalid);
        QCOMPARE(m_snacks[0].message, u"Nenhum PDF foi informado gerado."_qs);
    }

    void dialogAndItsWaysOut_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close icon") << false;
    }

    void dialogAndItsWaysOut()
    {
        QFETCH(bool, byEscape);
        auto shown = viewPdfDialog(m_pdf, u"pedido_123"_qs, 0.3, 0.5);
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(topPanel(nav()));
        QVERIFY(dialog && content());
        // The underscore of the name becomes a space in the title, while the preview files keep
        // it.
        QCOMPARE(dialog->setup().title, u"Documento pedido 123"_qs);
        QVERIFY(dialog->closeButton());
        // There is no row of action buttons, so Escape and the close icon are the ways out, and
        // both rows must end alike.
        QVERIFY(!dialog->actionRow());
        QCOMPARE(content()->previewButton()->caption(), u"F3 - Visualizar em PDF"_qs);
        QCOMPARE(content()->printButton()->caption(), u"F2 - Imprimir"_qs);
        // No customInfo was passed, so there is no status to show.
        QVERIFY(!content()->statusBox());
        // Sized by the ratios: half the navigator's width.
        QCOMPARE(
            dialog->width(), nav().width() - 2 * vn::dialogInsets(nav().size(), 0.5, 0.3).left());
        // Hot keys depend on the content having the focus. It may arrive only after the dialog has
        // opened, so the tests wait for it before they press a key.
        QVERIFY(waitFor([this] { return content()->hasFocus(); }));

        // Enter is an action of the other screens: here it does nothing.
        m_root->pressKey(Qt::Key_Return);
        QVERIFY(content());
        QVERIFY(!shown.isReady());
        if (byEscape)
            m_root->pressKey(Qt::Key_Escape);
        else
            m_root->clickOn(dialog->closeButton());
        syncWait(std::move(shown), 2000);
        QCOMPARE(nav().depth(), 1);
        QVERIFY(printing().jobs.isEmpty() && previews().isEmpty());
    }

    void printsOnTheChosenPrinter_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("printer");
        // Both names can be found among the installed printers here, and the terminal's stored one
        // wins over the report's own.
        QTest::newRow("F2, the terminal's printer")
            << true << std::optional(u"cozinha"_qs) << u"Cozinha"_qs;
        // The stored name matches no installed printer, so the report's own setting is used.
        // "balcão" is just part of the name and in lower case, and it still finds "Balcão
        // térmica".
        QTest::newRow("button, the report's own printer")
            << false << std::optional(u"Rarada Zaravi"_qs) << u"Balcão térmica"_qs;
    }

    void printsOnTheChosenPrinter()
    {
        QFETCH(bool, byKey);
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, printer);
        // Replaces the printer stored by init(); written before the dialog opens.
        storePrinters(stored);
        ConfiguracaoRelatorioItem config;
        config.codigoRelatorio = u"Pedido.PED0002"_qs;
        config.impressoraPadrao = u"balcão"_qs;
        auto shown = viewPdfDialog(m_pdf, u"pedido_1002"_qs, 0.3, 0.5, { .config = config });
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        if (byKey)
            m_root->pressKey(Qt::Key_F2);
        else
            m_root->clickOn(content()->printButton());
        QVERIFY(waitFor([this] { return !printing().jobs.isEmpty(); }));
        QCOMPARE(printing().jobs.size(), 1);
        QCOMPARE(printing().jobs[0].printer, printer);
        QCOMPARE(printing().jobs[0].pdf, m_pdf);
        // A printer was found by name, so no print dialog may have been asked for.
        QVERIFY(printing().dialogs.isEmpty());
        QVERIFY(content()); // printing leaves the dialog open
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
    }

    void previewWritesAndOpensAFile_data()
    {
        QTest::addColumn<bool>("hidePreview");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F3") << false << true;
        QTest::newRow("button") << false << false;
        QTest::newRow("F3 with the button hidden") << true << true;
    }

    void previewWritesAndOpensAFile()
    {
        QFETCH(bool, hidePreview);
        QFETCH(bool, byKey);
        int generated = 0;
        // Differs from the held document by one trailing PDF comment line. A preview that took the
        // generator's document would show in the bytes as well as in the counter.
        const QByteArray other = m_pdf + "% generated\n";
        auto shown = viewPdfDialog(m_pdf, u"pedido_123"_qs, 0.3, 0.5,
            { .hidePreview = hidePreview, .onGenerate = [other, &generated] {
                 return generator(other, &generated);
             } });
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        // hidePreview takes away the button and its caption but not the hot key: the third row
        // still gets its file with F3.
        QCOMPARE(content()->previewButton() == nullptr, hidePreview);
        QCOMPARE(
            vn::test::buttonLabels(content()).contains(u"F3 - Visualizar em PDF"_qs), !hidePreview);
        if (byKey) {
            // Registered before the key press; the test fails if the line is not logged.
            QTest::ignoreMessage(QtDebugMsg, "[]>> F3");
            m_root->pressKey(Qt::Key_F3);
        } else {
            m_root->clickOn(content()->previewButton());
        }
        // Checked without waiting: the file is written before the key press or click returns.
        QCOMPARE(previews().size(), 1);
        const QString file = previews().constFirst();
        // The file name is the given name, a dash and a version 4 UUID: the third group starts
        // with 4 and the fourth with 8, 9, a or b. The random part lets two previews of the same
        // document stand side by side.
        QVERIFY2(
            QRegularExpression(
                u"^pedido_123-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.pdf$"_qs)
                .match(file)
                .hasMatch(),
            qPrintable(file));
        QFile written(m_previews.filePath(file));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), m_pdf);
        QCOMPARE(m_opener.opened, QList<QUrl> { QUrl::fromLocalFile(m_previews.filePath(file)) });
        QCOMPARE(generated, 0); // preview never generates

        // Every preview is a new file.
        m_root->pressKey(Qt::Key_F3);
        QCOMPARE(previews().size(), 2);
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
    }

    // No application opens the written file: said, and the dialog stays for printing.
    void previewWithoutApplicationIsShown()
    {
        auto shown = viewPdfDialog(m_pdf, u"pedido_123"_qs, 0.3, 0.5);
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        // The refusal covers just this click, which is enough because the file is opened before
        // the click returns. The opener is shared by the tests, so it accepts again at once.
        m_opener.refuse();
        m_root->clickOn(content()->previewButton());
        m_opener.accept();
        QCOMPARE(m_snacks.size(), 1);
        QCOMPARE(m_snacks[0].kind, vn::SnackbarKind::Failure);
        QCOMPARE(m_snacks[0].title, u"Não foi possível abrir o PDF"_qs);
        QCOMPARE(m_snacks[0].message, vn::kNoPdfApplication);
        QVERIFY(content());
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
    }

    void printOnStart()
    {
        auto shown = viewPdfDialog(m_pdf, u"nfce_77"_qs, 0.3, 0.5, { .printOnStart = true });
        QVERIFY(!content()); // the dialog opens after the wait
        QVERIFY(waitFor([this] { return !printing().jobs.isEmpty(); }));
        QCOMPARE(printing().jobs[0].printer, u"Cozinha"_qs);
        // A print made on start is announced by a card of the Warning kind. One asked for with F2
        // is not: generatedDocumentIsPrintedAndKept expects no card at all.
        QCOMPARE(m_snacks.size(), 1);
        QCOMPARE(m_snacks[0].kind, vn::SnackbarKind::Warning);
        QCOMPARE(m_snacks[0].title, u"Impressão enviada"_qs);
        QVERIFY(waitFor([this] { return content() != nullptr; }));
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
        // Counted again at the end, because the dialog that opens after the print must not print a
        // second time.
        QCOMPARE(printing().jobs.size(), 1);
    }

    void generatedDocumentIsPrintedAndKept()
    {
        int generated = 0;
        // A second report that is checked to differ from m_pdf, so the comparison with the printed
        // bytes shows that they came from the generator.
        const QByteArray fresh = vn::test::fetchReportPdf(m_backoffice, "Pedido.PED0002", 1002, 2);
        QVERIFY(fresh.startsWith("%PDF-") && fresh != m_pdf);
        auto shown
            = viewPdfDialog({}, u"pedido_1002"_qs, 0.3, 0.5, { .onGenerate = [fresh, &generated] {
                  return generator(fresh, &generated);
              } });
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        m_root->pressKey(Qt::Key_F3); // no document yet: nothing
        QVERIFY(previews().isEmpty());
        m_root->pressKey(Qt::Key_F2);
        QVERIFY(waitFor([this] { return printing().jobs.size() == 1; }));
        QCOMPARE(printing().jobs[0].pdf, fresh);
        QCOMPARE(generated, 1);
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); })); // spinner gone
        // The printed document is kept: the same key that did nothing before the print now writes
        // a file.
        m_root->pressKey(Qt::Key_F3);
        QCOMPARE(previews().size(), 1);
        m_root->pressKey(Qt::Key_F2); // generates again
        QVERIFY(waitFor([this] { return printing().jobs.size() == 2; }));
        // A kept document does not spare the generator: both prints called it. What is kept serves
        // the preview.
        QCOMPARE(generated, 2);
        QVERIFY(m_snacks.isEmpty());
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
    }

    void generatorWithNothing_data()
    {
        QTest::addColumn<bool>("heldDocument");
        QTest::newRow("the document held prints") << true;
        QTest::newRow("no document: invalid") << false;
    }

    void generatorWithNothing()
    {
        // When the generator returns nothing, the document passed to the dialog is printed in its
        // place. Without one the print ends in the failure card.
        QFETCH(bool, heldDocument);
        int calls = 0;
        auto shown = viewPdfDialog(heldDocument ? m_pdf : QByteArray(), u"pedido_7"_qs, 0.3, 0.5,
            { .onGenerate = [&calls] {
                return nothing(&calls);
            } });
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        m_root->pressKey(Qt::Key_F2);
        // Waits for either outcome, so that the wrong one fails in the checks below and not by
        // time-out.
        QVERIFY(waitFor([this] { return !printing().jobs.isEmpty() || !m_snacks.isEmpty(); }));
        QCOMPARE(calls, 1);
        if (heldDocument) {
            QCOMPARE(printing().jobs.size(), 1);
            QCOMPARE(printing().jobs[0].pdf, m_pdf);
            QVERIFY(m_snacks.isEmpty());
        } else {
            QVERIFY(printing().jobs.isEmpty());
            QCOMPARE(m_snacks[0].title, kInvalid);
            QCOMPARE(m_snacks[0].message, kNotGenerated);
        }
        // The dialog must be back on top with the focus before Escape is sent, or the key could go
        // to something else.
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
    }

    void generatorThatFails_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("heldDocument");
        QTest::newRow("technical error, no document") << Failure::Technical << false;
        QTest::newRow("technical error, a document held") << Failure::Technical << true;
        QTest::newRow("show- text, a document held") << Failure::ShowText << true;
    }

    void generatorThatFails()
    {
        QFETCH(Failure, failure);
        QFETCH(bool, heldDocument);
        int calls = 0;
        auto shown = viewPdfDialog(heldDocument ? m_pdf : QByteArray(), u"pedido_5"_qs, 0.3, 0.5,
            { .onGenerate = [failure, &calls] {
                return failingGenerator(failure, &calls);
            } });
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        // Two rounds show that a failure leaves the dialog usable and that the next F2 calls the
        // generator anew: calls is 1 after the first and 2 after the second.
        for (int round = 1; round <= 2; ++round) {
            m_root->pressKey(Qt::Key_F2);
            if (failure == Failure::Technical) {
                QVERIFY(waitFor([this] { return dialogTitled(u"Erro ao gerar PDF"_qs); }));
                vn::ConfirmationDialog *error = dialogTitled(u"Erro ao gerar PDF"_qs);
                QVERIFY(!error->actionRow());
                QVERIFY(vn::dialogTextOf(error->content()).contains(u"o gerador falhou"_qs));
                // The error dialog is sized with a ratio of one third of the navigator's width,
                // against the half that the report dialog is given.
                QCOMPARE(error->width(),
                    nav().width() - 2 * vn::dialogInsets(nav().size(), 1.0 / 3.0, {}).left());
                QVERIFY(m_snacks.isEmpty()); // the failure shows after the dialog has closed
                m_root->clickOn(error->closeButton());
            } else {
                QVERIFY(waitFor([this] { return vn::test::errorDialog(nav()); }));
                // The general error dialog carries the hot key in its caption here, because the
                // key map is filled for this class.
                m_root->clickOn(
                    vn::test::findByLabel(vn::test::errorDialog(nav()), u"ESC - FECHAR"_qs));
            }
            QVERIFY(waitFor([this] { return !m_snacks.isEmpty(); }));
            QCOMPARE(calls, round);
            QCOMPARE(m_snacks[0].kind, vn::SnackbarKind::Failure);
            QCOMPARE(m_snacks[0].title, kInvalid);
            QCOMPARE(m_snacks[0].message, kNotGenerated);
            // Clears the card on screen and the recorded list, so that the next round's wait
            // cannot be satisfied by the card of this one.
            kSnackbarKey()->clear();
            m_snacks.clear();
            QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        }
        // Unlike a generator that returns nothing, one that fails does not fall back on the held
        // document, so nothing is printed. F3 still previews that document, and calls stays at 2
        // because a preview does not generate.
        QVERIFY(printing().jobs.isEmpty() && printing().dialogs.isEmpty());
        m_root->pressKey(Qt::Key_F3);
        QCOMPARE(previews().size(), heldDocument ? 1 : 0);
        QCOMPARE(calls, 2);
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
    }

    void bytesThatAreNoPdfAreNotPrinted()
    {
        // An error page received in place of a report. It is not empty, so it has to be refused by
        // its content, and the preview must refuse it just as the print does.
        auto shown
            = viewPdfDialog(QByteArray("<html>502 Bad Gateway</html>"), u"pedido_6"_qs, 0.3, 0.5);
        QVERIFY(waitFor([this] { return content() && content()->hasFocus(); }));
        m_root->pressKey(Qt::Key_F2);
        QVERIFY(waitFor([this] { return !m_snacks.isEmpty(); }));
        QCOMPARE(m_snacks[0].title, kInvalid);
        QCOMPARE(m_snacks[0].message, kNotGenerated);
        QVERIFY(printing().jobs.isEmpty() && printing().dialogs.isEmpty());
        m_root->pressKey(Qt::Key_F3);
        QVERIFY(previews().isEmpty() && m_opener.opened.isEmpty());
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
    }

    void informationBlock_data()
    {
        QTest::addColumn<QStringList>("info"); // key=value
        QTest::addColumn<bool>("block");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<QStringList>("rows");

        const QString key = u"chaveAcesso=35240612345678000190650010000000771000000770"_qs;
        // The message entry is part of the information but gets no row of its own, so three labels
        // are expected and not four.
        QTest::newRow("authorised, every row")
            << QStringList { u"status=Autorizado"_qs, u"protocolo=135240000000077"_qs,
                   u"protocoloDataHora=12/06/24 14:05"_qs, key,
                   u"message=Autorizado o uso da NF-e"_qs }
            << true << true
            << QStringList { u"Protocolo"_qs, u"Data/Hora"_qs, u"Chave de Acesso"_qs };
        // An empty protocol is treated like a missing one: its row is left out and the others stay
        // in order.
        QTest::newRow("contingency, empty protocol") << QStringList {
            u"status=Contingência"_qs, u"protocolo="_qs, u"protocoloDataHora=12/06/24 14:05"_qs, key
        } << true << false << QStringList { u"Data/Hora"_qs, u"Chave de Acesso"_qs };
        QTest::newRow("status only")
            << QStringList { u"status=Autorizado"_qs } << true << true << QStringList();
        // The status decides about the block as a whole: without it the protocol and the access
        // key are not shown either.
        QTest::newRow("no status: no block")
            << QStringList { u"protocolo=1"_qs, key } << false << false << QStringList();
    }

    void informationBlock()
    {
        QFETCH(QStringList, info);
        QFETCH(bool, block);
        QFETCH(bool, authorised);
        QFETCH(QStringList, rows);
        QMap<QString, QString> customInfo;
        // Splits at the first equals sign; the second call takes all that follows it, so
        // "protocolo=" gives a key with an empty value.
        for (const QString &entry : info)
            customInfo.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        auto shown = viewPdfDialog(m_pdf, u"nfce_77"_qs, 0.2, 0.5, { .customInfo = customInfo });
        QVERIFY(content());
        ReportDialogContent *c = content();
        QCOMPARE(c->statusBox() != nullptr, block);
        if (block) {
            const auto *icon = c->statusIcon();
            QCOMPARE(icon->glyph(),
                authorised ? vn::PaintedIcon::Glyph::CheckCircle : vn::PaintedIcon::Glyph::Warning);
            QCOMPARE(
                icon->color(), authorised ? QColor(0x2E, 0x7D, 0x32) : QColor(0xE6, 0x51, 0x00));
            // Compared with the answer of the function itself. The contingency row also checks a
            // fixed colour, so a change inside statusBoxColor does not go unnoticed.
            QCOMPARE(*c->statusBox()->fill(),
                ReportDialogContent::statusBoxColor(customInfo[u"status"_qs]));
            if (!authorised)
                QCOMPARE(*c->statusBox()->fill(), QColor(0xA1, 0x39, 0x00));
            // The box sits above the buttons.
            QVERIFY(c->statusBox()->mapTo(c, QPoint()).y()
                < c->previewButton()->mapTo(c, QPoint()).y());
        }
        QStringList labels;
        for (const auto *row : c->infoRows()) {
            labels << row->label();
            // Only the access key can be selected for copying; the other rows are plain text.
            QCOMPARE(row->selectable(), row->label() == u"Chave de Acesso"_qs);
        }
        QCOMPARE(labels, rows);
        if (rows.contains(u"Chave de Acesso"_qs)) {
            // The access key comes last in the rows that have it, so last() finds it whether or
            // not a protocol row is there.
            auto *selectable = qobject_cast<QTextEdit *>(c->infoRows().last()->valueWidget());
            QVERIFY(selectable);
            QCOMPARE(selectable->toPlainText(), customInfo[u"chaveAcesso"_qs]);
            QVERIFY(selectable->textInteractionFlags() & Qt::TextSelectableByMouse);
            QVERIFY(selectable->isReadOnly());
            // The whole key shows, on a line of its own where the row is too narrow.
            QVERIFY(selectable->geometry().right() < c->infoRows().last()->width());
            // Clicked to copy, the key still lets the hot keys through.
            m_root->clickOn(selectable);
            // The focus is now in the text field and no longer on the content. Escape must still
            // close the dialog from here.
            QVERIFY(selectable->hasFocus());
        }
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(shown), 2000);
        QCOMPARE(nav().depth(), 1);
    }
};

QTEST_MAIN(TestViewPdfDialog)
#include "tst_view_pdf_dialog.moc"
