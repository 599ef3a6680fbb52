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

// The folder of this terminal's preview files, for its user only: what setPreviewFolder gave, or
// "vatro-nesto-previews" in the user's runtime folder ("previews" in the cache folder without one).
QString previewFolder();
void setPreviewFolder(QString path);
// Deletes the preview folder with its files: at the end of a run, and at the start of the next one
// for what a run that ended abruptly left behind.
void removePreviewFolder();

// Writes the PDF to a new file (0600) in the folder, which it makes private first (see
// makePrivateFolder), named the safe name part, "-", a random UUID v4 and ".pdf", and opens it
// with the system's default application for PDF. Gives the file's path, or an empty text when the
// bytes are not a PDF (then nothing is written or opened). The file stays for the viewer until the
// folder goes. Throws vn::TechnicalError when it cannot be written, and vn::Error with
// kNoPdfApplication when no application opened it.
QString previewPdf(
    const QString &name, const QByteArray &pdf, const QString &folder = previewFolder());

} // namespace vn
