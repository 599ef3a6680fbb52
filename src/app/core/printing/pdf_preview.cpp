/*
 * Writes PDF bytes to a uniquely named file in a private folder and hands it to the desktop's
 * default application. previewPdf() checks the bytes, prepares the folder, cleans the name, writes
 * and then opens. The folder is a process-wide setting with a computed default, and
 * removePreviewFolder() deletes whichever one is in force at that moment, so a change of folder
 * leaves the earlier one in place.
 */
#include "app/core/printing/pdf_preview.h"

#include "app/core/storage/private_folder.h"
#include "shared/core/vn_error.h"
#include "shared/store/owner_only.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace vn {

namespace {

constexpr qsizetype kMaxNameLength = 100;

bool refusedInName(QChar c)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    // Other_Control covers line breaks, tabs and NUL as well as the higher control codes.
    return c.category() == QChar::Other_Control || refused.contains(c);
}

QString &chosenPreviewFolder()
{
    static QString folder;
    return folder;
}

} // namespace

const QString kNoPdfApplication
    = QStringLiteral("Nenhum aplicativo de PDF abriu o documento neste computador.");

bool isPdf(const QByteArray &bytes)
{
    return bytes.startsWith("%PDF-");
}

QString safeFileNamePart(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        if (refusedInName(c))
            c = u'_';
    }
    // Repeats until no pair is left: "..." becomes "_." and "...." becomes "__". A single dot
    // stays.
    while (safe.contains(QStringLiteral("..")))
        safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (safe.size() > kMaxNameLength) {
        safe.truncate(kMaxNameLength);
        // The cut can fall inside a surrogate pair; dropping the lone half leaves 99 code units of
        // valid text.
        if (safe.back().isHighSurrogate())
            safe.chop(1);
    }
    return safe;
}

QString previewFolder()
{
    const QString &chosen = chosenPreviewFolder();
    if (!chosen.isEmpty())
        return chosen;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/previews");
    return runtime + QStringLiteral("/vatro-nesto-previews");
}

void setPreviewFolder(QString path)
{
    // An empty path brings the default folder back, as previewFolder() takes empty for not chosen.
    chosenPreviewFolder() = std::move(path);
}

void removePreviewFolder()
{
    const QString folder = previewFolder();
    const QFileInfo info(folder);
    // A link in its place goes, not what it points at.
    const bool removed = info.isSymLink() ? QFile::remove(folder)
        : info.isDir()                    ? QDir(folder).removeRecursively()
                                          : true;
    if (!removed)
        qWarning().noquote() << QStringLiteral("[onPreview]>> could not remove ") + folder;
}

QString previewPdf(const QString &name, const QByteArray &pdf, const QString &folder)
{
    if (!isPdf(pdf)) {
        qDebug().noquote() << QStringLiteral("[onPreview]>> not a PDF, nothing to show");
        return {};
    }
    if (const std::optional<QString> refusal = makePrivateFolder(folder)) {
        throw TechnicalError(QStringLiteral("Não foi possível preparar a pasta dos PDFs ") + folder
            + u": " + *refusal);
    }
    // The UUID gives every preview its own file, so showing the same name twice does not collide
    // with NewOnly.
    QString path = folder + u'/' + safeFileNamePart(name) + u'-'
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf");
    QFile file(path);
    // NewOnly: never write through a file or link that is already there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile)
        || file.write(pdf) != pdf.size() || !file.flush()) {
        throw TechnicalError(QStringLiteral("Não foi possível gravar o PDF em ") + path
            + QStringLiteral(": ") + file.errorString());
    }
    file.close();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        qDebug().noquote() << QStringLiteral("[onPreview]>> no application opened ") + path;
        // The written file stays in the folder in this case too.
        throw Error(kNoPdfApplication);
    }
    return path;
}

} // namespace vn
