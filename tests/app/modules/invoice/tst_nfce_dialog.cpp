// The NFC-e dialog: the note's status information and the recipient's document check.
#include "app/modules/invoice/components/nfce_status.h"
#include "shared/core/vn_error.h"

#include <QtTest>

using namespace vn;

Q_DECLARE_METATYPE(std::optional<qint64>)

class TestNfceDialog : public QObject
{
    Q_OBJECT
private slots:
    void statusFollowsSituacao_data()
    {
        QTest::addColumn<std::optional<qint64>>("situacao");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("issued");
        QTest::newRow("authorised") << std::optional<qint64>(3) << u"Autorizado"_qs << true;
        QTest::newRow("contingency") << std::optional<qint64>(2) << u"Contingência"_qs << true;
        QTest::newRow("open") << std::optional<qint64>(1) << u"Não autorizada"_qs << false;
        QTest::newRow("processing") << std::optional<qint64>(4) << u"Processando"_qs << false;
        QTest::newRow("cancelled") << std::optional<qint64>(5) << u"Cancelada"_qs << false;
        QTest::newRow("unknown code") << std::optional<qint64>(9) << u"Desconhecido"_qs << false;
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
        note.retornoWebService = u"Rejeição: 539 - Duplicidade"_qs;
        QCOMPARE(nfceStatusInfo(note).value(u"status"_qs), status);
        QCOMPARE(isNfceIssued(note), issued);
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
        note.horaEntSai = u"9:5:07"_qs;
        note.retornoWebService = u"Autorizado o uso da NF-e"_qs;
        const QMap<QString, QString> info = nfceStatusInfo(note);
        QCOMPARE(info.value(u"protocolo"_qs), u"111250000012345"_qs);
        QCOMPARE(info.value(u"protocoloDataHora"_qs), u"03/05/24 09:05"_qs);
        QCOMPARE(info.value(u"chaveAcesso"_qs), u"1125"_qs);
        QCOMPARE(info.value(u"message"_qs), u"Autorizado o uso da NF-e"_qs);

        NotaFiscal bare;
        const QMap<QString, QString> none = nfceStatusInfo(bare);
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
        QTest::newRow("date only") << u"2031-12-24"_qs << u"08:30"_qs << u"24/12/31 08:30"_qs;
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
        QTest::newRow("empty passes") << QString() << QString();
        QTest::newRow("valid CPF") << u"529.982.247-25"_qs << QString();
        QTest::newRow("wrong CPF digit") << u"529.982.247-26"_qs << u"show-CPF inválido"_qs;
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
        QString thrown;
        try {
            checkRecipientDocument(document);
        } catch (const Error &e) {
            thrown = e.text();
        }
        QCOMPARE(thrown, failure);
    }
};

QTEST_MAIN(TestNfceDialog)
#include "tst_nfce_dialog.moc"
