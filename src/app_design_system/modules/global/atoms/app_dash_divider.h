#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

namespace vn {

// A horizontal dashed line across the widget's width: floor(width / 8) dashes, each 4 wide and
// `height` high with `verticalMargin` above and below, the first at the start, the last at the end
// and equal gaps between them (one dash stands at the start).
class AppDashDivider : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        qreal height = 1;
        qreal verticalMargin = 0;
        std::optional<QColor> color {}; // absent: the settings card's divider colour
    };

    explicit AppDashDivider(Params params, QWidget *parent = nullptr);

    // The left edge of each dash for a line `width` wide.
    static QList<qreal> dashStarts(qreal width);
    static constexpr qreal kDashWidth = 4;

    void setColor(std::optional<QColor> color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Params m_params;
};

} // namespace vn
