#pragma once

#include <QRect>

#include <functional>

class QObject;
class QWidget;

namespace vn {

// Where floating content (tooltip bubbles, drop-down lists) is shown above a window's widgets,
// placed relative to an anchor widget. The application's floating layer implements it and installs
// a resolver; without one, content goes to the default host, which shows it as a child of the
// anchor's window, placed once when added.
class FloatingHost
{
public:
    // anchor: the anchor's rectangle in host coordinates (null without an anchor); host: the host's
    // own rectangle. Returns the content's geometry in host coordinates.
    using Placement = std::function<QRect(const QRect &anchor, const QRect &host)>;
    using Resolver = std::function<FloatingHost *(const QWidget *anchor)>;

    virtual ~FloatingHost();

    // Takes `content` over and shows it above everything added before. The content goes when its
    // owner (the anchor when null) or its anchor is destroyed, or by remove().
    virtual void add(
        QWidget *content, Placement placement, QWidget *anchor = nullptr, QObject *owner = nullptr)
        = 0;
    // Takes the content off the host and deletes it.
    virtual void remove(QWidget *content) = 0;

    // The host for content anchored to `anchor`: the resolver's answer, or the default host when
    // there is no resolver or it answers null.
    static FloatingHost *of(const QWidget *anchor);
    static void setResolver(Resolver resolver);
    static FloatingHost &defaultHost();
};

} // namespace vn
