/*
 * Fetches report settings and rendered report documents, and turns the server's JSON replies into
 * typed values. Both requests end in a checking step, settingsOf or documentOf, which throws a
 * type error on a value of the wrong kind. They differ in failure: getReportConfigs swallows it
 * and answers with an empty list, while generateReport lets it reach the caller.
 */
#include "app/data/report_repository.h"

#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/query_value.h"
#include "shared/store/box_json.h"

#include <QDebug>

namespace vn {

namespace {

// The type error of a reply value of the wrong kind.
vn::TypeError kindError(const vn::Json &value, const QString &expected)
{
    return vn::TypeError(QStringLiteral("type '") + vn::detail::payloadKindName(value)
        + QStringLiteral("' is not a subtype of type '") + expected + u'\'');
}

// Reads the first reply element and ignores later ones. An empty reply or a missing or null
// "relatorios" means no settings; one element of the wrong kind discards the whole list, since the
// throw leaves before the return.
QList<ConfiguracaoRelatorioItem> settingsOf(const QList<vn::Json> &reply)
{
    QList<ConfiguracaoRelatorioItem> settings;
    if (reply.isEmpty())
        return settings;
    const vn::Json &item = reply.first();
    if (!item.is_object())
        throw kindError(item, QStringLiteral("Map<String, dynamic>"));
    const auto reports = item.find("relatorios");
    if (reports == item.end() || reports->is_null())
        return settings;
    if (!reports->is_array())
        throw kindError(*reports, QStringLiteral("List<dynamic>?"));
    for (const vn::Json &element : *reports) {
        if (!element.is_object())
            throw kindError(element, QStringLiteral("Map<String, dynamic>"));
        settings.append(ConfiguracaoRelatorioItem::fromJson(element));
    }
    return settings;
}

} // namespace

QByteArray ReportRepository::documentOf(const vn::Json &item)
{
    if (!item.is_object())
        throw kindError(item, QStringLiteral("Map<String, dynamic>"));
    const auto it = item.find("conteudo");
    // A missing "conteudo" becomes a null value, so it fails the string check below like an
    // explicit null.
    const vn::Json content = it == item.end() ? vn::Json() : *it;
    if (!content.is_string())
        throw kindError(content, QStringLiteral("String"));
    // Without the abort flag Qt skips invalid characters and would return damaged bytes instead of
    // an error.
    const auto decoded
        = QByteArray::fromBase64Encoding(QByteArray::fromStdString(content.get<std::string>()),
            QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw vn::FormatError(QStringLiteral("FormatError: Invalid Base64 content"));
    return *decoded;
}

QCoro::Task<QList<ConfiguracaoRelatorioItem>> ReportRepository::getReportConfigs(QString module)
{
    const EndPoint endPoint(
        QStringLiteral("/relatorios/configuracaorelatorio?Modulo=") + vn::queryValue(module));
    // The try covers both the request and the parsing, so a malformed reply is also logged as
    // having no configurations.
    try {
        co_return settingsOf(co_await endPoint.get());
    } catch (...) { }
    qDebug().noquote() << QStringLiteral("[getReportConfigs]>> ") + module
            + QStringLiteral(" not have configurations");
    co_return QList<ConfiguracaoRelatorioItem>();
}

QCoro::Task<std::optional<QByteArray>> ReportRepository::generateReport(
    QString codigoRelatorio, vn::Json parametros)
{
    const vn::BoxValue company = co_await Memory1::read(Keys::companyId);
    vn::Json body = vn::Json::object();
    body["empresaId"] = vn::boxValueToJson(company);
    body["codigoRelatorio"] = codigoRelatorio;
    body["tipoGeracaoRelatorio"] = 1;
    body["parametros"] = std::move(parametros);
    // "tipoGeracaoRelatorio" goes out twice, here and at the top level; keep the two equal.
    body["configuracao"] = vn::Json { { "id", 1 }, { "tipoGeracaoRelatorio", 1 } };

    // A named object: a braced temporary passed to a coroutine inside co_await is destroyed twice
    // by GCC 12.
    const VRequestOptions<vn::Json> options { .body = std::move(body), .ignoreResponse = false };
    const QList<vn::Json> reply
        = co_await EndPoint(QStringLiteral("/relatorios/relatorio/gerarRelatorio")).post(options);
    // A null "data" comes as a list of one null: not a report, a type error.
    if (reply.isEmpty())
        co_return std::nullopt;
    co_return documentOf(reply.first());
}

} // namespace vn
