#pragma once

#include "app/data/slot/table_model.h"
#include "shared/models/produto_grupo.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <array>

class QGridLayout;

namespace vn {

class AppTextAtom;
class AppTextButtonIconAtom;
class GroupTile;

// One of the theme's 14 group tile colours: the position is the sum of the text's UTF-16 code units
// modulo 14, so a group keeps its colour everywhere ("N/A" gives #3F729F).
QColor getColorFromText(const QString &text);

// What a group's colour is taken from: the first three space-separated words of the description;
// "N/A" without one.
QString groupTileText(const ProdutoGrupo &group);

// What a group tile shows: the whole description; "N/A" without one.
QString groupTileLabel(const ProdutoGrupo &group);

// The lines of `label` drawn in `font` within `area`: wrapped between words, a word wider than
// the area broken where it must, and, when they do not all fit, the last line that fits elided.
QStringList groupTileLines(const QString &label, const QFont &font, QSizeF area);

// The order title: the kind in capitals and the slot number padded to 3 digits ("MESA 007"), or the
// order's id for slot number 0 ("BALCÃO 57").
QString orderTitle(const TableModel &slot);

// "OBS: " and the first observation there is: of the order on screen, the one typed before the
// order exists, of the section's own order; "--" without one.
QString observationText(const TableModel &sectionSlot);

// The band over the product area: the order header (icon, title, observation, "Reabrir", status)
// and, under a divider, the product groups in one or two rows of coloured tiles; a tap on a group
// filters the grid to it, a tap on the chosen group shows all groups again.
class GroupsSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTileWidth = 120;
    static constexpr int kTileSpacing = 3;

    GroupsSection(
        TableModel table, QList<ProdutoGrupo> groups, bool twoRows, QWidget *parent = nullptr);

    void setTable(TableModel table);
    void setGroups(QList<ProdutoGrupo> groups, bool twoRows);
    const TableModel &table() const { return m_table; }

    QString titleText() const;
    QString observation() const;
    // The observation box: a tap edits it.
    QWidget *observationArea() const;
    AppTextButtonIconAtom *reopenButton() const { return m_reopen; }
    QString statusText() const;
    QList<GroupTile *> tiles() const { return m_tiles; }
    QScrollArea *tileArea() const { return m_scroll; }

    // Edits the observation: before the order exists only the screen's note, else the order's on
    // the server.
    QCoro::Task<void> onUpdateObservation();

    // The one text size of every tile: the largest from 20 down to 11 pixels at which each
    // group's label fits a tile's text area without breaking a word (11 when one never does).
    int tileFontSize(QSizeF area) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshHeader();
    void refreshTiles();
    void observationTapped();

    TableModel m_table;
    QList<ProdutoGrupo> m_groups;
    bool m_twoRows = false;
    AppTextAtom *m_title = nullptr;
    AppTextAtom *m_observation = nullptr;
    AppTextButtonIconAtom *m_reopen = nullptr;
    QWidget *m_statusDot = nullptr;
    AppTextAtom *m_status = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_tileBox = nullptr;
    QGridLayout *m_tileGrid = nullptr;
    QList<GroupTile *> m_tiles;
    // tileFontSize for the area asked last.
    mutable QSizeF m_fontArea;
    mutable int m_fontSize = 0;
};

// A product group's tile: its label in white bold on its colour, outlined in amber while chosen.
// The label takes the size that its section gives every tile (its own fitting size without one).
class GroupTile : public QWidget
{
    Q_OBJECT
public:
    GroupTile(ProdutoGrupo group, const GroupsSection *section, QWidget *parent = nullptr);
    const ProdutoGrupo &group() const { return m_group; }
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    bool isChosen() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF labelArea() const;
    QFont labelFont() const;

    ProdutoGrupo m_group;
    const GroupsSection *m_section;
    QString m_text;
    QColor m_color;
};

} // namespace vn
