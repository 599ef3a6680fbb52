/*
 * Paints one order line as a card and opens the dialog with its details. layoutOf turns an item
 * and a width into vertical positions; the height, the button places and the painting all read
 * that one Layout through layoutFor, so they agree as long as setItem empties the cached layouts
 * first. The remove and details buttons are at first only painted faces: the pointer, the focus, a
 * press or an accessor makes the real widgets through makeButtons. A press that reaches the card
 * itself is forwarded to the button under it, and so is its release.
 */
#include "app/modules/invoice/components/invoice_item_tile.h"

#include "app/core/text/formats.h"
#include "app/data/global_notifier.h"
#include "app/data/person_repository.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/icon_tap_button.h"
#include "app/modules/invoice/components/item_texts.h"
#include "app/modules/invoice/components/product_details_content.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace vn {

namespace {

// layoutOf and paintEvent both build on these heights. An icon is centred in its row by (28 - 24)
// / 2 = 2 pixels.
constexpr int kPadding = 12;
constexpr int kTitleRow = 22;
constexpr int kValueRow = 18;
constexpr int kAdditionalRow = 22;
constexpr int kActionRow = 28;
constexpr int kIcon = 24;
constexpr int kBottomMargin = 10;

QFont textFont(int size, QFont::Weight weight)
{
    return appFont(kPoppins, size, weight);
}

QColor cardColor()
{
    return currentTheme().colors.itemCard;
}

QColor chipColor()
{
    return currentTheme().colors.itemChip;
}

IconTapButton::Face removeFace()
{
    return { .icon = Assets::icons::trash, .color = currentTheme().colors.itemAlert };
}

IconTapButton::Face detailsFace()
{
    return { .icon = std::nullopt,
        .glyph = IconTapButton::Glyph::Help,
        .color = currentTheme().colors.primary };
}

// The card's rounded face and outline at that size, drawn once for each size and look: filling
// and stroking the antialiased outline was most of a card's paint.
QPixmap cardFace(QSize size, qreal dpr)
{
    const QColor fill = cardColor();
    const QColor border = currentTheme().colors.itemCardBorder;
    // The colours and the pixel ratio are part of the key, so a theme change or a move to another
    // screen gets a new face instead of a stale one.
    const QString key = QStringLiteral("vn.itemCard:%1x%2@%3:%4:%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(fill.rgba())
                            .arg(border.rgba());
    QPixmap face;
    if (QPixmapCache::find(key, &face))
        return face;
    // The pixmap holds physical pixels, and its ratio lets the painter below work in logical ones:
    // a card of 320x128 at ratio 2 is stored as 640x256.
    face = QPixmap(size * dpr);
    face.setDevicePixelRatio(dpr);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half pixel puts the centre of the 1 pixel pen on a pixel's middle, so the outline stays
    // sharp and inside the pixmap.
    card.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 10, 10);
    p.fillPath(card, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(card);
    p.end();
    QPixmapCache::insert(key, face);
    return face;
}

// A price or an amount the line does not carry yet.
const QString kPendingMoney = QStringLiteral("R$ ...");

QString additionalChip(const OrcamentoItemAdicionalExternal &a)
{
    const QString unit = unitName(a.adicional.unidadeId);
    return plainDecimalText(a.quantidade) + u' ' + unit;
}

// The wrapped observation's height. The cards of an order often repeat an observation, and a layout
// pass asks for each card at several widths: the heights are kept.
int observationHeight(const QString &observation, int width)
{
    // Shared by all cards and used without a lock, so this may run on one thread only. The key has
    // no font: a different font for the observation would need the table emptied.
    static QHash<std::pair<QString, int>, int> known;
    const std::pair key { observation, width };
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    // A full table is emptied at once, which bounds its size; the heights still in use are
    // measured again on demand.
    constexpr qsizetype kKept = 512;
    if (known.size() == kKept)
        known.clear();
    const QFontMetrics metrics(textFont(13, QFont::Light));
    // The height of 10000 only gives the text room to wrap. Font, prefix and wrap flag must stay
    // the same as where paintEvent draws the observation, or its last lines would be cut off or
    // leave a gap.
    const int height = metrics
                           .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap,
                               QStringLiteral("OBS: ") + observation)
                           .height();
    known.insert(key, height);
    return height;
}

} // namespace

// Vertical positions from the card's top edge for one item at one width. A block with position -1
// is absent and paintEvent skips it. cardHeight leaves out the margin below the card.
struct InvoiceItemTile::Layout
{
    int titleY = 0;
    int unitY = 0;
    int totalY = 0;
    int additionalsY = -1; // the heading; -1 without additionals
    int actionY = 0;
    int observationY = -1;
    int observationHeight = 0;
    int cardHeight = 0;
};

InvoiceItemTile::InvoiceItemTile(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("InvoiceItemTile"));
    // The height follows from the width, because the observation wraps; a parent layout learns it
    // through heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Until its buttons are made, the card takes the Tab key's focus for them.
    setFocusPolicy(Qt::TabFocus);
    // As a child, the extra widget is deleted with the card, and its position is relative to it;
    // placeButtons puts it to the right of the details button.
    if (m_params.extra)
        m_params.extra->setParent(this);
    onThemeChanged(this, [this] {
        // Without real buttons the repaint is enough, as paintEvent builds the faces from the
        // current theme.
        if (m_details)
            m_details->setColor(currentTheme().colors.primary);
        update();
    });
}

void InvoiceItemTile::makeButtons()
{
    if (m_buttonsMade)
        return;
    // Set before the calls below, since updateRemoveButton does nothing while it is false.
    m_buttonsMade = true;
    m_details = new IconTapButton(detailsFace(), kIcon, this);
    m_details->setObjectName(QStringLiteral("itemDetails"));
    m_details->setAccessibleName(QStringLiteral("Detalhes"));
    // The item is read at the tap, so after setItem the dialog shows the new line.
    m_details->setOnTap([this] { detach(onProductDetails(m_params.item.item)); });
    updateRemoveButton();
    orderButtons();
    // The buttons take the focus themselves from now on; with the old policy the Tab key would
    // stop at the card as well.
    setFocusPolicy(Qt::NoFocus);
    placeButtons();
    // Qt does not show a child added to a widget that is already visible. The remove button gets
    // the same treatment in updateRemoveButton.
    if (isVisible())
        m_details->show();
}

void InvoiceItemTile::setItem(SentItem item, bool canRemove)
{
    m_params.item = std::move(item);
    m_params.canRemove = canRemove;
    // The cached positions belong to the old item. They must go before placeButtons asks for the
    // action row, which moves when the number of additionals changes.
    m_layouts.clear();
    updateRemoveButton();
    // The new item may need another height, so the parent layout has to ask again.
    updateGeometry();
    placeButtons();
    update();
}

// Makes or deletes the remove button so that it exists exactly when the item is removable. Before
// makeButtons has run there is nothing to do, because paintEvent checks removable() itself.
void InvoiceItemTile::updateRemoveButton()
{
    const bool shown = removable();
    if (!m_buttonsMade || shown == (m_remove != nullptr))
        return;
    if (!shown) {
        delete m_remove;
        // placeButtons and focusInEvent test this pointer, so it may not outlive the button.
        m_remove = nullptr;
        return;
    }
    m_remove = new IconTapButton(removeFace(), kIcon, this);
    m_remove->setObjectName(QStringLiteral("removeItem"));
    m_remove->setAccessibleName(QStringLiteral("Remover"));
    m_remove->setOnTap([this] { detach(InvoiceController::onRemoveItem(m_params.item.item)); });
    orderButtons();
    // A card not shown yet shows its children with itself: showing the button now would polish it
    // ahead of the card, once more for each card of a long list.
    if (isVisible())
        m_remove->show();
}

// Made after the card, the buttons would come last in the window's tab order: they follow it.
void InvoiceItemTile::orderButtons()
{
    // The policy is put back at the end, because setItem can lead here when the card already has
    // NoFocus.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::TabFocus); // the tab order moves only between focusable widgets
    QWidget *previous = this;
    // The resulting order is card, remove, details; a missing button is skipped and the chain
    // closes over it.
    for (QWidget *button :
        { static_cast<QWidget *>(m_remove), static_cast<QWidget *>(m_details) }) {
        if (button) {
            setTabOrder(previous, button);
            previous = button;
        }
    }
    setFocusPolicy(policy);
}

QWidget *InvoiceItemTile::removeButton()
{
    // Asking for a button counts as needing it, so the result is null only when the item cannot be
    // removed.
    makeButtons();
    return m_remove;
}

QWidget *InvoiceItemTile::detailsButton()
{
    makeButtons();
    return m_details;
}

QRect InvoiceItemTile::removeArea() const
{
    if (!removable())
        return {};
    return { kPadding, layoutFor(width()).actionY + (kActionRow - kIcon) / 2, kIcon, kIcon };
}

QRect InvoiceItemTile::detailsArea() const
{
    // The details icon starts at 12 + 24 + 8 = 44 beside a remove icon and moves to 12 without
    // one.
    const int x = kPadding + (removable() ? kIcon + 8 : 0);
    return { x, layoutFor(width()).actionY + (kActionRow - kIcon) / 2, kIcon, kIcon };
}

QString InvoiceItemTile::observation() const
{
    return m_params.item.item.observacao.value_or(QString());
}

// Adds up the blocks from top to bottom. A plain item gives titleY 12, unitY 40, totalY 62,
// actionY 88 and cardHeight 128. Two additionals put their heading at 88 and add 35 + 2 * 26 = 87,
// so the action row moves to 175 and the card grows to 215.
InvoiceItemTile::Layout InvoiceItemTile::layoutOf(const SentItem &sent, int width)
{
    Layout l;
    int y = kPadding;
    l.titleY = y;
    y += kTitleRow + 6;
    l.unitY = y;
    y += kValueRow + 4;
    l.totalY = y;
    y += kValueRow;
    const auto &additionals = sent.additionals;
    if (additionals && !additionals->isEmpty()) {
        y += 8;
        l.additionalsY = y;
        y += kValueRow + 9; // heading, 4 of space, the dashed line, 4 of space
        // The 4 pixels of space follow each additional, the last one too; paintEvent steps by the
        // same sum.
        y += int(additionals->size()) * (kAdditionalRow + 4);
    }
    y += 8;
    l.actionY = y;
    y += kActionRow;
    // Only this block depends on the width. As it comes last, the positions above it are the same
    // at each width.
    const QString observation = sent.item.observacao.value_or(QString());
    if (!observation.isEmpty()) {
        y += 6;
        l.observationY = y;
        // A card narrower than its two paddings would give a width of zero or less; the text is
        // then measured at 1 pixel.
        l.observationHeight = observationHeight(observation, qMax(1, width - 2 * kPadding));
        y += l.observationHeight;
    }
    y += kPadding;
    l.cardHeight = y;
    return l;
}

// Keeps the layouts of up to four widths, since a layout pass can ask for several in turn. A fifth
// width pushes out the one added first, even if it was used a moment ago. The entries do not
// record the item, so any change to it must clear the list.
InvoiceItemTile::Layout InvoiceItemTile::layoutFor(int width) const
{
    for (const auto &[known, layout] : m_layouts) {
        if (known == width)
            return *layout;
    }
    const Layout l = layoutOf(m_params.item, width);
    constexpr qsizetype kKeptWidths = 4;
    if (m_layouts.size() == kKeptWidths)
        m_layouts.removeFirst();
    m_layouts.append({ width, std::make_shared<const Layout>(l) });
    return l;
}

// The height for an item passed in, without the card's own cache; only the observation heights are
// shared. It must add the margin just as heightForWidth does: a plain item with margin gives 128 +
// 10 = 138.
int InvoiceItemTile::heightFor(const SentItem &item, bool bottomMargin, int width)
{
    return layoutOf(item, width).cardHeight + (bottomMargin ? kBottomMargin : 0);
}

int InvoiceItemTile::heightForWidth(int width) const
{
    // The margin belongs to the widget but not to the painted card, so it shows as a gap below it.
    return layoutFor(width).cardHeight + (m_params.bottomMargin ? kBottomMargin : 0);
}

QSize InvoiceItemTile::sizeHint() const
{
    return { 320, heightForWidth(320) };
}

// Repeats the strings that paintEvent draws, unshortened and from top to bottom. The two build
// them separately, so a change to a label or a fallback has to be made in both.
QStringList InvoiceItemTile::texts() const
{
    const OrcamentoItem &item = m_params.item.item;
    const QString unit = unitName(item.unidadeId);
    QStringList out;
    out << QString::number(item.sequencia.value_or(0)) + QStringLiteral(" - ")
            + item.descricao.value_or(QStringLiteral("N/A"));
    out << quantityText(
        item.quantidade.value_or(Decimal()), globalNotifier().casasDecimaisQuantidade, unit);
    out << QStringLiteral("Valor unitário")
        << formatMoney(item.valorUnitario).value_or(kPendingMoney);
    out << QStringLiteral("Valor total") << formatMoney(item.valorLiquido).value_or(kPendingMoney);
    if (m_params.item.additionals && !m_params.item.additionals->isEmpty()) {
        out << QStringLiteral("Adicionais");
        for (const auto &a : *m_params.item.additionals)
            out << additionalChip(a) << a.adicional.descricao.value_or(QString())
                << DoubleFormater::toMoney(a.valorTotal);
    }
    if (isCancelled())
        out << QStringLiteral("CANCELADO");
    if (!observation().isEmpty())
        out << QStringLiteral("OBS: ") + observation();
    return out;
}

void InvoiceItemTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void InvoiceItemTile::placeButtons()
{
    if (m_remove)
        m_remove->move(removeArea().topLeft());
    // Worked out even before the details button exists, because the extra widget is placed from
    // it.
    const QRect details = detailsArea();
    if (m_details)
        m_details->move(details.topLeft());
    if (m_params.extra) {
        const Layout l = layoutFor(width());
        // QRect::right() is the last pixel inside, so 1 is added before the gap of 8: an icon at
        // 44 ends at 67 and the extra widget starts at 76.
        const int x = details.right() + 1 + 8;
        const QSize hint = m_params.extra->sizeHint();
        m_params.extra->setGeometry(
            x, l.actionY + (kActionRow - hint.height()) / 2, hint.width(), hint.height());
    }
}

void InvoiceItemTile::paintEvent(QPaintEvent *)
{
    const Layout l = layoutFor(width());
    const OrcamentoItem &item = m_params.item.item;
    const QColor text = currentTheme().colors.text;
    const int right = width() - kPadding;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The face is as high as the card, not the widget, which leaves the bottom margin unpainted.
    p.drawPixmap(0, 0, cardFace(QSize(width(), l.cardHeight), devicePixelRatioF()));

    // Draws a chip that grows leftwards from its right edge, with 7 pixels on each side of the
    // label, and returns its width so that the caller can keep other text clear of it.
    const auto chip = [&p](const QString &label, int rightEdge, int y, int height, int size) {
        p.setFont(textFont(size, QFont::Medium));
        const int w = p.fontMetrics().horizontalAdvance(label) + 14;
        const QRectF box(rightEdge - w, y, w, height);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        p.fillPath(path, chipColor());
        p.setPen(currentTheme().colors.text);
        p.drawText(box, Qt::AlignCenter, label);
        return w;
    };

    // Sequence, description and the quantity chip.
    const QString unit = unitName(item.unidadeId);
    // Drawn before the title, whose room depends on the chip's width.
    const int chipWidth = chip(quantityText(item.quantidade.value_or(Decimal()),
                                   globalNotifier().casasDecimaisQuantidade, unit),
        right, l.titleY, kTitleRow, 12);
    QFont title = textFont(14, QFont::Medium);
    title.setStrikeOut(isCancelled());
    p.setFont(title);
    p.setPen(isCancelled() ? currentTheme().colors.itemAlert : text);
    // On a card 320 wide with a chip of 60, the title gets 308 - 12 - 60 - 8 = 228 pixels and is
    // elided beyond that.
    const QRect titleBox(kPadding, l.titleY, right - kPadding - chipWidth - 8, kTitleRow);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        p.fontMetrics().elidedText(QString::number(item.sequencia.value_or(0))
                + QStringLiteral(" - ") + item.descricao.value_or(QStringLiteral("N/A")),
            Qt::ElideRight, titleBox.width()));

    // Label and value share one rectangle and are aligned to opposite sides; neither is elided.
    const auto valueRow = [&](int y, const QString &label, const QString &value) {
        p.setFont(textFont(13, QFont::Light));
        p.setPen(text);
        p.drawText(QRect(kPadding, y, right - kPadding, kValueRow),
            Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setFont(textFont(13, QFont::Medium));
        p.drawText(QRect(kPadding, y, right - kPadding, kValueRow),
            Qt::AlignRight | Qt::AlignVCenter, value);
    };
    valueRow(l.unitY, QStringLiteral("Valor unitário"),
        formatMoney(item.valorUnitario).value_or(kPendingMoney));
    valueRow(l.totalY, QStringLiteral("Valor total"),
        formatMoney(item.valorLiquido).value_or(kPendingMoney));

    if (l.additionalsY >= 0) {
        p.setFont(textFont(13, QFont::Medium));
        p.setPen(text);
        p.drawText(QRect(kPadding, l.additionalsY, right - kPadding, kValueRow),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Adicionais"));
        // The steps here, 18 + 4 to the line and 5 more to the first row, must add up to the 27
        // that layoutOf reserves.
        const int dashY = l.additionalsY + kValueRow + 4;
        p.setPen(Qt::NoPen);
        // Dashes of 4 with gaps of 4; one that would cross the right padding is left out. At a
        // width of 320 the last of the 37 dashes starts at 300.
        for (int x = kPadding; x + 4 <= right; x += 8)
            p.fillRect(QRectF(x, dashY, 4, 1), currentTheme().colors.cardDivider);
        int y = dashY + 5;
        // The optional can be read without a check: additionalsY is set only when the list exists
        // and is not empty, and setItem drops the layouts of the item before.
        for (const auto &a : *m_params.item.additionals) {
            p.setFont(textFont(11, QFont::Medium));
            const QString chipText = additionalChip(a);
            const int w = p.fontMetrics().horizontalAdvance(chipText) + 12;
            QPainterPath path;
            path.addRoundedRect(QRectF(kPadding, y + 2, w, kAdditionalRow - 4), 6, 6);
            p.fillPath(path, chipColor());
            p.setPen(text);
            p.drawText(QRectF(kPadding, y + 2, w, kAdditionalRow - 4), Qt::AlignCenter, chipText);
            p.setFont(textFont(13, QFont::Light));
            const QString amount = DoubleFormater::toMoney(a.valorTotal);
            const int amountWidth = p.fontMetrics().horizontalAdvance(amount);
            // The description gets what the chip, the amount and a gap of 8 on either side leave:
            // with a chip of 50 and an amount of 60, 296 - 50 - 16 - 60 = 170 pixels.
            const QRect descBox(
                kPadding + w + 8, y, right - kPadding - w - 16 - amountWidth, kAdditionalRow);
            p.drawText(descBox, Qt::AlignLeft | Qt::AlignVCenter,
                p.fontMetrics().elidedText(
                    a.adicional.descricao.value_or(QString()), Qt::ElideRight, descBox.width()));
            p.drawText(QRect(kPadding, y, right - kPadding, kAdditionalRow),
                Qt::AlignRight | Qt::AlignVCenter, amount);
            y += kAdditionalRow + 4;
        }
    }

    if (isCancelled()) {
        p.setFont(textFont(11, QFont::Medium));
        const QString badge = QStringLiteral("CANCELADO");
        // The extra 30 are 20 on the left, where the dot covers 7 to 15, and 10 on the right.
        const int w = p.fontMetrics().horizontalAdvance(badge) + 30;
        const QRectF box(right - w, l.actionY + 3, w, kActionRow - 6);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        p.fillPath(path, chipColor());
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().colors.itemAlert);
        p.drawEllipse(QPointF(box.left() + 11, box.center().y()), 4, 4);
        // The dot was drawn without a pen, which would leave the text invisible too.
        p.setPen(text);
        p.drawText(box.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, badge);
    }

    if (l.observationY >= 0) {
        p.setFont(textFont(13, QFont::Light));
        p.setPen(text);
        // The width equals the one layoutOf measured with, the card's less both paddings, so the
        // lines wrap as counted.
        p.drawText(QRect(kPadding, l.observationY, right - kPadding, l.observationHeight),
            Qt::TextWordWrap, QStringLiteral("OBS: ") + observation());
    }

    // The faces use the same rectangles as placeButtons, so nothing jumps when the real buttons
    // replace them.
    if (!m_buttonsMade) {
        p.setFont(font()); // the buttons' own
        if (removable())
            removeFace().paint(p, removeArea());
        detailsFace().paint(p, detailsArea());
    }
}

void InvoiceItemTile::enterEvent(QEnterEvent *event)
{
    // The pointer usually arrives before a click, so the buttons are there to take the press
    // themselves.
    makeButtons();
    QWidget::enterEvent(event);
}

void InvoiceItemTile::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Creates the widgets that the focus is passed on to. The reason goes with it, so a button
    // sees a Tab as a Tab.
    makeButtons();
    // Backwards the Tab key reaches the last button first.
    QWidget *first = m_remove ? m_remove : m_details;
    (event->reason() == Qt::BacktabFocusReason ? m_details : first)->setFocus(event->reason());
}

// A touch lands on the card before its buttons are made: the press and its release go to the
// button under them.
void InvoiceItemTile::mousePressEvent(QMouseEvent *event)
{
    // childAt can find a button only once it exists, is placed and is shown, all of which
    // makeButtons does on a visible card.
    makeButtons();
    QWidget *target = childAt(event->position().toPoint());
    // Only a button that accepted the press is remembered; otherwise the card handles press and
    // release in the default way.
    if ((target == m_remove || target == m_details) && forward(event, target)) {
        m_pressed = target;
        return;
    }
    QWidget::mousePressEvent(event);
}

void InvoiceItemTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (QWidget *target = m_pressed.data()) {
        // Cleared before forwarding, because no member may be touched once the tap has run.
        m_pressed = nullptr;
        forward(event, target); // the tap may remove this card
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Sends the button a copy of the event in its own coordinates: with the button at (44, 90), a
// press at (50, 95) arrives as (6, 5). After the send only the event and the local copy are used,
// as the card may be gone by then.
bool InvoiceItemTile::forward(QMouseEvent *event, QWidget *target)
{
    QMouseEvent moved(event->type(), target->mapFrom(this, event->position()),
        event->scenePosition(), event->globalPosition(), event->button(), event->buttons(),
        event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(target, &moved);
    event->setAccepted(moved.isAccepted());
    return moved.isAccepted();
}

// ---- details ----

namespace {

// Looks up a person for the dialog. No id means no request, and a failed request gives an empty
// result instead of an exception, so the details open even when a name cannot be loaded.
QCoro::Task<std::optional<Pessoa>> employee(std::optional<qint64> id)
{
    if (!id)
        co_return std::nullopt;
    std::optional<Pessoa> person;
    try {
        person = co_await PersonRepository::getPersonById(id);
    } catch (...) {
        person.reset(); // shown as "N/A"
    }
    co_return person;
}

} // namespace

// The item is taken by value: the coroutine waits for two lookups, one after the other, and its
// own copy stays unchanged if the card gets another item or is deleted meanwhile.
QCoro::Task<void> InvoiceItemTile::onProductDetails(OrcamentoItem item)
{
    const std::optional<Pessoa> insertedBy = co_await employee(item.funcionarioId);
    const std::optional<Pessoa> cancelledBy = co_await employee(item.funcionarioCancelamentoId);
    ConfirmationDialogOptions<bool> options;
    options.contentWidget = new ProductDetailsContent(item, insertedBy, cancelledBy);
    options.expandContentWidget = true;
    // The dialog only informs, so closing it is the one action offered.
    options.hasConfirmAction = false;
    options.cancelText = QStringLiteral("Fechar");
    options.widthRatio = 0.5;
    options.heightRatio = 1.0 / 11.0;
    options.backgroundColor = currentTheme().colors.dialogBackground;
    // The dialog is started but not awaited, so this task ends without waiting for it to close.
    detach(kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Dados do item"), std::move(options)));
}

} // namespace vn
