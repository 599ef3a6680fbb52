// Fiscal notes (NFC-e): look-up, generation, series, recipient, authorisation and the DANFE.
#include "backoffice/pdf.h"
#include "backoffice/routes.h"

#include <QDate>

namespace backoffice {

namespace {

// The 44-digit access key: state, year and month, issuer, model, series, number, emission type,
// numeric code and the modulo-11 check digit.
QString accessKey(const Json &note, const Json *company, int emissionType)
{
    // The parts are 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits, and the check digit makes 44. Each
    // variable part but the emission type is padded with zeros on the left and then cut to its
    // last digits, so the length holds for short and long values alike. Without a company the
    // issuer part is fourteen zeros.
    QString key = QStringLiteral("11") + QDate::currentDate().toString(QStringLiteral("yyMM"))
        + digitsOf(company ? textOf(*company, "cnpjCpf") : QString())
              .rightJustified(14, u'0')
              .right(14)
        + QStringLiteral("65") + textOf(note, "serieNFe").rightJustified(3, u'0').right(3)
        + digitsOf(textOf(note, "numero")).rightJustified(9, u'0').right(9)
        + QString::number(emissionType)
        + QString::number(intOf(note, "cnf")).rightJustified(8, u'0').right(8);
    int sum = 0;
    int weight = 2;
    // Weights run from the rightmost digit: 2, 3, up to 9, then 2 again. A key ending in 65 starts
    // with 5 * 2 + 6 * 3 = 28.
    for (qsizetype i = key.size() - 1; i >= 0; --i) {
        sum += key.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // A remainder of 3 gives 8. Remainders 0 and 1 would give 11 and 10, which do not fit in one
    // digit, so both become 0.
    const int digit = 11 - sum % 11;
    return key + QString::number(digit >= 10 ? 0 : digit);
}

// Gives a pointer to the stored note, so handlers that write through it change the state directly.
// It is null both for a placeholder that is not a number and for an unknown id, and callers answer
// both with noteNotFound.
Json *noteOf(State &state, const Request &r)
{
    const auto id = r.idParam(QStringLiteral("nota"));
    return id ? State::find(state.notasFiscais, *id) : nullptr;
}

Reply noteNotFound(const Request &r)
{
    // Uses the placeholder's text rather than a parsed id, so the message can also show a value
    // that is not a number.
    return Reply::error(404,
        QStringLiteral("Nota fiscal %1 não encontrada")
            .arg(r.params.value(QStringLiteral("nota"))));
}

// The note as a generated NFC-e of the order: totals, lines and instalments from the order.
Json newNote(State &state, const Json &order, qint64 modelo)
{
    // Builds the note without storing it; the gerarNFe handler appends it to the state. The note
    // number is consumed here, so each call must lead to a stored note or a number is skipped.
    // Amounts, lines and instalments are copied, so later changes to the order do not reach them.
    const qint64 orderId = intOf(order, "id");
    Json note = notaFiscalShape().fill(Json::object());
    const qint64 id = State::nextId(state.notasFiscais);
    note["id"] = id;
    note["empresaId"] = order["empresaId"];
    note["tipoMovimentacaoId"] = 1;
    note["orcamentoId"] = orderId;
    note["naturezaOperacao"] = "VENDA AO CONSUMIDOR";
    note["modelo"] = modelo;
    // The counter moves on after its value is used: 42 gives "000042" and leaves 43. Padding does
    // not cut, so a longer number keeps all its digits; accessKey pads it again to nine.
    note["numero"]
        = QString::number(state.proximoNumeroNota++).rightJustified(6, u'0').toStdString();
    // 1 is the open state: only from here can the note be edited or authorised. authorise moves it
    // to 2 or 3, and the processing mode moves it to 4.
    note["situacao"] = 1;
    note["tipo"] = 1;
    note["dataEmissao"] = nowDateTimeText().toStdString();
    note["finalidade"] = 1;
    note["tipoEmissao"] = 1;
    note["indicadorPresencaConsumidor"] = 1;
    for (const char *key : { "valorDespesas", "valorFrete", "valorSeguro", "valorServicos",
             "baseICMS", "valorICMS", "baseICMSST", "valorICMSST", "basePIS", "valorPIS",
             "baseCOFINS", "valorCOFINS", "totalTributos" })
        note[key] = 0.0;
    note["valorProdutos"] = Amount::fromJson(order["valorProdutos"]).toJson();
    note["valorDesconto"] = Amount::fromJson(order["valorDesconto"]).toJson();
    note["valorNota"] = Amount::fromJson(order["valorLiquido"]).toJson();
    note["valorPago"] = Amount::fromJson(order["valorPago"]).toJson();
    note["valorTroco"] = Amount::fromJson(order["valorTroco"]).toJson();
    note["consumidorFinal"] = true;
    note["destinatarioNome"] = order["clienteNome"];
    note["destinatarioNaoContribuinte"] = true;
    note["tipoImpressao"] = 4;
    // Keeps the value between 10000000 and 99999999 for positive order ids, which is the eight
    // digits accessKey takes. Order 25 gives 10000025.
    note["cnf"] = 10000000 + orderId % 90000000;
    note["manual"] = false;
    note["semPagamento"] = false;
    note["permitirEdicao"] = false;
    Json lines = Json::array();
    qint64 sequence = 0;
    for (const Json *item : state.itemsOf(orderId)) {
        // Skipped before the sequence is raised, so cancelled items leave no gaps in the line
        // numbers.
        if (boolOf(*item, "cancelado"))
            continue;
        const Json *product = state.produto(intOf(*item, "produtoId"));
        // The braces are evaluated left to right, so "sequencia" reads the value already raised in
        // "id". The second line of note 3 gets id 3002 and sequence 2. Line ids stay distinct
        // between notes as long as a note has fewer than 1000 lines. A product that is not found
        // leaves "ncm" null.
        lines.push_back(Json { { "id", id * 1000 + ++sequence }, { "notaFiscalId", id },
            { "produtoId", (*item)["produtoId"] }, { "unidadeId", (*item)["unidadeId"] },
            { "sequencia", sequence }, { "descricao", (*item)["descricao"] },
            { "ncm", product ? (*product)["ncm"] : Json() }, { "cfop", "5102" },
            { "quantidade", (*item)["quantidade"] }, { "valorUnitario", (*item)["valorUnitario"] },
            { "valorBruto", (*item)["valorBruto"] }, { "valorDesconto", (*item)["valorDesconto"] },
            { "valorLiquido", (*item)["valorLiquido"] } });
    }
    Json instalments = Json::array();
    for (const Json *p : state.paymentsOf(orderId)) {
        // An instalment reuses the id of its payment, so it can be traced back to it;
        // "notaFiscalId" ties it to the note.
        instalments.push_back(Json { { "id", intOf(*p, "id") }, { "notaFiscalId", id },
            { "tituloId", (*p)["tituloId"] }, { "sequencia", (*p)["sequencia"] },
            { "dataVencimento", (*p)["vencimento"] }, { "valorInformado", (*p)["valorInformado"] },
            { "valorPago", (*p)["valorPago"] } });
    }
    note["itens"] = lines;
    note["faturas"] = instalments;
    note["reboques"] = Json::array();
    note["documentosReferenciados"] = Json::array();
    return note;
}

// Authorises (or issues in contingency) a note at situacao 1.
void authorise(State &state, Json &note, bool contingency)
{
    // The series must be settled before the access key is built, because "serieNFe" is part of the
    // key. A series already chosen through the PUT route is kept; otherwise the first standard
    // series with modelo 2 is used. If none matches, both fields stay as they were.
    if (note["dFeSerieId"].is_null()) {
        for (const Json &series : state.seriesFiscais) {
            if (intOf(series, "modelo") == 2 && boolOf(series, "padrao")) {
                note["dFeSerieId"] = series["id"];
                note["serieNFe"] = series["serieNFe"];
                break;
            }
        }
    }
    // The result can be null; accessKey allows for that.
    const Json *company = state.empresa(intOf(note, "empresaId", 1));
    // The emission type goes both into the note and into the key, so the same note gets a
    // different key and check digit in contingency.
    const int emissionType = contingency ? 9 : 1;
    note["tipoEmissao"] = emissionType;
    note["chaveAcesso"] = accessKey(note, company, emissionType).toStdString();
    note["dataEntSai"] = QString(todayText() + QStringLiteral("T00:00:00")).toStdString();
    note["horaEntSai"] = nowTimeText().toStdString();
    // A contingency note has no answer from the authority yet, so the protocol fields and "cstat"
    // are cleared. danfeLines relies on situacao 2 to print its contingency heading.
    if (contingency) {
        note["situacao"] = 2;
        note["protocolo"] = nullptr;
        note["protocoloDH"] = nullptr;
        note["cstat"] = nullptr;
        note["retornoWebService"] = "Emitida em contingência off-line";
    } else {
        note["situacao"] = 3;
        // Four fixed digits, two for the year and nine for the note id make 15. Note 7 in a year
        // ending in 26 gives 111226000000007.
        note["protocolo"]
            = QString(QStringLiteral("1112") + QDate::currentDate().toString(QStringLiteral("yy"))
                + QString::number(intOf(note, "id")).rightJustified(9, u'0'))
                  .toStdString();
        note["protocoloDH"] = nowDateTimeText().toStdString();
        note["cstat"] = 100;
        note["retornoWebService"] = "Autorizado o uso da NF-e";
    }
    // Must follow the assignment of "chaveAcesso": get<std::string> throws when the value is not a
    // string.
    note["xmlnfe"] = ("<nfeProc versao=\"4.00\"><chNFe>" + note["chaveAcesso"].get<std::string>()
        + "</chNFe></nfeProc>");
}

// Builds the receipt from top to bottom as styled lines for renderPdf. The total, number, key and
// recipient come from the note, but the item and payment lines are read from the order at the time
// of printing, not from the note's "itens" and "faturas".
QList<PdfLine> danfeLines(State &state, const Json &note)
{
    using S = PdfLine::Style;
    const Json *company = state.empresa(intOf(note, "empresaId", 1));
    QList<PdfLine> lines;
    // Without a company record the receipt simply starts at the first rule.
    if (company) {
        lines.append({ S::Title, textOf(*company, "nomeFantasia"), {} });
        lines.append({ S::Small, textOf(*company, "razaoSocial"), {} });
        lines.append({ S::Small,
            QStringLiteral("CNPJ %1  IE %2")
                .arg(textOf(*company, "cnpjCpf"), textOf(*company, "ieRg")),
            {} });
        lines.append({ S::Small,
            QStringLiteral("%1, %2 - %3 - %4")
                .arg(textOf(*company, "logradouro"), textOf(*company, "numero"),
                    textOf(*company, "bairro"), textOf(*company, "uf")),
            {} });
    }
    lines.append({ S::Rule, {}, {} });
    lines.append({ S::Heading, QStringLiteral("DANFE NFC-e"), {} });
    lines.append({ S::Small,
        QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), {} });
    lines.append({ S::Rule, {}, {} });
    // Same filter as in newNote, so cancelled items are neither listed nor counted.
    std::vector<Json *> items;
    for (Json *item : state.itemsOf(intOf(note, "orcamentoId"))) {
        if (!boolOf(*item, "cancelado"))
            items.push_back(item);
    }
    lines.append(itemLines(items));
    lines.append({ S::Rule, {}, {} });
    // Counts lines, not units: one item with quantity 3 adds 1.
    lines.append(
        { S::Body, QStringLiteral("Qtde. total de itens"), QString::number(items.size()) });
    lines.append({ S::Heading, QStringLiteral("Valor a pagar"),
        money(Amount::fromJson(note["valorNota"])) });
    for (const Json *p : state.paymentsOf(intOf(note, "orcamentoId"))) {
        // A payment whose title is not found still prints its amount, under a general label.
        const Json *title = State::find(state.titulos, intOf(*p, "tituloId"));
        lines.append({ S::Small, title ? textOf(*title, "descricao") : QStringLiteral("PAGAMENTO"),
            money(Amount::fromJson((*p)["valorInformado"])) });
    }
    lines.append({ S::Rule, {}, {} });
    lines.append({ S::Body,
        QStringLiteral("NFC-e nº %1  Série %2")
            .arg(textOf(note, "numero"), textOf(note, "serieNFe")),
        {} });
    lines.append({ S::Small,
        QStringLiteral("Emissão: %1").arg(textOf(note, "dataEmissao").replace(u'T', u' ')), {} });
    if (intOf(note, "situacao") == 2)
        lines.append({ S::Heading, QStringLiteral("EMITIDA EM CONTINGÊNCIA"), {} });
    lines.append(
        { S::Small, QStringLiteral("Consulte pela chave de acesso no portal da SEFAZ"), {} });
    const QString key = textOf(note, "chaveAcesso");
    QString grouped;
    // A 44-digit key becomes eleven groups of four. The last group's trailing space is trimmed off
    // when the line is added.
    for (qsizetype i = 0; i < key.size(); i += 4)
        grouped += key.mid(i, 4) + u' ';
    lines.append({ S::Small, grouped.trimmed(), {} });
    lines.append({ S::Rule, {}, {} });
    // The document number alone decides: a note with a recipient name but no number prints as an
    // unidentified consumer.
    const QString recipient = textOf(note, "destinatarioCNPJCPF");
    lines.append({ S::Small,
        recipient.isEmpty()
            ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")
            : QStringLiteral("CONSUMIDOR %1 - %2").arg(recipient, textOf(note, "destinatarioNome")),
        {} });
    // authorise sets the protocol for a normal authorisation and nulls it in contingency, so the
    // line depends on how the note was issued.
    if (!textOf(note, "protocolo").isEmpty())
        lines.append({ S::Small,
            QStringLiteral("Protocolo de autorização: %1").arg(textOf(note, "protocolo")), {} });
    return lines;
}

} // namespace

// The handlers keep a reference to the state, which must outlive the router. A note passes through
// them in order: gerarNFe creates it, the PUT completes it, autorizar changes its situacao and
// imprimirNFeNFCe prints it.
void addFiscalRoutes(Router &router, State &state)
{
    // B7: every note of the order, cancelled ones included; "numero" is text.
    router.add("GET", QStringLiteral("/fiscal/notafiscal"), [&state](const Request &r) {
        // A missing, empty or non-numeric value gives the same 400, as queryNumber does not tell
        // them apart.
        const auto order = r.queryNumber(u"OrcamentoId");
        if (!order)
            return Reply::error(400, QStringLiteral("Informe o orçamento"));
        return Reply::data(listOf(state.notesOf(*order)));
    });

    // B8: a new note at situacao 1, without a fiscal series yet.
    router.add("POST", QStringLiteral("/vendas/venda/{id}/gerarNFe"), [&state](const Request &r) {
        static const Shape shape = Shape::body("orcamentoId:i! modelo:i operacaoPresencial:b");
        Reply failure;
        // On null, pathOrder has put the reply to send in failure; the shape is passed in so that
        // it can check the body too.
        Json *order = pathOrder(state, r, &failure, "orcamentoId", &shape);
        if (!order)
            return failure;
        const qint64 id = intOf(*order, "id");
        // Looks for active notes only, unlike the GET above, which lists every note of the order.
        // Both this check and the next come before newNote, so a refused request uses up no note
        // number.
        if (state.hasActiveNote(id))
            return Reply::error(
                400, QStringLiteral("O orçamento %1 já possui nota fiscal").arg(id));
        // Amount() is zero, so an order whose product total is zero or negative is refused.
        if (Amount::fromJson((*order)["valorProdutos"]) <= Amount())
            return Reply::error(400, QStringLiteral("O orçamento %1 não possui itens").arg(id));
        state.notasFiscais.push_back(newNote(state, *order, intOf(r.json, "modelo", 2)));
        // Refers to the element just stored and is used only until the reply has copied it. Adding
        // another note in between could leave it dangling.
        const Json &note = state.notasFiscais.back();
        Json registro = Json { { "id", note["id"] }, { "orcamentoId", id },
            { "situacao", "GERADA" }, { "mensagem", "Nota fiscal gerada" } };
        return Reply::data(
            Json::array({ Json { { "notaFiscal", note }, { "registro", registro } } }));
    });

    // B9
    router.add("GET", QStringLiteral("/fiscal/seriefiscal"), [&state](const Request &r) {
        // Each filter applies only when its value is present. A Modelo that is not a number counts
        // as absent and so does not narrow the list.
        const auto model = r.queryNumber(u"Modelo");
        const auto standard = r.queryValue(u"Padrao");
        Json list = Json::array();
        // For Padrao, any value other than "true" in any letter case asks for the series that are
        // not standard; "Padrao=1" does so too.
        for (const Json &s : state.seriesFiscais) {
            if ((!model || intOf(s, "modelo") == *model)
                && (!standard
                    || boolOf(s, "padrao")
                        == (standard->compare(u"true", Qt::CaseInsensitive) == 0)))
                list.push_back(s);
        }
        return Reply::data(list);
    });

    // B10: the recipient (and series, company, print type) of a note not yet authorised.
    router.add("PUT", QStringLiteral("/fiscal/notafiscal/{nota}"), [&state](const Request &r) {
        if (auto bad = badBody(r, notaFiscalShape()))
            return *bad;
        Json *note = noteOf(state, r);
        if (!note)
            return noteNotFound(r);
        // Compared only when the body carries an id; the note is always chosen by the path.
        if (r.json.contains("id") && r.json["id"] != (*note)["id"])
            return Reply::error(400, QStringLiteral("O id do corpo não corresponde ao do caminho"));
        // Once issued, the note's series and company are part of its access key, so changing them
        // would make the two disagree.
        if (intOf(*note, "situacao") != 1)
            return Reply::error(400, QStringLiteral("Somente notas em aberto podem ser alteradas"));
        // Only these keys are copied. Others that pass the shape check, such as amounts, "numero"
        // or "situacao", are ignored without an error.
        for (const char *key :
            { "dFeSerieId", "serieNFe", "empresaId", "tipoImpressao", "destinatarioId",
                "destinatarioNome", "destinatarioCNPJCPF", "destinatarioIE",
                "destinatarioLogradouro", "destinatarioNumero", "destinatarioBairro",
                "destinatarioCEP", "destinatarioUF", "destinatarioCidadeId", "destinatarioTelefone",
                "destinatarioCodigoPais", "destinatarioNaoContribuinte" }) {
            // A missing key keeps the stored value, while an explicit null overwrites it. Setting
            // "dFeSerieId" to null thus lets authorise pick the standard series again.
            if (r.json.contains(key))
                (*note)[key] = r.json[key];
        }
        return Reply::data(Json::array({ *note }));
    });

    // B11: authorised, in contingency, rejected (with or without an error) or still processing, as
    // the fiscal switch says.
    router.add(
        "POST", QStringLiteral("/fiscal/notafiscal/{nota}/autorizar"), [&state](const Request &r) {
            Json *note = noteOf(state, r);
            if (!note)
                return noteNotFound(r);
            // Rejections travel inside "data" of a 200 reply, so a client has to look for the
            // "error" key and cannot go by the HTTP status.
            if (intOf(*note, "situacao") != 1)
                return Reply::data(Json::array(
                    { Json { { "error", "Rejeição: a nota fiscal não está em aberto" } } }));
            // Returns before the note is touched: it stays at situacao 1 and can be sent again.
            if (state.fiscalMode == FiscalMode::Reject)
                return Reply::data(Json::array(
                    { Json { { "error", "Rejeição: 778 - Informado NCM inexistente" } } }));
            // The rejection is written only to the note, and the reply has no "error" key beside
            // it. The situacao stays 1, so the note can still be edited and sent again.
            if (state.fiscalMode == FiscalMode::RejectQuietly) {
                (*note)["cstat"] = 539;
                (*note)["retornoWebService"]
                    = "Rejeição: 539 - Duplicidade de NF-e, com diferença na Chave de Acesso";
            } else if (state.fiscalMode == FiscalMode::Processing) {
                (*note)["situacao"] = 4;
                (*note)["cstat"] = 105;
                (*note)["retornoWebService"] = "Lote em processamento";
            } else {
                authorise(state, *note, state.fiscalMode == FiscalMode::Contingency);
            }
            // Without a reply key the client learns nothing of the outcome here and must read the
            // note again. With one, the updated note is returned under that key, after a quiet
            // rejection as well.
            if (state.authorizeReplyKey.empty())
                return Reply::data(Json::array({ Json { { "mensagem", "Lote processado" } } }));
            return Reply::data(Json::array({ Json { { state.authorizeReplyKey, *note } } }));
        });

    // B12: the DANFE of an authorised (or contingency) note.
    router.add("POST", QStringLiteral("/fiscal/notafiscal/{nota}/imprimirNFeNFCe"),
        [&state](const Request &r) {
            static const Shape shape = Shape::body(
                "empresaId:i tipoGeracaoRelatorio:i configuracao:j impressoraMargemDireita:i "
                "impressoraMargemEsquerda:i impressoraMargemTopo:i");
            if (auto bad = badBody(r, shape))
                return *bad;
            Json *note = noteOf(state, r);
            if (!note)
                return noteNotFound(r);
            const qint64 situacao = intOf(*note, "situacao");
            // Only the two states set by authorise can be printed, 2 for contingency and 3 for
            // authorised; both come with an access key.
            if (situacao != 2 && situacao != 3)
                return Reply::error(400,
                    QStringLiteral("A nota fiscal %1 não está autorizada").arg(intOf(*note, "id")));
            const QByteArray pdf = renderPdf(QStringLiteral("NFCE ") + textOf(*note, "numero"),
                receiptPage(), danfeLines(state, *note));
            // JSON text cannot hold raw PDF bytes, hence base64.
            return Reply::data(
                Json::array({ Json { { "conteudo", pdf.toBase64().toStdString() } } }));
        });
}

} // namespace backoffice
