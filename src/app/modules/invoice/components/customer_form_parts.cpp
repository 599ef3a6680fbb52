/*
 * Lays widgets side by side as one line of a form column.
 */
#include "app/modules/invoice/components/customer_form_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace vn::customer_form {

void addRow(QVBoxLayout *column, const QList<std::pair<QWidget *, int>> &cells)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(kSideGap);
    for (const auto &[widget, share] : cells) {
        // Ignored takes the size hint out of the width, so shares of 2, 1 and 2 split the line
        // about 40, 20 and 40 per cent.
        widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
        line->addWidget(widget, share, Qt::AlignVCenter);
    }
    column->addLayout(line);
}

} // namespace vn::customer_form
