#pragma once

#include <QFont>
#include <QList>
#include <QString>

namespace vn {

struct FontFace
{
    QString family;
    QFont::Weight weight;
    friend bool operator==(const FontFace &, const FontFace &) = default;
};

// Every face the text styles and the text field ask for.
QList<FontFace> requiredFontFaces();

// Registers every font file under ":/assets/fonts/" with the application's font database.
// Call once after the QGuiApplication exists and before the first widget is built.
// Returns the required faces that are still missing (empty when all loaded); each is logged,
// and text in it falls back as appFont() describes.
QList<FontFace> loadFonts();

} // namespace vn
