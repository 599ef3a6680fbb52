/*
 * Builds the route table once, on the first call, and hands out the same table afterwards. Each
 * route first gets a builder for a titled placeholder, then the finished pages replace theirs.
 * Builders run when a page is wanted, and each run makes a new page without a parent.
 */
#include "app/routes/routes.h"

#include "app/modules/configuration/configuration_page.h"
#include "app/modules/home/home_page.h"
#include "app/modules/initial/initial_page.h"
#include "app/modules/login/login_page.h"
#include "app/routes/vpages.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vn {

namespace {

// Stands in for a page that is not written yet.
QWidget *placeholderPage(const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(title);
    page->setWindowTitle(title);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(title, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

// The class name the page will have: "cashDesk" is CashDeskPage.
QString pageTitle(Vpages page)
{
    const QString name = Router::name(page);
    return name.left(1).toUpper() + name.mid(1) + u"Page";
}

} // namespace

const QHash<QString, vn::PageBuilder> &routes()
{
    static const QHash<QString, vn::PageBuilder> table = [] {
        QHash<QString, vn::PageBuilder> t;
        for (Vpages page : Router::all()) {
            // Captured by value below, since the builder runs long after this loop has ended.
            const QString title = pageTitle(page);
            t.insert(Router::route(page), [title] { return placeholderPage(title); });
        }
        // These must follow the loop: QHash::insert replaces the value of an existing key, so in
        // the opposite order the placeholders would win.
        t.insert(Router::route(Vpages::configuration), [] { return new ConfigurationPage; });
        t.insert(Router::route(Vpages::initial), [] { return new InitialPage; });
        t.insert(Router::route(Vpages::login), [] { return new LoginPage; });
        t.insert(Router::route(Vpages::home), [] { return new HomePage; });
        return t;
    }();
    return table;
}

} // namespace vn
