// The product side of the order page: the group bar's content and the product search and grid.
#include "app/global_widgets/app_async_builder.h"
#include "app/modules/invoice/components/groups_section.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"

#include <QLayout>
#include <QVBoxLayout>

namespace vn {

void InvoicePage::buildProductsArea(QVBoxLayout *host)
{
    // The grid starts on slotOnScreen(), so a slot already held by the shared notifier wins over
    // the one the page was opened with.
    m_products = new ProductsSection(slotOnScreen(), *m_inputs, m_productsHost);
    host->addWidget(m_products, 1);
}

void InvoicePage::showGroups(
    const TableModel &slot, const QList<ProdutoGrupo> &groups, bool twoRows)
{
    // Deleting the button also empties the QPointer, so a later call cannot delete it twice.
    if (m_groupBarError)
        delete m_groupBarError;
    // The section is built by the first successful load and refilled afterwards. show() below
    // undoes the hide() of an earlier failure.
    if (!m_groups) {
        m_groups = new GroupsSection(slot, groups, twoRows, m_groupBarHost);
        m_groupBarHost->layout()->addWidget(m_groups);
        return;
    }
    m_groups->setTable(slot);
    m_groups->setGroups(groups, twoRows);
    m_groups->show();
}

void InvoicePage::showGroupsFailure(std::exception_ptr failure)
{
    // Hidden, not deleted: the next successful load reuses it.
    if (m_groups)
        m_groups->hide();
    if (m_groupBarError)
        delete m_groupBarError;
    m_groupBarError = AsyncBuilderBase::errorButton(ErrorDetails(failure));
    m_groupBarError->setParent(m_groupBarHost);
    m_groupBarError->setObjectName(QStringLiteral("groupsError"));
    m_groupBarHost->layout()->addWidget(m_groupBarError);
}

// buildProductsArea() must have run before this, while m_groups stays null until a load has
// succeeded.
void InvoicePage::updateProductsArea(const TableModel &slot)
{
    m_products->setTable(slot);
    if (m_groups)
        m_groups->setTable(slot);
}

} // namespace vn
