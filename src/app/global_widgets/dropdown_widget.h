#pragma once

#include "app/global_widgets/overlay_with_widget.h"
#include "shared/core/detach.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <concepts>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace vn {

// The part of AppDropDownWidget that does not depend on the item type: the closed control (the
// chosen item's label or the hint, and an arrow that turns while the list is open) and the host of
// the floating list with one 44-pixel row per item.
class DropDownBase : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    ~DropDownBase() override;

    OverlayWithWidget *host() const { return m_host; }
    QWidget *closedControl() const { return m_closed; }
    bool isOpen() const { return m_isOpen; }
    // What the closed control shows now.
    QString shownLabel() const;
    QString hint() const { return m_hint; }
    qreal arrowTurn() const; // 0 shut, 0.5 open

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    DropDownBase(QString hint, QColor color, int height, int width, QWidget *parent);

    // The labels of the rows, in item order; the label of the chosen item (none: the hint).
    virtual QStringList rowLabels() const = 0;
    virtual std::optional<QString> selectedLabel() const = 0;
    virtual int scrollPosition() const = 0;
    virtual void rowTapped(int index) = 0;

    // To be called when the items or the chosen item change.
    void refresh();

    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> buildRows();
    void onStateChanged(AnimationController *controller, QWidget *entry, bool open);

    QString m_hint;
    QColor m_color;
    int m_width;
    QWidget *m_closed;
    OverlayWithWidget *m_host;
    QPointer<AnimationController> m_control;
    QPointer<QWidget> m_overlayEntry;
    bool m_isOpen = false;
    QVariantAnimation *m_arrow;

    friend class ClosedControl;
};

// An item's text form when no label function is given: a text itself, a number in digits.
template<typename T> QString itemText(const T &item)
{
    if constexpr (std::is_convertible_v<T, QString>)
        return QString(item);
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(item);
    else
        return QString();
}

// The application's drop-down: a closed control that shows the chosen item (or the hint) and, on a
// tap, a floating list of the choices attached to it, opening upwards when there is no room below.
// A tapped row is reported through onChanged first; then the list shuts. The owner keeps the choice
// and gives it back with setSelectedItem().
template<typename T> class AppDropDownWidget : public vn::DropDownBase
{
public:
    struct Params
    {
        QList<T> items {};
        std::optional<T> selectedItem {};
        QString hint {};
        std::function<void(const T &)> onChanged {};
        QColor color = Qt::white;
        int height = 32;
        int width = 180; // of the open list and its rows
        std::function<QString(const T &)> itemLabel {};
    };

    explicit AppDropDownWidget(Params params, QWidget *parent = nullptr)
        : DropDownBase(params.hint, params.color, params.height, params.width, parent),
          m_params(std::move(params))
    {
        refresh();
    }

    const QList<T> &items() const { return m_params.items; }
    const std::optional<T> &selectedItem() const { return m_params.selectedItem; }
    void setItems(QList<T> items)
    {
        m_params.items = std::move(items);
        refresh();
    }
    void setSelectedItem(std::optional<T> item)
    {
        m_params.selectedItem = std::move(item);
        refresh();
    }

    std::optional<QString> convertSelectedItem(const std::optional<T> &item) const
    {
        if (!item)
            return std::nullopt;
        return convertDropdownItem(*item);
    }
    QString convertDropdownItem(const T &item) const
    {
        return m_params.itemLabel ? m_params.itemLabel(item) : vn::itemText(item);
    }
    // The chosen item's index × 44; 0 when nothing is chosen or the choice is not among the items.
    // Items compare with their ==, or by label when their type has none.
    int getCorrectScrollPosition() const
    {
        if (!m_params.selectedItem)
            return 0;
        for (qsizetype i = 0; i < m_params.items.size(); ++i) {
            if (same(m_params.items.at(i), *m_params.selectedItem))
                return int(i) * kRowHeight;
        }
        return 0;
    }

    // Reports the item, then shuts the list.
    QCoro::Task<void> onTapHandle(T item)
    {
        QPointer<vn::DropDownBase> self(this);
        if (m_params.onChanged)
            m_params.onChanged(item);
        if (!self)
            co_return;
        co_await host()->toggleDropdown(true);
    }

protected:
    QStringList rowLabels() const override
    {
        QStringList labels;
        for (const T &item : m_params.items)
            labels << convertDropdownItem(item);
        return labels;
    }
    std::optional<QString> selectedLabel() const override
    {
        return convertSelectedItem(m_params.selectedItem);
    }
    int scrollPosition() const override { return getCorrectScrollPosition(); }
    void rowTapped(int index) override
    {
        if (index >= 0 && index < m_params.items.size())
            vn::detach(onTapHandle(m_params.items.at(index)));
    }

private:
    bool same(const T &a, const T &b) const
    {
        if constexpr (std::equality_comparable<T>)
            return a == b;
        else
            return convertDropdownItem(a) == convertDropdownItem(b);
    }

    Params m_params;
};

} // namespace vn
