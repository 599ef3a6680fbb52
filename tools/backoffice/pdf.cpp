/*
 * Turns a list of styled lines into the bytes of a PDF, and prepares money, quantities and order
 * items as text for such lines. renderPdf goes over the lines twice: the first pass only measures
 * them to find where pages begin, which gives the page total, and the second draws them with that
 * total in each footer. Both passes take heights from the same function, so a line is drawn in the
 * space it was counted for. Callers build the complete list first, because the page total depends
 * on it.
 */
#include "backoffice/pdf.h"

#include "backoffice/state.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace backoffice {

namespace {

QFont fontFor(PdfLine::Style style, const PdfPage &page)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    switch (style) {
    case PdfLine::Style::Title:
        font.setPointSizeF(page.bodyPoints * 1.6);
        font.setBold(true);
        break;
    case PdfLine::Style::Heading:
        font.setPointSizeF(page.bodyPoints * 1.15);
        font.setBold(true);
        break;
    case PdfLine::Style::Small:
        font.setPointSizeF(page.bodyPoints * 0.85);
        break;
    default:
        font.setPointSizeF(page.bodyPoints);
    }
    return font;
}

} // namespace

QByteArray renderPdf(
    const QString &title, const PdfPage &page, const QList<PdfLine> &lines, int minimumPages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Coordinates, font metrics and pen widths below are in units of this resolution, about 11.8
    // to the millimetre, so it has to be set before anything is measured.
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Vatro Nesto retaguarda"));
    // Size and margins are set before the painter starts, because that opens the first page with
    // the layout in force. ExactMatch keeps a size such as 80 x 200 mm from being swapped for a
    // nearby standard one.
    writer.setPageSize(
        QPageSize(page.millimetres, QPageSize::Millimeter, title, QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(page.marginMm, page.marginMm, page.marginMm, page.marginMm),
        QPageLayout::Millimeter);

    QPainter painter(&writer);
    // The area inside the margins, with its origin at the top left corner; an 80 x 200 mm page
    // with 3 mm margins leaves 74 x 194 mm.
    const QRectF area = painter.viewport();
    const QFont footerFont = fontFor(PdfLine::Style::Small, page);
    // Passing the writer makes the metrics use its resolution and not the screen's. The footer
    // strip is taken off the usable height, so lines never run into it.
    const qreal footerHeight = QFontMetricsF(footerFont, &writer).height() * 1.5;
    const qreal usable = area.height() - footerHeight;

    // First pass: which line starts each page.
    QList<qsizetype> pageStarts { 0 };
    qreal y = 0;
    const auto heightOf = [&](const PdfLine &line) {
        if (line.style == PdfLine::Style::Rule || line.style == PdfLine::Style::Gap)
            return QFontMetricsF(fontFor(PdfLine::Style::Body, page), &writer).height() * 0.6;
        return QFontMetricsF(fontFor(line.style, page), &writer).height() * 1.15;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal h = heightOf(lines[i]);
        // The test on y keeps a line taller than the page from starting another one when it is
        // already at the top, which would leave an empty page. With 1000 units usable, a line of
        // 40 at 980 would reach 1020, so it opens the next page.
        if (y + h > usable && y > 0) {
            pageStarts.append(i);
            y = 0;
        }
        y += h;
    }
    // At least one page comes out even for an empty list or a minimum of 0. Text filling two pages
    // with a minimum of 3 gives three.
    const int pageCount = std::max<int>(int(pageStarts.size()), std::max(1, minimumPages));

    for (int p = 0; p < pageCount; ++p) {
        // The first page is already open once the painter has begun, so only later ones are asked
        // for.
        if (p > 0)
            writer.newPage();
        const qsizetype from = p < pageStarts.size() ? pageStarts[p] : lines.size();
        const qsizetype to = p + 1 < pageStarts.size() ? pageStarts[p + 1] : lines.size();
        qreal top = 0;
        for (qsizetype i = from; i < to && p < pageStarts.size(); ++i) {
            const PdfLine &line = lines[i];
            const qreal h = heightOf(line);
            if (line.style == PdfLine::Style::Rule) {
                painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
                painter.drawLine(QPointF(0, top + h / 2), QPointF(area.width(), top + h / 2));
            } else if (line.style != PdfLine::Style::Gap) {
                painter.setPen(Qt::black);
                painter.setFont(fontFor(line.style, page));
                const QRectF box(0, top, area.width(), h);
                const Qt::Alignment align
                    = line.style == PdfLine::Style::Title && line.right.isEmpty() ? Qt::AlignHCenter
                                                                                  : Qt::AlignLeft;
                // A text too long for the line is cut with an ellipsis, clear of the right text.
                const QFontMetricsF metrics(painter.font(), &writer);
                const qreal room = area.width()
                    - (line.right.isEmpty()
                            ? 0
                            : metrics.horizontalAdvance(line.right + QStringLiteral("  ")));
                painter.drawText(box, int(align | Qt::AlignVCenter),
                    metrics.elidedText(line.left, Qt::ElideRight, room));
                if (!line.right.isEmpty())
                    painter.drawText(box, int(Qt::AlignRight | Qt::AlignVCenter), line.right);
            }
            top += h;
        }
        // Set again on each page, since drawing the lines leaves the painter with their font and
        // pen.
        painter.setFont(footerFont);
        painter.setPen(Qt::darkGray);
        painter.drawText(QRectF(0, area.height() - footerHeight, area.width(), footerHeight),
            int(Qt::AlignRight | Qt::AlignBottom),
            QStringLiteral("Página %1 de %2").arg(p + 1).arg(pageCount));
    }
    // The document is completed here because bytes is returned while the writer is still alive;
    // without this its ending could be absent from the result.
    painter.end();
    return bytes;
}

QString money(Amount value)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("R$ ") + brazil.toString(value.rounded().toDouble(), 'f', 2);
}

QString quantityText(Amount value)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QString text = brazil.toString(value.rounded(3).toDouble(), 'f', 3);
    // Exactly three decimals were asked for, so a comma is present and stops the loop before the
    // whole part: "10,000" shrinks to "10," and then "10", and "0,500" to "0,5".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u','))
        text.chop(1);
    return text;
}

QList<PdfLine> itemLines(const std::vector<Json *> &items)
{
    QList<PdfLine> lines;
    for (const Json *item : items) {
        const bool cancelled = boolOf(*item, "cancelado");
        // The number is padded to three digits, so 7 prints as 007. Description and mark go into
        // one arg call, so a description that itself contains "%3" is not taken for a placeholder.
        lines.append({ PdfLine::Style::Body,
            QStringLiteral("%1 %2%3")
                .arg(intOf(*item, "sequencia"), 3, 10, QChar(u'0'))
                .arg(textOf(*item, "descricao"),
                    cancelled ? QStringLiteral(" (CANCELADO)") : QString()),
            {} });
        lines.append({ PdfLine::Style::Small,
            QStringLiteral("    %1 x %2")
                .arg(quantityText(Amount::fromJson((*item)["quantidade"])),
                    money(Amount::fromJson((*item)["valorUnitario"]))),
            money(Amount::fromJson((*item)["valorLiquido"])) });
        // The extras get a line of their own only when above zero. A cancelled item still prints
        // its quantity, price and total; the mark after the description is the only difference.
        const Amount extras = Amount::fromJson((*item)["valorAdicionais"]);
        if (extras > Amount())
            lines.append(
                { PdfLine::Style::Small, QStringLiteral("    adicionais"), money(extras) });
        const QString note = textOf(*item, "observacao");
        if (!note.isEmpty())
            lines.append({ PdfLine::Style::Small, QStringLiteral("    obs.: ") + note, {} });
    }
    return lines;
}

} // namespace backoffice
