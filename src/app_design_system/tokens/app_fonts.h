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

// Starts reading the system's font configuration on a thread of its own, before the application
// object exists: Qt's font database reads it at its first use, the longest step of the fonts.
// loadFonts() waits for it. Once per process; nothing where the platform's font database reads
// no such configuration.
void readFontConfigurationAside();

// Registers every font file under ":/assets/fonts/" with the application's font database.
// Call once after the QGuiApplication exists and before the first widget is built.
// Returns the required faces that are still missing (empty when all loaded); each is logged,
// and text in it falls back as appFont() describes.
QList<FontFace> loadFonts();

} // namespace vn
