// The product side of the order page: the group bar's content and the product search and grid.
#include "app/modules/invoice/invoice_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vn {

void InvoicePage::buildProductsArea(QVBoxLayout *host)
{
    auto *placeholder = new QWidget(m_productsHost);
    placeholder->setObjectName(QStringLiteral("productsPlaceholder"));
    host->addWidget(placeholder, 1);
}

void InvoicePage::showGroups(const TableModel &, const QList<ProdutoGrupo> &, bool) { }

void InvoicePage::updateProductsArea(const TableModel &) { }

} // namespace vn
