#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace backoffice {

using Json = nlohmann::ordered_json;

// The JSON form of a record or of a request body: its keys in order, each with a kind.
//
// Written as text, one field per word: "key:kind[!][*]". Kinds: i integer, r any number,
// t text, b boolean, j object, a array, o anything. "!" forbids null. "*" lets a body leave the
// key out (record shapes let every key be left out).
class Shape
{
public:
    enum class Kind { Integer, Number, Text, Boolean, Object, Array, Any };
    struct Field
    {
        std::string key;
        Kind kind = Kind::Any;
        bool nonNull = false;
        bool optional = false;
    };

    // A record: every key may be missing; unknown keys are refused by check().
    static Shape record(std::string_view layout);
    // A request body: every key must be present unless marked "*"; unknown keys are refused.
    static Shape body(std::string_view layout);

    const std::vector<Field> &fields() const { return m_fields; }
    bool has(const std::string &key) const;

    // The first way in which the value does not fit the shape, in words; empty when it fits.
    QString check(const Json &value) const;
    // Every key of the shape in order, taking its value from values (null when missing).
    // Keys of values that the shape does not know are dropped.
    Json fill(const Json &values) const;

private:
    Shape(std::string_view layout, bool allOptional);
    std::vector<Field> m_fields;
};

// The records the back-office sends, in their field order.
const Shape &orcamentoShape();
const Shape &orcamentoItemShape();
const Shape &orcamentoPagShape();
const Shape &adicionalShape();
const Shape &pessoaShape();
const Shape &produtoShape();
const Shape &produtoGrupoShape();
const Shape &empresaShape();
const Shape &contaCorrenteShape();
const Shape &pessoaContaCorrenteShape();
const Shape &grupoUsuarioPermissaoShape();
const Shape &cidadeShape();
const Shape &movimentoShape();
const Shape &tituloShape();
const Shape &configuracaoRelatorioItemShape();
const Shape &notaFiscalShape();

} // namespace backoffice
