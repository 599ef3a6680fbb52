#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

#include <optional>

namespace vn {

// An indeterminate circular progress indicator: an arc that turns and grows and shrinks, in the
// theme's primary colour unless a colour is given. It animates only while shown; the indicators
// shown at once share one frame timer, so that they draw in the same frames.
class CircularProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit CircularProgressIndicator(QWidget *parent = nullptr);
    ~CircularProgressIndicator() override;

    void setColor(std::optional<QColor> color);
    QColor color() const;

    QSize sizeHint() const override { return { 36, 36 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<QColor> m_color;
    QElapsedTimer m_clock;
};

} // namespace vn
