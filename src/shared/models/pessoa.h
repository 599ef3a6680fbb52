#pragma once

// A person of the back-office: customer, employee or supplier. It carries the person's
// passwords (`senhaVenda`, `senhaIdentificacao`): never log a person or its JSON.
// Build by field name: Pessoa{ .razaoSocial = name, .telefone = phone }.

#include "shared/json/json.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct Pessoa
{
    std::optional<qint64> id {};
    std::optional<bool> cliente {};
    std::optional<bool> funcionario {};
    std::optional<bool> fornecedor {};
    std::optional<QString> razaoSocial {};
    std::optional<QString> nomeFantasia {};
    std::optional<QString> cnpjCpf {};
    std::optional<QString> ieRg {};
    std::optional<QString> inscricaoMunicipal {};
    std::optional<QString> contato {};
    std::optional<QString> dataNascimento {};
    std::optional<QString> estadoCivil {};
    std::optional<QString> codigoPais {};
    std::optional<qint64> pessoaGrupoId {};
    std::optional<QString> logradouro {};
    std::optional<QString> numero {};
    std::optional<QString> complemento {};
    std::optional<QString> bairro {};
    std::optional<QString> cep {};
    std::optional<QString> uf {};
    std::optional<qint64> cidadeId {};
    std::optional<QString> telefone {};
    std::optional<QString> celular {};
    std::optional<QString> fax {};
    std::optional<QString> email {};
    std::optional<Decimal> limiteCredito {};
    std::optional<Decimal> limiteCreditoUtilizado {};
    std::optional<Decimal> limiteCreditoSaldo {};
    std::optional<QString> filiacaoMae {};
    std::optional<QString> filiacaoPai {};
    std::optional<QString> conjugeNome {};
    std::optional<QString> conjugeTelefone {};
    std::optional<QString> conjugeCelular {};
    std::optional<QString> conjugeLocalTrabalho {};
    std::optional<QString> trabalhoEmpresa {};
    std::optional<QString> trabalhoDataAdmissao {};
    std::optional<Decimal> trabalhoRenda {};
    std::optional<QString> trabalhoCargo {};
    std::optional<QString> usuario {};
    std::optional<QString> senhaVenda {};
    std::optional<QString> senhaIdentificacao {};
    std::optional<qint64> grupoUsuarioId {};
    std::optional<bool> naoContribuinteIcms {};
    std::optional<QString> ieProdutorRural {};
    std::optional<QString> observacao {};
    std::optional<QString> suframa {};
    std::optional<bool> reterIssqn {};
    std::optional<qint64> imagemId {};
    std::optional<Decimal> funLimiteDescontoAvista {};
    std::optional<Decimal> funLimiteDescontoAprazo {};
    std::optional<bool> inativo {};
    std::optional<qint64> tipoPessoa {};
    std::optional<Decimal> percentualComissaoVista {};
    std::optional<Decimal> percentualComissaoPrazo {};
    std::optional<qint64> pessoaRegiaoId {};
    std::optional<QString> guid {};
    std::optional<QString> imagemGuid {};
    std::optional<QString> criadoEm {};
    std::optional<qint64> criadoPor {};
    std::optional<QString> modificadoEm {};
    std::optional<qint64> modificadoPor {};
    std::optional<qint64> bairroId {};
    std::optional<bool> inadimplente {};
    std::optional<Decimal> kmDistancia {};
    std::optional<QString> codigoGeral {};
    std::optional<QString> modificadoEmHora {};
    std::optional<QString> criadoEmHora {};
    std::optional<QString> criadoPorUsuario {};
    std::optional<QString> modificadoPorUsuario {};

    static QString typeName() { return QStringLiteral("Pessoa"); }
    static Pessoa fromJson(const vn::Json &json);
    vn::Json toJson() const;

    // A person with a new recipient identity, as the fiscal-note dialog sets it: the five texts
    // always replace their fields (an empty text too); `uf` and `cidadeId` replace theirs only
    // when given. Every other field, `telefone` among them, is copied.
    Pessoa copyWith(const QString &razaoSocial, const QString &cnpjCpf, const QString &logradouro,
        const QString &numero, const QString &bairro,
        const std::optional<QString> &uf = std::nullopt,
        std::optional<qint64> cidadeId = std::nullopt) const;
};

} // namespace vn
