/*
 * Queries products and product groups and drops those not to be offered. Lists and lookups by id
 * are parsed into records and then filtered by isOffered; the bar code lookup reads raw JSON
 * instead, because its reply wraps the product in an item with its own flags and reference
 * numbers. In that lookup none means an empty reply, a hidden or inactive item or no product in
 * it, while a failed request or a reply of the wrong shape ends in one exception text.
 */
#include "app/data/product_repository.h"

#include "app/core/utils/end_point.h"
#include "app/core/utils/query_value.h"
#include "shared/json/record.h"

#include <algorithm>

namespace vn {

namespace {

// Request options are named objects: a braced temporary passed to a coroutine inside co_await
// is destroyed twice by GCC 12.
const VRequestOptions<Produto> kProduto { .fromJson = &Produto::fromJson };
const VRequestOptions<ProdutoGrupo> kProdutoGrupo { .fromJson = &ProdutoGrupo::fromJson };

// Empty text is refused explicitly, since all_of is true for an empty range. Digits of other
// scripts do not count.
bool isAsciiDigits(const QString &text)
{
    return !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A number of the reply item, or none when it is missing or null.
std::optional<Decimal> optionalDecimal(const vn::Json &item, const char *key)
{
    const auto it = item.find(key);
    if (it == item.end() || it->is_null())
        return std::nullopt;
    Decimal value;
    // A present value that cannot be read as a number is an error, not a missing number.
    if (!vn::json::DecimalCodec::read(*it, value))
        throw vn::JsonTypeError(QStringLiteral("BarcodeProductLookup"), QString::fromLatin1(key),
            QString::fromLatin1(vn::json::DecimalCodec::kExpected),
            vn::json::DecimalCodec::found(*it));
    return value;
}

// Only a JSON true counts: a missing key, null, 1 or "true" reads as false.
bool isTrue(const vn::Json &item, const char *key)
{
    const auto it = item.find(key);
    return it != item.end() && it->is_boolean() && it->get<bool>();
}

std::optional<BarcodeProductLookup> lookupOf(const QList<vn::Json> &reply)
{
    if (reply.isEmpty())
        return std::nullopt;
    const vn::Json &item = reply.first();
    if (!item.is_object())
        throw vn::JsonTypeError(QStringLiteral("BarcodeProductLookup"), QString(),
            QStringLiteral("objeto"), vn::json::kindName(item));
    // Checked before produto, so a hidden or inactive item gives none even when its produto is
    // missing or malformed.
    if (isTrue(item, "naoExibirAplicativosExternos") || isTrue(item, "inativo"))
        return std::nullopt;
    const auto produto = item.find("produto");
    if (produto == item.end() || produto->is_null())
        return std::nullopt;
    if (!produto->is_object())
        throw vn::JsonTypeError(QStringLiteral("BarcodeProductLookup"), QStringLiteral("produto"),
            QStringLiteral("objeto"), vn::json::kindName(*produto));
    return BarcodeProductLookup { Produto::fromJson(*produto),
        optionalDecimal(item, "quantidadeReferencia"),
        optionalDecimal(item, "valorUnitarioReferencia") };
}

} // namespace

bool ProductRepository::isOffered(const Produto &product)
{
    // Both conditions must hold: tipoMercadoria 10 with a missing flag is offered, 10 with the
    // flag true is not, and neither is 2.
    const bool sellable = product.tipoMercadoria == 1 || product.tipoMercadoria == 10;
    return sellable && !product.naoExibirAplicativosExternos.value_or(false);
}

bool ProductRepository::isOffered(const ProdutoGrupo &group)
{
    return !group.naoExibirAplicativosExternos.value_or(false);
}

QCoro::Task<std::optional<Produto>> ProductRepository::getProductById(qint64 id)
{
    const QList<Produto> products = co_await EndPoint(
        QStringLiteral("/v2/estoque/produto?inativo=false&Id=") + QString::number(id))
                                        .get<Produto>(kProduto);
    if (products.isEmpty() || !isOffered(products.first()))
        co_return std::nullopt;
    co_return products.first();
}

QCoro::Task<std::optional<BarcodeProductLookup>> ProductRepository::getProductByBarCode(
    QString code)
{
    const EndPoint endPoint(
        QStringLiteral("/estoque/produto/localizarProduto?filtro=") + vn::queryValue(code));
    bool failed = false;
    std::optional<BarcodeProductLookup> found;
    try {
        // Parsing sits inside the try with the request, so a JsonTypeError from lookupOf ends in
        // the same text as a failed request.
        found = lookupOf(co_await endPoint.get());
    } catch (...) {
        failed = true;
    }
    if (failed)
        throw vn::Error(QStringLiteral("snack-produto não encontrado"));
    co_return found;
}

QCoro::Task<QList<Produto>> ProductRepository::getProductList(
    qint64 groupId, std::optional<QString> filter)
{
    QString path = QStringLiteral("/v2/estoque/produto?inativo=false&Top=100");
    // With -1 no GrupoId is sent, so the search is not limited to a group.
    if (groupId != -1)
        path += QStringLiteral("&GrupoId=") + QString::number(groupId);
    if (filter && !filter->isEmpty()) {
        // A filter of "789" is sent as CodigoBarra, "789a" as Filtro.
        path += isAsciiDigits(*filter) ? QStringLiteral("&CodigoBarra=")
                                       : QStringLiteral("&Filtro=");
        path += vn::queryValue(*filter);
    }
    QList<Produto> products = co_await EndPoint(path).get<Produto>(kProduto);
    // The Top=100 limit is part of the request and this filter runs on the reply: 100 rows with 3
    // not offered give 97.
    products.removeIf([](const Produto &p) { return !isOffered(p); });
    co_return products;
}

QCoro::Task<QList<ProdutoGrupo>> ProductRepository::getGroups()
{
    QList<ProdutoGrupo> groups = co_await EndPoint(QStringLiteral("/estoque/grupoproduto"))
                                     .get<ProdutoGrupo>(kProdutoGrupo);
    groups.removeIf([](const ProdutoGrupo &g) { return !isOffered(g); });
    co_return groups;
}

} // namespace vn
