#include "app/global_widgets/app_async_builder.h"

#include "app/global_widgets/app_button.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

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

constexpr int kFadeMs = 300;

// Fades its widget in along the clock, drawn as an opacity effect draws it: a frame painted before
// the fade's first step (the first frame of a page built with its data at hand) or between two
// steps shows the fade as far as it has come.
class FadeIn : public QGraphicsEffect
{
public:
    explicit FadeIn(QObject *parent) : QGraphicsEffect(parent) { m_clock.start(); }

    qreal opacity() const { return std::clamp(qreal(m_clock.elapsed()) / kFadeMs, 0.0, 1.0); }

protected:
    void draw(QPainter *painter) override
    {
        const qreal opacity = this->opacity();
        if (qFuzzyIsNull(opacity))
            return;
        if (qFuzzyCompare(opacity, 1.0)) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const Qt::CoordinateSystem system
            = sourceIsPixmap() ? Qt::LogicalCoordinates : Qt::DeviceCoordinates;
        const QPixmap pixmap = sourcePixmap(system, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        painter->save();
        painter->setOpacity(opacity);
        if (system == Qt::DeviceCoordinates)
            painter->setWorldTransform(QTransform());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    QElapsedTimer m_clock;
};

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
        .color = currentTheme().colors.danger }));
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
    view->setGraphicsEffect(new FadeIn(view));
    // Each step asks for a frame. Qt leaves the opaque children of a widget (a scroll area's
    // contents, a table's viewport) out of the widget's repaint, as if they had not changed: under
    // the fade each step changes them, so each step repaints them too.
    auto *fade = new QVariantAnimation(view);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, view, [view] {
        view->update();
        const QList<QWidget *> children = view->findChildren<QWidget *>();
        for (QWidget *child : children)
            child->update();
    });
    QPointer<QWidget> gone(old);
    QPointer<QWidget> shown(view);
    connect(fade, &QVariantAnimation::finished, view, [gone, shown] {
        if (gone)
            gone->deleteLater();
        if (shown)
            shown->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vn
