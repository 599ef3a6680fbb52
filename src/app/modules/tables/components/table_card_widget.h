#pragma once

#include "app/data/slot/table_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

namespace vn {

// The tile of one slot: on the left, over a dark-blue body, the lock, the number and the time since
// the order was opened; on the right, in the status colour, the kind and status, the customer and
// the total. Painted as one widget: a grid holds hundreds of them.
//
// Taps, as the tile's builder chooses: its own (the left panel closes or reopens the order, the
// rest opens the order page), forwarded to the builder (tapped()), or none (the tile lets mouse
// events through to what lies under it).
class TableCardWidget : public QWidget
{
    Q_OBJECT
public:
    enum class Taps { Own, Forward, None };

    struct Params
    {
        TableModel model;
        QString label; // "Mesa", "Comanda", "Balcão" or the history's label
        bool showLock = true;
        bool showCustomerName = false;
        Taps taps = Taps::Own;
    };

    explicit TableCardWidget(Params params, QWidget *parent = nullptr);
    ~TableCardWidget() override;

    // The tile rebuilt with another slot: the opening time is computed again unless the order, its
    // status and its opening date and time are the same.
    void setModel(const TableModel &model);
    const TableModel &model() const { return m_params.model; }
    const QString &label() const { return m_params.label; }
    void setShowCustomerName(bool show);
    bool showCustomerName() const { return m_params.showCustomerName; }
    void setTaps(Taps taps);
    Taps taps() const { return m_params.taps; }

    // `_calculateStartTime`: when the slot's order was opened (seconds of horaEmissao dropped);
    // none without an order, for a free slot, or when the date or time is missing or unreadable.
    static std::optional<QDateTime> calculateStartTime(const TableModel &model);
    std::optional<QDateTime> startTime() const { return m_startTime; }
    // `_getServiceTime`: the time since the opening at `now`, "01h : 02m"; "" without one.
    QString serviceTime(const QDateTime &now) const;
    // The service time shown since the last tick of the service clock.
    QString shownServiceTime() const { return m_serviceTime; }

    // `buildStatusLabel`: the status's label, with its last letter turned into "o" under a
    // masculine kind ("Balcão": "Ocupado").
    QString buildStatusLabel() const;
    // The number padded to three digits, at most 16 characters: "007".
    QString numberText() const;
    // The customer's name as shown (abbreviated), when the tile shows one.
    std::optional<QString> customerText() const;
    // The total as shown, when the tile shows one.
    std::optional<QString> totalText() const;
    bool showsLock() const { return m_params.showLock; }
    bool isLocked() const;

    // The left panel, two fifths of the body, in widget coordinates.
    QRect leftPanel() const;
    // The rounded body (without the shadow's margin).
    QRectF body() const;

    // The tile's own taps, as a click runs them.
    void onLeftPanelTap();
    void onTileTap();

    // The space around the body that its shadow paints into: a grid places the tile's widget that
    // much beyond the cell on every side.
    static int shadowMargin();

    QSize sizeHint() const override { return QSize(270, 117); }

signals:
    void tapped(const vn::TableModel &model);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onTick(const QDateTime &now);
    void setStartTime(std::optional<QDateTime> start);
    std::optional<qint64> secondsOpen(const QDateTime &now) const;
    void relabel();

    Params m_params;
    std::optional<QDateTime> m_startTime;
    qint64 m_startMs = 0;
    QString m_serviceTime;
    qint64 m_shownMinutes = -1;
    QString m_status;
    QString m_number;
    std::optional<QString> m_customer;
    std::optional<QString> m_total;
    bool m_pressed = false;
};

} // namespace vn
