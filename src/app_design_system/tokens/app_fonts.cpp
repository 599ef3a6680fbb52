#include "app_design_system/tokens/app_fonts.h"

#include "app_design_system/tokens/app_typography.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>

namespace vn {

QList<FontFace> requiredFontFaces()
{
    return {
        { kDmSans.toString(), QFont::Normal },
        { kDmSans.toString(), QFont::DemiBold },
        { kPoppins.toString(), QFont::Light },
        { kPoppins.toString(), QFont::Normal },
        { kPoppins.toString(), QFont::Medium },
        { kInter.toString(), QFont::Normal },
        { kInter.toString(), QFont::Medium },
    };
}

static bool hasFace(const FontFace &face)
{
    const QStringList styles = QFontDatabase::styles(face.family);
    for (const QString &style : styles) {
        if (QFontDatabase::weight(face.family, style) == face.weight
            && !QFontDatabase::italic(face.family, style))
            return true;
    }
    return false;
}

QList<FontFace> loadFonts()
{
    QDirIterator files(QStringLiteral(":/assets/fonts"),
        { QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        // Added from memory: each font engine made later shares these bytes, where a font added by
        // its resource path has its file read (and inflated) again for every face made from it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)
            || QFontDatabase::addApplicationFontFromData(file.readAll()) < 0)
            qDebug().noquote() << "[fonts]>> could not load" << path;
    }
    QList<FontFace> missing;
    for (const FontFace &face : requiredFontFaces()) {
        if (!hasFace(face)) {
            qDebug().noquote() << "[fonts]>> missing" << face.family << int(face.weight)
                               << "- using the nearest face";
            missing.append(face);
        }
    }
    return missing;
}

} // namespace vn
