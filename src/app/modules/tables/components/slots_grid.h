#pragma once

#include "app/modules/tables/components/table_card_widget.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QStackedLayout;
class QVariantAnimation;

namespace vn {

struct ErrorDetails;

// Columns and tile size of a grid whose tiles are at most `maxTileWidth` wide: as many columns as
// fit with their spacing, the tiles sharing the width left, `ratio` times wider than high.
struct GridGeometry
{
    int columns = 1;
    qreal tileWidth = 0;
    qreal tileHeight = 0;

    static GridGeometry of(qreal width, qreal maxTileWidth, qreal spacing, qreal ratio);
};

// The marks of a join over the tiles: "DESTINO" over the destination, "MOVER" over each source.
struct JoinMarks
{
    std::optional<qint64> destination;
    QList<qint64> sources;
};

// The grid of slots of the tables, cards and history screens: a spinner until the first answer,
// then the tiles (or the error view, or the empty view for no slot). A new answer updates the
// tiles in place: tiles are created or destroyed only when the number of slots changes.
class SlotsGrid : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        qreal maxTileWidth = 270;
        qreal spacing = 20;
        qreal ratio = 2.3;
        int bottomSpace = 0;
        QString label;
        bool showLock = true;
        bool showCustomerName = false;
        // With an action, taps on a tile go to it (the tiles take no taps of their own).
        std::function<void(const TableModel &)> onTap {};
        // Tiles that take no input at all; a tap on the cell goes to onTap.
        bool inertTiles = false;
        // The columns and tile size for the grid's width, in place of those that maxTileWidth and
        // ratio give.
        std::function<GridGeometry(qreal width)> geometry {};
        // The view shown when the slots cannot be read, in place of the "Erro" button.
        std::function<QWidget *()> errorView {};
    };

    explicit SlotsGrid(Params params, QWidget *parent = nullptr);
    ~SlotsGrid() override;

    // Waits for the slots and shows them; only the latest load is shown.
    void load(QCoro::Task<QList<TableModel>> found);
    void setSlots(const QList<TableModel> &found);
    void showError(const ErrorDetails &error);

    // Taps go to onTap (true) or to the tiles themselves (false).
    void setForwardTaps(bool forward);
    void setShowCustomerName(bool show);
    // Free room below the last row of tiles, for what floats over the grid's bottom.
    void setBottomSpace(int space);
    void setMarks(const JoinMarks &marks);
    const JoinMarks &marks() const { return m_marks; }

    bool isLoading() const;
    bool showsError() const;
    bool showsEmpty() const;
    const QList<TableModel> &slotList() const { return m_slots; }
    QList<TableCardWidget *> tiles() const { return m_tiles; }
    // The tile showing that number, or null.
    TableCardWidget *tileFor(qint64 number) const;
    // The mark drawn over that number's tile ("DESTINO", "MOVER"), or null.
    QWidget *markFor(qint64 number) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    GridGeometry geometryNow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<void> await(
        QPointer<SlotsGrid> self, int generation, QCoro::Task<QList<TableModel>> found);
    void showView(QWidget *view);
    void layoutTiles();
    void placeMarks();
    void tileTapped(const TableModel &model);

    Params m_params;
    QStackedLayout *m_views;
    QWidget *m_spinner;
    QWidget *m_empty;
    QPointer<QWidget> m_error;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
    QList<TableCardWidget *> m_tiles;
    QList<TableModel> m_slots;
    bool m_forward = false;
    int m_generation = 0;
    bool m_hasContent = false;
    JoinMarks m_marks;
    QList<std::pair<qint64, QWidget *>> m_markViews;
    QVariantAnimation *m_bob;
};

} // namespace vn
