/*
 * Product picker of the order screen: a search field and action buttons above a grid of product
 * tiles. Filter changes reach reload(), which shows the loading page and queues one query; its
 * result goes to the list model, and pictures follow one by one. The grid view paints the model's
 * roles through a caching delegate and turns keys and clicks into InvoiceController calls. The
 * keyboard selection lives in one notifier shared by the grids, which copy it into their models.
 * Asynchronous work carries a generation number and a guarded pointer, so a result that arrives
 * after a newer request, or after its owner is gone, is dropped.
 */
#include "app/modules/invoice/components/products_section.h"

#include "app/core/enums.h"
#include "app/core/hotkeys/keyboard.h"
#include "app/core/navigation/route.h"
#include "app/core/text/formats.h"
#include "app/data/global_notifier.h"
#include "app/data/image_repository.h"
#include "app/data/product_repository.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/app_image_widget.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/error_dialog.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/placeholder_picture.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vn {

namespace {

constexpr int kPictureWidth = 90;

// Accepts ASCII digits only, and an empty text is not a number: onSearch relies on that to let an
// emptied field through as a search that resets the filter.
bool isDigitsOnly(const QString &text)
{
    return !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QColor tileBackground()
{
    return currentTheme().colors.productTile;
}

} // namespace

// ---- the keyboard selection ----

int ProductSelectionNotifier::columns(qreal width, int productCount)
{
    const int fit = int(std::floor(width / kTileWidth));
    return std::max(1, std::min(std::max(fit, 1), productCount));
}

void ProductSelectionNotifier::select(int index)
{
    selectedIndex = index;
    emit changed();
}

// Left and Right stay inside their line, Up and Down keep the column, and a move that would leave
// the list is refused. With 3 columns and 8 products, Right from 5 stays because 6 starts a new
// line, Down from 4 goes to 7, and Down from 5 stays because 8 is past the end. Keys other than
// the arrows change nothing and return false.
bool ProductSelectionNotifier::handleSelection(int key, int productCount, qreal width)
{
    const int c = columns(width, productCount);
    const int i = selectedIndex;
    // The C++ remainder keeps the sign of the dividend (-1 % 3 is -1); this form gives a result
    // from 0 to b - 1 for negative values too.
    const auto mod = [](int a, int b) {
        return ((a % b) + b) % b;
    };
    int next = i;
    switch (key) {
    case Qt::Key_Right:
        if (mod(i + 1, c) != 0 && i + 1 != productCount)
            next = i + 1;
        break;
    case Qt::Key_Left:
        if (i >= 0 && mod(i, c) != 0)
            next = i - 1;
        break;
    case Qt::Key_Down:
        if (i + c < productCount)
            next = i + c;
        break;
    case Qt::Key_Up:
        if (i - c >= 0)
            next = i - c;
        break;
    default:
        break;
    }
    if (next == i)
        return false;
    select(next);
    return true;
}

void ProductSelectionNotifier::onSelect(
    QWidget *context, OrderScreenInputs *inputs, const QList<Produto> &products)
{
    // The index belongs to the shared notifier and is not adjusted when a list gets shorter, so it
    // may point past the end of this one.
    if (selectedIndex < 0 || selectedIndex >= products.size())
        return;
    // A copy: the list may change while the focus moves.
    Produto product = products.at(selectedIndex);
    // Reset without emitting changed(): the caller has to emit it afterwards, as keyPressEvent
    // does, or the tile would stay outlined.
    selectedIndex = -1;
    inputs->searchFocus().requestFocus();
    detach(InvoiceController::onAddProduct(inputs, context, std::move(product)));
}

ProductSelectionNotifier &productSelectionNotifier()
{
    // Created on first use and not deleted, so the selection and the escaped flag outlive any
    // single grid and no destructor runs at exit.
    static auto *notifier = new ProductSelectionNotifier;
    return *notifier;
}

// The asterisk is stripped before the number is checked, so "2.5*" is tested as "2.5". Forms such
// as "3." and ".5" pass as well as a leading minus; a lone "*" leaves an empty text, which does
// not match, and a decimal comma is refused.
std::optional<Decimal> multiplierFromText(const QString &text)
{
    if (!text.endsWith(u'*'))
        return std::nullopt;
    QString number = text;
    number.remove(u'*');
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(number).hasMatch())
        return std::nullopt;
    return Decimal::parse(number);
}

// ---- the model ----

ProductListModel::ProductListModel(QObject *parent) : QAbstractListModel(parent)
{
    connect(&localProducts(), &LocalProductListNotifier::changed, this,
        &ProductListModel::refreshPending);
}

// m_pending and m_locations run parallel to m_products, one entry per row, so they are rebuilt
// inside the reset, before views read the new rows. m_pictures is left alone: it is keyed by
// location and serves later queries too.
void ProductListModel::setProducts(QList<Produto> products)
{
    beginResetModel();
    m_products = std::move(products);
    m_pending.clear();
    m_locations = QList<std::optional<QString>>(m_products.size());
    for (const Produto &p : std::as_const(m_products))
        m_pending.append(pendingText(p));
    // Keeps the selected row inside the new list; an empty list gives -1, no selection.
    m_selected = std::min(m_selected, int(m_products.size()) - 1);
    endResetModel();
    // Starts after the reset has ended because the loader announces rows through dataChanged.
    // Raising the generation makes a loader still running for the previous list stop at its next
    // check.
    detach(loadPictures(this, ++m_generation));
}

// Compares each text with the cached one, so only tiles whose pending quantity changed are
// repainted.
void ProductListModel::refreshPending()
{
    for (int i = 0; i < m_products.size(); ++i) {
        const QString text = pendingText(m_products.at(i));
        if (text != m_pending.at(i)) {
            m_pending[i] = text;
            emit dataChanged(index(i), index(i), { PendingRole });
        }
    }
}

// Announces both the row that loses the outline and the one that gains it. The row is stored even
// when it lies outside the list, since the selection may be set before the products arrive; only
// the signals are range-checked.
void ProductListModel::setSelected(int row)
{
    if (row == m_selected)
        return;
    const int old = m_selected;
    m_selected = row;
    if (old >= 0 && old < rowCount())
        emit dataChanged(index(old), index(old), { SelectedRole });
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row), index(row), { SelectedRole });
}

// Several products may share one location, so every row that has it is announced. A null picture
// is stored too: its presence in the hash is what tells a failed read from one still under way.
void ProductListModel::setPicture(const QString &location, const QPixmap &picture)
{
    m_pictures.insert(location, picture);
    for (int i = 0; i < m_locations.size(); ++i) {
        if (m_locations.at(i) == location)
            emit dataChanged(index(i), index(i), { PictureRole });
    }
}

// Handles the products one after another. After each suspension the model may have been destroyed
// or given another list, so the code goes through `self` and rechecks it with the generation;
// while the generation is unchanged, row i still refers to the same product.
QCoro::Task<void> ProductListModel::loadPictures(
    QPointer<ProductListModel> self, quint64 generation)
{
    // A copy, because setProducts may replace m_products while the loop is suspended.
    const QList<Produto> products = self->m_products;
    for (int i = 0; i < products.size(); ++i) {
        std::optional<QString> location;
        try {
            location = co_await ImageRepository::getImageRouteByProduct(products.at(i));
        } catch (...) {
            // A failed lookup is treated as a product without a picture, so one error does not
            // stop the rows that follow.
            location.reset();
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (!location) {
            // An empty string means "looked up, none found", while an unset entry means "not
            // looked up yet"; data() shows the placeholder for the first and a null pixmap for the
            // second.
            self->m_locations[i] = QString();
            emit self->dataChanged(self->index(i), self->index(i), { PictureRole });
            continue;
        }
        self->m_locations[i] = *location;
        // Already read for an earlier row or query, so repainting is enough. This includes reads
        // that failed: they are not tried again during the life of this model.
        if (self->m_pictures.contains(*location)) {
            emit self->dataChanged(self->index(i), self->index(i), { PictureRole });
            continue;
        }
        QPixmap picture;
        if (globalNotifier().isLocalImages)
            picture.load(*location);
        else
            picture = co_await fetchPicture(*location);
        if (!self || self->m_generation != generation)
            co_return;
        // A picture that could not be read is kept as none: the placeholder of the theme shows.
        self->setPicture(*location, picture);
    }
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_products.size())
        return {};
    const int row = index.row();
    const Produto &p = m_products.at(row);
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return titleText(p);
    case PriceRole:
        return p.valorVenda ? DoubleFormater::toMoney(*p.valorVenda) : QString();
    case StockRole:
        return stockText(p);
    case PendingRole:
        return m_pending.value(row);
    case PictureRole: {
        const std::optional<QString> location = m_locations.value(row);
        if (!location)
            return QPixmap(); // not looked up yet
        const QPixmap picture = m_pictures.value(*location);
        // The placeholder is for a product without a picture or with one that was tried and came
        // back null. A known location not yet in the hash falls through and returns a null pixmap,
        // which the tile leaves blank.
        if (location->isEmpty() || (picture.isNull() && m_pictures.contains(*location)))
            return placeholderPicture();
        return picture;
    }
    case SelectedRole:
        return row == m_selected;
    default:
        return {};
    }
}

// The limit of 40 covers the whole text, id included: for id 12 the prefix "12 - " takes 5
// characters and leaves 35 for the description.
QString ProductListModel::titleText(const Produto &product)
{
    const QString id = product.id ? QString::number(*product.id) : QString();
    const QString title
        = id + QStringLiteral(" - ") + product.descricao.value_or(QStringLiteral("N/A"));
    return title.left(40);
}

QString ProductListModel::stockText(const Produto &product)
{
    if (!product.estoque)
        return QStringLiteral("Est. -");
    const Decimal stock = product.estoque->round(1);
    // Tests the value already rounded to one decimal, so a stock that rounds to 12.0 prints as
    // "Est. 12" and not "Est. 12.0"; 2.5 differs from its truncated 2 and keeps its decimal.
    const bool whole = stock == stock.round(0, Rounding::TowardZero);
    return QStringLiteral("Est. ") + stock.toString(whole ? 0 : 1, Rounding::HalfUp, u'.');
}

QString ProductListModel::pendingText(const Produto &product)
{
    Decimal sum;
    // Kept apart from the sum so that pending items adding up to zero still give a text, while a
    // product without pending items gives an empty one.
    bool any = false;
    for (const PendingItem &item : std::as_const(localProducts().productList())) {
        if (item.product.id == product.id) {
            sum += item.quantity;
            any = true;
        }
    }
    if (!any)
        return {};
    const QString unit = fromId<UnidadeEnum>(
        product.unidadeId ? std::optional(int(*product.unidadeId)) : std::nullopt)
                             .value_or(QString());
    const int decimals = globalNotifier().amountDecimalsByUnit(unit);
    return sum.toString(decimals, Rounding::HalfUp, u'.') + QStringLiteral(" X");
}

// ---- the tile ----

TileText::TileText(const QString &text, const QFont &font, QSizeF box, int flags) : m_box(box)
{
    if (text.isEmpty())
        return;
    QString plain = text;
    // QTextLayout does not break lines at a newline character, but it does at the Unicode line
    // separator. Carriage returns and tabs become plain spaces.
    for (QChar &c : plain) {
        if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == u'\r' || c == u'\t')
            c = u' ';
    }
    m_layout.setText(plain);
    m_layout.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);

    const bool wrap = flags & Qt::TextWordWrap;
    // Without the wrap flag the line gets a width far beyond any tile, so it ends only at a line
    // separator.
    const qreal lineWidth = wrap ? std::max<qreal>(0, box.width()) : 0x01000000;
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    m_layout.beginLayout();
    for (;;) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // Stops after the first line that reaches the bottom of the box. That line is kept even if
        // it sticks out, and the clip cuts it.
        if (height >= box.height())
            break;
    }
    m_layout.endLayout();

    if (flags & Qt::AlignBottom)
        m_top = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        m_top = (box.height() - height) / 2;
    qreal left = 0;
    if (flags & Qt::AlignRight)
        left = box.width() - width;
    else if (flags & Qt::AlignHCenter)
        left = (box.width() - width) / 2;
    // Worked out once here from the block of all lines, so draw() pays for saving the painter and
    // setting a clip only when the text really overflows.
    m_clip = !QRectF(QPointF(), box).contains(QRectF(left, m_top, width, height));
    // Each line is aligned by its own advance, whereas the overflow test above used the widest
    // line.
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const qreal advance = m_layout.lineAt(i).horizontalAdvance();
        if (flags & Qt::AlignRight)
            m_lefts.append(box.width() - advance);
        else if (flags & Qt::AlignHCenter)
            m_lefts.append((box.width() - advance) / 2);
        else
            m_lefts.append(0);
    }
}

void TileText::draw(QPainter *painter, QPointF at) const
{
    // An empty text was not laid out and has no lines.
    if (m_lefts.isEmpty())
        return;
    if (m_clip) {
        painter->save();
        painter->setClipRect(QRectF(at, m_box), Qt::IntersectClip);
    }
    for (int i = 0; i < m_lefts.size(); ++i)
        m_layout.lineAt(i).draw(painter, at + QPointF(m_lefts.at(i), m_top));
    if (m_clip)
        painter->restore();
}

namespace {

// The picture cropped to cover a box of `box`, its corners rounded as the cell's; made once per
// picture and box in the pixmap cache.
QPixmap boxedPicture(const QPixmap &picture, QSizeF box, qreal dpr)
{
    // cacheKey() identifies the pixmap's content, so a different picture gets its own entry. The
    // prefix keeps these keys apart from others, as QPixmapCache is shared by the whole
    // application.
    const QString key = QStringLiteral("vn-tile-picture:%1:%2x%3@%4")
                            .arg(picture.cacheKey())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpr);
    QPixmap boxed;
    if (QPixmapCache::find(key, &boxed))
        return boxed;
    // Allocated in physical pixels but painted in logical ones: a box of 90 x 98 at a ratio of 2
    // takes 180 x 196 pixels.
    boxed = QPixmap((box * dpr).toSize());
    boxed.setDevicePixelRatio(dpr);
    boxed.fill(Qt::transparent);
    QPainter painter(&boxed);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(), box);
    QPainterPath clip;
    clip.addRoundedRect(area, 8, 8);
    painter.setClipPath(clip);
    const FittedRects r = fitBox(picture.deviceIndependentSize(), area, BoxFit::Cover);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // fitBox worked in device-independent units, but the source rectangle of drawPixmap counts the
    // pixmap's own pixels, hence the scaling by its ratio.
    painter.drawPixmap(r.destination, picture,
        QRectF(r.source.topLeft() * picture.devicePixelRatio(),
            r.source.size() * picture.devicePixelRatio()));
    // The painter has to finish before the pixmap is copied into the cache; copying a pixmap that
    // is still being painted on makes a deep copy.
    painter.end();
    QPixmapCache::insert(key, boxed);
    return boxed;
}

} // namespace

// Texts are inserted at the default cost of 1, so the cache holds at most 1000 layouts before
// dropping the least recently used.
ProductTileDelegate::ProductTileDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_texts(1000)
{ }

ProductTileDelegate::~ProductTileDelegate() = default;

// Must run before background() and text(): their keys name neither theme nor font, so both caches
// are valid only while those stay the same and are emptied here when one changes. The painter's
// state is restored after its fonts are read.
void ProductTileDelegate::updateStyle(QPainter *painter, const QStyleOptionViewItem &option) const
{
    const AppTheme &theme = currentTheme();
    if (m_style.theme == theme.name && m_style.widgetFont == option.font)
        return;
    m_backgrounds.clear();
    m_texts.clear();
    m_style.theme = theme.name;
    m_style.widgetFont = option.font;
    QFont title = theme.textTheme.bodyMedium.font();
    title.setWeight(QFont::DemiBold);
    const QFont detail = theme.textTheme.bodySmall.font();
    QFont pending = detail;
    pending.setWeight(QFont::Bold);
    m_style.titleHeight = QFontMetricsF(title).lineSpacing() * 3;
    m_style.detailHeight = QFontMetricsF(detail).height();
    // The fonts as the painter resolves them against the viewport's.
    painter->save();
    painter->setFont(title);
    m_style.fonts[Title] = painter->font();
    painter->setFont(detail);
    m_style.fonts[Detail] = painter->font();
    painter->setFont(pending);
    m_style.fonts[Pending] = painter->font();
    painter->restore();
}

// The reference points into the hash and holds only until the next call, which may insert or
// clear. paint() uses it at once.
const QPixmap &ProductTileDelegate::background(QSize size, qreal dpr, bool selected) const
{
    const QString key = QStringLiteral("%1x%2@%3%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(selected ? u's' : u'n');
    auto found = m_backgrounds.constFind(key);
    if (found != m_backgrounds.cend())
        return *found;
    // The cell is inset by one pixel; the outline's pen reaches that pixel.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(), size).adjusted(1, 1, -1, -1), 8, 8);
    painter.fillPath(outline, tileBackground());
    if (selected) {
        painter.setPen(QPen(currentTheme().colors.selection, 2));
        painter.drawPath(outline);
    }
    painter.end();
    // Resizing the grid yields new cell sizes, and each one adds entries; emptying the hash past
    // 16 keeps old sizes from piling up.
    if (m_backgrounds.size() > 16)
        m_backgrounds.clear();
    return *m_backgrounds.insert(key, pixmap);
}

// The returned layout is owned by the cache and may be evicted by a later insertion, so it has to
// be drawn before text() is called again.
const TileText &ProductTileDelegate::text(
    TextKind kind, const QString &text, QSizeF box, int flags) const
{
    // The text comes last in the key, so colons or digits inside it cannot be confused with the
    // fields before it.
    const QString key = QString::number(box.width()) + u'x' + QString::number(box.height()) + u':'
        + QString::number(flags) + u':' + QString::number(kind) + u':' + text;
    if (const TileText *laid = m_texts.object(key))
        return *laid;
    auto *laid = new TileText(text, m_style.fonts[kind], box, flags);
    m_texts.insert(key, laid);
    return *laid;
}

void ProductTileDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    updateStyle(painter, option);
    const qreal dpr = painter->device()->devicePixelRatio();
    // A tile of 270 x 100 leaves a cell of 268 x 98. The picture takes 90 of that width, and the
    // text area, after its margins, measures 160 x 82.
    const QRectF cell = QRectF(option.rect).adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPixmap(option.rect.topLeft(),
        background(option.rect.size(), dpr, index.data(ProductListModel::SelectedRole).toBool()));

    // The picture, cropped to fill its box.
    const QSizeF pictureBox(kPictureWidth, cell.height());
    const QPixmap picture = index.data(ProductListModel::PictureRole).value<QPixmap>();
    if (!picture.isNull())
        painter->drawPixmap(cell.topLeft(), boxedPicture(picture, pictureBox, dpr));

    const QRectF area = cell.adjusted(kPictureWidth + 10, 8, -8, -8);
    painter->setPen(currentTheme().colors.text);
    const QSizeF titleBox(area.width(), m_style.titleHeight);
    text(Title, index.data(ProductListModel::TitleRole).toString(), titleBox,
        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop)
        .draw(painter, area.topLeft());

    const QSizeF line(area.width(), m_style.detailHeight);
    const QPointF lineAt(area.left(), area.bottom() - m_style.detailHeight);
    const QString pending = index.data(ProductListModel::PendingRole).toString();
    text(Detail, index.data(ProductListModel::PriceRole).toString(), line,
        Qt::AlignLeft | Qt::AlignVCenter)
        .draw(painter, lineAt);
    // Price, stock and pending quantity share one line box and are told apart by alignment.
    // Without a pending quantity the stock moves from the centre to the free right edge.
    text(Detail, index.data(ProductListModel::StockRole).toString(), line,
        (pending.isEmpty() ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter)
        .draw(painter, lineAt);
    if (!pending.isEmpty()) {
        painter->setPen(currentTheme().colors.pendingRecords);
        text(Pending, pending, line, Qt::AlignRight | Qt::AlignVCenter).draw(painter, lineAt);
    }
    painter->restore();
}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(ProductSelectionNotifier::kTileWidth, ProductGridView::kCellHeight);
}

// ---- the grid ----

ProductGridView::ProductGridView(
    ProductListModel *model, OrderScreenInputs *inputs, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(model), m_inputs(inputs)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kCellHeight / 2);
    // A selection change travels from the notifier to the model, whose dataChanged repaints the
    // two tiles involved. A reset also changes the number of lines, so the scroll range is
    // recomputed before the repaint.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateScrollRange();
        viewport()->update();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &from, const QModelIndex &to) {
            for (int row = from.row(); row <= to.row(); ++row)
                viewport()->update(cellRect(row));
        });
    connect(&productSelectionNotifier(), &ProductSelectionNotifier::changed, this, [this] {
        const int selected = productSelectionNotifier().selectedIndex;
        m_model->setSelected(selected);
        if (selected >= 0)
            scrollToRow(selected);
    });
    // The shared notifier may already hold a selection when this grid is built; no signal will
    // announce it, so it is read once here.
    m_model->setSelected(productSelectionNotifier().selectedIndex);
}

int ProductGridView::columnCount() const
{
    return ProductSelectionNotifier::columns(viewport()->width(), m_model->rowCount());
}

// The columns share the full width, so a cell may be narrower or wider than 270. Both edges are
// rounded rather than the width, which keeps the gaps even and ends the last column at the
// viewport's edge: at 900 wide with 3 columns the cells span 0-293, 303-597 and 607-900.
QRect ProductGridView::cellRect(int row) const
{
    const int c = columnCount();
    const int width = viewport()->width();
    const qreal cellWidth = (width - (c - 1) * kSpacing) / qreal(c);
    const int column = row % c;
    const int line = row / c;
    const int left = int(std::round(column * (cellWidth + kSpacing)));
    const int right = int(std::round(column * (cellWidth + kSpacing) + cellWidth));
    const int top = line * (kCellHeight + kSpacing) - verticalScrollBar()->value();
    return QRect(left, top, right - left, kCellHeight);
}

// The division finds the line, counting the gap below it as part of it; the test against each
// cell's rectangle then rejects positions in a gap. Those, and the free places after the last
// product, give -1.
int ProductGridView::rowAt(const QPoint &pos) const
{
    const int c = columnCount();
    const int y = pos.y() + verticalScrollBar()->value();
    const int line = y / (kCellHeight + kSpacing);
    for (int column = 0; column < c; ++column) {
        const int row = line * c + column;
        if (row < m_model->rowCount() && cellRect(row).contains(pos))
            return row;
    }
    return -1;
}

void ProductGridView::scrollToRow(int row)
{
    const QRect cell = cellRect(row);
    QScrollBar *bar = verticalScrollBar();
    if (cell.top() < 0)
        bar->setValue(bar->value() + cell.top());
    else if (cell.bottom() > viewport()->height())
        bar->setValue(bar->value() + cell.bottom() - viewport()->height() + 1);
}

void ProductGridView::updateScrollRange()
{
    const int c = columnCount();
    // Rounds up so that a partly filled line counts: 8 products in 3 columns make (8 + 2) / 3 = 3
    // lines, 320 high with two gaps. A viewport of 300 then scrolls from 0 to 20.
    const int lines = (m_model->rowCount() + c - 1) / c;
    const int content = lines > 0 ? lines * kCellHeight + (lines - 1) * kSpacing : 0;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void ProductGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const int c = columnCount();
    // Skips the lines scrolled out above: at an offset of 250 with 3 columns, 250 / 110 = 2 lines,
    // so painting starts at row 6. Rows run downwards, which lets the loop stop at the first one
    // below the viewport.
    const int first = std::max(0, verticalScrollBar()->value() / (kCellHeight + kSpacing)) * c;
    QStyleOptionViewItem option;
    // Supplies the viewport's font, which the delegate compares to decide whether its cached
    // styles still hold.
    option.initFrom(viewport());
    for (int row = first; row < rows; ++row) {
        const QRect cell = cellRect(row);
        if (cell.top() > viewport()->height())
            break;
        if (!cell.intersects(event->rect()))
            continue;
        option.rect = cell;
        m_delegate.paint(&painter, option, m_model->index(row));
    }
}

void ProductGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width decides the number of columns and with it the height of the content, so the range
    // has to follow.
    updateScrollRange();
}

void ProductGridView::keyPressEvent(QKeyEvent *event)
{
    // Repeats pass on to the page; every first press stays here.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    event->accept();
    ProductSelectionNotifier &selection = productSelectionNotifier();
    if (event->key() == Qt::Key_Escape) {
        // Set before the focus moves, because focusOutEvent reads it to decide whether to try to
        // take the focus back.
        selection.escaped = true;
        selection.selectedIndex = -1;
        m_inputs->searchFocus().requestFocus();
        emit selection.changed();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        selection.onSelect(this, m_inputs, m_model->products());
        emit selection.changed();
    }
    // Does nothing after Escape or Enter, as only arrow keys move the selection.
    selection.handleSelection(event->key(), m_model->rowCount(), viewport()->width());
}

void ProductGridView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->pos());
    // Clicks outside the tiles, or with a button other than left or right, go to the base class.
    if (row < 0 || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    tapped(row, event->button() == Qt::RightButton);
}

// A left click adds the product and a right click removes it. While the slot is not editable, both
// end in a warning.
void ProductGridView::tapped(int row, bool secondary)
{
    if (!m_editable) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Esse orçamento não permite edição"),
            QStringLiteral("Verifique o status antes de editar"), 2);
        return;
    }
    const Produto product = m_model->products().at(row);
    if (secondary)
        detach(InvoiceController::onRemoveProduct(product));
    else
        detach(InvoiceController::onAddProduct(m_inputs, this, product));
}

void ProductGridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Until the first Escape the grid keeps the focus it took, except for the search field (the
    // product just chosen hands the focus there) and for dialogs over the page.
    if (productSelectionNotifier().escaped)
        return;
    // Waits for the event loop so that the focus has settled on its new widget before it is
    // examined. With `this` as context, the call is dropped if the grid is destroyed first.
    QTimer::singleShot(0, this, [this] {
        QWidget *now = QApplication::focusWidget();
        // The grid gives way when another route covers its own, or when the focus went to a widget
        // belonging to a different route. If no widget has the focus, it is taken back.
        const Route *route = Route::of(this);
        if (m_inputs->searchFocus().hasFocus() || (route && !route->isCurrent())
            || (now && now != this && !isAncestorOf(now) && Route::of(now) != route))
            return;
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

// ---- the section ----

ProductsSection::ProductsSection(TableModel table, OrderScreenInputs &inputs, QWidget *parent)
    : QWidget(parent), m_table(std::move(table)), m_inputs(&inputs)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    TextEditingController *search = &inputs.search();
    m_search = new AppTextfieldAtom(
        {
            .controller = search,
            .hint = QStringLiteral("Pesquisar"),
            .fontSize = 18,
            .prefixIcon = Assets::icons::search,
            .onTap = [search] { search->selectAll(); },
        },
        this);
    inputs.searchFocus().attach(m_search);
    top->addWidget(m_search, 2);

    struct ButtonSpec
    {
        QString text;
        Keyboard action;
        std::function<void()> tap;
    };
    QPointer<ProductsSection> self(this);
    // The order matters: updateButtons() decides visibility by position in this list, so a button
    // added or moved here needs the same change there. The actions read m_table when tapped, and
    // so see the slot last given to setTable().
    const QList<ButtonSpec> specs {
        { QStringLiteral("Térmica"), Keyboard::defaultPrinting,
            [self] {
                if (self)
                    detach(InvoiceController::onDefaultReport(self, self->m_table));
            } },
        { QStringLiteral("Impressão"), Keyboard::printing,
            [self] {
                if (self)
                    detach(InvoiceController::onReport(self, self->m_table));
            } },
        { QStringLiteral("Transferir"), Keyboard::itemTransfer,
            [self] {
                if (self)
                    detach(InvoiceController::onItemTransfer(self->m_table));
            } },
        { QStringLiteral("Estacionado"), Keyboard::openInvoices,
            [self] {
                if (self)
                    detach(InvoiceController::onOpenInvoices(self.data(), self->m_table));
            } },
        { QStringLiteral("Estacionar"), Keyboard::waitInvoice,
            [] {
                detach(InvoiceController::onOpenWaitInvoice());
            } },
        { QStringLiteral("Voltar"), Keyboard::exit,
            [self] {
                if (self)
                    InvoiceController::onExit(self.data());
            } },
    };
    for (const ButtonSpec &spec : specs) {
        auto *button = new AppTextButtonIconAtom(
            { .label = spec.text, .sublabel = key(spec.action), .expand = true, .onTap = spec.tap },
            this);
        // The caption doubles as the object name, which button() searches by.
        button->setObjectName(spec.text);
        // A click on a button leaves the keyboard focus where it was, in the search field or the
        // grid.
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons.append(button);
        top->addWidget(button, 1);
    }
    column->addLayout(top);

    m_area = new QStackedWidget(this);
    m_loading = new QWidget(m_area);
    auto *loadingBox = new QVBoxLayout(m_loading);
    loadingBox->addWidget(new CircularProgressIndicator(m_loading), 0, Qt::AlignCenter);
    m_error = new QWidget(m_area);
    // Left empty here; query() fills it with an error button when a query fails.
    new QVBoxLayout(m_error);
    m_empty = new QWidget(m_area);
    auto *emptyBox = new QVBoxLayout(m_empty);
    emptyBox->addWidget(
        new AppTextAtom(QStringLiteral("Nenhum produto encontrado"), m_empty), 0, Qt::AlignCenter);
    m_model = new ProductListModel(this);
    m_grid = new ProductGridView(m_model, m_inputs, m_area);
    inputs.productsFocus().attach(m_grid);
    m_area->addWidget(m_loading);
    m_area->addWidget(m_error);
    m_area->addWidget(m_empty);
    m_area->addWidget(m_grid);
    column->addWidget(m_area, 1);

    connect(search, &TextEditingController::changed, this, &ProductsSection::handleInputChange);
    connect(&productNotifier(), &ProductListNotifier::changed, this, &ProductsSection::reload);
    // The controller belongs to the screen and may already hold text; recording it keeps the next
    // selection-only change from being taken for typing.
    m_lastText = search->text();
    // Needs the buttons and the grid to exist, as it sets the visibility of the former and the
    // editable flag of the latter.
    updateButtons();
    reload();
}

ProductsSection::~ProductsSection() = default;

void ProductsSection::setTable(TableModel table)
{
    m_table = std::move(table);
    updateButtons();
}

void ProductsSection::updateButtons()
{
    const int kind = m_table.invoiceType.value_or(0);
    const TableStatus status = m_table.status;
    // One entry per button, in the order they were created. An open counter sale shows the fourth
    // button, in any other status the fifth takes its place, and the last one is left out for
    // counter sales.
    const QList<bool> shown {
        true,
        true,
        kind == kTableType && status == TableStatus::busy,
        kind == kCounterSaleType && status == TableStatus::open,
        kind == kCounterSaleType && status != TableStatus::open,
        kind != kCounterSaleType,
    };
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setVisible(shown.at(i));
    m_grid->setEditable(status == TableStatus::busy || status == TableStatus::open);
}

AppTextButtonIconAtom *ProductsSection::button(const QString &text) const
{
    for (AppTextButtonIconAtom *b : m_buttons) {
        // Matches the complete caption. isHidden() reports only an explicit hide, so a button is
        // found even before the window itself is on screen.
        if (b->objectName() == text && !b->isHidden())
            return b;
    }
    return nullptr;
}

QString ProductsSection::areaState() const
{
    QWidget *current = m_area->currentWidget();
    if (current == m_loading)
        return QStringLiteral("loading");
    if (current == m_error)
        return QStringLiteral("error");
    if (current == m_empty)
        return QStringLiteral("empty");
    return QStringLiteral("grid");
}

// Typing "3*" passes here twice: "3" is all digits and starts no search, then "3*" sets the
// multiplier to 3, queries again and empties the field.
void ProductsSection::handleInputChange()
{
    const QString text = m_inputs->search().text();
    if (text == m_lastText)
        return; // a change of the selection only
    // Recorded before the field is cleared below, so the change to an empty text is seen as new
    // and goes on to onSearch.
    m_lastText = text;
    if (const std::optional<Decimal> multiplier = multiplierFromText(text)) {
        m_inputs->quantityMultiplier() = *multiplier;
        reload();
        m_inputs->search().clear();
        return;
    }
    onSearch(text);
}

void ProductsSection::onSearch(const QString &text)
{
    if (isDigitsOnly(text))
        return; // a product number for the Enter key
    m_debouncer.run([text] { productNotifier().updateSearch(text); });
}

// Raising the generation at once disowns a query still running, even when the next one is already
// queued. Three calls in one turn raise it by 3 but start one query, which takes the latest
// number.
void ProductsSection::reload()
{
    m_area->setCurrentWidget(m_loading);
    ++m_generation;
    if (m_queryQueued)
        return;
    m_queryQueued = true;
    QTimer::singleShot(0, this, &ProductsSection::startQuery);
}

void ProductsSection::startQuery()
{
    m_queryQueued = false;
    detach(query(this, m_generation));
}

QCoro::Task<void> ProductsSection::query(QPointer<ProductsSection> self, quint64 generation)
{
    const ProductListNotifier &filter = productNotifier();
    QList<Produto> products;
    std::exception_ptr failure;
    // The exception is kept instead of handled on the spot, so that the check below discards
    // outdated failures just like outdated results.
    try {
        products = co_await ProductRepository::getProductList(filter.group(), filter.search());
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the latest query is shown.
    if (!self || generation != self->m_generation)
        co_return;
    if (failure) {
        QLayout *box = self->m_error->layout();
        // takeAt() hands the item over to the caller, and deleting a layout item does not delete
        // its widget, so both are deleted. This removes the button of an earlier failure.
        while (QLayoutItem *item = box->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        box->addWidget(AsyncBuilderBase::errorButton(ErrorDetails(failure)));
        self->m_area->setCurrentWidget(self->m_error);
        co_return;
    }
    // The model is filled before the page is chosen, since its row count decides between the grid
    // and the empty notice.
    self->m_model->setProducts(std::move(products));
    self->m_area->setCurrentWidget(
        self->m_model->rowCount() == 0 ? self->m_empty : static_cast<QWidget *>(self->m_grid));
}

} // namespace vn
