#pragma once

#include <QList>
#include <QString>

namespace vn {

// The terminal's pages, each reached at the route "/" + its name + "/".
enum class Vpages { initial, login, home, configuration, cashDesk, test };

class Router
{
public:
    static QString name(Vpages page);
    static QString route(Vpages page);
    static const QList<Vpages> &all();
};

} // namespace vn
