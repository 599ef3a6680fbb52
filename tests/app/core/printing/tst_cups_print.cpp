// Printing on a real CUPS queue. tests/scripts/cups_print.sh starts a private CUPS daemon with a
// queue that writes PDF to a file, points CUPS_SERVER at it, names the queue in VN_CUPS_QUEUE and
// checks the file afterwards; without that queue this program skips.
#include "app/core/printing/printer_choice.h"
#include "app/core/printing/qt_printing.h"
#include "support/report_pdf.h"
#include "support/sync_wait.h"

#include <QtTest>

class TestCupsPrint : public QObject
{
    Q_OBJECT
private slots:
    void twoPageReport()
    {
        const QString queue = qEnvironmentVariable("VN_CUPS_QUEUE");
        if (queue.isEmpty())
            QSKIP("needs the private CUPS daemon of tests/scripts/cups_print.sh");

        vn::QtPrinting printing;
        const QStringList printers = printing.printers();
        QVERIFY2(printers.contains(queue), qPrintable(printers.join(u", ")));

        vn::test::BackofficeFixture backoffice;
        QVERIFY2(backoffice.problem().isEmpty(), qPrintable(backoffice.problem()));
        const QByteArray pdf = vn::test::fetchReportPdf(backoffice, "Pedido.PED0002", 1002, 2);
        QCOMPARE(vn::loadPdf(pdf)->pageCount(), 2);

        // Chosen as a stored default printer would choose it: part of the name, other letters.
        vn::PrinterChoiceInput settings;
        settings.defaultPrinter = queue.mid(1).toLower();
        QStringList notices;
        const bool printed = vn::test::syncWait(
            vn::printOnChosenPrinter(printing, pdf, settings,
                [&notices](const vn::PrinterNotice &notice) { notices.append(notice.title); }),
            60000);
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(u", ")));
        QVERIFY(printed);
    }
};

QTEST_MAIN(TestCupsPrint)
#include "tst_cups_print.moc"
