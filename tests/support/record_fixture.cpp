/*
 * Loads JSON fixtures from the source tree that VN_SOURCE_DIR names at compile time, and blanks
 * the values of objects.
 */
#include "support/record_fixture.h"

#include <QFile>

#include <stdexcept>

namespace vn::test {

vn::Json loadFixture(const QString &relativePath)
{
    QFile file(QStringLiteral(VN_SOURCE_DIR "/tests/fixtures/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + relativePath.toStdString());
    return vn::json::parse(file.readAll());
}

vn::Json nullValues(const vn::Json &object)
{
    // Starting from an explicit object makes an empty input give {} and not null.
    vn::Json result = vn::Json::object();
    for (const auto &[key, value] : object.items())
        result[key] = nullptr;
    return result;
}

} // namespace vn::test
