#pragma once

#include "app/data/slot/table_model.h"
#include "app/modules/invoice/components/quantity_rows_content.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

namespace vn {

template<typename T> class AppAsyncBuilder;

// The quantities of a production reprint, in the order of the items.
using ReprintQuantities = ItemQuantities;

// "Reimprimir item": each sent item that is not cancelled beside its quantity to reprint ("QTD",
// + and −). "ENTER - Confirmar" needs a quantity other than 0 and closes with every item's
// quantity; a quantity above the item's shows "QTD INV." and is still sent. Without a table it
// shows only "Mesa nula".
class ReimpressDialogContent : public QuantityRowsContent
{
    Q_OBJECT
public:
    explicit ReimpressDialogContent(std::optional<TableModel> table, QWidget *parent = nullptr);

    bool isLoading() const;
    void confirm() override;

signals:
    void loaded();

protected:
    // "QTD INV." under the field.
    void showOver(const Row &row) override;
    void sizeRows() override;

private:
    QWidget *buildItems(const QList<SentItem> &items);

    AppAsyncBuilder<QList<SentItem>> *m_builder = nullptr;
    bool m_loaded = false;
};

// Asks the quantities to reprint and, when confirmed, has the server reprint them under the
// spinner (without waiting for it).
QCoro::Task<void> onReimpressDialog(std::optional<TableModel> table);

} // namespace vn
