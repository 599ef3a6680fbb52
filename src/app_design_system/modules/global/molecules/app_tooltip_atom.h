#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vn {

class AppTextAtom;
class VDebouncerSystem;

// The bubble of a tooltip: `message` (a text in its default style) in a box with padding 8, corners
// of radius 12, background #1A1A1A when dark and #F2F2F2 when light and a shadow of #42000000 with
// blur 10 and spread 2. The widget reaches past the box by the shadow's extent (margin()).
class TooltipBubble : public QWidget
{
    Q_OBJECT
public:
    explicit TooltipBubble(const QString &message, QWidget *parent = nullptr);

    static int margin();
    QString message() const;
    // The box in widget coordinates.
    QRect box() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppTextAtom *m_text;
};

// Shows a bubble with `message` above `child` while the pointer is over it: entering the child
// adds a bubble (its left edge 80 left of the anchor's horizontal centre, its top 40 above the
// anchor's top), leaving it removes every bubble one second after the last exit. Entering again
// within that second adds another bubble and does not cancel the removal. Bubbles go to the
// floating host of the anchor (vn::FloatingHost) and are removed when the tooltip is destroyed.
class AppTooltipAtom : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        QWidget *child = nullptr; // an AppElevatedButtonAtom; taken over
        QString message {};
        QWidget *anchor = nullptr; // whose bounds place the bubble; the child when absent
    };

    explicit AppTooltipAtom(Params params, QWidget *parent = nullptr);
    ~AppTooltipAtom() override;

    // The bubbles shown and not yet removed, oldest first.
    QList<vn::TooltipBubble *> bubbles() const;
    vn::TooltipBubble *currentBubble() const { return m_current; }
    QWidget *child() const { return m_params.child; }

    // The bounds of `anchor` in screen coordinates; absent when there is no anchor or it is not
    // laid out (hidden or empty).
    static std::optional<QRect> globalPaintBounds(const QWidget *anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onHover();
    void onExit();
    void removeBubbles();
    QWidget *anchor() const;

    Params m_params;
    VDebouncerSystem *m_debouncer;
    QPointer<vn::TooltipBubble> m_current;
    QList<QPointer<vn::TooltipBubble>> m_bubbles;
};

} // namespace vn
