#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>

#include <array>

namespace vn {

// A QStyledItemDelegate that keeps the picture of each cell it paints: the style lays a cell out
// and shapes its text at every paint, which a grid drawn again whole (shown again, scrolled back)
// repeats for every cell. A cell is painted by QStyledItemDelegate onto the view's background
// colour once, and copied from then on while what the style draws from does not change: its
// text, font, icon, check state, size, state, alignment and palette. Only where the copy gives the
// very pixels of a paint in place: on an opaque background of one colour (the viewport filling its
// own; no alternating, selected or filled rows), onto an image at whole device pixels and at the
// widget's own pixel ratio (its icons are chosen for that ratio); elsewhere cells are painted as
// QStyledItemDelegate paints them.
class KeptCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

    // Pictures made since the delegate was made (kept or not).
    int picturesMade() const { return m_made; }

private:
    struct Key
    {
        QString text;
        QString font;
        QSize size;
        QSize decorationSize;
        // State, features, alignment, decoration alignment, elide mode, check state, image format.
        std::array<int, 7> flags {};
        qint64 icon = 0;
        qint64 palette = 0;
        QRgb background = 0;
        qreal ratio = 1;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept;

    mutable QHash<Key, QImage> m_pictures;
    mutable qsizetype m_bytes = 0;
    mutable int m_made = 0;
};

} // namespace vn
