#include "app/core/printing/pdf_preview.h"

#include "shared/core/vn_error.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QUuid>

namespace vn {

namespace {

constexpr qsizetype kMaxNameLength = 100;

bool refusedInName(QChar c)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    return c.category() == QChar::Other_Control || refused.contains(c);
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
    while (safe.contains(QStringLiteral("..")))
        safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (safe.size() > kMaxNameLength) {
        safe.truncate(kMaxNameLength);
        if (safe.back().isHighSurrogate())
            safe.chop(1);
    }
    return safe;
}

QString previewPdf(const QString &name, const QByteArray &pdf, const QString &folder)
{
    if (!isPdf(pdf)) {
        qDebug().noquote() << QStringLiteral("[onPreview]>> not a PDF, nothing to show");
        return {};
    }
    QString path = folder + u'/' + safeFileNamePart(name) + u'-'
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf");
    QFile file(path);
    // NewOnly: never write through a file or link that is already there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(pdf) != pdf.size()
        || !file.flush()) {
        throw TechnicalError(QStringLiteral("Não foi possível gravar o PDF em ") + path
            + QStringLiteral(": ") + file.errorString());
    }
    file.close();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        qDebug().noquote() << QStringLiteral("[onPreview]>> no application opened ") + path;
        throw Error(kNoPdfApplication);
    }
    return path;
}

} // namespace vn
