#pragma once

#include "backoffice/amount.h"
#include "backoffice/shapes.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace backoffice {

// How the fiscal authorisation answers.
enum class FiscalMode {
    Authorize, // situacao 3 with protocol and access key
    Contingency, // situacao 2
    Reject, // {"error": "Rejeição: ..."}
    // The reply carries no error and the note stays at situacao 1: only its retornoWebService
    // and cstat tell the rejection.
    RejectQuietly,
    Processing, // situacao 4, the batch still waiting at the tax authority
};

// The back-office's data, in memory. Every collection is a JSON array of records in the shape
// the server sends them (see shapes.h); orders keep their totals up to date through recompute().
class State
{
public:
    // Replaces everything by seed data. The error in words when a record does not fit its shape
    // (the state is then left empty).
    QString load(const Json &seed);
    static Json readSeedFile(const QString &path, QString *error);

    // Logins
    Json autenticacao
        = Json::object(); // conta, usuarioSupervisor, senhaSupervisor, pessoaSupervisorId
    Json empresas = Json::array();
    Json configuracoes = Json::array();
    Json pessoas = Json::array();
    Json permissoes = Json::array();
    Json contasCorrentes = Json::array();
    Json pessoaContasCorrentes = Json::array();
    Json movimentos = Json::array();
    // Catalogue
    Json gruposProduto = Json::array();
    Json produtos = Json::array();
    Json adicionais = Json::array(); // Adicional + produtoId
    Json codigosBarra
        = Json::array(); // codigo, produtoId, quantidadeReferencia, valorUnitarioReferencia
    Json imagens = Json::array(); // guid, formato ("jpeg" or "png"), cor, texto
    Json cidades = Json::array();
    Json titulos = Json::array();
    Json relatorios = Json::object(); // module name -> [ConfiguracaoRelatorioItem]
    Json seriesFiscais = Json::array();
    // Sales
    Json orcamentos = Json::array();
    Json itens = Json::array();
    Json itensAdicionais
        = Json::array(); // id, orcamentoItemId, adicionalId, quantidade, valorTotal
    Json pagamentos = Json::array();
    Json notasFiscais = Json::array();
    qint64 proximaComanda = 100;
    qint64 proximoNumeroNota = 1;
    QSet<qint64> comandasReservadas;

    // Switches for tests
    FiscalMode fiscalMode = FiscalMode::Authorize;
    std::string authorizeReplyKey = "notaFiscal"; // "notaFiscal", "data" or "" (neither)
    // Off: a table or card close request still locks the order, then fails because the closing
    // report cannot be printed ("relatorio de fechamento não configurado").
    bool closingReportConfigured = true;

    // The record with that id, or null.
    static Json *find(Json &list, qint64 id);
    static const Json *find(const Json &list, qint64 id);
    static qint64 nextId(const Json &list);

    // An order that is not cancelled, or null.
    Json *orcamento(qint64 id);
    Json *pessoa(qint64 id) { return find(pessoas, id); }
    Json *produto(qint64 id) { return find(produtos, id); }
    const Json *empresa(qint64 id) const { return find(empresas, id); }
    // The configuration map of a company, else the first one.
    const Json *configuracao(std::optional<qint64> empresaId) const;

    // A new order from the values given (missing keys null, amounts zero), with its id and guid.
    Json &addOrcamento(const Json &values);
    // The items of an order in sequence order, cancelled ones included.
    std::vector<Json *> itemsOf(qint64 orderId);
    std::vector<Json *> paymentsOf(qint64 orderId);
    std::vector<Json *> notesOf(qint64 orderId);
    // Whether an order has a fiscal note that is not cancelled.
    bool hasActiveNote(qint64 orderId);

    // Computes the items' and the order's amounts from the items, discount, surcharge, service
    // charge and payments.
    void recompute(Json &order);

    // A Pessoa as the server sends it: the login secrets are never sent.
    static Json publicPessoa(const Json &pessoa);
};

// Reading values of stored records.
qint64 intOf(const Json &record, const char *key, qint64 fallback = 0);
QString textOf(const Json &record, const char *key);
bool boolOf(const Json &record, const char *key);
// The whole-number reading of an order's numeroMesa ("007" is 7); none when it is not one.
std::optional<qint64> tableNumberOf(const Json &order);
// "7" -> "007"; longer numbers stay as they are.
QString padTableNumber(qint64 number);

// The local clock in the forms the replies use.
QString todayText(); // YYYY-MM-DD
QString nowDateTimeText(); // YYYY-MM-DDTHH:MM:SS
QString nowTimeText(); // HH:MM:SS
// "2024-05-03 14:07:09.512348" or "...T..." -> "2024-05-03T14:07:09"; other texts unchanged.
QString normaliseDateTime(const QString &text);
// "9:5" -> "09:05"; other texts unchanged.
QString normaliseTime(const QString &text);
// Only the digits of a text ("529.982.247-25" -> "52998224725").
QString digitsOf(const QString &text);
// Upper-cased without accents, for searching.
QString searchKey(const QString &text);

} // namespace backoffice
