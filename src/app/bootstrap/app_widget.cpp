#include "app/bootstrap/app_widget.h"

#include "app/bootstrap/routes.h"
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/size_config.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/navigation/vpages.h"
#include "app/core/theme/theme_provider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace vn {

AppWidget::AppWidget(bool configured, QWidget *parent)
    : QWidget(parent),
      m_configured(configured),
      m_navigator(new vn::Navigator(this)),
      m_layer(new vn::FloatingLayer(this)),
      m_snackbars(new vn::SnackbarHost(m_layer, this))
{
    setRootObjects(this, m_layer, m_navigator, m_snackbars);
    // Tooltips and drop-downs of the design system float in this root's layer.
    vn::FloatingHost::setResolver(
        [](const QWidget *anchor) -> vn::FloatingHost * { return vn::FloatingLayer::of(anchor); });
    SizeConfig::init(this);
    vn::applyThemeMode(ThemeProvider::themeMode().value());
    connect(&ThemeProvider::themeMode(), &vn::ThemeModeNotifier::changed, this,
        [] { vn::applyThemeMode(ThemeProvider::themeMode().value()); });

    // The pages end above a shown snackbar, so that it covers none of their controls.
    connect(m_snackbars, &vn::SnackbarHost::currentChanged, this,
        [this] { m_navigator->setPagesBottomInset(m_snackbars->bottomRoom()); });

    m_navigator->setRoutes(routes());
    m_navigator->addObserver(&routeObserver());
    m_navigator->openNamed(Router::route(configured ? Vpages::login : Vpages::initial));
}

AppWidget::~AppWidget()
{
    clearRootObjects(this);
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    // The host follows the layer's contents: it goes before them.
    delete std::exchange(m_snackbars, nullptr);
}

void AppWidget::resizeEvent(QResizeEvent *)
{
    m_navigator->setGeometry(rect());
    m_layer->setGeometry(rect());
    m_navigator->setPagesBottomInset(m_snackbars->bottomRoom());
    SizeConfig::init(this);
}

void AppWidget::watchWindow()
{
    QWidget *w = window();
    if (w == this || w == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = w;
    w->installEventFilter(this);
}

// A key that reaches the root unhandled (focus in the floating layer, or nowhere) goes to the top
// route's keys, unless it came from inside that route, whose keys have seen it already.
bool AppWidget::forwardKey(QKeyEvent *event)
{
    vn::Route *top = m_navigator->top();
    if (!top)
        return false;
    if (vn::Route::of(QApplication::focusWidget()) == top)
        return false;
    return top->keys()->dispatch(event);
}

namespace {

// A widget shown asks for its first paint through a posted event, which the event loop may deliver
// only after the frame already pending: that frame would paint its area, and the next one paint it
// again. The deferred updates are taken into the frame about to be painted.
void takeDeferredUpdates()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

} // namespace

bool AppWidget::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest)
        takeDeferredUpdates();
    if (event->type() == QEvent::KeyPress && forwardKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchWindow();
    return QWidget::event(event);
}

bool AppWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::UpdateRequest)
        takeDeferredUpdates();
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress
        && QApplication::focusWidget() == nullptr)
        return forwardKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

} // namespace vn
