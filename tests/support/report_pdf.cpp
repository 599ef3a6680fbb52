/*
 * Requests one report from the back-office over HTTP and decodes the PDF carried as base64 in its
 * JSON reply.
 */
#include "support/report_pdf.h"

namespace vn::test {

QByteArray fetchReportPdf(BackofficeFixture &fixture, const char *code, qint64 orderId, int pages)
{
    using backoffice::Json;
    HttpClient http(fixture.baseUrl());
    const Json parameters
        = Json::array({ Json { { "nome", "id" }, { "valor", std::to_string(orderId) } },
            Json { { "nome", "paginas" }, { "valor", std::to_string(pages) } } });
    // Parameter values travel as text, so order 12 with 3 pages sends id "12" and paginas "3",
    // while empresaId stays a number.
    const Json reply
        = http.post(QStringLiteral("/relatorios/relatorio/gerarRelatorio"),
                  Json { { "empresaId", 1 }, { "codigoRelatorio", code },
                      { "tipoGeracaoRelatorio", 1 }, { "parametros", parameters },
                      { "configuracao", Json { { "id", 1 }, { "tipoGeracaoRelatorio", 1 } } } },
                  fixture.token())
              .json();
    // Anything but a string here, such as null, gives an empty array.
    const Json &content = reply["data"][0]["conteudo"];
    if (!content.is_string())
        return {};
    return QByteArray::fromBase64(QByteArray::fromStdString(content.get<std::string>()));
}

} // namespace vn::test
