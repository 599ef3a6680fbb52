/*
 * Shows a list of slots as a scrolling grid of tiles, stacked in one place with a spinner, an
 * empty view and an error view, and draws bobbing join marks over chosen tiles. A load gets a
 * generation number and is awaited in a coroutine, which drops an outdated answer and passes a
 * current one on as slots or as an error. New slots reuse the tiles at hand, which are then laid
 * out from the viewport's width; a resize of the viewport runs the same layout. Layout ends by
 * placing the marks, and each step of the bob animation places them again.
 */
#include "app/modules/tables/components/slots_grid.h"

#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/error_dialog.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace vn {

namespace {

constexpr auto kFade = std::chrono::milliseconds(500);
constexpr int kBobPeriodMs = 1500; // 30 above to 15 below in 750 ms, and back
constexpr int kBobUp = -30;
constexpr int kBobDown = 15;
constexpr int kArrow = 50;

// The views of the asynchronous builder, shared with it.
struct BuilderViews : AsyncBuilderBase
{
    using AsyncBuilderBase::defaultLoading;
    using AsyncBuilderBase::errorButton;
};

// The ground of a mark: the marks' colours are the status colours of the tiles beneath them.
constexpr QMargins kMarkPadding(8, 4, 8, 4);
constexpr qreal kMarkRadius = 8;

// "DESTINO" in red above a downward arrow, or "MOVER" in green above an upward one, on a dark
// badge.
QWidget *markView(bool destination, QWidget *parent)
{
    // The colours are read once, when the mark is built; a mark keeps them until setMarks()
    // replaces it.
    const ThemeColors &colors = currentTheme().colors;
    const QColor colour = destination ? colors.tableBusy : colors.tableOpen;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *text = new AppTextAtom(
        { .text = destination ? QStringLiteral("DESTINO") : QStringLiteral("MOVER"),
            .color = colour,
            .fontWeight = QFont::Bold,
            .fontSize = 16,
            .textAlign = Qt::AlignHCenter },
        content);
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto *arrow = new SvgIconView(
        destination ? Assets::icons::arrowDown : Assets::icons::arrowUp, kArrow, kArrow, content);
    arrow->setTint(colour);
    column->addWidget(arrow, 0, Qt::AlignHCenter);
    auto *mark = new AppRoundedContainer(content,
        { .color = colors.joinMarkGround, .padding = kMarkPadding, .radius = kMarkRadius }, parent);
    mark->setObjectName(
        destination ? QStringLiteral("destinationMark") : QStringLiteral("sourceMark"));
    // The mark lies over its tile, so mouse events have to pass through it for the tile to be
    // tapped.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setAccessibleName(text->text());
    // No layout manages the mark on the canvas, so it takes its size here; placeMarks() reads that
    // width and height to centre it.
    mark->adjustSize();
    return mark;
}

// The top of a mark `height` high over a tile's body: from 30 above its centred place to 15 below
// it at `offset`, the course narrowed to the body where the body is too low for the whole of it.
int markTop(const QRect &body, int height, int offset)
{
    // For a body from 100 to 219 (120 high) and a mark 80 high, the centre is 159 and the rest
    // place 119. The course would be 89 to 134, but the body's top narrows it to 100 to 134;
    // offset 0 is two thirds of the way, so the mark's top is 123.
    const int rest = body.center().y() - height / 2;
    const int highest = qMax(rest + kBobUp, body.top());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge below
    // it.
    const int lowest = qMin(rest + kBobDown, body.bottom() + 1 - height);
    // A mark taller than the body has no room to move, so it stays centred and does not bob.
    if (lowest < highest)
        return rest;
    const qreal progress = qreal(offset - kBobUp) / (kBobDown - kBobUp);
    return highest + qRound(progress * (lowest - highest));
}

} // namespace

// With a width of 1000, tiles of 270, spacing 20 and ratio 2.3, 1000 / 290 = 3.45 rounds up to 4
// columns; the tiles share 1000 - 60, so each is 235 wide and about 102 high.
GridGeometry GridGeometry::of(qreal width, qreal maxTileWidth, qreal spacing, qreal ratio)
{
    GridGeometry g;
    // A grid without width yet keeps the defaults, one column and empty tiles, so a caller can
    // still divide by the number of columns.
    if (width <= 0)
        return g;
    // The small subtraction absorbs floating-point noise: a quotient a hair above a whole number,
    // as 580 / 290 could give with fractional inputs, must not add a column.
    g.columns = qMax(1, int(std::ceil(width / (maxTileWidth + spacing) - 1e-9)));
    g.tileWidth = qMax<qreal>(0, (width - spacing * (g.columns - 1)) / g.columns);
    g.tileHeight = g.tileWidth / ratio;
    return g;
}

// The initialiser of m_forward reads m_params because the parameter has already been moved from;
// that relies on m_params being declared before it.
SlotsGrid::SlotsGrid(Params params, QWidget *parent)
    : QWidget(parent),
      m_params(std::move(params)),
      m_views(new QStackedLayout(this)),
      m_spinner(BuilderViews::defaultLoading()),
      m_empty(new QWidget),
      m_scroll(new QScrollArea),
      m_canvas(new QWidget),
      m_forward(bool(m_params.onTap)),
      m_bob(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("slotsGrid"));
    m_views->setContentsMargins(0, 0, 0, 0);
    m_views->addWidget(m_spinner);
    m_views->addWidget(m_empty);
    m_scroll->setObjectName(QStringLiteral("slotsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas keeps the size layoutTiles() gives it, rather than being stretched to the
    // viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_canvas->setObjectName(QStringLiteral("slotsCanvas"));
    m_canvas->setAutoFillBackground(false);
    m_scroll->setWidget(m_canvas);
    // The viewport is watched instead of this widget because the tile width follows the viewport,
    // which also changes when the vertical scroll bar comes or goes.
    m_scroll->viewport()->installEventFilter(this);
    m_views->addWidget(m_scroll);
    m_views->setCurrentWidget(m_spinner);

    m_bob->setDuration(kBobPeriodMs);
    m_bob->setLoopCount(-1);
    // The first and last key values are equal, so the endless loop restarts without a jump.
    m_bob->setKeyValueAt(0, qreal(kBobUp));
    m_bob->setKeyValueAt(0.5, qreal(kBobDown));
    m_bob->setKeyValueAt(1, qreal(kBobUp));
    connect(m_bob, &QVariantAnimation::valueChanged, this, [this] { placeMarks(); });
}

SlotsGrid::~SlotsGrid() = default;

// While tiles or the empty view are up they stay visible during a reload; the spinner appears only
// before the first answer and after an error, when m_hasContent is false.
void SlotsGrid::load(QCoro::Task<QList<TableModel>> found)
{
    const int generation = ++m_generation;
    if (!m_hasContent)
        showView(m_spinner);
    await(QPointer<SlotsGrid>(this), generation, std::move(found));
}

// Static and given a QPointer, because the grid can be destroyed while the task is awaited;
// members are reached only after the check below.
QCoro::Task<void> SlotsGrid::await(
    QPointer<SlotsGrid> self, int generation, QCoro::Task<QList<TableModel>> found)
{
    std::optional<QList<TableModel>> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(found));
    } catch (...) {
        // The exception is kept rather than shown at once, so that a failure passes the same check
        // as a value.
        error = std::current_exception();
    }
    // After two loads m_generation is 2, so the answer or failure of load 1 is dropped whenever it
    // arrives. A direct call of setSlots() does not raise the number, so a pending load can still
    // replace those slots.
    if (!self || generation != self->m_generation)
        co_return;
    if (error)
        self->showError(ErrorDetails(error));
    else
        self->setSlots(*value);
}

bool SlotsGrid::isLoading() const
{
    return m_views->currentWidget() == m_spinner;
}

bool SlotsGrid::showsError() const
{
    return m_error && m_views->currentWidget() == m_error;
}

bool SlotsGrid::showsEmpty() const
{
    return m_views->currentWidget() == m_empty;
}

// Switches the stack to a view and fades it in, except for the spinner, which appears at once. A
// view already on top is left alone, so a refresh of the tiles does not fade them again.
void SlotsGrid::showView(QWidget *view)
{
    if (m_views->currentWidget() == view)
        return;
    m_views->setCurrentWidget(view);
    if (view == m_spinner)
        return;
    auto *effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0);
    // The view takes ownership of the effect, and setting another one deletes the previous.
    view->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", view);
    fade->setDuration(int(kFade.count()));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QPointer<QWidget> shown(view);
    // The effect is removed once the view is opaque, since a widget with a graphics effect is
    // drawn through an offscreen pixmap at each repaint.
    connect(fade, &QPropertyAnimation::finished, view, [shown] {
        if (shown)
            shown->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlotsGrid::showError(const ErrorDetails &error)
{
    // Makes the next load() show the spinner instead of leaving the error on screen.
    m_hasContent = false;
    QWidget *view = m_params.errorView ? m_params.errorView() : BuilderViews::errorButton(error);
    view->setObjectName(QStringLiteral("slotsError"));
    m_views->addWidget(view);
    // The old error view goes only after the new one is on top, so the stack never has to pick
    // another page in between. A custom errorView has to return a widget, as the result is used
    // without a check.
    QPointer<QWidget> old = m_error;
    m_error = view;
    showView(view);
    if (old)
        old->deleteLater();
}

// With 5 tiles and 3 slots found, the last two tiles are deleted and the first three get new
// models; with 7 found, the five are updated and two are made.
void SlotsGrid::setSlots(const QList<TableModel> &found)
{
    m_slots = found;
    m_hasContent = true;
    // Tiles are kept and given their new slot; only the difference in count is made or removed.
    while (m_tiles.size() > found.size())
        delete m_tiles.takeLast();
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setModel(found.at(i));
    // setForwardTaps() reaches only the tiles that exist, so new ones take the current mode from
    // m_forward.
    const auto taps = m_forward ? TableCardWidget::Taps::Forward : TableCardWidget::Taps::Own;
    for (qsizetype i = m_tiles.size(); i < found.size(); ++i) {
        auto *tile = new TableCardWidget({ .model = found.at(i),
                                             .label = m_params.label,
                                             .showLock = m_params.showLock,
                                             .showCustomerName = m_params.showCustomerName,
                                             .taps = taps },
            m_canvas);
        connect(tile, &TableCardWidget::tapped, this, &SlotsGrid::tileTapped);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        tile->show();
        m_tiles.append(tile);
    }
    layoutTiles();
    showView(found.isEmpty() ? m_empty : static_cast<QWidget *>(m_scroll));
}

void SlotsGrid::setForwardTaps(bool forward)
{
    m_forward = forward;
    const auto taps = forward ? TableCardWidget::Taps::Forward : TableCardWidget::Taps::Own;
    for (TableCardWidget *tile : std::as_const(m_tiles))
        tile->setTaps(taps);
}

void SlotsGrid::setShowCustomerName(bool show)
{
    // Kept in the parameters as well, so that tiles created later by setSlots() follow the
    // setting.
    m_params.showCustomerName = show;
    for (TableCardWidget *tile : std::as_const(m_tiles))
        tile->setShowCustomerName(show);
}

void SlotsGrid::setBottomSpace(int space)
{
    if (space == m_params.bottomSpace)
        return;
    m_params.bottomSpace = space;
    layoutTiles();
}

void SlotsGrid::tileTapped(const TableModel &model)
{
    if (m_params.onTap)
        m_params.onTap(model);
}

// Numbers can repeat among the tiles; the first match in grid order is returned.
TableCardWidget *SlotsGrid::tileFor(qint64 number) const
{
    for (TableCardWidget *tile : m_tiles) {
        if (tile->model().number == number)
            return tile;
    }
    return nullptr;
}

QWidget *SlotsGrid::markFor(qint64 number) const
{
    for (const auto &[n, view] : m_markViews) {
        if (n == number)
            return view;
    }
    return nullptr;
}

// Rebuilds the marks from nothing on each call. A number that is both destination and source gets
// the destination mark, and an absent destination matches no tile.
void SlotsGrid::setMarks(const JoinMarks &marks)
{
    m_marks = marks;
    for (const auto &entry : std::as_const(m_markViews))
        delete entry.second;
    m_markViews.clear();
    // A mark goes over every tile of its number: card numbers need not be unique.
    for (TableCardWidget *tile : std::as_const(m_tiles)) {
        const qint64 number = tile->model().number;
        const bool destination = marks.destination == number;
        if (!destination && !marks.sources.contains(number))
            continue;
        QWidget *mark = markView(destination, m_canvas);
        mark->setProperty("vnTile", QVariant::fromValue(static_cast<QObject *>(tile)));
        mark->show();
        m_markViews.append({ number, mark });
    }
    // The animation runs only while there are marks. One already running is not restarted, so new
    // marks join the bob at its present height.
    if (m_markViews.isEmpty())
        m_bob->stop();
    else if (m_bob->state() != QAbstractAnimation::Running)
        m_bob->start();
    placeMarks();
}

GridGeometry SlotsGrid::geometryNow() const
{
    // The tiles' shadows need their margin inside the grid on every side.
    const int margin = TableCardWidget::shadowMargin();
    const qreal width = m_scroll->viewport()->width() - 2 * margin;
    // A custom geometry receives the width without the shadow margins. It must return at least one
    // column, since layoutTiles() divides by it, and allow for m_params.spacing, which is still
    // used to place the tiles.
    if (m_params.geometry)
        return m_params.geometry(width);
    return GridGeometry::of(width, m_params.maxTileWidth, m_params.spacing, m_params.ratio);
}

void SlotsGrid::layoutTiles()
{
    const GridGeometry g = geometryNow();
    const int margin = TableCardWidget::shadowMargin();
    // Division rounded up: 9 tiles in 4 columns give (9 + 3) / 4 = 3 rows.
    const qsizetype rows = (m_tiles.size() + g.columns - 1) / g.columns;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const qsizetype row = i / g.columns;
        const qsizetype column = i % g.columns;
        const qreal x = margin + qreal(column) * (g.tileWidth + m_params.spacing);
        const qreal y = margin + qreal(row) * (g.tileHeight + m_params.spacing);
        const QRect cell = QRectF(x, y, g.tileWidth, g.tileHeight).toRect();
        // The cell is the tile's body; the widget is larger by the shadow margin on each side, so
        // the margins of neighbours reach into the spacing.
        m_tiles.at(i)->setGeometry(cell.adjusted(-margin, -margin, margin, margin));
    }
    // The last row has no spacing below it: three rows of 102 with spacing 20 take 3 * 122 - 20 =
    // 346.
    const qreal height
        = rows > 0 ? qreal(rows) * (g.tileHeight + m_params.spacing) - m_params.spacing : 0;
    m_canvas->resize(
        m_scroll->viewport()->width(), int(std::ceil(height)) + 2 * margin + m_params.bottomSpace);
    placeMarks();
}

void SlotsGrid::placeMarks()
{
    // With the animation stopped the marks take the top of their course.
    const int offset
        = m_bob->state() != QAbstractAnimation::Stopped ? m_bob->currentValue().toInt() : kBobUp;
    for (const auto &[number, mark] : std::as_const(m_markViews)) {
        auto *tile = qobject_cast<TableCardWidget *>(mark->property("vnTile").value<QObject *>());
        if (!tile)
            continue;
        // The body is in the tile's coordinates; the marks are children of the canvas, so it is
        // moved by the tile's position.
        const QRect body = tile->body().toRect().translated(tile->pos());
        mark->move(body.center().x() - mark->width() / 2, markTop(body, mark->height(), offset));
        // Tiles created after a mark would otherwise be stacked above it.
        mark->raise();
    }
}

// Only reacts to the resize and passes the event on, so the viewport still handles it.
bool SlotsGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

} // namespace vn
