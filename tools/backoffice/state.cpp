/*
 * Keeps the back-office's records in JSON arrays and derives order totals from them. load() resets
 * the object, replaces the date marks in a copy of the seed, passes the lists through takeList(),
 * and only then normalises items and payments and recomputes the orders, because the totals read
 * those rows. Lookups hand out pointers into the arrays, so a pointer holds only until its array
 * grows. Edits do not trigger recompute(): code that changes an item, a payment or an order's
 * discount, surcharge or service percentage has to call it afterwards.
 */
#include "backoffice/state.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace backoffice {

namespace {

// Seed texts may say "{hoje}" and "{ontem}" for today's and yesterday's date.
void putDates(Json &value, const std::string &today, const std::string &yesterday)
{
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        for (const auto &[mark, date] : { std::pair<std::string, std::string> { "{hoje}", today },
                 std::pair<std::string, std::string> { "{ontem}", yesterday } }) {
            // Searching from the start again after each replacement ends because an inserted date
            // contains no mark itself.
            for (auto at = s.find(mark); at != std::string::npos; at = s.find(mark))
                s.replace(at, mark.size(), date);
        }
        value = s;
    } else if (value.is_structured()) {
        // Iterating an object visits its values, so marks inside keys stay as they are.
        for (auto &child : value)
            putDates(child, today, yesterday);
    }
}

// Null amounts of a new or seeded record become 0.0, as the database would hold them.
void zeroAmounts(Json &record, const Shape &shape)
{
    for (const Shape::Field &f : shape.fields()) {
        // The subscript adds a missing key as null, so an absent amount ends up as 0.0 too.
        // Integer fields keep their null.
        if (f.kind == Shape::Kind::Number && record[f.key].is_null())
            record[f.key] = 0.0;
    }
}

// Takes seed data's list under key, checks each record and stores it in its shape.
QString takeList(const Json &seed, const char *key, Json &into, const Shape *shape,
    std::initializer_list<const char *> extraKeys = {})
{
    into = Json::array();
    // A seed may leave a list out: the collection is then empty and no error is reported.
    if (!seed.contains(key))
        return {};
    const Json &list = seed.at(key);
    if (!list.is_array())
        return QStringLiteral("%1: deve ser uma lista").arg(QString::fromLatin1(key));
    for (size_t i = 0; i < list.size(); ++i) {
        const Json &record = list[i];
        if (!record.is_object())
            return QStringLiteral("%1[%2]: deve ser um objeto")
                .arg(QString::fromLatin1(key))
                .arg(i);
        // Lists without a shape only need to hold objects; their records are stored with whatever
        // keys they have.
        if (!shape) {
            into.push_back(record);
            continue;
        }
        // check() refuses unknown keys, so the extra keys are taken off a copy first. For
        // adicionais this lets produtoId through although the shape does not know it.
        Json checked = record;
        for (const char *extra : extraKeys)
            checked.erase(extra);
        const QString problem = shape->check(checked);
        if (!problem.isEmpty())
            return QStringLiteral("%1[%2]: %3").arg(QString::fromLatin1(key)).arg(i).arg(problem);
        // fill() drops keys outside the shape, so the extras are put back from the untouched
        // record. Skipping this would lose the link from an adicional to its product.
        Json stored = shape->fill(record);
        for (const char *extra : extraKeys) {
            if (record.contains(extra))
                stored[extra] = record.at(extra);
        }
        into.push_back(std::move(stored));
    }
    return {};
}

const Shape &itemAdicionalShape()
{
    static const Shape s
        = Shape::record("id:i orcamentoItemId:i adicionalId:i quantidade:r valorTotal:r");
    return s;
}

} // namespace

Json State::readSeedFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("não foi possível ler %1").arg(path);
        return Json();
    }
    // With exceptions switched off, malformed text gives a discarded value. That is not an object
    // either, so both cases end in the same error below.
    Json seed = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!seed.is_object()) {
        *error = QStringLiteral("%1 não é um objeto JSON").arg(path);
        return Json();
    }
    return seed;
}

// The reset also puts the test switches, the counters and comandasReservadas back to their
// defaults, so set those after loading. The seed must be an object, because value() throws on
// other JSON types.
QString State::load(const Json &seedIn)
{
    *this = State();
    Json seed = seedIn;
    putDates(seed, todayText().toStdString(),
        QDate::currentDate().addDays(-1).toString(Qt::ISODate).toStdString());

    struct ListLayout
    {
        const char *key = nullptr;
        Json *into = nullptr;
        const Shape *shape = nullptr;
        std::initializer_list<const char *> extras;
    };
    // Each row ties a seed key to its member, its shape (null for no check) and the keys allowed
    // beyond the shape. A new collection needs a row here to be loaded.
    const ListLayout lists[] = {
        { "empresas", &empresas, &empresaShape(), {} },
        { "configuracoes", &configuracoes, nullptr, {} },
        { "pessoas", &pessoas, &pessoaShape(), {} },
        { "permissoes", &permissoes, &grupoUsuarioPermissaoShape(), {} },
        { "contasCorrentes", &contasCorrentes, &contaCorrenteShape(), {} },
        { "pessoaContasCorrentes", &pessoaContasCorrentes, &pessoaContaCorrenteShape(), {} },
        { "movimentos", &movimentos, &movimentoShape(), {} },
        { "gruposProduto", &gruposProduto, &produtoGrupoShape(), {} },
        { "produtos", &produtos, &produtoShape(), {} },
        { "adicionais", &adicionais, &adicionalShape(), { "produtoId" } },
        { "codigosBarra", &codigosBarra, nullptr, {} },
        { "imagens", &imagens, nullptr, {} },
        { "cidades", &cidades, &cidadeShape(), {} },
        { "titulos", &titulos, &tituloShape(), {} },
        { "seriesFiscais", &seriesFiscais, nullptr, {} },
        { "orcamentos", &orcamentos, &orcamentoShape(), {} },
        { "itens", &itens, &orcamentoItemShape(), {} },
        { "itensAdicionais", &itensAdicionais, &itemAdicionalShape(), {} },
        { "pagamentos", &pagamentos, &orcamentoPagShape(), {} },
        { "notasFiscais", &notasFiscais, &notaFiscalShape(), {} },
    };
    // The first bad record stops the load. Lists already taken are thrown away, so a failed load
    // leaves no half-filled state.
    for (const ListLayout &layout : lists) {
        QString problem = takeList(seed, layout.key, *layout.into, layout.shape, layout.extras);
        if (!problem.isEmpty()) {
            *this = State();
            return problem;
        }
    }
    autenticacao = seed.value("autenticacao", Json::object());
    relatorios = Json::object();
    // The named copy keeps the object alive while items() is iterated; items() only refers to it.
    const Json reportSettings = seed.value("relatorios", Json::object());
    for (const auto &[module, list] : reportSettings.items()) {
        Json items;
        // Wrapping the module's list in a one-key object lets takeList() check it like a top-level
        // list. Its message then gets the module name in front, as in "module.relatorios[2]: ...".
        const QString problem = takeList(Json { { "relatorios", list } }, "relatorios", items,
            &configuracaoRelatorioItemShape());
        if (!problem.isEmpty()) {
            *this = State();
            return QString::fromStdString(module) + u'.' + problem;
        }
        relatorios[module] = items;
    }
    proximaComanda = seed.value("proximaComanda", qint64(100));
    proximoNumeroNota = seed.value("proximoNumeroNota", qint64(1));

    // Items and payments are prepared before the orders, since recompute() reads them. A missing
    // data or hora becomes an empty text here, not null, because textOf() returns an empty text
    // for it.
    for (Json &item : itens) {
        zeroAmounts(item, orcamentoItemShape());
        item["data"] = normaliseDateTime(textOf(item, "data")).toStdString();
        item["hora"] = normaliseTime(textOf(item, "hora")).toStdString();
    }
    for (Json &payment : pagamentos)
        zeroAmounts(payment, orcamentoPagShape());
    // Derived amounts given in the seed are overwritten, so a seed only needs quantities, prices,
    // discounts, surcharges, the service percentage and payments.
    for (Json &order : orcamentos) {
        zeroAmounts(order, orcamentoShape());
        recompute(order);
    }
    return {};
}

// Returns the first match. JSON numbers compare by value, so the signed id also matches one the
// parser stored as unsigned. A record without an id matches nothing.
Json *State::find(Json &list, qint64 id)
{
    for (Json &record : list) {
        if (record.is_object() && record.value("id", Json()) == Json(id))
            return &record;
    }
    return nullptr;
}

const Json *State::find(const Json &list, qint64 id)
{
    // The cast selects the other overload, which changes nothing; without it this function would
    // call itself forever.
    return find(const_cast<Json &>(list), id);
}

qint64 State::nextId(const Json &list)
{
    // Starting at 0 makes the first id of an empty list 1. Gaps are not filled: ids 1 and 7 give
    // 8.
    qint64 top = 0;
    for (const Json &record : list)
        top = std::max(top, intOf(record, "id"));
    return top + 1;
}

Json *State::orcamento(qint64 id)
{
    Json *order = find(orcamentos, id);
    // A cancelled order stays in orcamentos but is reported as absent, so callers must handle null
    // even for an id they have seen before.
    return order && !boolOf(*order, "cancelado") ? order : nullptr;
}

const Json *State::configuracao(std::optional<qint64> empresaId) const
{
    for (const Json &c : configuracoes) {
        // The fallback of -1 keeps a configuration without empresaId from matching company 0.
        if (empresaId && intOf(c, "empresaId", -1) == *empresaId)
            return &c;
    }
    return configuracoes.empty() ? nullptr : &configuracoes.front();
}

Json &State::addOrcamento(const Json &values)
{
    Json order = orcamentoShape().fill(values);
    // id, guid and cancelado are set after fill(), so values given for them by the caller do not
    // count.
    order["id"] = nextId(orcamentos);
    order["guid"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    order["cancelado"] = false;
    zeroAmounts(order, orcamentoShape());
    orcamentos.push_back(std::move(order));
    // Totals are written to the stored record, not to the local one that was moved from. The
    // returned reference lasts until the next order is added.
    Json &stored = orcamentos.back();
    recompute(stored);
    return stored;
}

std::vector<Json *> State::itemsOf(qint64 orderId)
{
    std::vector<Json *> out;
    for (Json &item : itens) {
        if (intOf(item, "orcamentoId") == orderId)
            out.push_back(&item);
    }
    // A stable sort keeps items with the same sequencia in stored order. An item without one
    // counts as 0 and comes before the positive ones.
    std::stable_sort(out.begin(), out.end(), [](const Json *a, const Json *b) {
        return intOf(*a, "sequencia") < intOf(*b, "sequencia");
    });
    return out;
}

std::vector<Json *> State::paymentsOf(qint64 orderId)
{
    std::vector<Json *> out;
    for (Json &payment : pagamentos) {
        if (intOf(payment, "orcamentoId") == orderId)
            out.push_back(&payment);
    }
    return out;
}

std::vector<Json *> State::notesOf(qint64 orderId)
{
    std::vector<Json *> out;
    for (Json &note : notasFiscais) {
        if (intOf(note, "orcamentoId") == orderId)
            out.push_back(&note);
    }
    return out;
}

bool State::hasActiveNote(qint64 orderId)
{
    const auto notes = notesOf(orderId);
    // A note without situacao reads as 0 and therefore counts as active.
    return std::any_of(
        notes.begin(), notes.end(), [](const Json *n) { return intOf(*n, "situacao") != 5; });
}

// Example: 2 units at 10 with extras of 1 give valorBruto 21, and an item discount of 1 gives
// valorLiquido 20. With a service charge of 10 percent (2) and an order discount of 5, the order
// comes to 20 - 5 + 2 = 17. The discount is 5 * 100 / 20 = 25 percent, and 20 tendered in
// valorInformado leaves 3 change.
void State::recompute(Json &order)
{
    const qint64 id = intOf(order, "id");
    Amount productsTotal;
    Amount descontoItens;
    for (Json *item : itemsOf(id)) {
        const Amount bruto = Amount::fromJson((*item)["quantidade"])
                                 .times(Amount::fromJson((*item)["valorUnitario"]))
                                 .rounded()
            + Amount::fromJson((*item)["valorAdicionais"]).rounded();
        const Amount desconto = Amount::fromJson((*item)["valorDesconto"]);
        const Amount liquido = bruto - desconto + Amount::fromJson((*item)["valorAcrescimo"]);
        (*item)["valorBruto"] = bruto.toJson();
        (*item)["valorLiquido"] = liquido.toJson();
        // A cancelled item still gets its own amounts but adds nothing to the order.
        if (!boolOf(*item, "cancelado")) {
            productsTotal += liquido;
            descontoItens += desconto;
        }
    }
    const Amount desconto = Amount::fromJson(order["valorDesconto"]).rounded();
    const Amount acrescimo = Amount::fromJson(order["valorAcrescimo"]).rounded();
    // The charge is taken on the items' total before the order's discount and surcharge. Here the
    // percentage is the input and the amount the result, the reverse of the discount and surcharge
    // below.
    const Amount taxa
        = productsTotal.percent(Amount::fromJson(order["percentualTaxaServico"])).rounded();
    const Amount liquido = productsTotal - desconto + acrescimo + taxa;
    Amount pago;
    Amount informado;
    for (Json *payment : paymentsOf(id)) {
        pago += Amount::fromJson((*payment)["valorPago"]);
        informado += Amount::fromJson((*payment)["valorInformado"]);
    }
    const auto percentOf = [&productsTotal](Amount part) {
        // A total of zero or less gives 0 percent, which avoids dividing by zero.
        return productsTotal > Amount()
            ? part.times(Amount::units(100)).dividedBy(productsTotal).rounded()
            : Amount();
    };
    // Both fields hold the sum of net item amounts. Item discounts are already off, so
    // descontoItens is for information and must not be subtracted again.
    order["valorProdutos"] = productsTotal.toJson();
    order["valorBruto"] = productsTotal.toJson();
    order["descontoItens"] = descontoItens.toJson();
    order["valorDesconto"] = desconto.toJson();
    order["percentualDesconto"] = percentOf(desconto).toJson();
    order["valorAcrescimo"] = acrescimo.toJson();
    order["percentualAcrescimo"] = percentOf(acrescimo).toJson();
    order["taxaServico"] = taxa.toJson();
    order["valorLiquido"] = liquido.toJson();
    order["valorPago"] = pago.rounded().toJson();
    order["valorInformado"] = informado.rounded().toJson();
    // Change comes from the amount tendered, not from valorPago, and stays at zero while the
    // tendered amount is below the total.
    order["valorTroco"] = std::max(Amount(), informado - liquido).rounded().toJson();
}

Json State::publicPessoa(const Json &pessoa)
{
    // Works on a copy, so the stored secrets stay available. The keys remain with null values,
    // which keeps the record's form.
    Json out = pessoa;
    out["senhaIdentificacao"] = nullptr;
    out["senhaVenda"] = nullptr;
    return out;
}

qint64 intOf(const Json &record, const char *key, qint64 fallback)
{
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number())
        return fallback;
    // Fractions are cut towards zero: 2.9 reads as 2.
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

QString textOf(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

bool boolOf(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

std::optional<qint64> tableNumberOf(const Json &order)
{
    const auto it = order.find("numeroMesa");
    // A missing or null number reads as 0, while text such as "12A" or a value that is not text
    // gives none. Callers can thus tell an order without a table from an unreadable number.
    if (it == order.end() || it->is_null())
        return 0;
    if (!it->is_string())
        return std::nullopt;
    bool ok = false;
    const qint64 n = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString padTableNumber(qint64 number)
{
    return QString::number(number).rightJustified(3, u'0');
}

QString todayText()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

QString nowDateTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString nowTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
}

QString normaliseDateTime(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[T ](\\d{2}:\\d{2}:\\d{2})(\\.\\d+)?$"));
    const auto m = pattern.match(text);
    // The fraction of a second is dropped, not rounded. Only the digit layout is tested, not
    // whether the date exists.
    return m.hasMatch() ? m.captured(1) + u'T' + m.captured(2) : text;
}

QString normaliseTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(:\\d{1,2})?$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return text;
    QString out
        = m.captured(1).rightJustified(2, u'0') + u':' + m.captured(2).rightJustified(2, u'0');
    // The third group includes its colon, hence mid(1): "9:5:7" becomes "09:05:07". Seconds are
    // not added when the text has none.
    if (!m.captured(3).isEmpty())
        out += u':' + m.captured(3).mid(1).rightJustified(2, u'0');
    return out;
}

QString digitsOf(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit())
            out += c;
    }
    return out;
}

QString searchKey(const QString &text)
{
    QString out;
    // Decomposition splits an accented letter into its base and a combining mark, and the loop
    // drops the mark: "Açaí" becomes "ACAI". Both the search term and the searched text need this
    // treatment to match.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.toUpper();
}

} // namespace backoffice
