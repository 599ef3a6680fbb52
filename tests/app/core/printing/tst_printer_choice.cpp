// The printer choice: default printer, per-report printers, the report's own printer, and what
// printing does when the chosen printer cannot print.
#include "app/core/printing/printer_choice.h"
#include "app/core/storage/memory.h"
#include "shared/store/box_error.h"
#include "support/box_fixture.h"
#include "support/recording_printing.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using vn::PrinterChoiceInput;
using vn::PrinterNotice;
using Text = std::optional<QString>;

// Data columns, QFETCH and QTEST carry the optional inside a QVariant, so it has to be known to
// Qt's meta-type system. The alias Text is this same type.
Q_DECLARE_METATYPE(std::optional<QString>)

char *toString(const std::optional<QString> &text)
{
    // QTest releases the returned text with delete[], so the empty case has to hand out a qstrdup
    // copy and not the literal itself.
    return text ? QTest::toString(*text) : qstrdup("(none)");
}

namespace vn {
// Stands in the namespace of its argument so that QTest finds it by argument-dependent lookup. A
// failed comparison then shows, for example, "Impressora não localizada / impressora CAIXA nao
// localizada".
char *toString(const PrinterNotice &notice)
{
    return QTest::toString(notice.title + QStringLiteral(" / ") + notice.message);
}
} // namespace vn

namespace {

// Typed as Text because a data row checks the type of each value against its column; a bare
// std::nullopt would not match.
const Text kNone = std::nullopt;
// The stored value that hands the choice to the report's own printer. It has to match letter for
// letter: a row below shows the lower-case form treated as a plain printer name.
const QString kOwn = QStringLiteral("Rarada Zaravi");

// Decodes as UTF-8 so that accents such as in "Escritório" survive, and returns Text so that the
// value fits the column type.
Text t(const char *text)
{
    return QString::fromUtf8(text);
}

// "code=printer" pairs, in order.
QList<std::pair<QString, QString>> memory(const QStringList &pairs)
{
    // A list of pairs keeps order and duplicates. Only the first '=' splits: "=cozinha" gives an
    // empty code with "cozinha", and further '=' signs stay in the printer name.
    QList<std::pair<QString, QString>> out;
    for (const QString &pair : pairs)
        out.append({ pair.section(u'=', 0, 0), pair.section(u'=', 1) });
    return out;
}

// The message carries the searched text, in upper case, and not the name of an installed printer.
// With an empty target two spaces remain between "impressora" and "nao".
PrinterNotice notFound(const QString &target)
{
    return { QStringLiteral("Impressora não localizada"),
        QStringLiteral("impressora ") + target + QStringLiteral(" nao localizada") };
}

// Expected when the search used the report's own printer setting. It has a title only, so the
// message must be empty.
const PrinterNotice kReportPrinterNotFound { QStringLiteral("Impressora não encontrada"), {} };

// The whole debug text has to match, since QTest::ignoreMessage with a plain string looks for an
// equal message and fails the test when none arrives.
const QString kNoTargetLog = QStringLiteral("[onPrint]>> resultPrinter is null cant find");

} // namespace

// Tests three layers: choosePrinter as a pure function, printOnChosenPrinter against a recorder
// that stands in for real printers, and printWithPrinterChoice, which reads its settings from the
// local store.
class TestPrinterChoice : public QObject
{
    Q_OBJECT
private slots:
    void choice_data()
    {
        // The first five columns are input, the last four the expected choice. targetMissing tells
        // that no setting gave a target, not that the search failed: it is true for "nothing
        // stored" and false for an unknown default printer.
        QTest::addColumn<Text>("stored");
        QTest::addColumn<QStringList>("memoryPrinter");
        QTest::addColumn<Text>("reportCode");
        QTest::addColumn<Text>("reportPrinter");
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<Text>("printer");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("targetMissing");
        QTest::addColumn<PrinterNotice>("notice");

        const QStringList two { QStringLiteral("Caixa"), QStringLiteral("Cozinha") };
        QTest::newRow("nothing stored: the first printer")
            << kNone << QStringList() << kNone << kNone << two << t("Caixa")
            << QStringLiteral("CAIXA") << true << notFound(QStringLiteral("CAIXA"));
        // The target is upper-cased and compared without regard to case, while the result keeps
        // the installed spelling. The notice is filled in even when a printer is found, because
        // printing on it may still fail.
        QTest::newRow("default printer, any case")
            << t("cozinha") << QStringList() << kNone << kNone << two << t("Cozinha")
            << QStringLiteral("COZINHA") << false << notFound(QStringLiteral("COZINHA"));
        // List order decides among the names that contain the target: "EPSON TM TERMICA" wins over
        // "TERMICA 2" because it comes first, although the second begins with the target.
        QTest::newRow("default printer contained in a longer name")
            << t("termica") << QStringList() << kNone << kNone
            << QStringList { QStringLiteral("Cozinha"), QStringLiteral("EPSON TM TERMICA"),
                   QStringLiteral("TERMICA 2") }
            << t("EPSON TM TERMICA") << QStringLiteral("TERMICA") << false
            << notFound(QStringLiteral("TERMICA"));
        // A failed search falls back to the first printer, but target and notice keep the name
        // that was asked for.
        QTest::newRow("unknown default printer: the first printer")
            << t("Escritório") << QStringList() << kNone << kNone << two << t("Caixa")
            << QStringLiteral("ESCRITÓRIO") << false << notFound(QStringLiteral("ESCRITÓRIO"));
        // The entry is found by its code and not by position: the second pair matches, and it
        // outranks both the stored default and the report's printer, which are "Caixa" here.
        QTest::newRow("per report printer goes before the default")
            << t("Caixa")
            << QStringList { QStringLiteral("Pedido.PED0002=caixa"),
                   QStringLiteral("Pedido.PED0001=cozinha") }
            << t("Pedido.PED0001") << t("Caixa") << two << t("Cozinha") << QStringLiteral("COZINHA")
            << false << notFound(QStringLiteral("COZINHA"));
        QTest::newRow("per report printer for another report")
            << t("Caixa") << QStringList { QStringLiteral("Pedido.PED0002=cozinha") }
            << t("Pedido.PED0001") << kNone << two << t("Caixa") << QStringLiteral("CAIXA") << false
            << notFound(QStringLiteral("CAIXA"));
        // A report without a code must not match an entry whose code is empty, so "=cozinha" is
        // passed over and the default counts.
        QTest::newRow("per report printer needs a report code")
            << t("Caixa") << QStringList { QStringLiteral("=cozinha") } << kNone << kNone << two
            << t("Caixa") << QStringLiteral("CAIXA") << false << notFound(QStringLiteral("CAIXA"));
        QTest::newRow("report's own printer, contained")
            << Text(kOwn) << QStringList() << t("Pedido.PED0002") << t("caixa 1")
            << QStringList { QStringLiteral("Cozinha"), QStringLiteral("CAIXA 1 TERMICA") }
            << t("CAIXA 1 TERMICA") << QStringLiteral("CAIXA 1") << false << kReportPrinterNotFound;
        // "--" takes the place of the absent setting and goes through the normal search. No
        // installed name contains it, so the first printer is taken, and targetMissing stays
        // false.
        QTest::newRow("report's own printer, no setting: searched as --")
            << Text(kOwn) << QStringList() << kNone << kNone << two << t("Caixa")
            << QStringLiteral("--") << false << kReportPrinterNotFound;
        // Because "--" is searched like a name, "hp--laser" contains it and is preferred to the
        // first printer.
        QTest::newRow("report's own printer, no setting, a name with --")
            << Text(kOwn) << QStringList() << kNone << kNone
            << QStringList { QStringLiteral("Caixa"), QStringLiteral("hp--laser") }
            << t("hp--laser") << QStringLiteral("--") << false << kReportPrinterNotFound;
        // The per-report entry also outranks the report's own printer, and with it the notice
        // changes to the one that names the target.
        QTest::newRow("report's own printer overridden per report")
            << Text(kOwn) << QStringList { QStringLiteral("Pedido.PED0002=Cozinha") }
            << t("Pedido.PED0002") << t("Caixa") << two << t("Cozinha") << QStringLiteral("COZINHA")
            << false << notFound(QStringLiteral("COZINHA"));
        QTest::newRow("rarada zaravi in other letters is a printer name")
            << t("rarada zaravi") << QStringList() << t("Pedido.PED0002") << t("Cozinha") << two
            << t("Caixa") << QStringLiteral("RARADA ZARAVI") << false
            << notFound(QStringLiteral("RARADA ZARAVI"));
        // With no printers there is nothing to fall back to: the printer is none and the target
        // empty. In the next row a stored name still becomes the target, so only the printer is
        // none.
        QTest::newRow("no printers, nothing stored")
            << kNone << QStringList() << kNone << kNone << QStringList() << kNone << QString()
            << true << notFound(QString());
        QTest::newRow("no printers, a default printer")
            << t("Caixa") << QStringList() << kNone << kNone << QStringList() << kNone
            << QStringLiteral("CAIXA") << false << notFound(QStringLiteral("CAIXA"));
        QTest::newRow("no printers, the report's own printer")
            << Text(kOwn) << QStringList() << t("Pedido.PED0002") << t("Caixa") << QStringList()
            << kNone << QStringLiteral("CAIXA") << false << kReportPrinterNotFound;
    }

    void choice()
    {
        QFETCH(Text, stored);
        QFETCH(QStringList, memoryPrinter);
        QFETCH(Text, reportCode);
        QFETCH(Text, reportPrinter);
        QFETCH(QStringList, printers);
        // Three of the four input members are of type Text, so the compiler would not notice if
        // stored, reportCode and reportPrinter changed places.
        const vn::PrinterChoice choice = vn::choosePrinter(
            PrinterChoiceInput { stored, memory(memoryPrinter), reportCode, reportPrinter },
            printers);
        QTEST(choice.printer, "printer");
        QTEST(choice.target, "target");
        QTEST(choice.targetMissing, "targetMissing");
        QTEST(choice.notice, "notice");
    }

    void printing_data()
    {
        // Only the stored default varies here; the order of the settings is covered by choice().
        // These rows follow what happens after the choice, when the printer accepts, refuses or
        // does not exist.
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("refusing");
        QTest::addColumn<Text>("stored");
        QTest::addColumn<QString>("printedOn"); // empty: no direct print
        QTest::addColumn<Text>("noticeTitle");
        QTest::addColumn<bool>("dialog");

        const QStringList two { QStringLiteral("Caixa"), QStringLiteral("Cozinha") };
        QTest::newRow("prints on the chosen printer")
            << two << QStringList() << t("cozinha") << QStringLiteral("Cozinha") << kNone << false;
        // The choice itself succeeds with "Cozinha"; it is the print that fails. The notice
        // prepared with the choice is then shown.
        QTest::newRow("printer refuses: notice, then the dialog")
            << two << QStringList { QStringLiteral("Cozinha") } << t("cozinha") << QString()
            << t("Impressora não localizada") << true;
        QTest::newRow("no printer installed: notice, then the dialog")
            << QStringList() << QStringList() << kNone << QString()
            << t("Impressora não localizada") << true;
        // The same failure as in the row before, but the stored value selects the report's own
        // printer, so the other title has to appear.
        QTest::newRow("no printer installed, report's own printer")
            << QStringList() << QStringList() << Text(kOwn) << QString()
            << t("Impressora não encontrada") << true;
    }

    void printing()
    {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, refusing);
        QFETCH(Text, stored);
        QFETCH(QString, printedOn);
        QFETCH(Text, noticeTitle);
        QFETCH(bool, dialog);

        vn::test::RecordingPrinting printing;
        printing.installed = installed;
        printing.refusing = refusing;
        const QByteArray pdf("%PDF-1.4 document");
        // A list and not a single value, so that a notice given twice fails the size check.
        QList<PrinterNotice> notices;
        // The notice comes before the dialog opens.
        qsizetype dialogsAtNotice = -1;
        const bool printed = vn::test::syncWait(vn::printOnChosenPrinter(printing, pdf,
            PrinterChoiceInput { stored, {}, {}, {} }, [&](const PrinterNotice &notice) {
                notices.append(notice);
                // Stays -1 if no notice comes; 0 shows that no dialog had been opened when it
                // came.
                dialogsAtNotice = printing.dialogs.size();
            }));

        // Rows that end in the dialog also report true, since the recorder's dialog prints here.
        // cancelledDialogIsNotPrinted covers the other result.
        QCOMPARE(printed, true);
        QCOMPARE(printing.jobs.size(), printedOn.isEmpty() ? 0 : 1);
        if (!printedOn.isEmpty()) {
            QCOMPARE(printing.jobs[0].printer, printedOn);
            QCOMPARE(printing.jobs[0].pdf, pdf);
        }
        QCOMPARE(notices.size(), noticeTitle ? 1 : 0);
        if (noticeTitle)
            QCOMPARE(notices[0].title, *noticeTitle);
        // The dialog must receive the same bytes as a direct print would, and only once.
        QCOMPARE(printing.dialogs, dialog ? QList<QByteArray> { pdf } : QList<QByteArray>());
        if (dialog)
            QCOMPARE(dialogsAtNotice, 0);
    }

    // With all input empty there is no target, which is logged but does not stop the print: the
    // job still goes to the only printer.
    void noTargetIsLogged()
    {
        vn::test::RecordingPrinting printing;
        printing.installed = { QStringLiteral("Caixa") };
        // Has to be set before the call, because the message is written while printing.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(kNoTargetLog));
        QVERIFY(vn::test::syncWait(vn::printOnChosenPrinter(printing, "%PDF-", {}, {})));
        QCOMPARE(printing.jobs.size(), 1);
    }

    void storedSettings_data()
    {
        using vn::BoxMap;
        using vn::BoxValue;
        // The settings are raw box values, as they lie in the store. The report's own printer is
        // the same in all rows, "CAIXA 2".
        QTest::addColumn<BoxValue>("defaultPrinter");
        QTest::addColumn<BoxValue>("memoryPrinter");
        QTest::addColumn<Text>("reportCode");
        QTest::addColumn<QString>("printedOn");

        // Besides one usable entry the map holds a numeric key and a numeric printer, so the rows
        // that use it also show that such entries do not break the reading.
        const BoxValue perReport(
            BoxMap { { BoxValue(qint64(1)), BoxValue(QStringLiteral("Caixa")) },
                { BoxValue(QStringLiteral("Pedido.PED0002")), BoxValue(QStringLiteral("cozinha")) },
                { BoxValue(QStringLiteral("NotaFiscal.NFCE")), BoxValue(qint64(2)) } });
        // Without settings the first installed printer is used, and the report's own "CAIXA 2" is
        // not consulted.
        QTest::newRow("nothing stored")
            << BoxValue() << BoxValue() << kNone << QStringLiteral("Balcão");
        QTest::newRow("default printer") << BoxValue(QStringLiteral("caixa")) << BoxValue() << kNone
                                         << QStringLiteral("Caixa 2");
        QTest::newRow("per report printer") << BoxValue(QStringLiteral("caixa")) << perReport
                                            << t("Pedido.PED0002") << QStringLiteral("Cozinha");
        // The map has no entry for this code, so the stored value applies and leads to the
        // report's own printer.
        QTest::newRow("report's own printer")
            << BoxValue(kOwn) << perReport << t("Pedido.PED0001") << QStringLiteral("Caixa 2");
        // "Caixa 2" contains the text 2 and is also the report's own printer, so the row holds
        // whichever of the two leads there.
        QTest::newRow("a number as printer name")
            << BoxValue(kOwn) << perReport << t("NotaFiscal.NFCE") << QStringLiteral("Caixa 2");
    }

    void storedSettings()
    {
        QFETCH(vn::BoxValue, defaultPrinter);
        QFETCH(vn::BoxValue, memoryPrinter);
        QFETCH(Text, reportCode);
        QFETCH(QString, printedOn);
        // A new directory for each row, so no setting is left over from the row before.
        QTemporaryDir dir;
        vn::initLocalStore(dir.path());
        vn::test::syncWait(Memory1::write(Keys::defaultPrinter, defaultPrinter));
        vn::test::syncWait(Memory1::write(Keys::memoryPrinter, memoryPrinter));

        // printWithPrinterChoice takes no printing object, so the recorder has to be in place
        // before the call and stay until the jobs are checked.
        vn::test::RecordingPrintingScope printing;
        printing->installed
            = { QStringLiteral("Balcão"), QStringLiteral("Caixa 2"), QStringLiteral("Cozinha") };
        ConfiguracaoRelatorioItem config;
        config.codigoRelatorio = reportCode;
        config.impressoraPadrao = QStringLiteral("CAIXA 2");
        const bool printed = vn::test::syncWait(vn::printWithPrinterChoice("%PDF-", config, {}));
        // Closed before the checks, because a failed QVERIFY leaves the function at once, and
        // before the temporary directory is removed.
        vn::test::syncWait(vn::localStore().closeAll());
        QVERIFY(printed);
        QCOMPARE(printing->jobs.size(), 1);
        QCOMPARE(printing->jobs[0].printer, printedOn);
    }

    // An absent default is allowed, but a number in its place raises BoxError. The error must come
    // before any job or dialog, so no fallback printer is used.
    void storedDefaultOfAnotherKind()
    {
        QTemporaryDir dir;
        vn::initLocalStore(dir.path());
        vn::test::syncWait(Memory1::write(Keys::defaultPrinter, vn::BoxValue(qint64(3))));
        vn::test::RecordingPrintingScope printing;
        QVERIFY_THROWS_EXCEPTION(vn::BoxError,
            vn::test::syncWait(vn::printWithPrinterChoice("%PDF-", std::nullopt, {})));
        vn::test::syncWait(vn::localStore().closeAll());
        QVERIFY(printing->jobs.isEmpty() && printing->dialogs.isEmpty());
    }

    // No printer is installed, so the print ends in the dialog. Cancelling it gives false and not
    // an exception.
    void cancelledDialogIsNotPrinted()
    {
        vn::test::RecordingPrinting printing;
        printing.dialogPrints = false;
        QTest::ignoreMessage(QtDebugMsg, qPrintable(kNoTargetLog));
        QVERIFY(!vn::test::syncWait(vn::printOnChosenPrinter(printing, "%PDF-", {}, {})));
        QCOMPARE(printing.dialogs.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPrinterChoice)
#include "tst_printer_choice.moc"
