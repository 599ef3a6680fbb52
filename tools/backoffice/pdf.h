#pragma once

#include "backoffice/amount.h"
#include "backoffice/shapes.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <vector>

namespace backoffice {

// One line of a printed document: a text on the left and, optionally, one on the right.
struct PdfLine
{
    enum class Style { Title, Heading, Body, Small, Rule, Gap };
    Style style = Style::Body;
    QString left;
    QString right;
};

struct PdfPage
{
    QSizeF millimetres; // page size
    qreal marginMm = 4;
    qreal bodyPoints = 8; // point size of Body lines
};

inline PdfPage receiptPage()
{
    return { QSizeF(80, 200), 3, 7.5 };
}
inline PdfPage a4Page()
{
    return { QSizeF(210, 297), 15, 10 };
}

// Lays the lines out on pages of that size ("Página i de n" at the foot of each) and gives the
// PDF bytes; blank pages are added until there are at least minimumPages. The title is the
// document's title in its metadata.
QByteArray renderPdf(
    const QString &title, const PdfPage &page, const QList<PdfLine> &lines, int minimumPages = 1);

// "R$ 1.234,50"
QString money(Amount value);
// "0,486" / "2"
QString quantityText(Amount value);
// The lines of an order's items: description, quantity × unit price, total; cancelled ones marked.
QList<PdfLine> itemLines(const std::vector<Json *> &items);

} // namespace backoffice
