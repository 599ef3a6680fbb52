/*
 * Chooses the host for an anchor and supplies the default one, which makes content a child of the
 * anchor's window. Callers go through of(), which asks the installed resolver first and falls back
 * to a single static host.
 */
#include "app_design_system/modules/global/molecules/floating_host.h"

#include <QPointer>
#include <QWidget>

namespace vn {

namespace {

class WindowHost : public FloatingHost
{
public:
    void add(QWidget *content, Placement placement, QWidget *anchor, QObject *owner) override
    {
        QWidget *window = anchor ? anchor->window() : nullptr;
        if (!window) {
            // The content belongs to the host from the call on, so it is deleted when there is no
            // window to show it in.
            delete content;
            return;
        }
        content->setParent(window);
        const QRect anchorRect(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
        content->setGeometry(placement(anchorRect, window->rect()));
        // Whichever of owner and anchor dies first deletes the content. The content is also the
        // context of both connections, so its end drops the other one and it is not deleted twice.
        QObject::connect(
            owner ? owner : anchor, &QObject::destroyed, content, [content] { delete content; });
        QObject::connect(anchor, &QObject::destroyed, content, [content] { delete content; });
        // setParent() hides a widget, so it has to be shown again.
        content->show();
        content->raise();
    }

    void remove(QWidget *content) override
    {
        if (!content)
            return;
        // Hidden at once because deleteLater() waits for the event loop.
        content->hide();
        content->deleteLater();
    }
};

FloatingHost::Resolver &resolver()
{
    static FloatingHost::Resolver instance;
    return instance;
}

} // namespace

FloatingHost::~FloatingHost() = default;

FloatingHost &FloatingHost::defaultHost()
{
    static WindowHost host;
    return host;
}

void FloatingHost::setResolver(Resolver r)
{
    resolver() = std::move(r);
}

FloatingHost *FloatingHost::of(const QWidget *anchor)
{
    if (resolver()) {
        if (FloatingHost *host = resolver()(anchor))
            return host;
    }
    return &defaultHost();
}

} // namespace vn
