#pragma once

#include "app/modules/invoice/repository/invoice_repository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace vn {

class IconTapButton;

// One sent item with its additionals, as the order panel, the item transfer and the production
// reprint list them: the sequence and description, the quantity chip, the unit and total values,
// the additionals, an action row (removal where allowed, the details, the caller's control) and
// the observation. A cancelled item is red and struck through, with a "CANCELADO" badge.
// The card paints itself: long lists stay cheap to build. It draws its two buttons too until the
// pointer or the keyboard focus reaches it, then makes them.
class InvoiceItemTile : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        SentItem item;
        bool canRemove = false; // the trash icon, for an item that is not cancelled
        bool bottomMargin = false; // 10 below the card
        QWidget *extra = nullptr; // taken over; shown in the action row
    };

    explicit InvoiceItemTile(Params params, QWidget *parent = nullptr);

    const SentItem &item() const { return m_params.item; }
    // Shows another item (or the same one as the server now holds it) in this card.
    void setItem(SentItem item, bool canRemove);
    // The buttons, made when first asked for. Null when the item cannot be removed here.
    QWidget *removeButton();
    QWidget *detailsButton();
    // Where the buttons are, in the card; empty for a removal not allowed.
    QRect removeArea() const;
    QRect detailsArea() const;
    // The texts painted on the card, top to bottom.
    QStringList texts() const;

    // "Dados do item": the item's details with the employees who inserted and cancelled it.
    static QCoro::Task<void> onProductDetails(OrcamentoItem item);

    // The height of a card showing item at width, as heightForWidth gives it.
    static int heightFor(const SentItem &item, bool bottomMargin, int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 200, heightForWidth(200) }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Layout;
    static Layout layoutOf(const SentItem &item, int width);
    Layout layoutFor(int width) const;
    bool isCancelled() const { return m_params.item.item.cancelado.value_or(false); }
    QString observation() const;
    bool removable() const { return m_params.canRemove && !isCancelled(); }
    void makeButtons();
    void updateRemoveButton();
    void orderButtons();
    void placeButtons();
    // Hands a mouse press or release on the card to the button under it.
    bool forward(QMouseEvent *event, QWidget *target);

    Params m_params;
    // The layouts for the widths asked last: a layout pass asks for the height at the minimum width
    // and at the card's own, many times over.
    mutable QList<std::pair<int, std::shared_ptr<const Layout>>> m_layouts;
    bool m_buttonsMade = false;
    IconTapButton *m_remove = nullptr;
    IconTapButton *m_details = nullptr;
    // The button a press on the card went to, until its release.
    QPointer<QWidget> m_pressed;
};

} // namespace vn
