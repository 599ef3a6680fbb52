#pragma once

#include "shared/models/nota_fiscal.h"

#include <QMap>
#include <QString>

#include <optional>

namespace vn {

// The name of a fiscal note's state (situacao): 3 "Autorizado", 2 "Contingência", 1 "Não
// autorizada", 4 "Processando", 5 "Cancelada", anything else (none included) "Desconhecido". Only
// "Autorizado" is shown as authorised.
QString nfceStatusText(std::optional<qint64> situacao);

// Whether the note may be printed and handed over: authorised (3) or issued in contingency (2).
bool isNfceIssued(const NotaFiscal &note);

// The note's date and time of departure as "dd/MM/yy HH:mm" (dataEntSai read as a date-time,
// horaEntSai as hours and minutes); the raw dataEntSai ("" when absent) when either cannot be read.
QString nfceDateTime(const NotaFiscal &note);

// The note's status information, as the PDF dialog shows it: "status" (nfceStatusText), "message"
// (the web service's return text, when there is one), "protocolo", "protocoloDataHora"
// (nfceDateTime) and "chaveAcesso" ("" when absent).
QMap<QString, QString> nfceStatusInfo(const NotaFiscal &note);

// Throws "show-NFC-e não autorizada: " followed by the web service's return text unless the note
// is issued (no note: an empty return text).
void requireIssuedNote(const std::optional<NotaFiscal> &note);

// The recipient's document as typed, with its mask: empty passes; fewer than 14 characters, or a
// complete CPF (14) that is not valid, throws "show-CPF inválido"; a longer text that is not a
// valid CNPJ throws "show-CNPJ inválido".
void checkRecipientDocument(const QString &document);

} // namespace vn
