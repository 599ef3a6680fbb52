/*
 * Keeps overlay widgets placed over a window's routes and shapes the layer to fit them. add()
 * records an entry with its event filters and destroyed connections; later events reach
 * eventFilter() or resizeEvent(), which run place() and then updateMask(). Whatever changes an
 * entry's geometry or visibility must be followed by updateMask(), because the mask decides where
 * the layer is seen and takes clicks.
 */
#include "app/core/navigation/floating_layer.h"

#include "app/core/navigation/global_keys.h"

#include <QEvent>

#include <algorithm>

namespace vn {

FloatingLayer::FloatingLayer(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

FloatingLayer::~FloatingLayer()
{
    // The contents go with the layer; their removal must not call back into a layer half gone.
    for (Entry &entry : std::exchange(m_entries, {})) {
        disconnect(entry.ownerGone);
        disconnect(entry.anchorGone);
        disconnect(entry.contentGone);
        for (const QPointer<QWidget> &w : std::as_const(entry.watched)) {
            if (w)
                w->removeEventFilter(this);
        }
    }
}

FloatingLayer *FloatingLayer::of(const QWidget *w)
{
    if (w) {
        if (auto *layer = w->window()->findChild<FloatingLayer *>())
            return layer;
    }
    return rootFloatingLayer();
}

std::vector<FloatingLayer::Entry>::iterator FloatingLayer::find(const QObject *content)
{
    return std::find_if(
        m_entries.begin(), m_entries.end(), [content](const Entry &e) { return e.key == content; });
}

bool FloatingLayer::watches(const Entry &entry, const QObject *w)
{
    return std::any_of(entry.watched.cbegin(), entry.watched.cend(),
        [w](const QPointer<QWidget> &p) { return p.data() == w; });
}

bool FloatingLayer::contains(const QWidget *content) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
        [content](const Entry &e) { return e.key == content; });
}

void FloatingLayer::add(QWidget *content, Placement placement, QWidget *anchor, QObject *owner)
{
    Q_ASSERT(content && placement);
    if (contains(content))
        remove(content);
    content->setParent(this);
    content->installEventFilter(this);
    Entry entry;
    entry.key = content;
    entry.content = content;
    entry.placement = std::move(placement);
    entry.anchored = anchor != nullptr;
    entry.anchor = anchor;
    // By the time destroyed is emitted the QPointer is already null, so the entry is found by its
    // stored address, and drop() is told not to delete the content again.
    entry.contentGone = connect(content, &QObject::destroyed, this, [this](QObject *gone) {
        if (auto it = find(gone); it != m_entries.end())
            drop(it, false);
    });
    // With the anchor as owner, both connections below fire for the same object; the first removes
    // the entry and a further remove() would find nothing.
    if (!owner)
        owner = anchor;
    if (owner) {
        entry.ownerGone
            = connect(owner, &QObject::destroyed, this, [this, content] { remove(content); });
    }
    if (anchor) {
        entry.anchorGone
            = connect(anchor, &QObject::destroyed, this, [this, content] { remove(content); });
        watchAnchor(entry);
    }
    m_entries.push_back(std::move(entry));
    content->raise();
    place(m_entries.back());
    updateMask();
}

void FloatingLayer::remove(QWidget *content)
{
    if (auto it = find(content); it != m_entries.end())
        drop(it, true);
}

void FloatingLayer::drop(std::vector<Entry>::iterator it, bool deleteContent)
{
    // The entry leaves the list before anything else happens, so unwatch() and updateMask() see
    // only the remaining entries, and so do listeners to removed(). That signal carries null when
    // the content was already destroyed.
    Entry entry = std::move(*it);
    m_entries.erase(it);
    disconnect(entry.ownerGone);
    disconnect(entry.anchorGone);
    disconnect(entry.contentGone);
    unwatch(entry);
    QWidget *content = entry.content;
    if (content) {
        content->removeEventFilter(this);
        content->hide();
        if (deleteContent)
            content->deleteLater();
    }
    updateMask();
    emit removed(content);
}

void FloatingLayer::relayout(QWidget *content)
{
    if (auto it = find(content); it != m_entries.end()) {
        place(*it);
        updateMask();
    }
}

void FloatingLayer::place(Entry &entry)
{
    if (!entry.content)
        return;
    QRect anchorRect;
    bool shown = true;
    if (entry.anchored) {
        // The anchored flag tells an entry whose anchor has died, which is left alone here, from
        // one that never had an anchor and is placed with a null rectangle.
        QWidget *anchor = entry.anchor;
        if (!anchor)
            return;
        // An anchor moved to another window counts as not shown, since its position cannot be
        // mapped into this layer. Otherwise the mapping goes through the window: an anchor at
        // (100, 40) there, with the layer at (0, 10), gives (100, 30).
        shown = anchor->isVisible() && anchor->window() == window();
        if (shown)
            anchorRect
                = QRect(mapFrom(window(), anchor->mapTo(window(), QPoint(0, 0))), anchor->size());
    }
    if (shown)
        entry.content->setGeometry(entry.placement(anchorRect, rect()));
    entry.content->setVisible(shown);
}

void FloatingLayer::watchAnchor(Entry &entry)
{
    // After a change of parent the old ancestors must be let go before the new chain is recorded.
    unwatch(entry);
    for (QWidget *w = entry.anchor; w && !w->isWindow(); w = w->parentWidget()) {
        w->installEventFilter(this);
        entry.watched.append(w);
    }
}

void FloatingLayer::unwatch(Entry &entry)
{
    const QList<QPointer<QWidget>> watched = std::exchange(entry.watched, {});
    for (const QPointer<QWidget> &w : watched) {
        if (!w)
            continue;
        // One filter on a widget serves all entries that watch it, such as two tooltips under the
        // same parent, so it stays while another entry lists the widget. This entry's own list was
        // emptied above and does not count.
        const bool shared = std::any_of(
            m_entries.cbegin(), m_entries.cend(), [&w](const Entry &e) { return watches(e, w); });
        if (!shared)
            w->removeEventFilter(this);
    }
}

void FloatingLayer::updateMask()
{
    QRegion region;
    for (const Entry &e : m_entries) {
        // isHidden() reads the content's own flag. isVisible() is false for every child of a
        // hidden layer, so with it the region would stay empty and the layer would never show
        // again.
        if (e.content && !e.content->isHidden())
            region += e.content->geometry();
    }
    if (region.isEmpty()) {
        hide();
        return;
    }
    setMask(region);
    show();
    raise();
}

bool FloatingLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        if (auto it = find(watched); it != m_entries.end()) {
            place(*it);
            updateMask();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange: {
        bool moved = false;
        for (Entry &e : m_entries) {
            if (!watches(e, watched))
                continue;
            // The ancestors are different now, so the filters have to move to the new chain before
            // the entry is placed.
            if (event->type() == QEvent::ParentChange)
                watchAnchor(e);
            place(e);
            moved = true;
        }
        if (moved)
            updateMask();
        break;
    }
    default:
        break;
    }
    // Events are only observed; the watched widget still handles them itself.
    return false;
}

void FloatingLayer::resizeEvent(QResizeEvent *)
{
    for (Entry &e : m_entries)
        place(e);
    updateMask();
}

} // namespace vn
