#pragma once

#include "shared/models/produto.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace vn {

// Where a product's picture is: the image route (Keys::imageRoute, a base address or a local
// folder) followed by "/Imagens/Produto/", the picture's GUID and ".jpg", joined as they are.
class ImageRepository
{
public:
    ImageRepository() = delete;

    // None when the product has no picture GUID (the store is then not read), when the GUID does
    // not have the form of a GUID, or when no route is configured.
    static QCoro::Task<std::optional<QString>> getImageRouteByProduct(Produto product);
    // The route of the product found by getProductById; none when it is not offered.
    static QCoro::Task<std::optional<QString>> getImageRouteByProductId(qint64 id);
};

// Whether an image route is a local folder: it contains an upper-case drive letter with ":" and
// a slash or backslash ("C:\", "D:/"), or two backslashes ("\\server\share"). Otherwise it is a
// base address.
bool isLocalImageRoute(const QString &route);

// Whether a text has the form of a GUID: 8-4-4-4-12 hexadecimal digits. Only such a text is put
// into a picture location, so the location stays inside the route.
bool isImageGuid(const QString &text);

} // namespace vn
