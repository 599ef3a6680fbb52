/*
 * Queues widgets and shows them one after another at the bottom of a floating layer. show()
 * appends and, when nothing is up, calls showNext(), which places the next living widget and
 * starts the single-shot timer. The timer ends in hideCurrent(), which takes the widget off the
 * layer and turns to the queue again. m_current is a plain pointer, so a destroyed handler clears
 * it when the widget dies early.
 */
#include "app/core/navigation/snackbar_host.h"

#include "app/core/navigation/floating_layer.h"

#include <QWidget>

namespace vn {

namespace {
// Space kept around a floating snackbar: left, top, right, bottom.
constexpr QMargins kSnackbarMargins(15, 5, 15, 10);

QRect bottomPlacement(QWidget *content, const QRect &layer)
{
    const QRect free = layer.marginsRemoved(kSnackbarMargins);
    const int width = std::max(0, free.width());
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width)
                                                    : content->sizeHint().height();
    // QRect::bottom() is the last row inside, hence the + 1: in a layer 600 high, free.bottom() is
    // 589 and a card 50 high covers rows 540 to 589.
    return QRect(free.left(), free.bottom() + 1 - height, width, height);
}
} // namespace

SnackbarHost::SnackbarHost(FloatingLayer *layer, QObject *parent) : QObject(parent), m_layer(layer)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackbarHost::hideCurrent);
}

SnackbarHost::~SnackbarHost()
{
    // Queued widgets are children of the layer; those deleted with it read as null here, so none
    // is deleted twice.
    for (const Pending &p : m_queue)
        delete p.content;
}

void SnackbarHost::show(QWidget *content, std::chrono::milliseconds duration)
{
    Q_ASSERT(content);
    content->hide();
    content->setParent(m_layer);
    m_queue.push_back({ content, duration });
    if (!m_current)
        showNext();
}

void SnackbarHost::showNext()
{
    while (!m_current && !m_queue.empty()) {
        Pending next = m_queue.front();
        m_queue.pop_front();
        if (!next.content || !m_layer)
            continue;
        QWidget *content = next.content;
        m_current = content;
        // Also runs for widgets already hidden; the comparison keeps their late deletion from
        // stopping the next one's timer.
        connect(content, &QObject::destroyed, this, [this](QObject *gone) {
            if (gone != m_current)
                return;
            m_timer.stop();
            m_current = nullptr;
            showNext();
            if (!m_current)
                emit currentChanged();
        });
        m_layer->add(content, [content](const QRect &, const QRect &layer) {
            return bottomPlacement(content, layer);
        });
        m_timer.start(next.duration);
        emit shown(content);
        emit currentChanged();
    }
}

int SnackbarHost::bottomRoom() const
{
    if (!m_current || !m_layer)
        return 0;
    const QRect layer = m_layer->rect();
    return layer.bottom() + 1 - bottomPlacement(m_current, layer).top() + kSnackbarMargins.top();
}

void SnackbarHost::hideCurrent()
{
    // Cleared first, so a deletion during remove() or hidden() is not taken for the current
    // snackbar's end.
    QWidget *content = std::exchange(m_current, nullptr);
    m_timer.stop();
    if (content) {
        if (m_layer)
            m_layer->remove(content);
        emit hidden(content);
    }
    showNext();
    if (content && !m_current)
        emit currentChanged();
}

void SnackbarHost::clear()
{
    // Emptied before hideCurrent(), whose showNext() would otherwise bring up a queued widget.
    for (const Pending &p : std::exchange(m_queue, {})) {
        if (p.content)
            p.content->deleteLater();
    }
    hideCurrent();
}

} // namespace vn
