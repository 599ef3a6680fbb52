// Report settings and order reports, drawn here as PDF and sent as Base64.
#include "backoffice/pdf.h"
#include "backoffice/routes.h"

namespace backoffice {

namespace {

// This code is special twice in gerarRelatorio: it is accepted without a setting, and it is
// printed on receipt paper where other codes get A4.
const QString kThermalReport = QStringLiteral("Pedido.PED0001");

// The labels are UTF-8 bytes, so the caller converts them with fromUtf8 to keep the accents.
// Numbers without a case of their own become PEDIDO.
const char *kindLabel(qint64 tipoPedido)
{
    switch (tipoPedido) {
    case 2:
        return "BALCÃO";
    case 4:
        return "COMANDA";
    case 5:
        return "MESA";
    case 6:
        return "FICHA";
    default:
        return "PEDIDO";
    }
}

// The report setting with that code in any module, or null.
const Json *reportSetting(const State &state, const QString &code)
{
    // The first setting with the code wins, in whichever module it stands. The pointer leads into
    // state.relatorios, so it is good only while that data is left unchanged.
    for (const auto &[module, list] : state.relatorios.items()) {
        for (const Json &setting : list) {
            if (textOf(setting, "codigoRelatorio") == code)
                return &setting;
        }
    }
    return nullptr;
}

// Builds the document from top to bottom as lines for renderPdf: company, order heading, items,
// totals, payments and the closing note. It only reads stored amounts and recalculates nothing, so
// the order has to be up to date before the call.
QList<PdfLine> orderReportLines(
    State &state, const QString &code, const QString &description, const Json &order)
{
    using S = PdfLine::Style;
    const qint64 id = intOf(order, "id");
    // An order without empresaId is taken as company 1. If the company is not found, the title
    // falls back to a fixed name and the two lines with its details are left out.
    const Json *company = state.empresa(intOf(order, "empresaId", 1));
    QList<PdfLine> lines;
    lines.append({ S::Title,
        company ? textOf(*company, "nomeFantasia") : QStringLiteral("VATRO NESTO"), {} });
    if (company) {
        lines.append({ S::Small, textOf(*company, "razaoSocial"), {} });
        lines.append({ S::Small, QStringLiteral("CNPJ ") + textOf(*company, "cnpjCpf"), {} });
    }
    lines.append({ S::Rule, {}, {} });
    lines.append({ S::Heading, description.toUpper(), {} });
    lines.append({ S::Body, QStringLiteral("PEDIDO %1").arg(id), code });
    const qint64 kind = intOf(order, "tipoPedido");
    // Kind 2 gets no such line. Others show label and number, for instance "MESA 12", with 0 when
    // the order has no number.
    if (kind != 2)
        lines.append({ S::Body,
            QStringLiteral("%1 %2")
                .arg(QString::fromUtf8(kindLabel(kind)))
                .arg(tableNumberOf(order).value_or(0)),
            {} });
    // Only the separator changes: "2030-05-31T10:20:00" prints as "2030-05-31 10:20:00".
    lines.append({ S::Body,
        QStringLiteral("Emissão: %1").arg(textOf(order, "dataEmissao").replace(u'T', u' ')), {} });
    lines.append({ S::Body, QStringLiteral("Cliente: %1").arg(textOf(order, "clienteNome")), {} });
    lines.append({ S::Rule, {}, {} });
    lines.append(itemLines(state.itemsOf(id)));
    lines.append({ S::Rule, {}, {} });
    // The order is const, and indexing a const object by an absent key is not allowed, so value()
    // supplies null for a field that is missing.
    const auto amount = [&order](const char *key) {
        return Amount::fromJson(order.value(key, Json()));
    };
    lines.append({ S::Body, QStringLiteral("Produtos"), money(amount("valorProdutos")) });
    // Discount, surcharge and service charge appear only when above zero, while products and total
    // are printed regardless.
    if (amount("valorDesconto") > Amount())
        lines.append({ S::Body, QStringLiteral("Desconto"), money(amount("valorDesconto")) });
    if (amount("valorAcrescimo") > Amount())
        lines.append({ S::Body, QStringLiteral("Acréscimo"), money(amount("valorAcrescimo")) });
    if (amount("taxaServico") > Amount())
        lines.append({ S::Body, QStringLiteral("Taxa de serviço"), money(amount("taxaServico")) });
    lines.append({ S::Heading, QStringLiteral("TOTAL"), money(amount("valorLiquido")) });
    const auto payments = state.paymentsOf(id);
    if (!payments.empty()) {
        lines.append({ S::Gap, {}, {} });
        for (const Json *p : payments) {
            // The title is looked up without a test for inativo, so old payments keep the
            // description of a title since deactivated. One no longer found prints as PAGAMENTO.
            // The amount shown is valorInformado, not valorPago.
            const Json *title = State::find(state.titulos, intOf(*p, "tituloId"));
            lines.append(
                { S::Small, title ? textOf(*title, "descricao") : QStringLiteral("PAGAMENTO"),
                    money(Amount::fromJson((*p)["valorInformado"])) });
        }
    }
    lines.append({ S::Gap, {}, {} });
    lines.append({ S::Small, QStringLiteral("Documento sem valor fiscal"), {} });
    return lines;
}

} // namespace

void addReportRoutes(Router &router, State &state)
{
    // R1: {"data": [{"modulo", "relatorios": [...]}]}, [] for a module without settings.
    router.add(
        "GET", QStringLiteral("/relatorios/configuracaorelatorio"), [&state](const Request &r) {
            // A missing Modulo becomes an empty name and is compared like any other. Case is
            // ignored in the search, and the reply gives the name as stored, not as typed.
            const QString module = r.queryValue(u"Modulo").value_or(QString());
            for (const auto &[name, list] : state.relatorios.items()) {
                if (QString::fromStdString(name).compare(module, Qt::CaseInsensitive) == 0)
                    return Reply::data(
                        Json::array({ Json { { "modulo", name }, { "relatorios", list } } }));
            }
            return Reply::data(Json::array());
        });

    // R2: parameter "id" is the order; an optional "paginas" asks for at least that many pages.
    router.add(
        "POST", QStringLiteral("/relatorios/relatorio/gerarRelatorio"), [&state](const Request &r) {
            static const Shape shape
                = Shape::body("empresaId:i codigoRelatorio:t! tipoGeracaoRelatorio:i parametros:a! "
                              "configuracao:j");
            // Describes one entry of parametros; the loop below checks each entry against it, and
            // one bad entry refuses the whole request.
            static const Shape parameterShape = Shape::body("nome:t! valor:t!");
            if (auto bad = badBody(r, shape))
                return *bad;
            const QString code = textOf(r.json, "codigoRelatorio");
            const Json *setting = reportSetting(state, code);
            // A code without a setting is refused here, except for the thermal report, which later
            // takes "Pedido" as its description.
            if (!setting && code != kThermalReport)
                return Reply::error(404, QStringLiteral("Relatório %1 não configurado").arg(code));
            std::optional<qint64> orderId;
            int pages = 1;
            for (const Json &p : r.json["parametros"]) {
                const QString problem = parameterShape.check(p);
                if (!problem.isEmpty())
                    return Reply::error(
                        400, QStringLiteral("Requisição inválida: parametros: ") + problem);
                bool ok = false;
                // A value that is not a whole number leaves ok false and the parameter is then
                // ignored, as are unknown names. If a name comes twice, the last readable value
                // counts. For paginas, 0 becomes 1 and 500 becomes 50.
                const qint64 value = textOf(p, "valor").toLongLong(&ok);
                if (textOf(p, "nome") == u"id" && ok)
                    orderId = value;
                else if (textOf(p, "nome") == u"paginas" && ok)
                    pages = int(std::clamp<qint64>(value, 1, 50));
            }
            const Json *order = orderId ? state.orcamento(*orderId) : nullptr;
            // Covers both an id that was never given and one that matches no order; the reply
            // shows the number, or "(sem id)" when there is none.
            if (!order)
                return orderNotFound(
                    orderId ? QString::number(*orderId) : QStringLiteral("(sem id)"));
            const QString description
                = setting ? textOf(*setting, "descricaoRelatorio") : QStringLiteral("Pedido");
            // The report code also serves as the PDF's title. The page count is only a minimum, so
            // a long order still takes as many pages as its lines need.
            const QByteArray pdf
                = renderPdf(code, code == kThermalReport ? receiptPage() : a4Page(),
                    orderReportLines(state, code, description, *order), pages);
            // JSON cannot carry raw bytes, so the PDF travels as Base64 text in conteudo.
            return Reply::data(
                Json::array({ Json { { "conteudo", pdf.toBase64().toStdString() } } }));
        });
}

} // namespace backoffice
