/*
 * Builds the location of a product picture from the configured route and the product's GUID, and
 * tells local routes from base addresses. A lookup by id fetches the product first and then takes
 * the same path.
 */
#include "app/data/image_repository.h"

#include "app/core/storage/memory.h"
#include "app/data/product_repository.h"

#include <QRegularExpression>

namespace vn {

bool isLocalImageRoute(const QString &route)
{
    static const QRegularExpression local(QStringLiteral(R"(([A-Z]:(\\|/)|\\\\))"));
    return local.match(route).hasMatch();
}

bool isImageGuid(const QString &text)
{
    static const QRegularExpression guid(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return guid.match(text).hasMatch();
}

QCoro::Task<std::optional<QString>> ImageRepository::getImageRouteByProduct(Produto product)
{
    if (!product.imagemGuid || !vn::isImageGuid(*product.imagemGuid))
        co_return std::nullopt;
    const std::optional<QString> route = (co_await Memory1::read(Keys::imageRoute)).as<QString>();
    if (!route)
        co_return std::nullopt;
    // Route "D:/img" gives a location starting with "D:/img/Imagens/Produto/".
    co_return QString(*route + QStringLiteral("/Imagens/Produto/") + *product.imagemGuid
        + QStringLiteral(".jpg"));
}

QCoro::Task<std::optional<QString>> ImageRepository::getImageRouteByProductId(qint64 id)
{
    const std::optional<Produto> product = co_await ProductRepository::getProductById(id);
    if (!product)
        co_return std::nullopt;
    co_return co_await getImageRouteByProduct(*product);
}

} // namespace vn
