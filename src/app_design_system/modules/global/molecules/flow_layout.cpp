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
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

void FlowLayout::addFullRowWidget(QWidget *widget)
{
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
    m_fullRow.removeAll(item->widget());
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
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
            if (!runs.back().items.isEmpty())
                runs.append(Run {});
            const int height = item->hasHeightForWidth() ? item->heightForWidth(area.width())
                                                         : item->sizeHint().height();
            runs.back() = Run { { item }, height, true };
            runs.append(Run {});
            x = 0;
            continue;
        }
        const QSize hint = item->sizeHint();
        Run &run = runs.back();
        if (!run.items.isEmpty() && x + m_spacing + hint.width() > area.width()) {
            runs.append(Run {});
            x = 0;
        }
        Run &current = runs.back();
        x += (current.items.isEmpty() ? 0 : m_spacing) + hint.width();
        current.items.append(item);
        current.height = qMax(current.height, hint.height());
    }
    int y = area.top();
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const Run &run = runs[r];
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
        int left = area.left();
        for (QLayoutItem *item : run.items) {
            const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), run.height));
            if (apply)
                item->setGeometry(QRect(QPoint(left, y + (run.height - hint.height()) / 2), hint));
            left += hint.width() + m_spacing;
        }
        y += run.height;
    }
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}

} // namespace vn
