/*
 * Turns a fiscal note's stored state, dates and web service reply into display text, and refuses
 * notes or recipient documents that may not go further. The named state codes are shared by the
 * status text and the issued test, so both read situacao the same way. Text that cannot be parsed
 * travels as an empty optional and ends in a fallback, while the two checks report by throwing
 * Error and return silently when all is well.
 */
#include "app/modules/invoice/components/nfce_status.h"

#include "app/core/text/validators.h"
#include "shared/core/vn_error.h"

#include <QDateTime>
#include <QStringList>

namespace vn {

namespace {

constexpr qint64 kOpen = 1;
constexpr qint64 kContingency = 2;
constexpr qint64 kAuthorised = 3;
constexpr qint64 kProcessing = 4;
constexpr qint64 kCancelled = 5;

// Pads on the left, then keeps the last two characters, so one helper serves days, months and
// years: 7 gives "07" and 2024 gives "24".
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0').right(2);
}

std::optional<QString> dateOf(const QString &text)
{
    // The blank between date and time becomes the T of the ISO form before parsing, so "2024-03-05
    // 10:00:00" is read as "2024-03-05T10:00:00".
    QString iso = text.trimmed();
    iso.replace(u' ', u'T');
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    const QDate date = at.date();
    return twoDigits(date.day()) + u'/' + twoDigits(date.month()) + u'/' + twoDigits(date.year());
}

std::optional<QString> timeOf(const QString &text)
{
    const QStringList parts = text.trimmed().split(u':');
    // Hours and minutes are required and further parts are ignored: "9:05:30" gives "09:05", while
    // "14" gives no time.
    if (parts.size() < 2)
        return std::nullopt;
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = parts.at(0).toInt(&hoursOk);
    const int minutes = parts.at(1).toInt(&minutesOk);
    if (!hoursOk || !minutesOk)
        return std::nullopt;
    return QString::number(hours).rightJustified(2, u'0') + u':'
        + QString::number(minutes).rightJustified(2, u'0');
}

} // namespace

QString nfceStatusText(std::optional<qint64> situacao)
{
    // No constant has the value 0, so an absent state falls through to the default text.
    switch (situacao.value_or(0)) {
    case kAuthorised:
        return QStringLiteral("Autorizado");
    case kContingency:
        return QStringLiteral("Contingência");
    case kOpen:
        return QStringLiteral("Não autorizada");
    case kProcessing:
        return QStringLiteral("Processando");
    case kCancelled:
        return QStringLiteral("Cancelada");
    default:
        return QStringLiteral("Desconhecido");
    }
}

bool isNfceIssued(const NotaFiscal &note)
{
    // An empty optional never equals a value, so a note without a state counts as not issued.
    return note.situacao == kAuthorised || note.situacao == kContingency;
}

QString nfceDateTime(const NotaFiscal &note)
{
    QString raw = note.dataEntSai.value_or(QString());
    const std::optional<QString> date = dateOf(raw);
    const std::optional<QString> time = timeOf(note.horaEntSai.value_or(QString()));
    // Both halves must be readable, since the time comes only from horaEntSai: dataEntSai
    // "2024-03-05 10:00:00" with horaEntSai "14:07:30" gives "05/03/24 14:07".
    if (!date || !time)
        return raw;
    return *date + u' ' + *time;
}

QMap<QString, QString> nfceStatusInfo(const NotaFiscal &note)
{
    QMap<QString, QString> info;
    info.insert(QStringLiteral("status"), nfceStatusText(note.situacao));
    // This key is left out when there is no return text, whereas the other keys are present in
    // every result.
    if (note.retornoWebService)
        info.insert(QStringLiteral("message"), *note.retornoWebService);
    info.insert(QStringLiteral("protocolo"), note.protocolo.value_or(QString()));
    info.insert(QStringLiteral("protocoloDataHora"), nfceDateTime(note));
    info.insert(QStringLiteral("chaveAcesso"), note.chaveAcesso.value_or(QString()));
    return info;
}

void requireIssuedNote(const std::optional<NotaFiscal> &note)
{
    if (note && isNfceIssued(*note))
        return;
    const QString returned = note ? note->retornoWebService.value_or(QString()) : QString();
    throw Error(QStringLiteral("show-NFC-e não autorizada: ") + returned);
}

void checkRecipientDocument(const QString &document)
{
    constexpr qsizetype kMaskedCpf = 14; // "999.999.999-99"
    if (document.isEmpty())
        return;
    // The length picks the validator, so the mask must be there: a bare "12345678901" has 11
    // characters and is refused before any digit check.
    if (document.size() < kMaskedCpf
        || (document.size() == kMaskedCpf && !CPFValidator::isValid(document)))
        throw Error(QStringLiteral("show-CPF inválido"));
    if (document.size() > kMaskedCpf && !CNPJValidator::isValid(document))
        throw Error(QStringLiteral("show-CNPJ inválido"));
}

} // namespace vn
