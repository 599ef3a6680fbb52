#pragma once

#include "app/core/hotkeys/keyboard.h"
#include "app/data/slot/table_model.h"
#include "app_design_system/modules/global/atoms/focus_holder.h"
#include "shared/models/produto_grupo.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <exception>

class QVBoxLayout;

namespace vn {

class GroupsSection;
class OrderScreenInputs;
class ProductsSection;
class TableInfosSection;

// The order page on screen (its inner body), for dialogs that open over it; null without one.
QWidget *invoiceContext();

// The order screen of one slot (a table, a card, a ticket or the counter sale): the order panel
// on the left, the group bar with the product search and grid on the right. It owns the screen's
// inputs (search, amount, multiplier, focus nodes), loads the slot's order, binds the order hot
// keys, keeps the focus in the search field, and when it goes clears the order module's shared
// state and tells the grids to refresh.
class InvoicePage : public FocusHolder
{
    Q_OBJECT
public:
    // `padded` adds 10 around the page and inside the right-hand column (pushed pages; the
    // counter tab embeds the page without it).
    InvoicePage(TableModel table, bool padded, QWidget *parent = nullptr);
    ~InvoicePage() override;

    const TableModel &table() const { return m_table; }
    bool padded() const { return m_padded; }
    // generalInvoiceNotifier().table() when present, else the slot the page was opened with.
    TableModel slotOnScreen() const;

    // This screen's inputs; the weights asked for from this screen are written into its amount.
    OrderScreenInputs &inputs() const { return *m_inputs; }
    TableInfosSection *panel() const { return m_panel; }
    QWidget *groupBarHost() const { return m_groupBarHost; }
    QWidget *productsHost() const { return m_productsHost; }
    GroupsSection *groupsSection() const { return m_groups; }
    ProductsSection *productsSection() const { return m_products; }

    // True while a dialog or another page lies over this page (or the home page's settings drawer
    // is open): the focus keeper then leaves the focus alone.
    bool isDialogVisible() const;

    // The widest the order panel may be in a row `width` wide: a quarter when 15 % of the width
    // is 400 or more, else a third.
    static int panelMaxWidth(int width);
    // Two rows of groups when the window width divided by 200 is smaller than the group count.
    static bool getItensToComplete(int screenWidth, qsizetype groupCount);

    // The home page tells whether its settings drawer is open.
    static void setSettingsDrawerOpen(bool open);
    // How long the focus keeper waits before taking the focus back (500 ms; shorter in tests).
    static void setFocusKeeperDelay(std::chrono::milliseconds delay);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();
    // The handler of each hot-key action this page uses; every other action is bound to nothing.
    QMap<Keyboard, KeyHandler> hotKeyHandlers();
    void buildHotKeys();
    void onDown();
    // Enter in the search field: a number typed there is added as a product id or barcode.
    void addTypedProduct();
    // Runs whenever generalInvoiceNotifier notifies: the panel, the product area and the group bar
    // follow the slot on screen.
    void refresh();
    // Loads the slot's order; the first change it brings is the opening's.
    QCoro::Task<void> openSlot(QPointer<InvoicePage> self, TableModel table);
    void reloadGroups();
    QCoro::Task<void> loadGroups(QPointer<InvoicePage> self, quint64 generation);
    void handleFocusChange();
    void focusSearch();
    void layoutPanel();

    // ---- the product side (invoice_page_products.cpp) ----
    // Fills the product area once, when the page is built.
    void buildProductsArea(QVBoxLayout *host);
    // Shows the loaded groups in the group bar (its height is already set).
    void showGroups(const TableModel &slot, const QList<ProdutoGrupo> &groups, bool twoRows);
    // In place of the groups, the red "Erro" that opens the error dialog; the next rebuild asks
    // again.
    void showGroupsFailure(std::exception_ptr failure);
    // Follows a change of the slot on screen.
    void updateProductsArea(const TableModel &slot);

    TableModel m_table;
    bool m_padded;
    OrderScreenInputs *m_inputs;
    TableInfosSection *m_panel = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_groupBarHost = nullptr;
    QWidget *m_productsHost = nullptr;
    QWidget *m_groupBarSpinner = nullptr;
    QPointer<QWidget> m_groupBarError; // the loader's "Erro" after a failed load
    GroupsSection *m_groups = nullptr;
    ProductsSection *m_products = nullptr;
    quint64 m_groupsGeneration = 0;
    bool m_groupsQueued = false;
    // Until the page's own load of the slot has brought its order.
    bool m_opening = true;
    bool m_hotKeysBuilt = false;
    QMetaObject::Connection m_focusKeeper;
};

} // namespace vn
