/*
 * Breaks the items into rows for a given width, then places them row by row. heightForWidth() and
 * setGeometry() both use arrange(), the first without moving anything, so the height reported for
 * a width matches the later placement. Empty items, such as hidden widgets, take no room. The
 * layout owns the items in its list; a second list marks the widgets that get a row of their own.
 */
#include "app_design_system/modules/global/molecules/flow_layout.h"

#include <QWidget>

namespace vn {

FlowLayout::FlowLayout(int spacing, int runSpacing, QWidget *parent)
    : QLayout(parent), m_spacing(spacing), m_runSpacing(runSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Items held by a layout subclass are its own to delete. takeAt() returns null once the list
    // is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setSpread(bool spread)
{
    m_spread = spread;
    invalidate();
}

void FlowLayout::setTopAligned(bool top)
{
    m_top = top;
    invalidate();
}

QSize FlowLayout::itemSize(const QLayoutItem *item, int maxWidth)
{
    const QSize hint = item->sizeHint();
    // An item wider than the layout is narrowed to it, and its height is asked for at the narrowed
    // width, so that wrapping text gets the lines it needs.
    const int width = qMin(hint.width(), maxWidth);
    return { width, item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height() };
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

void FlowLayout::addFullRowWidget(QWidget *widget)
{
    // Marked before it is added, so the item counts as a full row from its first layout on.
    m_fullRow.append(widget);
    addWidget(widget);
}

bool FlowLayout::isFullRow(const QLayoutItem *item) const
{
    return item->widget() && m_fullRow.contains(item->widget());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    // The mark goes with the item; otherwise the widget, added again with addWidget(), would still
    // get a full row.
    m_fullRow.removeAll(item->widget());
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // Rows can wrap down to one item each, so the largest single item sets the minimum, not the
    // sum of them.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of every item.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width() + (shown++ ? m_spacing : 0);
        height = qMax(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Works in two passes, first grouping the items into runs, then positioning each run. Returns the
// total height with margins; geometry is set only when `apply` is true.
int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Run
    {
        QList<QLayoutItem *> items;
        int height = 0;
        bool fullRow = false;
    };
    QList<Run> runs(1);
    int x = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        if (isFullRow(item)) {
            // An open run that is still empty is reused for the full row. The run added after it
            // keeps the following items off that row.
            if (!runs.back().items.isEmpty())
                runs.append(Run {});
            const int height = item->hasHeightForWidth() ? item->heightForWidth(area.width())
                                                         : item->sizeHint().height();
            runs.back() = Run { { item }, height, true };
            runs.append(Run {});
            x = 0;
            continue;
        }
        const QSize hint = itemSize(item, area.width());
        Run &run = runs.back();
        // With width 100, spacing 10 and items of 40, 40 and 30, x reaches 90 after two; 90 + 10 +
        // 30 exceeds 100, so the third wraps. The first item of a run stays whatever its width.
        if (!run.items.isEmpty() && x + m_spacing + hint.width() > area.width()) {
            runs.append(Run {});
            x = 0;
        }
        // Fetched again because the append above may have moved the runs and left `run` dangling.
        Run &current = runs.back();
        x += (current.items.isEmpty() ? 0 : m_spacing) + hint.width();
        current.items.append(item);
        current.height = qMax(current.height, hint.height());
    }
    int y = area.top();
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const Run &run = runs[r];
        // A full row at the end leaves an empty run behind it, which must be skipped before the
        // row spacing is added.
        if (run.items.isEmpty())
            continue;
        if (r > 0)
            y += m_runSpacing;
        if (run.fullRow) {
            if (apply)
                run.items.first()->setGeometry(QRect(area.left(), y, area.width(), run.height));
            y += run.height;
            continue;
        }
        // Spread, the room the row leaves goes into its gaps, the remainder one pixel each into
        // the first ones.
        int widths = 0;
        for (const QLayoutItem *item : run.items)
            widths += itemSize(item, area.width()).width();
        const int gaps = int(run.items.size()) - 1;
        // Width 101 with three items of 20 and spacing 10 leaves 101 - 60 - 20 = 21 over two gaps:
        // they become 21 and 20, the items start at 0, 41 and 81, and the last ends at 101.
        const int room = area.width() - widths - gaps * m_spacing;
        const bool spread = m_spread && gaps > 0 && room > 0;
        int left = area.left();
        for (int i = 0; i <= gaps; ++i) {
            QLayoutItem *item = run.items.at(i);
            const QSize hint
                = itemSize(item, area.width()).boundedTo(QSize(area.width(), run.height));
            const int top = m_top ? y : y + (run.height - hint.height()) / 2;
            if (apply)
                item->setGeometry(QRect(QPoint(left, top), hint));
            left += hint.width() + m_spacing;
            if (spread)
                left += room / gaps + (i < room % gaps ? 1 : 0);
        }
        y += run.height;
    }
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}

} // namespace vn
