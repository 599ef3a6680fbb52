#pragma once

#include "app_design_system/modules/global/molecules/floating_host.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace vn {

// A transparent layer over the routes (dialogs included) for drop-down lists, tooltips and short
// overlay messages. Clicks reach the layer only where an entry is shown; everywhere else they go to
// the routes below. Each entry is placed by its placement function, again whenever its anchor or an
// ancestor of the anchor moves or is resized, when the layer is resized and when the entry's own
// size hint changes; it is hidden while its anchor is not shown. An entry goes with its owner (by
// default its anchor), with its anchor, when its content is deleted, or by remove().
class FloatingLayer : public QWidget, public FloatingHost
{
    Q_OBJECT
public:
    // anchor: the anchor's rectangle in layer coordinates (null without an anchor);
    // layer: the layer's own rectangle. Returns the entry's geometry in layer coordinates.
    using Placement = std::function<QRect(const QRect &anchor, const QRect &layer)>;

    explicit FloatingLayer(QWidget *parent = nullptr);
    ~FloatingLayer() override;

    // The layer takes content and shows it above everything added before.
    void add(QWidget *content, Placement placement, QWidget *anchor = nullptr,
        QObject *owner = nullptr) override;
    // Takes the entry off the layer and deletes its content (later).
    void remove(QWidget *content) override;
    void relayout(QWidget *content);
    bool contains(const QWidget *content) const;
    qsizetype count() const { return qsizetype(m_entries.size()); }

    // The layer of w's window, or the application root's one.
    static FloatingLayer *of(const QWidget *w);

signals:
    void removed(QWidget *content);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        QWidget *key = nullptr; // the content's address, also once it is being destroyed
        QPointer<QWidget> content;
        Placement placement;
        bool anchored = false;
        QPointer<QWidget> anchor;
        QList<QPointer<QWidget>> watched; // the anchor and its ancestors below the window
        QMetaObject::Connection ownerGone;
        QMetaObject::Connection anchorGone;
        QMetaObject::Connection contentGone;
    };

    std::vector<Entry>::iterator find(const QObject *content);
    static bool watches(const Entry &entry, const QObject *w);
    void place(Entry &entry);
    void watchAnchor(Entry &entry);
    void unwatch(Entry &entry);
    void drop(std::vector<Entry>::iterator it, bool deleteContent);
    void updateMask();

    std::vector<Entry> m_entries;
};

} // namespace vn
