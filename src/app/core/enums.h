#pragma once

#include "app/core/enum_info.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Units of measure; a unit's code is its position + 1 (1 un ... 63 vd).
// clang-format off
#define VN_UNIDADE_ENUM(X)                                                                         \
    X(un)                                                                                          \
    X(kg) X(bal) X(band) X(bar) X(bis) X(blc) X(ba) X(bob) X(caps) X(cart) X(cent) X(cj) X(cm)     \
        X(cm2) X(cx) X(cx2) X(cx3) X(cx5) X(cx6) X(cx9) X(cx10) X(cx12) X(cx15) X(cx20) X(cx25)    \
            X(cx50) X(cx100) X(disp) X(dz) X(embal) X(fd) X(folha) X(fra) X(gl) X(gf) X(gr) X(jg)  \
                X(amp) X(kit) X(lta) X(lit) X(m) X(m2) X(m3) X(milhei) X(ml) X(mwh) X(pct) X(plt)  \
                    X(pares) X(pc) X(amigo) X(k) X(resma) X(rolo) X(sc) X(scl) X(tb) X(tq) X(ton)  \
                        X(vasil) X(vd)
// clang-format on

namespace vn {

VN_NAMED_ENUM(UnidadeEnum, VN_UNIDADE_ENUM)

// States of a fiscal note; code = position + 1.
// clang-format off
#define VN_NOTA_FISCAL_SITUACAO(X)                                                                 \
    X(aberto) X(contingencia) X(autorizado) X(processando) X(cancelado)
// clang-format on
VN_NAMED_ENUM(NotaFiscalSituacao, VN_NOTA_FISCAL_SITUACAO)

// Kinds of payment title; code = position + 1.
// clang-format off
#define VN_TITULO_TIPO_TITULO(X)                                                                   \
    X(dinheiro)                                                                                    \
    X(cheque) X(cartaocredito) X(cartaodebito) X(creditoloja) X(valealimentacao) X(valerefeicao)   \
        X(valepresente) X(valecombustivel) X(duplicatamercantil) X(boletobancario) X(sempagamento) \
            X(outro) X(depositobancario) X(pagamentoinstantaneopix) X(transferenciabancaria)       \
                X(programadefidelidade) X(valecredito) X(pagamentoPosterior)
// clang-format on
VN_NAMED_ENUM(TituloTipoTitulo, VN_TITULO_TIPO_TITULO)

// Customer-search modes (no code).
#define VN_SEARCH_TYPE(X) X(name) X(cpf) X(id)
VN_NAMED_ENUM(SearchType, VN_SEARCH_TYPE)

// States of a table or card slot (no code). Labels and colours belong to the tables module.
#define VN_TABLE_STATUS(X) X(open) X(busy) X(closing) X(closed)
VN_NAMED_ENUM(TableStatus, VN_TABLE_STATUS)

// Sale modules enabled by the server configuration.
#define VN_MODULES(X) X(fastCash) X(table) X(card) X(ticket)
VN_NAMED_ENUM(Modules, VN_MODULES)

// The display text of a unit: its name in upper case ("KG").
QString displayText(UnidadeEnum unit);

// `UnidadeEnum.fromId`: the display text of the unit with this code; none for none and for any
// code outside 1 to 63. Written fromId<UnidadeEnum>(code).
template<typename E> std::optional<QString> fromId(std::optional<int> code);
template<> std::optional<QString> fromId<UnidadeEnum>(std::optional<int> code);

// An insertion-ordered map from an integer code to a label.
class CodeLabels
{
public:
    using Entry = std::pair<int, QString>;
    CodeLabels(std::initializer_list<Entry> entries) : m_entries(entries) { }

    std::optional<QString> value(int code) const;
    bool contains(int code) const { return value(code).has_value(); }
    const QList<Entry> &entries() const { return m_entries; }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    QList<Entry> m_entries;
};

// Order-type labels, in this order: 5 table, 6 ticket, 2 counter sale, 4 card.
inline const vn::CodeLabels kTypeDescription {
    { 5, QStringLiteral("Mesa") },
    { 6, QStringLiteral("Ficha") },
    { 2, QStringLiteral("Balcão") },
    { 4, QStringLiteral("Comanda") },
};

} // namespace vn
