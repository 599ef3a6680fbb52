#include "app_design_system/tokens/app_fonts.h"

#include "app_design_system/tokens/app_typography.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>

#include <dlfcn.h>

#include <future>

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

namespace {

std::shared_future<void> &fontConfiguration()
{
    static std::shared_future<void> read;
    return read;
}

} // namespace

void readFontConfigurationAside()
{
    std::shared_future<void> &read = fontConfiguration();
    if (read.valid())
        return;
    // Looked up in the process, not linked: the library comes with the platform plug-in's font
    // database where it reads one. Reading it twice at once is safe, only slower.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (init)
        read = std::async(std::launch::async, [init] { init(); }).share();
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
    if (const std::shared_future<void> &read = fontConfiguration(); read.valid())
        read.wait();
    // Suffixes compared here: name filters would compile a pattern first.
    QDirIterator files(QStringLiteral(":/assets/fonts"), QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.endsWith(u".ttf") && !path.endsWith(u".otf"))
            continue;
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
