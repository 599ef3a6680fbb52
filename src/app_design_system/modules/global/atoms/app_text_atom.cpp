/*
 * Lays out, measures and paints one text, doing the costly work once and keeping the results.
 * Font, widths, size hint, wrapped lines and glyphs are computed on demand in const methods and
 * stored in mutable fields; a change of text, style or theme drops them together and asks for a
 * new layout and repaint. Painting first gets the lines shaped for the present box. It then draws
 * them clipped at their own size or, with a fit, scaled and centred, going through a stored
 * picture when the scaled glyphs are large.
 */
#include "app_design_system/modules/global/atoms/app_text_atom.h"

#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <limits>

namespace vn {

namespace {

// The raster engine keeps the glyphs it draws up to this size (in device pixels) and fills the
// outlines of larger ones at every draw.
constexpr qreal kLargestCachedGlyph = 64;

// QTextLayout breaks lines at the line separator character, not at a newline. One character
// replaces one, so positions in the text stay the same.
QString forLayout(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// Spaces left at a wrap point would count in the line's advance and push centred or right-aligned
// text to the left. Leading spaces are kept.
QString trimmedEnd(QString text)
{
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QChar::LineSeparator))
        text.chop(1);
    return text;
}

} // namespace

AppTextAtom::AppTextAtom(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    vn::onThemeChanged(this, [this] { changed(); });
}

AppTextAtom::AppTextAtom(const QString &text, QWidget *parent)
    : AppTextAtom(Params { text }, parent)
{ }

void AppTextAtom::setParams(Params params)
{
    m_params = std::move(params);
    changed();
}

void AppTextAtom::setText(const QString &text)
{
    if (m_params.text == text)
        return;
    m_params.text = text;
    changed();
}

// A repaint is enough: colour has no part in the measurements or glyphs, and a stored picture is
// compared with the current colour when painted.
void AppTextAtom::setColor(std::optional<QColor> color)
{
    m_params.color = color;
    update();
}

void AppTextAtom::setStyle(std::optional<vn::TextStyle> style)
{
    m_params.style = style;
    changed();
}

void AppTextAtom::setFontWeight(std::optional<QFont::Weight> weight)
{
    m_params.fontWeight = weight;
    changed();
}

// Every change that can affect the font or the lines must come through here, or stale measurements
// would stay in use. The reset box of -1 by -1 and width of -1 match no real request, so the next
// one computes afresh.
void AppTextAtom::changed()
{
    m_font.reset();
    m_shaped = Shaped();
    m_textSize.reset();
    m_heightForWidth = { -1, 0 };
    m_oneLineWidth.reset();
    updateGeometry();
    update();
}

QFont AppTextAtom::resolvedFont() const
{
    if (!m_font)
        m_font = computedFont();
    return *m_font;
}

QFont AppTextAtom::computedFont() const
{
    const vn::TextStyle style = m_params.style.value_or(vn::currentTheme().textTheme.bodyMedium);
    QFont font = vn::appFont(style.family, m_params.fontSize.value_or(style.pixelSize),
        m_params.fontWeight.value_or(style.weight));
    switch (m_params.decoration.value_or(Decoration::None)) {
    case Decoration::None:
        break;
    case Decoration::Underline:
        font.setUnderline(true);
        break;
    case Decoration::Overline:
        font.setOverline(true);
        break;
    case Decoration::LineThrough:
        font.setStrikeOut(true);
        break;
    }
    return font;
}

QColor AppTextAtom::resolvedColor() const
{
    return m_params.color.value_or(vn::currentTheme().colors.text);
}

Qt::AlignmentFlag AppTextAtom::resolvedAlignment() const
{
    return m_params.textAlign.value_or(Qt::AlignHCenter);
}

AppTextAtom::Overflow AppTextAtom::resolvedOverflow() const
{
    return m_params.overflow.value_or(Overflow::Ellipsis);
}

// An empty text still gives one empty line, and a limit of zero or less counts as one, so the list
// is never empty.
QStringList AppTextAtom::naturalLines() const
{
    QStringList lines = m_params.text.split(QLatin1Char('\n'));
    if (m_params.maxLines && lines.size() > *m_params.maxLines)
        lines.resize(qMax(1, *m_params.maxLines));
    return lines;
}

// The outer optional tells whether the width has been worked out, the inner one whether the text
// has a width on one line at all. A text with a newline is thus remembered as having none instead
// of being searched again.
std::optional<qreal> AppTextAtom::oneLineWidth() const
{
    if (!m_oneLineWidth) {
        m_oneLineWidth = m_params.text.contains(QLatin1Char('\n'))
            ? std::nullopt
            : std::optional<qreal>(QFontMetricsF(resolvedFont()).horizontalAdvance(m_params.text));
    }
    return *m_oneLineWidth;
}

QStringList AppTextAtom::wrappedLines(qreal width, int limit, bool *cut) const
{
    *cut = false;
    // A text that fits on one line is that line: no layout to wrap it.
    if (const std::optional<qreal> own = oneLineWidth(); own && *own <= width && limit >= 1)
        return { trimmedEnd(m_params.text) };
    const QString text = forLayout(m_params.text);
    QTextLayout layout(text, resolvedFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    *cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // One line more than the limit is created to learn whether text is left over: with a limit
        // of 2, a valid third line sets the flag and is not kept.
        if (lines.size() == limit) {
            *cut = true;
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (*cut && resolvedOverflow() == Overflow::Ellipsis && !lines.isEmpty()) {
        // The last line shown takes the rest of the text and ends in an ellipsis.
        qsizetype start = 0;
        // Adds up the lengths of the lines before the last, which must still hold their trailing
        // spaces. "one two three" wrapped as "one " and "two " with a limit of 2 gives start 4, so
        // "two three" is what gets elided. Trimming therefore comes after this.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            start += lines[i].size();
        QString rest = text.mid(start);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.back() = QFontMetricsF(resolvedFont()).elidedText(rest, Qt::ElideRight, width);
    }
    for (QString &line : lines)
        line = trimmedEnd(line);
    return lines;
}

QStringList AppTextAtom::visibleLines(const QSizeF &size) const
{
    return shapedFor(size).lines;
}

// Keeps the result for one box only. The returned reference is to the stored value itself, so it
// changes with the next call for another box or the next reset.
const AppTextAtom::Shaped &AppTextAtom::shapedFor(const QSizeF &box) const
{
    if (m_shaped.box == box)
        return m_shaped;
    const QFontMetricsF metrics(resolvedFont());
    Shaped shaped;
    shaped.box = box;
    if (m_params.fit) {
        shaped.lines = naturalLines();
    } else {
        // The first line needs the full font height, each further one a line spacing. With height
        // 16 and spacing 20, a box 50 high gives int(34 / 20) + 1 = 2 lines. A box too low for one
        // line still shows one.
        int limit = qMax(1, int((box.height() - metrics.height()) / metrics.lineSpacing()) + 1);
        if (m_params.maxLines)
            limit = qMin(limit, qMax(1, *m_params.maxLines));
        bool cut = false;
        shaped.lines = wrappedLines(box.width(), limit, &cut);
    }
    shaped.advances.reserve(shaped.lines.size());
    shaped.glyphs.reserve(shaped.lines.size());
    const std::optional<qreal> own = oneLineWidth();
    for (const QString &line : std::as_const(shaped.lines)) {
        // The width already measured serves when the line is the whole text; wrapped, trimmed or
        // elided lines are measured on their own.
        shaped.advances.append(
            own && line == m_params.text ? *own : metrics.horizontalAdvance(line));
        shaped.blockWidth = qMax(shaped.blockWidth, shaped.advances.constLast());
        QStaticText &glyphs = shaped.glyphs.emplace_back(line);
        // The default format detects rich text, so a text that looks like markup would be
        // interpreted instead of shown as written.
        glyphs.setTextFormat(Qt::PlainText);
    }
    m_shaped = std::move(shaped);
    return m_shaped;
}

QSize AppTextAtom::sizeHint() const
{
    if (!m_textSize) {
        const QFontMetricsF metrics(resolvedFont());
        const QStringList lines = naturalLines();
        qreal width = oneLineWidth().value_or(0);
        if (lines.size() > 1) {
            for (const QString &line : lines)
                width = qMax(width, metrics.horizontalAdvance(line));
        }
        // Three lines with height 16 and spacing 20 come to 16 + 2 * 20 = 56. The size is stored
        // without margins, which are added at each call.
        const qreal height = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
        m_textSize = QSize(qCeil(width), qCeil(height));
    }
    return m_textSize->grownBy(contentsMargins());
}

// A scaled text can shrink to almost nothing. Otherwise the width leaves room for the ellipsis,
// but a text narrower than the ellipsis asks for no more than its own width.
QSize AppTextAtom::minimumSizeHint() const
{
    if (m_params.fit)
        return QSize(1, 1);
    const QFontMetricsF metrics(resolvedFont());
    const qreal width = resolvedOverflow() == Overflow::Ellipsis
        ? metrics.horizontalAdvance(QStringLiteral("…"))
        : 0;
    const QMargins m = contentsMargins();
    return QSize(qMin(qCeil(width) + m.left() + m.right(), sizeHint().width()),
        qCeil(metrics.height()) + m.top() + m.bottom());
}

bool AppTextAtom::hasHeightForWidth() const
{
    // One line (or a scaled text) is as high at every width.
    return !m_params.fit && m_params.maxLines.value_or(2) > 1;
}

// Holds the answer for the last text width only. That width is at least 1, even when the margins
// take up all the room. An absent line limit means as many lines as wrapping yields.
int AppTextAtom::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int textWidth = qMax(1, width - m.left() - m.right());
    if (m_heightForWidth.first != textWidth) {
        const QFontMetricsF metrics(resolvedFont());
        bool cut = false;
        const int limit
            = m_params.maxLines ? qMax(1, *m_params.maxLines) : std::numeric_limits<int>::max();
        const auto lines = wrappedLines(textWidth, limit, &cut);
        m_heightForWidth = { textWidth,
            qCeil(metrics.height()
                + (qMax<qsizetype>(1, lines.size()) - 1) * metrics.lineSpacing()) };
    }
    return m_heightForWidth.second + m.top() + m.bottom();
}

// The lines of `shaped` in `area`, centred in its height and aligned in its width.
void AppTextAtom::drawLines(QPainter &painter, const Shaped &shaped, const QRectF &area) const
{
    const QFont font = resolvedFont();
    const QFontMetricsF metrics(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(resolvedColor());
    const Qt::AlignmentFlag align = resolvedAlignment();
    // Each line's glyphs are laid out by its first draw and kept while the painter's font and
    // transformation (but for a translation) stay as they were.
    qreal y = area.y() + (area.height() - blockHeightOf(shaped)) / 2;
    for (qsizetype i = 0; i < shaped.lines.size(); ++i) {
        const qreal width = shaped.advances[i];
        qreal x = area.x();
        // Any alignment other than centre and right starts at the left edge.
        if (align == Qt::AlignHCenter)
            x += (area.width() - width) / 2;
        else if (align == Qt::AlignRight)
            x += area.width() - width;
        // The position is the top left of the text, not its baseline, so y runs from line top to
        // line top.
        painter.drawStaticText(QPointF(x, y), shaped.glyphs[i]);
        y += metrics.lineSpacing();
    }
}

qreal AppTextAtom::blockHeightOf(const Shaped &shaped) const
{
    const QFontMetricsF metrics(resolvedFont());
    return metrics.height() + (shaped.lines.size() - 1) * metrics.lineSpacing();
}

void AppTextAtom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box = contentsRect();
    const Shaped &shaped = shapedFor(box.size());
    if (shaped.lines.isEmpty())
        return;
    const qreal blockWidth = shaped.blockWidth;
    const qreal blockHeight = blockHeightOf(shaped);
    // An empty text has a block width of 0 and would cause a division by zero below, so it takes
    // the unscaled path too.
    if (!m_params.fit || blockWidth <= 0 || blockHeight <= 0) {
        painter.setClipRect(box);
        drawLines(painter, shaped, box);
        return;
    }

    // The smaller ratio keeps the proportions and fits both ways: a block of 30 by 10 in a box of
    // 60 by 40 gives min(2, 4) = 2, and the 60 by 20 result is then placed 10 from the top.
    qreal scale = qMin(box.width() / blockWidth, box.height() / blockHeight);
    if (*m_params.fit == vn::BoxFit::ScaleDown)
        scale = qMin(scale, 1.0);
    const QPointF at(
        (box.width() - blockWidth * scale) / 2, (box.height() - blockHeight * scale) / 2);
    const QRectF block(0, 0, blockWidth, blockHeight);
    const qreal ratio = devicePixelRatioF();
    // The size that counts is in device pixels: a 40 pixel font at scale 1.5 and ratio 2 reaches
    // 120 and goes to the picture, while at scale 1 and ratio 1.5 it is 60 and is drawn directly.
    if (resolvedFont().pixelSize() * scale * ratio <= kLargestCachedGlyph) {
        painter.translate(box.topLeft() + at);
        painter.scale(scale, scale);
        drawLines(painter, shaped, block);
        return;
    }
    // Glyphs this large are not kept by the raster engine, which fills their outlines at every
    // draw: they are drawn once into a picture kept with the lines.
    const QColor color = resolvedColor();
    // The box size needs no test here: another box gets a newly shaped entry, whose picture is
    // null.
    if (shaped.picture.isNull() || shaped.picture.devicePixelRatio() != ratio
        || shaped.pictureColor != color) {
        QImage picture((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so that drawing on the picture uses the same logical
        // coordinates as the widget.
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter onPicture(&picture);
        onPicture.translate(at);
        onPicture.scale(scale, scale);
        drawLines(onPicture, shaped, block);
        onPicture.end();
        // `shaped` refers to m_shaped, so the picture stored here is the one drawn below.
        m_shaped.picture = std::move(picture);
        m_shaped.pictureColor = color;
    }
    painter.drawImage(box.topLeft(), shaped.picture);
}

} // namespace vn
