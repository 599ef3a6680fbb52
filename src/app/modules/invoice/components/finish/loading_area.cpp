/*
 * Stacks a spinner, a content widget and an error button in one place and switches between them on
 * request.
 */
#include "app/modules/invoice/components/finish/loading_area.h"

#include "app/global_widgets/app_async_builder.h"

#include <QStackedLayout>

namespace vn {

LoadingArea::LoadingArea(QWidget *content, QWidget *parent)
    : QWidget(parent), m_loading(AsyncBuilderBase::defaultLoading()), m_content(content)
{
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_loading);
}

void LoadingArea::showLoading()
{
    m_stack->setCurrentWidget(m_loading);
}

void LoadingArea::showError(const ErrorDetails &error)
{
    // The last error button stays in the stack, hidden, until the next failure replaces it;
    // deleteLater() leaves it alive until control returns to the event loop.
    if (m_error)
        m_error->deleteLater();
    m_error = AsyncBuilderBase::errorButton(error);
    m_stack->addWidget(m_error);
    m_stack->setCurrentWidget(m_error);
}

void LoadingArea::showContent()
{
    m_stack->setCurrentWidget(m_content);
}

bool LoadingArea::isShowingContent() const
{
    return m_stack->currentWidget() == m_content;
}

} // namespace vn
