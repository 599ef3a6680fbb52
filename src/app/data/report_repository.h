#pragma once

#include "shared/json/json.h"
#include "shared/models/pagamento.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace vn {

// Report settings and reports, which the server renders as PDF.
class ReportRepository
{
public:
    ReportRepository() = delete;

    // The report settings of a module ("orcamento", "notafiscal"). Never fails: a failure logs
    // "[getReportConfigs]>> <module> not have configurations" and gives an empty list.
    static QCoro::Task<QList<ConfiguracaoRelatorioItem>> getReportConfigs(QString module);

    // The PDF of a report for the stored company (Keys::companyId, null when unset).
    // `parametros` is the list of {"nome": name, "valor": text} objects, such as
    // [{"nome": "id", "valor": "1004"}]. None when the reply holds nothing; a failed request
    // throws the request layer's error, a missing "conteudo" or one that is not Base64 a vn::Error.
    static QCoro::Task<std::optional<QByteArray>> generateReport(
        QString codigoRelatorio, vn::Json parametros);

    // The bytes of a rendered document: the Base64 text "conteudo" of a reply element, decoded.
    // Throws vn::Error when the element is not an object, has no "conteudo" text, or the text is
    // not Base64.
    static QByteArray documentOf(const vn::Json &item);
};

} // namespace vn
