#pragma once

#include "app/core/streams/debouncer.h"
#include "app/data/slot/table_model.h"
#include "shared/models/produto.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QCache>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace vn {

class AppTextAtom;
class AppTextButtonIconAtom;
class AppTextfieldAtom;
class OrderScreenInputs;

// The keyboard selection of the product grid, shared by every order page of the run.
class ProductSelectionNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTileWidth = 270;

    // Position in the product list; -1 for none.
    int selectedIndex = -1;
    // Set by Escape in the grid; from then on the grid no longer takes the focus back.
    bool escaped = false;

    // Columns of a grid `width` wide for n products: one per 270, at least 1 and at most n.
    static int columns(qreal width, int productCount);

    void select(int index);
    // Moves the selection for an arrow key; true when it moved (and notified).
    bool handleSelection(int key, int productCount, qreal width);
    // Adds the selected product (without waiting) and gives the focus to the screen's search field;
    // nothing without a selection inside the list.
    void onSelect(QWidget *context, OrderScreenInputs *inputs, const QList<Produto> &products);

signals:
    void changed();
};

ProductSelectionNotifier &productSelectionNotifier();

// The products of one query with what their tiles show besides the record: the quantity pending
// for each and its picture.
class ProductListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ProductRole = Qt::UserRole + 1,
        TitleRole, // id - descricao, at most 40 characters
        PriceRole, // money text, empty without a price
        StockRole, // "Est. 12", "Est. 2.5"
        PendingRole, // "3 X", "1.500 X", empty without pending records
        PictureRole, // QPixmap, null while loading, the placeholder without a picture
        SelectedRole,
    };

    explicit ProductListModel(QObject *parent = nullptr);

    void setProducts(QList<Produto> products);
    const QList<Produto> &products() const { return m_products; }
    // Recomputes the pending quantities (the pending list changed).
    void refreshPending();
    void setSelected(int row);
    // Uses the pictures of a cache shared across queries (by image location).
    void setPicture(const QString &location, const QPixmap &picture);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    static QString titleText(const Produto &product);
    static QString stockText(const Produto &product);
    // The sum of the pending quantities of the product, with the unit's decimals, and " X".
    static QString pendingText(const Produto &product);

private:
    QCoro::Task<void> loadPictures(QPointer<ProductListModel> self, quint64 generation);

    QList<Produto> m_products;
    QList<QString> m_pending;
    // The picture location of each product: none until it was looked up, empty without one.
    QList<std::optional<QString>> m_locations;
    QHash<QString, QPixmap> m_pictures;
    int m_selected = -1;
    quint64 m_generation = 0;
};

// A text laid out once as QPainter::drawText(rect, flags, text) lays it out in a box of that size
// (left to right; lines on whole pixels, the alignment, the clip when it overflows the box), then
// drawn at any place without being shaped again.
class TileText
{
public:
    TileText(const QString &text, const QFont &font, QSizeF box, int flags);
    // Draws the text in the box whose top left corner is `at`, with the painter's pen.
    void draw(QPainter *painter, QPointF at) const;

private:
    QTextLayout m_layout;
    QList<qreal> m_lefts; // of each line
    QSizeF m_box;
    qreal m_top = 0;
    bool m_clip = false;
};

// Paints one product cell: the picture 90 wide, the title on up to 3 lines, then the price, the
// stock and the pending quantity; the selected cell outlined in orange.
// What does not change from one paint to the next is made once and kept: the fonts of the theme
// in force, the cell's rounded background (per size and selection), each picture cropped and
// rounded to its box (in the pixmap cache), and the texts laid out (by text and width).
class ProductTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ProductTileDelegate(QObject *parent = nullptr);
    ~ProductTileDelegate() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    enum TextKind { Title, Detail, Pending };
    struct Style
    {
        QString theme;
        QFont widgetFont;
        QFont fonts[3]; // by TextKind
        qreal titleHeight = 0;
        qreal detailHeight = 0;
    };

    void updateStyle(QPainter *painter, const QStyleOptionViewItem &option) const;
    const QPixmap &background(QSize size, qreal dpr, bool selected) const;
    const TileText &text(TextKind kind, const QString &text, QSizeF box, int flags) const;

    mutable Style m_style;
    mutable QHash<QString, QPixmap> m_backgrounds;
    mutable QCache<QString, TileText> m_texts;
};

// The grid of products: cells 100 high, 10 apart, as many columns as fit 270 each. While it has the
// focus it takes every key press: arrows move the selection, Enter adds the selected product,
// Escape drops the selection and hands the focus to the search field.
class ProductGridView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kCellHeight = 100;
    static constexpr int kSpacing = 10;

    ProductGridView(ProductListModel *model, OrderScreenInputs *inputs, QWidget *parent = nullptr);

    ProductListModel *model() const { return m_model; }
    int columnCount() const;
    // The cell of a row, in viewport coordinates.
    QRect cellRect(int row) const;
    int rowAt(const QPoint &viewportPos) const;
    void scrollToRow(int row);
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateScrollRange();
    void tapped(int row, bool secondary);

    ProductListModel *m_model;
    OrderScreenInputs *m_inputs;
    ProductTileDelegate m_delegate;
    bool m_editable = true;
};

// The product-picking area of the order screen: the search field with the action buttons and,
// below, the products of the chosen group that match the search.
class ProductsSection : public QWidget
{
    Q_OBJECT
public:
    // `inputs` are the screen's (its page's): the search text, the multiplier and the focus nodes
    // of the search field and the grid.
    ProductsSection(TableModel table, OrderScreenInputs &inputs, QWidget *parent = nullptr);
    ~ProductsSection() override;

    // Follows the slot on screen (buttons, editable tiles).
    void setTable(TableModel table);
    // Queries the products of the filter again; the reloads asked in one turn of the event loop
    // make one query.
    void reload();

    AppTextfieldAtom *searchField() const { return m_search; }
    ProductGridView *grid() const { return m_grid; }
    ProductListModel *model() const { return m_model; }
    // The button whose caption starts with `text`, or null when it is not shown.
    AppTextButtonIconAtom *button(const QString &text) const;
    // What the grid area shows: "loading", "error", "empty" or "grid".
    QString areaState() const;

private:
    void onSearch(const QString &text);
    void handleInputChange();
    void updateButtons();
    void startQuery();
    QCoro::Task<void> query(QPointer<ProductsSection> self, quint64 generation);

    TableModel m_table;
    OrderScreenInputs *m_inputs;
    VDebouncer m_debouncer;
    AppTextfieldAtom *m_search = nullptr;
    QList<AppTextButtonIconAtom *> m_buttons;
    QStackedWidget *m_area = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_empty = nullptr;
    ProductListModel *m_model = nullptr;
    ProductGridView *m_grid = nullptr;
    QString m_lastText;
    quint64 m_generation = 0;
    bool m_queryQueued = false;
};

// `quantityMultiplier`'s text form: a number in plain notation with a point followed by "*"
// ("3*", "2.5*"); none for any other text.
std::optional<Decimal> multiplierFromText(const QString &text);

} // namespace vn
