#pragma once

#include <QLayout>
#include <QList>

namespace vn {

// Lays its items out in rows from the start, wrapping to a new row when the next item does not
// fit: `spacing` between items of a row, `runSpacing` between rows, each item as wide as its hint
// and as high as it needs at that width, centred vertically in its row (or at its top). A widget
// added with addFullRowWidget() takes a row of its own, as wide as the layout and as high as it
// needs at that width. Spread, the items of each row share the width left over as equal gaps
// between them, the first at the start and the last at the end (a row of one item stays at the
// start).
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(int spacing, int runSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void setSpread(bool spread);
    bool isSpread() const { return m_spread; }
    void setTopAligned(bool top);

    void addItem(QLayoutItem *item) override;
    void addFullRowWidget(QWidget *widget);
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    bool isFullRow(const QLayoutItem *item) const;
    static QSize itemSize(const QLayoutItem *item, int maxWidth);

    QList<QLayoutItem *> m_items;
    QList<const QWidget *> m_fullRow;
    int m_spacing;
    int m_runSpacing;
    bool m_spread = false;
    bool m_top = false;
};

} // namespace vn
