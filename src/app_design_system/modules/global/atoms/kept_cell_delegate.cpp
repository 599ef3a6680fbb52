/*
 * Paints item view cells from stored pictures where a copy can stand in for a direct paint. Each
 * paint first tests the view, the cell and the painter's target, and falls back to the base class
 * if a test fails. Otherwise a key is built from what the cell shows, and its picture is looked
 * up, or painted and stored, then drawn at the cell's corner. Whatever changes a cell's look must
 * be in the key, or a stale picture would be shown.
 */
#include "app_design_system/modules/global/atoms/kept_cell_delegate.h"

#include <QAbstractItemView>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace vn {

namespace {

// Room for every cell of a grid on a large screen: beyond it the pictures start afresh.
constexpr qsizetype kMostBytes = 4 * 1024 * 1024;

bool whole(qreal value)
{
    return value == std::round(value);
}

} // namespace

size_t qHash(const KeptCellDelegate::Key &key, size_t seed) noexcept
{
    // Hashing part of the key is enough: equal keys still hash alike, and the full comparison
    // tells apart those that collide.
    return qHashMulti(
        seed, key.text, key.size.width(), key.size.height(), key.flags[0], key.icon, key.palette);
}

void KeptCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const QWidget *viewport = view ? view->viewport() : nullptr;
    QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QTransform toDevice = painter->deviceTransform();
    QStyleOptionViewItem cell = option;
    // Fills in the model's text, icon and check state for the key. The base paint does this again
    // itself, so it is given the untouched option.
    initStyleOption(&cell, index);
    const QBrush background
        = viewport ? viewport->palette().brush(viewport->backgroundRole()) : QBrush();
    // The order matters: the viewport and device are tested for null before later terms use them.
    const bool inPlace = !viewport || !viewport->autoFillBackground()
        || background.style() != Qt::SolidPattern || !background.isOpaque()
        || (cell.features & QStyleOptionViewItem::Alternate)
        || (cell.state & QStyle::State_Selected) || cell.backgroundBrush.style() != Qt::NoBrush
        || !device || device->devType() != QInternal::Image || toDevice.type() > QTransform::TxScale
        || toDevice.m11() != toDevice.m22()
        || toDevice.m11() != painter->device()->devicePixelRatio()
        || !whole(toDevice.m11() * cell.rect.x() + toDevice.dx())
        || !whole(toDevice.m22() * cell.rect.y() + toDevice.dy()) || cell.rect.isEmpty();
    if (inPlace) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cast relies on the device type test above.
    const auto *target = static_cast<const QImage *>(device);
    const qreal ratio = toDevice.m11();
    const Key key { .text = cell.text,
        .font = cell.font.key(),
        .size = cell.rect.size(),
        .decorationSize = cell.decorationSize,
        .flags = { int(cell.state), int(cell.features), int(cell.displayAlignment),
            int(cell.decorationAlignment), int(cell.textElideMode), int(cell.checkState),
            int(target->format()) },
        .icon = cell.icon.cacheKey(),
        .palette = qint64(cell.palette.cacheKey()),
        .background = background.color().rgba(),
        .ratio = ratio };
    const QImage *kept = nullptr;
    if (const auto found = m_pictures.constFind(key); found != m_pictures.cend()) {
        kept = &*found;
    } else {
        // Tested before adding, so the total can pass the limit by the last picture made.
        if (m_bytes > kMostBytes) {
            m_pictures.clear();
            m_bytes = 0;
        }
        // A cell of 100 by 30 at ratio 1.5 needs 150 by 45 pixels.
        QImage picture((QSizeF(cell.rect.size()) * ratio).toSize(), target->format());
        picture.setDevicePixelRatio(ratio);
        picture.fill(background.color());
        QPainter onPicture(&picture);
        onPicture.setRenderHints(painter->renderHints());
        // The base class paints at the cell's place in the view; a cell at (40, 60) must land at
        // (0, 0) here.
        onPicture.translate(-cell.rect.topLeft());
        QStyledItemDelegate::paint(&onPicture, option, index);
        onPicture.end();
        ++m_made;
        m_bytes += picture.sizeInBytes();
        // The pointer into the hash stays valid because nothing is inserted before the draw below.
        kept = &*m_pictures.insert(key, picture);
    }
    painter->drawImage(cell.rect.topLeft(), *kept);
}

} // namespace vn
