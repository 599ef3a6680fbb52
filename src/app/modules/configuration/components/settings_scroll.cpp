/*
 * Builds the scroll area used for long settings content and hands back the layout that callers
 * fill.
 */
#include "app/modules/configuration/components/settings_scroll.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace vn {

QScrollArea *settingsScroll(QVBoxLayout **column)
{
    auto *scroll = new QScrollArea;
    // The content follows the width of the viewport, so rows fill it and no horizontal bar is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes ownership of the content, whose layout must already be set at this
    // point.
    scroll->setWidget(content);
    return scroll;
}

} // namespace vn
