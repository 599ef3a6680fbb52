/*
 * Turns short text layouts such as "id:i descricao:t" into lists of fields, and uses them to check
 * JSON objects and to build complete ones. The constructor parses a layout once; check then
 * returns the first problem as a Portuguese message, or an empty string when the value fits, and
 * fill gives an object with each declared key. The functions at the end each keep one record
 * layout, in which no field is required and null is accepted.
 */
#include "backoffice/shapes.h"

#include <QStringList>

#include <sstream>

namespace backoffice {

namespace {

// Names the kind for the message of check. The texts are UTF-8, as in "número", so the caller must
// decode them as such. The last return covers a value outside the enum.
const char *kindName(Shape::Kind kind)
{
    switch (kind) {
    case Shape::Kind::Integer:
        return "inteiro";
    case Shape::Kind::Number:
        return "número";
    case Shape::Kind::Text:
        return "texto";
    case Shape::Kind::Boolean:
        return "booleano";
    case Shape::Kind::Object:
        return "objeto";
    case Shape::Kind::Array:
        return "lista";
    case Shape::Kind::Any:
        return "valor";
    }
    return "valor";
}

// Integer looks at how the number was written, not at its value: 2 fits, 2.0 does not. Number
// takes both. Null is not handled here, because check deals with it before calling.
bool fits(const Json &value, Shape::Kind kind)
{
    switch (kind) {
    case Shape::Kind::Integer:
        return value.is_number_integer();
    case Shape::Kind::Number:
        return value.is_number();
    case Shape::Kind::Text:
        return value.is_string();
    case Shape::Kind::Boolean:
        return value.is_boolean();
    case Shape::Kind::Object:
        return value.is_object();
    case Shape::Kind::Array:
        return value.is_array();
    case Shape::Kind::Any:
        return true;
    }
    return false;
}

// A letter without a case of its own gives Any, so its field takes a value of whatever type. The
// 'o' used in some layouts below works this way, while a JSON object is asked for with 'j'.
Shape::Kind kindOf(char letter)
{
    switch (letter) {
    case 'i':
        return Shape::Kind::Integer;
    case 'r':
        return Shape::Kind::Number;
    case 't':
        return Shape::Kind::Text;
    case 'b':
        return Shape::Kind::Boolean;
    case 'j':
        return Shape::Kind::Object;
    case 'a':
        return Shape::Kind::Array;
    default:
        return Shape::Kind::Any;
    }
}

} // namespace

// Each word is a key, then optionally a colon, a kind letter and flags: "nome:t!*" is a text that
// may be absent but not null. The kind must come first after the colon, while '!' and '*' may
// stand in either order. With allOptional set, '*' makes no difference.
Shape::Shape(std::string_view layout, bool allOptional)
{
    std::istringstream words { std::string(layout) };
    std::string word;
    // Words are split at any run of spaces, so the spacing of a layout is free.
    while (words >> word) {
        Field field;
        const auto colon = word.find(':');
        field.key = word.substr(0, colon);
        // A word without a colon has no flags: its kind is Any, null is accepted, and it is
        // required unless allOptional is set.
        const std::string flags
            = colon == std::string::npos ? std::string() : word.substr(colon + 1);
        field.kind = flags.empty() ? Kind::Any : kindOf(flags.front());
        field.nonNull = flags.find('!') != std::string::npos;
        field.optional = allOptional || flags.find('*') != std::string::npos;
        m_fields.push_back(std::move(field));
    }
}

// For stored records: an absent field passes check, but a wrong type or an unknown key still
// fails.
Shape Shape::record(std::string_view layout)
{
    return Shape(layout, true);
}

// For request bodies: each field must be present unless its word carries '*'.
Shape Shape::body(std::string_view layout)
{
    return Shape(layout, false);
}

// A linear search, which check repeats for each key of the value; the layouts are short enough for
// that.
bool Shape::has(const std::string &key) const
{
    for (const Field &f : m_fields) {
        if (f.key == key)
            return true;
    }
    return false;
}

// Declared fields are checked first, in layout order, and unknown keys last, so only the first
// problem is reported. For "id:i! nome:t*", {} gives 'campo "id" ausente', {"id": null} gives
// 'campo "id" não pode ser nulo', {"id": "1"} gives 'campo "id" deve ser inteiro', and {"id": 1,
// "x": 2} gives 'campo desconhecido "x"'.
QString Shape::check(const Json &value) const
{
    if (!value.is_object())
        return QStringLiteral("o corpo deve ser um objeto JSON");
    for (const Field &f : m_fields) {
        const QString key = QString::fromStdString(f.key);
        const auto it = value.find(f.key);
        if (it == value.end()) {
            if (!f.optional)
                return QStringLiteral("campo \"%1\" ausente").arg(key);
            continue;
        }
        if (it->is_null()) {
            if (f.nonNull)
                return QStringLiteral("campo \"%1\" não pode ser nulo").arg(key);
            // A permitted null fits whatever the kind is, so the type test is skipped.
            continue;
        }
        if (!fits(*it, f.kind))
            return QStringLiteral("campo \"%1\" deve ser %2")
                .arg(key, QString::fromUtf8(kindName(f.kind)));
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!has(it.key()))
            return QStringLiteral("campo desconhecido \"%1\"")
                .arg(QString::fromStdString(it.key()));
    }
    return {};
}

// Keys outside the layout are left out and missing ones become null: with "id:i nome:t", {"id": 7,
// "x": 1} turns into {"id": 7, "nome": null}. Types are not checked, and a value that is not an
// object gives all nulls.
Json Shape::fill(const Json &values) const
{
    Json out = Json::object();
    for (const Field &f : m_fields) {
        const auto it = values.is_object() ? values.find(f.key) : values.end();
        out[f.key] = (values.is_object() && it != values.end()) ? *it : Json();
    }
    return out;
}

// Parsed on the first call and kept for the life of the program, like the other layouts below, so
// callers may hold the reference. numeroMesa is text: a table sent as the number 7 is refused, "7"
// is accepted.
const Shape &orcamentoShape()
{
    // The pieces are joined by the compiler, so each one but the last must end in a space. Without
    // it, "horaEmissao:t" and "dataFaturamento:t" would become one word: horaEmissao would still
    // be text, but dataFaturamento would be lost and then refused as unknown.
    static const Shape s = Shape::record(
        "id:i empresaId:i clienteId:i vendedorId:i faturadorId:i dataEmissao:t horaEmissao:t "
        "dataFaturamento:t horaFaturamento:t valorProdutos:r valorServicos:r percentualDesconto:r "
        "valorDesconto:r descontoItens:r percentualAcrescimo:r valorAcrescimo:r valorBruto:r "
        "valorLiquido:r valorPago:r valorIcmsSt:r entregaLogradouro:t entregaNumero:t "
        "entregaBairro:t entregaComplemento:t entregaUF:t entregaCidadeId:i situacao:i "
        "clienteSemCadastro:b clienteNome:t clienteCnpjCpf:t impresso:b numeroMesa:t tipoPedido:i "
        "observacoes:t numeroDocFiscal:t planoPagamentoId:i planoPagamento:t movimentoId:i "
        "tipoMovimentacaoId:i vendaEntrega:b entregaObservacao:t entregaTelefoneCliente:t "
        "situacaoBloqueio:i taxaServico:r percentualTaxaServico:r conferido:b "
        "usuarioFechamentoId:i "
        "valorInformado:r guid:t clienteGuid:t cancelado:b removerTaxaServico:b entregaBairroId:i "
        "valorTaxaEntrega:r romaneioId:i valorTroco:r");
    return s;
}

// Quantities are 'r', so 2 and 1.5 both fit, while sequencia must be written as a whole number.
const Shape &orcamentoItemShape()
{
    static const Shape s = Shape::record(
        "id:i orcamentoId:i sequencia:i produtoId:i unidadeId:i descricao:t valorUnitario:r "
        "valorDesconto:r descontoVenda:r valorAcrescimo:r quantidade:r valorBruto:r valorLiquido:r "
        "precoCusto:r precoCompra:r precoVenda:r impresso:b cancelado:b tipoPreco:t valorIcmsSt:r "
        "qtdeDevolvida:r funcionarioId:i data:t hora:t observacao:t valorPago:r qtdePago:r "
        "qtdeTransferido:r percentualTaxaServico:r valorTaxaServico:r quantidadeSecundaria:r "
        "unidadeSecundariaId:i produtoGradeId:i percentualComissao:r orcamentoGuid:t "
        "orcamentoOrigemId:i valorAdicionais:r percentualComissaoProduto:r "
        "funcionarioCancelamentoId:i quantidadeDevolvida:r quantidadeReservada:r valorInformado:r");
    return s;
}

// vencimento is plain text: check does not look at the form of a date, here or in the other
// layouts.
const Shape &orcamentoPagShape()
{
    static const Shape s = Shape::record(
        "id:i orcamentoId:i sequencia:i vencimento:t valorPago:r valorInformado:r tituloId:i "
        "receberId:i funcionarioId:i valeCreditoId:i orcamentoOrigemId:i bandeiraCartaoId:i "
        "codigoAutCartao:t codigoUnicoPagamentoParcial:t parcelasCartao:i observacoesCartao:t");
    return s;
}

// inativo must be true or false; 0 or 1 does not fit a boolean field.
const Shape &adicionalShape()
{
    static const Shape s = Shape::record("id:i unidadeId:i valorUnitario:r inativo:b descricao:t");
    return s;
}

// A new key on a person has to be added here too, or check refuses the record as having an unknown
// field.
const Shape &pessoaShape()
{
    static const Shape s = Shape::record(
        "id:i cliente:b funcionario:b fornecedor:b razaoSocial:t nomeFantasia:t cnpjCpf:t ieRg:t "
        "inscricaoMunicipal:t contato:t dataNascimento:t estadoCivil:t codigoPais:t "
        "pessoaGrupoId:i "
        "logradouro:t numero:t complemento:t bairro:t cep:t uf:t cidadeId:i telefone:t celular:t "
        "fax:t email:t limiteCredito:r limiteCreditoUtilizado:r limiteCreditoSaldo:r filiacaoMae:t "
        "filiacaoPai:t conjugeNome:t conjugeTelefone:t conjugeCelular:t conjugeLocalTrabalho:t "
        "trabalhoEmpresa:t trabalhoDataAdmissao:t trabalhoRenda:r trabalhoCargo:t usuario:t "
        "senhaVenda:t senhaIdentificacao:t grupoUsuarioId:i naoContribuinteIcms:b "
        "ieProdutorRural:t observacao:t suframa:t reterIssqn:b imagemId:i "
        "funLimiteDescontoAvista:r funLimiteDescontoAprazo:r inativo:b tipoPessoa:i "
        "percentualComissaoVista:r percentualComissaoPrazo:r pessoaRegiaoId:i guid:t imagemGuid:t "
        "criadoEm:t criadoPor:i modificadoEm:t modificadoPor:i bairroId:i inadimplente:b "
        "kmDistancia:r codigoGeral:t modificadoEmHora:t criadoEmHora:t criadoPorUsuario:t "
        "modificadoPorUsuario:t");
    return s;
}

// Codes such as codigoBarra and ncm are text, so the same digits sent as a JSON number are
// refused.
const Shape &produtoShape()
{
    static const Shape s = Shape::record(
        "id:i codigoBarra:t descricao:t estoque:r estoqueMinimo:r estoqueInicial:r dataValidade:t "
        "inativo:b ncm:t cest:t margemLucro:r valorCompra:r percentualCusto:r valorCusto:r "
        "valorVenda:r naoControlarEstoque:b modalidadeBC:i modalidadeBCST:i origem:i cstPisEnt:t "
        "cstPisSai:t aliqPisDif:r cstCofinsEnt:t cstCofinsSai:t aliqCofinsDif:r naoVendavel:b "
        "comissaoVista:r comissaoPrazo:r balancaTeclado:i balancaTecla:i tipoMercadoria:i "
        "tipoEstoque:i percentualMVA:r pesoBruto:r pesoLiquido:r aliquotaInterna:r "
        "balancaCapturaAutomatica:b anpCodigo:t anpDescricao:t estoqueReservado:r "
        "exigirSelecaoTecnico:b naoPermiteDesconto:b descontoMaximo:r atacadoQuantidade:r "
        "atacadoValor:r unidadeId:i balancaId:i fornecedorId:i tributoId:i grupoId:i subgrupoId:i "
        "fabricanteId:i familiaId:i msgFiscalId:i imagemId:i marcaId:i perfilImpressaoId:i "
        "desabilitarTaxaServico:b observacao:t codigoReferencia:t imagemGuid:t "
        "habilitarEstoqueMultiempresa:b producaoAutomatica:b localizacao:t valorTaxaEntrega:r "
        "estoqueEmpresaReferencial:r valorPromocaoReferencial:r token:t codigoGeral:t "
        "percentualGlp:r percentualGnn:r percentualGni:r valorPartida:r aliqAdremIcmsRet:r "
        "naoExibirAplicativosExternos:b exigeEntrega:b");
    return s;
}

// fill on an empty object gives these four keys, all null.
const Shape &produtoGrupoShape()
{
    static const Shape s
        = Shape::record("id:i descricao:t inativo:b naoExibirAplicativosExternos:b");
    return s;
}

const Shape &empresaShape()
{
    static const Shape s = Shape::record(
        "id:i nomeFantasia:t razaoSocial:t cnpjCpf:t ieRg:t inscricaoMunicipal:t "
        "regimeTributario:i "
        "logradouro:t numero:t cep:t bairro:t uf:t cidadeId:i telefone:t celular:t "
        "regimeEspecialTributacao:i cnae:t contadorId:i tipoPessoa:i codigoGeral:t imagemGuid:t");
    return s;
}

// agencia, conta and their check digits are text, while saldo is a number with or without
// decimals.
const Shape &contaCorrenteShape()
{
    static const Shape s = Shape::record(
        "id:i descricao:t tipoConta:i saldo:r banco:t agencia:t agenciaDv:t conta:t contaDv:t "
        "cedente:t cedenteDv:t carteira:t carteiraVariacao:t tipoCarteira:t formaCadastramento:i "
        "ultimoNossoNumero:t diretorioRemessa:t protestarAposVencimento:b diasProtesto:i "
        "layoutRemessa:i boletoJuros:r boletoMulta:r boletoCarencia:i boletoInstrucao:t "
        "boletoLocalPagamento:t boletoAceite:t boletoTipoProtesto:i codigoConvenio:t");
    return s;
}

// As an example, {"id": 1, "pessoaId": "5"} fails with 'campo "pessoaId" deve ser inteiro', and
// {"id": 1} passes.
const Shape &pessoaContaCorrenteShape()
{
    static const Shape s = Shape::record("id:i pessoaId:i contaCorrenteId:i padrao:b");
    return s;
}

// This layout has no "id": fill adds none, and check refuses a record that carries one.
const Shape &grupoUsuarioPermissaoShape()
{
    static const Shape s = Shape::record(
        "grupoUsuarioId:i tipo:t objeto:t alterar:b incluir:b excluir:b liberar:b confirmar:b");
    return s;
}

const Shape &cidadeShape()
{
    static const Shape s = Shape::record("id:i nome:t uf:t codigoIbge:t codigoGeral:t");
    return s;
}

// The closing fields may be absent or null, so a record that has only its opening data passes.
const Shape &movimentoShape()
{
    static const Shape s = Shape::record(
        "id:i dataAbertura:t horaAbertura:t valorAbertura:r dataFechamento:t horaFechamento:t "
        "situacao:i codigoRetaguarda:t totalEntrada:r totalSaida:r saldo:r saldoFisico:r "
        "valorConferencia:r valorDiferenca:r contaCorrenteId:i empresaId:i "
        "funcionarioAberturaId:i funcionarioFechamentoId:i valorFechamento:r");
    return s;
}

// codigoPdv and gerenciadorTef use the letter 'o', so a number, a text or an object passes for
// them.
const Shape &tituloShape()
{
    static const Shape s = Shape::record(
        "id:i descricao:t codigoPdv:o gerenciadorTef:o inativo:b tipoNfe:i contaCorrenteId:i "
        "tipoRecebimento:i tipoTitulo:i exigirEmissaoNFCe:b gerarParcelas:b");
    return s;
}

const Shape &configuracaoRelatorioItemShape()
{
    static const Shape s
        = Shape::record("id:i codigoRelatorio:t copias:i destinoImpressao:i impressoraPadrao:t "
                        "configuracaoRelatorioId:i exibirConfigImpressao:b descricaoRelatorio:t");
    return s;
}

// The list fields are checked only for being lists; their elements are not looked at. empresa and
// destinatario are accepted with any content and are not held against empresaShape or pessoaShape.
// numero is open in the same way, so both 15 and "15" pass.
const Shape &notaFiscalShape()
{
    static const Shape s = Shape::record(
        "id:i empresaId:i dFeSerieId:i tipoMovimentacaoId:i orcamentoId:i naturezaOperacao:t "
        "modelo:i numero:o situacao:i textoSituacaoCor:t tipo:i dataEmissao:t dataEntSai:t "
        "horaEntSai:t finalidade:i tipoEmissao:i indicadorPresencaConsumidor:i valorDesconto:r "
        "valorDespesas:r valorFrete:r valorSeguro:r valorServicos:r valorProdutos:r valorNota:r "
        "valorPago:r valorTroco:r baseICMS:r valorICMS:r baseICMSST:r valorICMSST:r basePIS:r "
        "valorPIS:r baseCOFINS:r valorCOFINS:r totalTributos:r valorICMSDesonerado:r "
        "valorCreditoICMS:r aliquotaCreditoICMS:r consumidorFinal:b destinatarioId:i "
        "destinatarioNome:t destinatarioCNPJCPF:t destinatarioIE:t destinatarioLogradouro:t "
        "destinatarioNumero:t destinatarioBairro:t destinatarioCEP:t destinatarioUF:t "
        "destinatarioCidadeId:i destinatarioTelefone:t destinatarioCodigoPais:t "
        "destinatarioNaoContribuinte:b chaveAcesso:t protocolo:t protocoloDH:t cstat:i "
        "justificativaCancelamento:t protocoloCancelamento:t cancelamentoData:t "
        "cancelamentoHora:t cancelamentoUsuarioId:i modalidadeFrete:i infoContribuinte:t "
        "infoFisco:t retornoWebService:t tipoImpressao:i cnf:i pesoBruto:r pesoLiquido:r "
        "quantidadeVolumes:r valorICMSUFDestino:r valorICMSUFRemetente:r marca:t especie:t "
        "numeracao:t ufEmbarque:t localEmbarque:t localDespacho:t serieNFe:t destinoOperacao:i "
        "transportadoraId:i veiculoPlaca:t veiculoUF:t veiculoRNTRC:t manual:b ufConsumo:t "
        "semPagamento:b cancelamentoUsuarioNome:t destinatarioIdEstrangeiro:t "
        "envioSistemaDominio:b nomeEntrega:t cnpjCpfEntrega:t emailEntrega:t logradouroEntrega:t "
        "numeroEntrega:t bairroEntrega:t ufEntrega:t cidadeEntregaId:i cepEntrega:t paisEntrega:t "
        "complementoEntrega:t telefoneEntrega:t indicadorIntermediador:i permitirEdicao:b "
        "baseIRRF:r valorIRRF:r faturas:a reboques:a itens:a documentosReferenciados:a empresa:o "
        "destinatario:o xmlnfe:t");
    return s;
}

} // namespace backoffice
