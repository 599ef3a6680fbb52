#include "app/global_widgets/app_async_builder.h"

#include "app/global_widgets/app_button.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "shared/core/detach.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vn {

namespace {

// Centres `inner` in a box of its own.
QWidget *centred(QWidget *inner)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner, 0, Qt::AlignCenter);
    return box;
}

} // namespace

AsyncBuilderBase::AsyncBuilderBase(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this))
{
    m_stack->setStackingMode(QStackedLayout::StackAll);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

QWidget *AsyncBuilderBase::defaultLoading()
{
    return centred(new CircularProgressIndicator);
}

QWidget *AsyncBuilderBase::errorButton(const ErrorDetails &error)
{
    return centred(new AppButton({ .onTap = [error] { detach(showErrorDialog(error)); },
        .text = QStringLiteral("Erro"),
        .color = QColor(0xFC, 0x2E, 0x2E) }));
}

void AsyncBuilderBase::show(QWidget *view)
{
    if (!view)
        view = new QWidget; // an empty box
    QWidget *old = m_current;
    m_current = view;
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
    view->show();
    view->raise();
    // The new view fades in over the old one, which goes once the fade is over.
    auto *effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0);
    view->setGraphicsEffect(effect);
    // Qt leaves the opaque children of a widget (a scroll area's contents, a table's viewport) out
    // of the widget's repaint, as if they had not changed: under the fade each step changes them,
    // so each step repaints them too.
    connect(effect, &QGraphicsOpacityEffect::opacityChanged, view, [view] {
        const QList<QWidget *> children = view->findChildren<QWidget *>();
        for (QWidget *child : children)
            child->update();
    });
    auto *fade = new QPropertyAnimation(effect, "opacity", view);
    fade->setDuration(300);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QPointer<QWidget> gone(old);
    QPointer<QWidget> shown(view);
    connect(fade, &QPropertyAnimation::finished, view, [gone, shown] {
        if (gone)
            gone->deleteLater();
        if (shown)
            shown->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vn
