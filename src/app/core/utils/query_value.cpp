/*
 * Percent-encodes a text to pure ASCII, which makes the Latin-1 conversion lossless.
 */
#include "app/core/utils/query_value.h"

#include <QUrl>

namespace vn {

QString queryValue(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace vn
