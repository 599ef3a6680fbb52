// Printing with Qt: the pages of a real back-office PDF on A4 sheets at their size, on a white
// ground; refusals of unknown printers and of bytes that are not a PDF; the system print dialog.
#include "app/core/printing/qt_printing.h"
#include "shared/core/vn_error.h"
#include "support/backoffice_fixture.h"
#include "support/report_pdf.h"
#include "support/sync_wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The alpha and colour of a point (in PDF points) of a page, rendered at 72 dpi.
QColor pixelAt(QPdfDocument &document, int page, QPointF point)
{
    // One pixel per point at this size, so a position in PDF points can be used directly as a
    // pixel position, counted from the top left.
    const QImage image = document.render(page, document.pagePointSize(page).toSize());
    return image.pixelColor(point.toPoint());
}

// Runs the event loop while waiting, which the dialog and the coroutine need to proceed. Gives
// false after five seconds.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// Starts the dialog print; *out gets its result once the dialog has closed.
void openDialog(vn::QtPrinting &printing, QByteArray pdf, std::optional<bool> *out)
{
    // The lambda captures nothing: its parameters are copied into the coroutine frame, while
    // captures would vanish with the lambda at the end of the statement. The printing object and
    // the result must outlive the dialog, as only their pointers are kept.
    [](vn::QtPrinting *p, QByteArray bytes, std::optional<bool> *result) -> QCoro::Task<void> {
        *result = co_await p->printWithDialog(bytes);
    }(&printing, std::move(pdf), out);
}

QPrintDialog *openPrintDialog()
{
    // A closed dialog may still be among the top-level widgets, hence the check for visibility.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QPrintDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Real reports are fetched through the fixture and printed to PDF files, which are loaded again
// and checked by pixel. The dialog tests drive an actual QPrintDialog.
class TestQtPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // When a check fails here QTest skips the test functions, so they can use the fixture and
        // the directory without checking them again.
        QVERIFY2(m_fixture.problem().isEmpty(), qPrintable(m_fixture.problem()));
        QVERIFY(m_dir.isValid());
    }

    void pagesOnA4_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("pages");
        QTest::newRow("A4 report, two pages") << QByteArray("Pedido.PED0002") << 2;
        QTest::newRow("receipt, three pages") << QByteArray("Pedido.PED0001") << 3;
    }

    void pagesOnA4()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, pages);
        const QByteArray pdf = vn::test::fetchReportPdf(m_fixture, code.constData(), 1002, pages);
        const auto source = vn::loadPdf(pdf);
        QCOMPARE(source->pageCount(), pages);
        // The size of the first page serves for the checks on all pages below.
        const QSizeF pageSize = source->pagePointSize(0);
        // The page as drawn is transparent where it has no ink.
        QCOMPARE(pixelAt(*source, 0, { 3, 3 }).alpha(), 0);

        const QString path = m_dir.filePath(QString::fromLatin1(code) + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::HighResolution);
        // Output goes to a file, so the test needs no installed printer and can read the sheets
        // back.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        vn::preparePrinter(printer);
        QCOMPARE(printer.docName(), QStringLiteral("Document"));
        vn::test::syncWait(vn::paintPdf(printer, *source));

        QPdfDocument printed;
        QCOMPARE(printed.load(path), QPdfDocument::Error::None);
        QCOMPARE(printed.pageCount(), pages);
        for (int page = 0; page < pages; ++page) {
            const QSizeF sheet = printed.pagePointSize(page);
            // A4 is 210 x 297 mm. At 72 points to 25.4 mm that is 595.3 x 841.9 points; one point
            // of tolerance allows for rounding.
            QVERIFY2(qAbs(sheet.width() - 595.3) < 1 && qAbs(sheet.height() - 841.9) < 1,
                qPrintable(QStringLiteral("%1 x %2").arg(sheet.width()).arg(sheet.height())));
            // White ground over the page's own size, from the sheet's corner; nothing beyond it.
            QCOMPARE(pixelAt(printed, page, { 3, 3 }), QColor(Qt::white));
            // Three points inside the right edge: the white ground must reach across the full
            // width, which also shows that the page was not scaled down.
            QCOMPARE(pixelAt(printed, page, { pageSize.width() - 3, 3 }), QColor(Qt::white));
            // Only for a page clearly narrower than the sheet. The margin of 10 keeps the sample,
            // 5 points past the page's edge, on the sheet.
            if (pageSize.width() < sheet.width() - 10)
                QCOMPARE(pixelAt(printed, page, { pageSize.width() + 5, 3 }).alpha(), 0);
        }
        // The ink is there too: the page has dark pixels.
        const QImage first = printed.render(0, printed.pagePointSize(0).toSize());
        bool ink = false;
        // Stops at the first match. The alpha test is needed because a fully transparent pixel
        // reads as black and would pass for ink.
        for (int y = 0; y < first.height() && !ink; ++y)
            for (int x = 0; x < first.width() && !ink; ++x)
                ink = first.pixelColor(x, y).alpha() == 255
                    && first.pixelColor(x, y).lightness() < 100;
        QVERIFY(ink);
    }

    void refusals_data()
    {
        // An empty printer name sends the row to loadPdf, a given one to printPdf. The three byte
        // rows differ in kind: a wrong beginning, nothing at all, and a right beginning that
        // breaks off inside an object.
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unknown printer")
            << QStringLiteral("Nenhuma Impressora 42") << QByteArray("%PDF-");
        QTest::newRow("not a PDF") << QString() << QByteArray("<html>erro</html>");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("cut short") << QString() << QByteArray("%PDF-1.4\n1 0 obj");
    }

    void refusals()
    {
        QFETCH(QString, printer);
        QFETCH(QByteArray, bytes);
        vn::QtPrinting printing;
        if (printer.isEmpty())
            QVERIFY_THROWS_EXCEPTION(vn::Error, vn::loadPdf(bytes));
        else
            QVERIFY_THROWS_EXCEPTION(
                vn::Error, vn::test::syncWait(printing.printPdf(printer, bytes)));
    }

    void dialogCancelled()
    {
        vn::QtPrinting printing;
        std::optional<bool> result;
        openDialog(
            printing, vn::test::fetchReportPdf(m_fixture, "Pedido.PED0002", 1002, 1), &result);
        QVERIFY(waitFor([] { return openPrintDialog() != nullptr; }));
        // The result must stay open as long as the dialog does; it is set only after the dialog
        // closes.
        QVERIFY(!result);
        openPrintDialog()->reject();
        QVERIFY(waitFor([&] { return result.has_value(); }));
        // Cancelling is an ordinary result, false, and not an error.
        QCOMPARE(*result, false);
    }

    void dialogPrintsToFile()
    {
        vn::QtPrinting printing;
        std::optional<bool> result;
        openDialog(
            printing, vn::test::fetchReportPdf(m_fixture, "Pedido.PED0002", 1002, 2), &result);
        QVERIFY(waitFor([] { return openPrintDialog() != nullptr; }));
        QPrintDialog *dialog = openPrintDialog();
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        // Qt's own dialog has this field, a native system dialog does not, and it may be disabled
        // when a real printer is selected.
        if (!fileName || !fileName->isEnabled())
            QSKIP("the print dialog offers no file printer here");
        const QString path = m_dir.filePath(QStringLiteral("dialog.pdf"));
        fileName->setText(path);
        dialog->accept();
        // Waits for the result before reading the file, since accepting the dialog only starts the
        // printing.
        QVERIFY(waitFor([&] { return result.has_value(); }));
        QCOMPARE(*result, true);
        QPdfDocument printed;
        QCOMPARE(printed.load(path), QPdfDocument::Error::None);
        QCOMPARE(printed.pageCount(), 2);
    }

private:
    vn::test::BackofficeFixture m_fixture;
    QTemporaryDir m_dir;
};

// Needs a full QApplication, because the print dialog is a widget.
QTEST_MAIN(TestQtPrinting)
#include "tst_qt_printing.moc"
