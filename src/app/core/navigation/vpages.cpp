/*
 * Turns each page value into its name and its route, so Vpages::login gives "login" and "/login/".
 */
#include "app/core/navigation/vpages.h"

namespace vn {

QString Router::name(Vpages page)
{
    switch (page) {
    case Vpages::initial:
        return QStringLiteral("initial");
    case Vpages::login:
        return QStringLiteral("login");
    case Vpages::home:
        return QStringLiteral("home");
    case Vpages::configuration:
        return QStringLiteral("configuration");
    case Vpages::cashDesk:
        return QStringLiteral("cashDesk");
    case Vpages::test:
        return QStringLiteral("test");
    }
    // Reaching this is undefined behaviour, so a new page needs its own case above.
    Q_UNREACHABLE();
}

QString Router::route(Vpages page)
{
    return u'/' + name(page) + u'/';
}

// Kept by hand beside the enum: a new page must be added here too.
const QList<Vpages> &Router::all()
{
    static const QList<Vpages> pages { Vpages::initial, Vpages::login, Vpages::home,
        Vpages::configuration, Vpages::cashDesk, Vpages::test };
    return pages;
}

} // namespace vn
