#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

namespace vn {

// What previewPdf says when no application opened the file it wrote.
extern const QString kNoPdfApplication;

// True when the bytes begin the way every PDF file does ("%PDF-").
bool isPdf(const QByteArray &bytes);

// The caller's name as one safe file-name part: path separators, control characters, the
// characters Windows refuses in names and every ".." become "_"; at most 100 characters.
// "pedido_123" stays as it is.
QString safeFileNamePart(const QString &name);

// Writes the PDF to a new file in the folder (the temporary folder by default), named the safe
// name part, "-", a random UUID v4 and ".pdf", and opens it with the system's default application
// for PDF. Gives the file's path, or an empty text when the bytes are not a PDF (then nothing is
// written or opened). The file stays for the viewer. Throws vn::TechnicalError when it cannot be
// written, and vn::Error with kNoPdfApplication when no application opened it.
QString previewPdf(
    const QString &name, const QByteArray &pdf, const QString &folder = QDir::tempPath());

} // namespace vn
