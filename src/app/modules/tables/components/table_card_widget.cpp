/*
 * Paints one slot tile and answers clicks on it. The strings are prepared whenever the model, the
 * options or the shown minute change, so painting only lays out and draws what relabel() and
 * onTick() left behind. One shared service clock drives the tiles: its ticks reach onTick(), which
 * repaints only when the minute count changes. A left click that starts and ends inside the body
 * is either handed on through tapped() or split between the left panel and the rest, as the taps
 * mode says.
 */
#include "app/modules/tables/components/table_card_widget.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/streams/service_time_stream.h"
#include "app/core/text/formats.h"
#include "app/data/slot/order_module.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/tables/tables_controller.h"
#include "app_design_system/modules/global/atoms/box_shadow.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/app_typography.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>

namespace vn {

namespace {

constexpr qreal kRadius = 12;
constexpr qreal kShadowBlur = 3;
constexpr int kLockHeight = 18;

// The tight variants replace their larger counterparts when a customer name has to fit between the
// status and the total.
struct Fonts
{
    QFont number = vn::appFont(vn::kInter, 18, QFont::DemiBold);
    QFont serviceTime = vn::appFont(vn::kInter, 12, QFont::Normal);
    QFont status = vn::appFont(vn::kInter, 18, QFont::Medium);
    QFont statusTight = vn::appFont(vn::kInter, 16, QFont::Medium);
    QFont customer = vn::appFont(vn::kInter, 12, QFont::Bold);
    QFont total = vn::appFont(vn::kInter, 18, QFont::Bold);
    QFont totalTight = vn::appFont(vn::kInter, 16, QFont::Bold);
};

// Built on the first call and then shared by the tiles. Fonts need the running GUI application, so
// they must not be made during static initialisation.
const Fonts &fonts()
{
    static const Fonts f;
    return f;
}

// A line step a little tighter than the font's own.
qreal lineStep(const QFont &font, qreal factor)
{
    return QFontMetricsF(font).height() * factor;
}

// The text broken into at most `maxLines` lines of `width`, the last one elided when it is cut.
QStringList wrapped(const QString &text, const QFont &font, qreal width, int maxLines)
{
    // The layout finds the line breaks, and `consumed` remembers how far into the text they
    // reached, which tells afterwards whether something was left over.
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Text is left over, so the last line is joined with the whole remainder and cut to the width.
    // With two lines "Ana" and "Maria" and "Souza" left, the last becomes "Maria Souza", elided
    // where it no longer fits.
    if (consumed < text.size() && !lines.isEmpty()) {
        const QString rest = lines.last() + QLatin1Char(' ') + text.mid(consumed).trimmed();
        lines.last() = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }
    return lines;
}

// Every new tile restarts the shared clock (one timer for all tiles). The tiles that a grid makes
// together restart it once, after the last of them: each restart publishes the time to every tile.
void restartClock()
{
    // Shared by the tiles and unguarded, so tiles may only be created on the GUI thread.
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    // A zero timeout fires once control is back in the event loop, that is after the running code
    // has finished making its tiles.
    QTimer::singleShot(0, &serviceTimeStream(), [] {
        // Cleared before the start, so that a tile created while the time is being published can
        // request another restart.
        pending = false;
        serviceTimeStream().start();
    });
}

} // namespace

TableCardWidget::TableCardWidget(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("tableCard"));
    // The shadow margin and the rounded corners are not fully covered by paintEvent(), so what
    // lies behind the tile has to be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setTaps(m_params.taps);
    setStartTime(calculateStartTime(m_params.model));
    relabel();
    connect(&serviceTimeStream(), &ServiceTimeStream::stream, this, &TableCardWidget::onTick);
    // Fills in the service time at once instead of leaving it blank until the next tick. It needs
    // the start time set above.
    onTick(QDateTime::currentDateTime());
    restartClock();
}

TableCardWidget::~TableCardWidget() = default;

int TableCardWidget::shadowMargin()
{
    static const int margin = int(vn::shadowExtent(kShadowBlur, 0));
    return margin;
}

// Joins the order's separate date and time texts into one local moment. A horaEmissao of "9:07:45"
// contributes "9:07:00", and a text without a colon gives none.
std::optional<QDateTime> TableCardWidget::calculateStartTime(const TableModel &model)
{
    if (!model.invoice || model.status == TableStatus::open)
        return std::nullopt;
    const Orcamento &order = *model.invoice;
    if (!order.dataEmissao || !order.horaEmissao)
        return std::nullopt;
    // Cutting at "T" and then at a blank leaves the bare date, whichever of the two separates it
    // from a time part.
    QString date = order.dataEmissao->section(QLatin1Char('T'), 0, 0);
    date = date.section(QLatin1Char(' '), 0, 0);
    const QStringList time = order.horaEmissao->split(QLatin1Char(':'));
    if (time.size() < 2)
        return std::nullopt;
    const QString text = date + QLatin1Char(' ') + time.at(0) + QLatin1Char(':') + time.at(1)
        + QStringLiteral(":00");
    // "H" and "m" accept one or two digits, so "9:07" and "09:07" both parse. An impossible date
    // or hour ends as an invalid value and gives none.
    QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd H:m:ss"));
    if (!parsed.isValid())
        return std::nullopt;
    parsed.setTimeSpec(Qt::LocalTime);
    return parsed;
}

// Computed afresh for the given moment; the text on the tile, m_serviceTime, stays as the last
// tick left it.
QString TableCardWidget::serviceTime(const QDateTime &now) const
{
    const std::optional<qint64> seconds = secondsOpen(now);
    return seconds ? ServiceTimeHelper::formatServiceTimeWithSeconds(*seconds) : QString();
}

std::optional<qint64> TableCardWidget::secondsOpen(const QDateTime &now) const
{
    if (m_params.model.status == TableStatus::open || !m_startTime)
        return std::nullopt;
    // Whole seconds, cut toward zero; an opening in the future counts as now.
    const qint64 elapsed = now.toMSecsSinceEpoch() - m_startMs;
    // 61,900 ms give 61 seconds, while -5,000 ms give -5, which is raised to 0.
    return qMax<qint64>(0, elapsed / 1000);
}

void TableCardWidget::onTick(const QDateTime &now)
{
    const std::optional<qint64> seconds = secondsOpen(now);
    // -1 stands for a tile without a service time. 119 seconds are minute 1 and 120 are minute 2,
    // so of the ticks between them only the one that reaches 120 repaints.
    const qint64 minutes = seconds ? *seconds / 60 : -1;
    if (minutes == m_shownMinutes)
        return;
    m_shownMinutes = minutes;
    m_serviceTime = seconds ? ServiceTimeHelper::formatServiceTimeWithSeconds(*seconds) : QString();
    update();
}

void TableCardWidget::setModel(const TableModel &model)
{
    // A reference into the member, not a copy: every comparison with it has to happen before
    // m_params.model is overwritten below.
    const TableModel &old = m_params.model;
    const auto id = [](const TableModel &m) {
        return m.invoice ? m.invoice->id : std::optional<qint64>();
    };
    const auto opened = [](const TableModel &m) {
        return m.invoice ? std::pair(m.invoice->dataEmissao, m.invoice->horaEmissao)
                         : std::pair<std::optional<QString>, std::optional<QString>>();
    };
    const bool sameOpening
        = id(old) == id(model) && old.status == model.status && opened(old) == opened(model);
    m_params.model = model;
    if (!sameOpening) {
        setStartTime(calculateStartTime(model));
        // -2 is neither a minute count nor the -1 of "no time", so onTick() cannot return early
        // and has to rebuild the text.
        m_shownMinutes = -2; // recomputed below
        onTick(QDateTime::currentDateTime());
    }
    // Needed for the same opening too, since the customer, the total or the lock may have changed.
    relabel();
}

void TableCardWidget::setStartTime(std::optional<QDateTime> start)
{
    m_startTime = start;
    // Kept in milliseconds so that a tick needs just one subtraction. The 0 is no real start:
    // secondsOpen() checks m_startTime before using it.
    m_startMs = start ? start->toMSecsSinceEpoch() : 0;
}

void TableCardWidget::setShowCustomerName(bool show)
{
    if (m_params.showCustomerName == show)
        return;
    m_params.showCustomerName = show;
    relabel();
}

void TableCardWidget::setTaps(Taps taps)
{
    m_params.taps = taps;
    setAttribute(Qt::WA_TransparentForMouseEvents, taps == Taps::None);
    setCursor(taps == Taps::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString TableCardWidget::buildStatusLabel() const
{
    // Under "Balcão", "Ocupada" becomes "Ocupado" and "Fechamento" stays as it is. The open status
    // is excepted because "Livre" would turn into "Livro".
    QString status = tableStatusLabel(m_params.model.status);
    if (m_params.label.endsWith(QLatin1Char('o')) && m_params.model.status != TableStatus::open
        && !status.isEmpty())
        return status.chopped(1) + QLatin1Char('o');
    return status;
}

QString TableCardWidget::numberText() const
{
    return QString::number(m_params.model.number).rightJustified(3, QLatin1Char('0')).left(16);
}

bool TableCardWidget::isLocked() const
{
    // The same value of situacaoBloqueio that openOrderStatus() reads as closing.
    return m_params.model.invoice && m_params.model.invoice->situacaoBloqueio == 2;
}

std::optional<QString> TableCardWidget::customerText() const
{
    return m_customer;
}

std::optional<QString> TableCardWidget::totalText() const
{
    return m_total;
}

// Rebuilds the cached texts from m_params. It must run after every change to the model or to
// showCustomerName, because painting and the text getters read just the cache.
void TableCardWidget::relabel()
{
    const TableModel &model = m_params.model;
    const bool free = model.status == TableStatus::open;
    m_status = buildStatusLabel();
    m_number = numberText();
    // Empty means "not drawn": paintEvent() picks its fonts and spacing by whether this holds a
    // value, so an old name must not survive here.
    m_customer.reset();
    if (m_params.showCustomerName && !free) {
        const std::optional<QString> name
            = model.invoice ? model.invoice->clienteNome : std::nullopt;
        // An occupied slot whose order names no customer still shows this generic one, so its
        // layout keeps the name area.
        m_customer = name ? abbreviateName(*name) : QStringLiteral("CONSUMIDOR FINAL");
    }
    m_total.reset();
    if (!free) {
        // A missing order or a missing valorLiquido counts as zero, so a slot that is not free
        // always shows an amount.
        const Decimal value
            = model.invoice ? model.invoice->valorLiquido.value_or(Decimal()) : Decimal();
        m_total = DoubleFormater::toMoney(value);
    }
    setAccessibleName(m_params.label + QLatin1Char(' ') + m_number);
    update();
}

QRectF TableCardWidget::body() const
{
    const int m = shadowMargin();
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

QRect TableCardWidget::leftPanel() const
{
    const QRectF b = body();
    // The same two fifths as the split in paintEvent(); change both together, or clicks will not
    // match the colours. A body 250 wide gives a panel of 100.
    return QRectF(b.left(), b.top(), b.width() * 2 / 5, b.height()).toRect();
}

void TableCardWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF b = body();
    const vn::ThemeColors &colors = vn::currentTheme().colors;
    vn::paintBoxShadow(painter, b, kRadius, colors.tableTileShadow, kShadowBlur, 0);
    QPainterPath shape;
    shape.addRoundedRect(b, kRadius, kRadius);
    painter.fillPath(shape, colors.tableTile);

    // The status colour starts at this x. Clicks are divided by leftPanel(), which rounds the same
    // fraction to whole pixels.
    const qreal split = b.left() + b.width() * 2 / 5;
    const QRectF left(b.left(), b.top(), split - b.left(), b.height());
    const QRectF right(split, b.top(), b.right() - split, b.height());
    painter.save();
    // Filling the whole rounded shape under a clip gives the right part a straight inner edge and
    // rounded outer corners. The restore afterwards lifts the clip for the text.
    painter.setClipRect(right);
    painter.fillPath(shape, tableStatusColor(m_params.model.status));
    painter.restore();

    const Fonts &f = fonts();
    painter.setPen(Qt::white);

    // Left panel: the lock, the number and the service time, centred together.
    const qreal numberStep = lineStep(f.number, 1.0);
    // Absent parts get a step of 0, so the remaining ones stay centred. With the lock shown its
    // step is 18 + 4 = 22.
    const qreal timeStep = m_serviceTime.isEmpty() ? 0 : lineStep(f.serviceTime, 1.0);
    const qreal lockStep = m_params.showLock ? kLockHeight + 4 : 0;
    // The top of the stacked block; each part drawn then moves y down by its own step.
    qreal y = left.center().y() - (lockStep + numberStep + timeStep) / 2;
    if (m_params.showLock) {
        const SvgGenImage &icon
            = isLocked() ? Assets::icons::lockerClosed : Assets::icons::lockerOpen;
        icon.paint(painter, QRectF(left.left(), y, left.width(), kLockHeight), QColor(Qt::white));
        y += lockStep;
    }
    painter.setFont(f.number);
    painter.drawText(QRectF(left.left(), y, left.width(), numberStep), Qt::AlignCenter, m_number);
    y += numberStep;
    if (timeStep > 0) {
        painter.setFont(f.serviceTime);
        painter.drawText(
            QRectF(left.left(), y, left.width(), timeStep), Qt::AlignCenter, m_serviceTime);
    }

    // Status panel: kind and status, the customer under a dashed line, the total.
    const bool withName = m_customer.has_value();
    const QFont &statusFont = withName ? f.statusTight : f.status;
    const qreal statusStep = lineStep(statusFont, withName ? 0.95 : 1.05);
    // Six pixels stay free on each side, which is why x starts at the panel's left edge plus 6.
    const qreal textWidth = right.width() - 12;
    const QStringList nameLines
        = withName ? wrapped(*m_customer, f.customer, textWidth, 2) : QStringList();
    const qreal nameStep = lineStep(f.customer, 1.0);
    const QFont &totalFont = withName ? f.totalTight : f.total;
    const qreal totalStep = m_total ? lineStep(totalFont, 1.05) : 0;
    const qreal dashStep = withName ? 7 : 0;
    // The status step counts twice, once for the kind and once for the status. This sum must match
    // the steps added to y below, otherwise the block is no longer centred.
    const qreal height = 2 * statusStep + dashStep + nameStep * qreal(nameLines.size()) + totalStep;
    y = right.center().y() - height / 2;
    const qreal x = right.left() + 6;
    painter.setFont(statusFont);
    painter.drawText(QRectF(x, y, textWidth, statusStep), Qt::AlignCenter, m_params.label);
    y += statusStep;
    painter.drawText(QRectF(x, y, textWidth, statusStep), Qt::AlignCenter, m_status);
    y += statusStep;
    if (withName) {
        QPen dash(Qt::white, 1, Qt::DashLine);
        painter.setPen(dash);
        painter.drawLine(QPointF(x + 8, y + 3), QPointF(x + textWidth - 8, y + 3));
        // Back to a solid pen, since the dashed one was meant for the separator alone.
        painter.setPen(Qt::white);
        y += dashStep;
        painter.setFont(f.customer);
        for (const QString &line : nameLines) {
            painter.drawText(QRectF(x, y, textWidth, nameStep), Qt::AlignCenter, line);
            y += nameStep;
        }
    }
    if (m_total) {
        painter.setFont(totalFont);
        painter.drawText(QRectF(x, y, textWidth, totalStep), Qt::AlignCenter, *m_total);
    }
}

void TableCardWidget::mousePressEvent(QMouseEvent *event)
{
    // Presses on the shadow margin or with another button are ignored, which lets Qt offer them to
    // the parent widget.
    if (event->button() != Qt::LeftButton || !body().contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void TableCardWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap
        = m_pressed && event->button() == Qt::LeftButton && body().contains(event->position());
    // Cleared on the release of any button, so a press counts for one click at most and a release
    // without a new press does nothing.
    m_pressed = false;
    if (!tap) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_params.taps == Taps::Forward) {
        emit tapped(m_params.model);
        return;
    }
    // A tile with Taps::None normally gets no mouse events, but setTaps() can switch to it between
    // press and release.
    if (m_params.taps != Taps::Own)
        return;
    if (leftPanel().contains(event->position().toPoint()))
        onLeftPanelTap();
    else
        onTileTap();
}

void TableCardWidget::onLeftPanelTap()
{
    if (m_params.model.status == TableStatus::open) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Mesa Aberta"),
            QStringLiteral("A mesa esta vazia, e não pode ser fechada"), 1);
        return;
    }
    TablesController::onLock(m_params.model);
}

void TableCardWidget::onTileTap()
{
    // The navigator that holds the tile's own route is preferred, with the global one used when
    // the tile sits in no route. Without a navigator or a registered order page the tap does
    // nothing.
    vn::Route *route = vn::Route::of(this);
    vn::Navigator *navigator = route ? route->navigator() : kGlobalKeyNavigator();
    if (navigator && orderModule().page)
        navigator->openPage(orderModule().page(m_params.model, true));
}

} // namespace vn
