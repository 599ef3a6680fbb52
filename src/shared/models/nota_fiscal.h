/*
 * Models a fiscal note as plain data: one header struct that owns four lists of row structs.
 * Single values are optional, so unset differs from zero, false or empty text, and the structs
 * neither validate nor compute anything. Each struct reads itself from JSON with a static fromJson
 * and writes itself with toJson. To alter a few header values without touching the original, fill
 * a Changes and pass it to copyWith; other members are public and can be set directly on the
 * result.
 */
#pragma once

// The fiscal note (NF-e / NFC-e) with its lines, instalments, trailers and referenced documents.
// Keys keep their exact case: the header writes tax names in capitals (baseICMS, valorICMSST),
// the lines in mixed case (baseIcms, valorIcmsSt). A null list and an empty list are distinct.
// `numero`, `empresa` and `destinatario` are open values, held and written back as they came.

#include "shared/json/json.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

// One line of a note (list `itens`).
struct NotaFiscalItem
{
    std::optional<qint64> id {};
    // A plain number that is not tied to the NotaFiscal owning the list. Moving or copying a line
    // into another note leaves it as it was.
    std::optional<qint64> notaFiscalId {};
    std::optional<qint64> produtoId {};
    std::optional<qint64> unidadeId {};
    std::optional<qint64> sequencia {};
    std::optional<QString> codigoBarra {};
    std::optional<QString> descricao {};
    std::optional<Decimal> valorUnitario {};
    std::optional<Decimal> quantidade {};
    // The gross, discount and net values are held side by side and none is derived from the
    // others, so code that changes one must bring the rest into line.
    std::optional<Decimal> valorBruto {};
    std::optional<Decimal> valorDesconto {};
    std::optional<Decimal> valorLiquido {};
    // Codes like this are text because leading zeros count: "01012100" read as a number would
    // become 1012100.
    std::optional<QString> ncm {};
    std::optional<QString> cest {};
    std::optional<qint64> modalidadeBC {};
    std::optional<qint64> modalidadeBCST {};
    std::optional<Decimal> aliquotaInterna {};
    std::optional<Decimal> mva {};
    std::optional<QString> cfop {};
    std::optional<QString> cstIcms {};
    std::optional<Decimal> baseIcms {};
    std::optional<Decimal> reducaoBCIcms {};
    std::optional<Decimal> aliquotaIcms {};
    std::optional<Decimal> valorIcms {};
    std::optional<Decimal> baseIcmsSt {};
    std::optional<Decimal> reducaoBCIcmsSt {};
    std::optional<Decimal> aliquotaIcmsSt {};
    std::optional<Decimal> valorIcmsSt {};
    std::optional<QString> cstPis {};
    std::optional<Decimal> basePis {};
    std::optional<Decimal> aliquotaPis {};
    std::optional<Decimal> valorPis {};
    std::optional<QString> cstCofins {};
    std::optional<Decimal> baseCofins {};
    std::optional<Decimal> aliquotaCofins {};
    std::optional<Decimal> valorCofins {};
    // The note's header has `totalTributos` for its own figure, so the two names do not match even
    // when case is ignored.
    std::optional<Decimal> valorTributos {};
    std::optional<Decimal> percentualCreditoIcms {};
    std::optional<Decimal> valorCreditoIcms {};
    std::optional<Decimal> pesoBruto {};
    std::optional<Decimal> pesoLiquido {};
    std::optional<QString> codigoAnp {};
    std::optional<QString> descricaoAnp {};
    std::optional<qint64> tributoId {};
    std::optional<qint64> tipoMovimentacaoId {};
    std::optional<Decimal> valorOutros {};
    std::optional<qint64> notaFiscalVendaId {};
    std::optional<Decimal> valorFrete {};
    std::optional<Decimal> valorSeguro {};
    std::optional<Decimal> valorIpi {};
    std::optional<Decimal> valorBaseCalculoIpi {};
    std::optional<Decimal> percentualIpi {};
    std::optional<QString> cstIpi {};
    // A number, while `cstIpi` just above is text; an integer keeps no leading zeros, so
    // fixed-width output needs padding.
    std::optional<qint64> codigoEnquadramentoIpi {};
    std::optional<Decimal> percentualGlp {};
    std::optional<Decimal> percentualGnn {};
    std::optional<Decimal> percentualGni {};
    std::optional<Decimal> valorPartida {};
    std::optional<Decimal> aliquotaAdremIcmsRet {};
    std::optional<Decimal> valorIcmsMonoRet {};
    // In this group the lines shorten the names: `valorIcmsUfDest` and `valorIcmsUfRemet` here,
    // `valorICMSUFDestino` and `valorICMSUFRemetente` on the note.
    std::optional<Decimal> baseIcmsUfDest {};
    std::optional<Decimal> percentualUfDest {};
    std::optional<Decimal> aliquotaIcmsUfDest {};
    std::optional<Decimal> aliquotaIcmsInterestadual {};
    std::optional<Decimal> valorIcmsUfDest {};
    std::optional<Decimal> valorIcmsUfRemet {};
    // Holds true, false or nothing. Used directly as a condition, the optional says only that a
    // value is present, so a held false would count as yes.
    std::optional<bool> ocultarAliquotasNf {};

    // The name is a literal and does not follow if the struct is renamed. QStringLiteral builds
    // its data at compile time, so a call does not allocate the text.
    static QString typeName() { return QStringLiteral("NotaFiscalItem"); }
    static NotaFiscalItem fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// One instalment of the note's payment (list `faturas`).
struct NotaFiscalFatura
{
    std::optional<qint64> id {};
    std::optional<qint64> notaFiscalId {};
    std::optional<qint64> tituloId {};
    std::optional<qint64> sequencia {};
    std::optional<QString> numero {};
    // Kept as text, with no date type to fix its format. Comparing two of these as strings gives
    // date order only if both are written year first with padded parts.
    std::optional<QString> dataVencimento {};
    // The informed, paid and original amounts are separate held values; paying part of an
    // instalment does not adjust any of them by itself.
    std::optional<Decimal> valorInformado {};
    std::optional<Decimal> valorPago {};
    std::optional<Decimal> valorDesconto {};
    std::optional<Decimal> valorOutrasDespesas {};
    std::optional<Decimal> valorFrete {};
    std::optional<Decimal> valorSeguro {};
    std::optional<Decimal> valorOriginal {};
    std::optional<qint64> bandeiraCartaoId {};
    std::optional<QString> codigoAutCartao {};

    static QString typeName() { return QStringLiteral("NotaFiscalFatura"); }
    static NotaFiscalFatura fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// One trailer of the vehicle carrying the goods (list `reboques`).
struct NotaFiscalReboque
{
    std::optional<qint64> id {};
    std::optional<qint64> notaFiscalId {};
    std::optional<QString> placa {};
    std::optional<QString> uf {};
    std::optional<QString> rntrc {};

    static QString typeName() { return QStringLiteral("NotaFiscalReboque"); }
    static NotaFiscalReboque fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// One document that the note refers to (list `documentosReferenciados`).
struct NotaFiscalDocRef
{
    std::optional<qint64> id {};
    std::optional<qint64> notaFiscalId {};
    std::optional<qint64> tipo {};
    std::optional<QString> numero {};
    std::optional<QString> serie {};
    // Same type as the note's own `modelo`, so the two can be compared directly, whereas `numero`
    // is text here and open JSON there.
    std::optional<qint64> modelo {};
    std::optional<qint64> emissorTipoDoc {};
    std::optional<QString> emissorCnpjCpf {};
    std::optional<QString> emissorIe {};
    std::optional<QString> uf {};
    std::optional<QString> chaveAcesso {};
    std::optional<QString> dataEmissao {};
    std::optional<QString> numeroRegistroExportacao {};
    // Stands beside `notaFiscalId`, and both are optional, so a row can name a note, a line, both
    // or neither. Test for a value before using it.
    std::optional<qint64> notaFiscalItemId {};

    static QString typeName() { return QStringLiteral("NotaFiscalDocRef"); }
    static NotaFiscalDocRef fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// `situacao`: 1 aberto, 2 contingencia, 3 autorizado, 4 processando, 5 cancelado.
struct NotaFiscal
{
    std::optional<qint64> id {};
    std::optional<qint64> empresaId {};
    // A number, held apart from the text `serieNFe` further down. Neither is derived from the
    // other, so changing the series means setting both.
    std::optional<qint64> dFeSerieId {};
    std::optional<qint64> tipoMovimentacaoId {};
    std::optional<qint64> orcamentoId {};
    std::optional<QString> naturezaOperacao {};
    std::optional<qint64> modelo {};
    // Not wrapped in an optional, unlike the single values around it, so has_value() does not
    // exist here and an absent number has to be recognised through vn::Json itself.
    vn::Json numero {};
    // A plain integer rather than an enum, so the type does not limit it to 1 to 5; a switch over
    // it needs a branch for other values and for null.
    std::optional<qint64> situacao {};
    std::optional<QString> textoSituacaoCor {};
    std::optional<qint64> tipo {};
    std::optional<QString> dataEmissao {};
    // Day and time are two independent texts, so either may be set without the other.
    std::optional<QString> dataEntSai {};
    std::optional<QString> horaEntSai {};
    std::optional<qint64> finalidade {};
    std::optional<qint64> tipoEmissao {};
    std::optional<qint64> indicadorPresencaConsumidor {};
    std::optional<Decimal> valorDesconto {};
    std::optional<Decimal> valorDespesas {};
    std::optional<Decimal> valorFrete {};
    std::optional<Decimal> valorSeguro {};
    std::optional<Decimal> valorServicos {};
    std::optional<Decimal> valorProdutos {};
    // Held as given, not summed from `itens` or from the amounts above, so it has to be set again
    // when those change.
    std::optional<Decimal> valorNota {};
    std::optional<Decimal> valorPago {};
    std::optional<Decimal> valorTroco {};
    std::optional<Decimal> baseICMS {};
    std::optional<Decimal> valorICMS {};
    std::optional<Decimal> baseICMSST {};
    std::optional<Decimal> valorICMSST {};
    std::optional<Decimal> basePIS {};
    std::optional<Decimal> valorPIS {};
    std::optional<Decimal> baseCOFINS {};
    std::optional<Decimal> valorCOFINS {};
    std::optional<Decimal> totalTributos {};
    std::optional<Decimal> valorICMSDesonerado {};
    std::optional<Decimal> valorCreditoICMS {};
    std::optional<Decimal> aliquotaCreditoICMS {};
    std::optional<bool> consumidorFinal {};
    std::optional<qint64> destinatarioId {};
    std::optional<QString> destinatarioNome {};
    std::optional<QString> destinatarioCNPJCPF {};
    std::optional<QString> destinatarioIE {};
    std::optional<QString> destinatarioLogradouro {};
    std::optional<QString> destinatarioNumero {};
    std::optional<QString> destinatarioBairro {};
    std::optional<QString> destinatarioCEP {};
    std::optional<QString> destinatarioUF {};
    std::optional<qint64> destinatarioCidadeId {};
    std::optional<QString> destinatarioTelefone {};
    std::optional<QString> destinatarioCodigoPais {};
    std::optional<bool> destinatarioNaoContribuinte {};
    // Text by necessity: the access key of an NF-e has 44 digits, and a qint64 holds 19 at most.
    std::optional<QString> chaveAcesso {};
    std::optional<QString> protocolo {};
    std::optional<QString> protocoloDH {};
    std::optional<qint64> cstat {};
    std::optional<QString> justificativaCancelamento {};
    std::optional<QString> protocoloCancelamento {};
    std::optional<QString> cancelamentoData {};
    std::optional<QString> cancelamentoHora {};
    std::optional<qint64> cancelamentoUsuarioId {};
    std::optional<qint64> modalidadeFrete {};
    std::optional<QString> infoContribuinte {};
    std::optional<QString> infoFisco {};
    std::optional<QString> retornoWebService {};
    std::optional<qint64> tipoImpressao {};
    // As an integer it carries no leading zeros, so any fixed-width form has to be padded where it
    // is printed.
    std::optional<qint64> cnf {};
    std::optional<Decimal> pesoBruto {};
    std::optional<Decimal> pesoLiquido {};
    std::optional<Decimal> quantidadeVolumes {};
    std::optional<Decimal> valorICMSUFDestino {};
    std::optional<Decimal> valorICMSUFRemetente {};
    std::optional<QString> marca {};
    std::optional<QString> especie {};
    std::optional<QString> numeracao {};
    std::optional<QString> ufEmbarque {};
    std::optional<QString> localEmbarque {};
    std::optional<QString> localDespacho {};
    std::optional<QString> serieNFe {};
    std::optional<qint64> destinoOperacao {};
    std::optional<qint64> transportadoraId {};
    std::optional<QString> veiculoPlaca {};
    std::optional<QString> veiculoUF {};
    std::optional<QString> veiculoRNTRC {};
    std::optional<bool> manual {};
    std::optional<QString> ufConsumo {};
    std::optional<bool> semPagamento {};
    std::optional<QString> cancelamentoUsuarioNome {};
    std::optional<QString> destinatarioIdEstrangeiro {};
    std::optional<bool> envioSistemaDominio {};
    std::optional<QString> nomeEntrega {};
    std::optional<QString> cnpjCpfEntrega {};
    std::optional<QString> emailEntrega {};
    std::optional<QString> logradouroEntrega {};
    std::optional<QString> numeroEntrega {};
    std::optional<QString> bairroEntrega {};
    std::optional<QString> ufEntrega {};
    std::optional<qint64> cidadeEntregaId {};
    std::optional<QString> cepEntrega {};
    std::optional<QString> paisEntrega {};
    std::optional<QString> complementoEntrega {};
    std::optional<QString> telefoneEntrega {};
    std::optional<qint64> indicadorIntermediador {};
    std::optional<bool> permitirEdicao {};
    std::optional<Decimal> baseIRRF {};
    std::optional<Decimal> valorIRRF {};
    // The row structs are declared above because these members name them. Check that a list has a
    // value before reaching into it: dereferencing an empty optional is undefined behaviour, even
    // just to ask for the size.
    std::optional<QList<NotaFiscalFatura>> faturas {};
    std::optional<QList<NotaFiscalReboque>> reboques {};
    std::optional<QList<NotaFiscalItem>> itens {};
    std::optional<QList<NotaFiscalDocRef>> documentosReferenciados {};
    // These two open values exist alongside `empresaId` and the `destinatario...` members, and
    // nothing in the struct keeps them in step.
    vn::Json empresa {};
    vn::Json destinatario {};
    std::optional<QString> xmlnfe {};

    static QString typeName() { return QStringLiteral("NotaFiscal"); }
    static NotaFiscal fromJson(const vn::Json &json);
    vn::Json toJson() const;

    // The values copyWith may replace; name only those that change (in this order):
    //     note.copyWith({ .dFeSerieId = 3, .serieNFe = u"1"_s, .destinatarioNome = name });
    // A value left out (or nullopt) keeps the note's own; the lists and open values are copied.
    struct Changes
    {
        // Each member here repeats the name and type of one in NotaFiscal and relies on a matching
        // replaceIfGiven call in copyWith. The order of declaration is part of the interface,
        // since C++ requires designated initializers to follow it; moving a member can break
        // callers. Adding a constructor would end that syntax too, because the struct would no
        // longer be an aggregate.
        std::optional<qint64> dFeSerieId {};
        std::optional<QString> serieNFe {};
        std::optional<qint64> empresaId {};
        std::optional<qint64> orcamentoId {};
        std::optional<QString> naturezaOperacao {};
        std::optional<Decimal> valorNota {};
        std::optional<qint64> tipoImpressao {};
        std::optional<qint64> destinatarioId {};
        std::optional<QString> destinatarioNome {};
        std::optional<QString> destinatarioCNPJCPF {};
        std::optional<QString> destinatarioIE {};
        std::optional<QString> destinatarioLogradouro {};
        std::optional<QString> destinatarioNumero {};
        std::optional<QString> destinatarioBairro {};
        std::optional<QString> destinatarioUF {};
        std::optional<qint64> destinatarioCidadeId {};
        std::optional<QString> destinatarioTelefone {};
        // Optional so that "set it to false" and "leave it alone" remain different requests.
        std::optional<bool> destinatarioNaoContribuinte {};
    };
    // Const, so the note it is called on stays as it was. The argument has no default; passing
    // `{}` gives an unchanged copy.
    NotaFiscal copyWith(const Changes &changes) const;
};

} // namespace vn
