#pragma once

#include "shared/models/produto.h"
#include "shared/models/produto_grupo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace vn {

// The products and groups the order screen sells from. Failed requests reach the caller as the
// request layer's failures, except for the lookup by code.
class ProductRepository
{
public:
    ProductRepository() = delete;

    // Offered for sale: goods type 1 or 10 and not hidden from external applications.
    static bool isOffered(const Produto &product);
    static bool isOffered(const ProdutoGrupo &group);

    // The first product of GET "/v2/estoque/produto?inativo=false&Id=<id>" when it is offered;
    // none otherwise (later products of the reply are not looked at).
    static QCoro::Task<std::optional<Produto>> getProductById(qint64 id);

    // The product found by a typed or scanned code, with the reply item's reference quantity and
    // unit price: GET "/estoque/produto/localizarProduto?filtro=<code>". None for no match, an
    // inactive or hidden item, or an item without a product; any failure is thrown as
    // "snack-produto não encontrado".
    static QCoro::Task<std::optional<BarcodeProductLookup>> getProductByBarCode(QString code);

    // At most 100 offered products, in reply order: of one group (-1 for all) and, for a non-empty
    // filter, by barcode (ASCII digits only) or else by name.
    static QCoro::Task<QList<Produto>> getProductList(
        qint64 groupId, std::optional<QString> filter);

    // The offered groups, in reply order.
    static QCoro::Task<QList<ProdutoGrupo>> getGroups();
};

} // namespace vn
