/*
 * Shows the head of an order page (title, observation, reopening, status) and under it a strip of
 * coloured tiles that filter the products by group. refreshHeader() fills the head from m_table
 * and generalInvoiceNotifier(), and runs again when either changes. A click on a tile writes the
 * group to productNotifier(), whose change repaints the tiles, and each tile reads there whether
 * it is the chosen one. The tiles share one font size, worked out by the section from its groups'
 * labels. Editing the observation runs as a coroutine that may outlive the section.
 */
#include "app/modules/invoice/components/groups_section.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/dialog_editor.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace vn {

namespace {

// Label sizes in pixels, tried from the largest down; the smallest is taken even when a label does
// not fit in it.
constexpr int kLargestLabel = 20;
constexpr int kSmallestLabel = 11;
// Lines of capitals stand closer than the font's own spacing.
constexpr qreal kLineHeight = 1.15;

QFont labelFontOf(int pixelSize)
{
    QFont font = currentTheme().textTheme.bodyMedium.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(pixelSize);
    return font;
}

// Needs a font sized in pixels, as labelFontOf() makes them: pixelSize() is -1 for one sized in
// points. At 20 pixels a line takes 23.
qreal lineHeightOf(const QFont &font)
{
    return font.pixelSize() * kLineHeight;
}

// Greedy wrapping between words; a word wider than the line is broken where it must.
QStringList wrapWords(const QString &label, const QFontMetricsF &metrics, qreal width)
{
    QStringList lines;
    QString line;
    // With room for six letters of equal width, "SUCOS E AGUA" becomes "SUCOS" and "E AGUA":
    // "SUCOS E" is seven wide, so "SUCOS" is closed and "E" opens the next line, which "AGUA" just
    // fills.
    for (const QString &word : label.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (metrics.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line);
        line.clear();
        // A word that fits a line of its own ends up whole in `line`. A wider one is cut where the
        // next letter would pass the width, and its last piece stays open for the following word.
        // A line takes at least one letter, so a tiny width gives no empty lines.
        for (const QChar c : word) {
            if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width) {
                lines.append(line);
                line.clear();
            }
            line += c;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Whether the label fits the area in that font with every word whole.
bool fitsWhole(const QString &label, const QFont &font, QSizeF area)
{
    const QFontMetricsF metrics(font);
    const QStringList words = label.split(u' ', Qt::SkipEmptyParts);
    // Checked first, because wrapWords() would break a word that is too wide and might still
    // return few enough lines.
    if (std::any_of(words.cbegin(), words.cend(),
            [&](const QString &word) { return metrics.horizontalAdvance(word) > area.width(); }))
        return false;
    return wrapWords(label, metrics, area.width()).size() * lineHeightOf(font) <= area.height();
}

// The largest size at which every label fits whole.
int commonLabelSize(const QStringList &labels, QSizeF area)
{
    // Tries 20 down to 12; 11 is returned untested, and groupTileLines() then elides what does not
    // fit. With no labels the largest size comes back.
    for (int size = kLargestLabel; size > kSmallestLabel; --size) {
        const QFont font = labelFontOf(size);
        if (std::all_of(labels.cbegin(), labels.cend(),
                [&](const QString &label) { return fitsWhole(label, font, area); }))
            return size;
    }
    return kSmallestLabel;
}

// The dot of the status chip.
class StatusDot : public QWidget
{
public:
    explicit StatusDot(QWidget *parent) : QWidget(parent) { setFixedSize(12, 12); }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// A label that runs an action when clicked.
class TappableText : public AppTextAtom
{
public:
    TappableText(AppTextAtom::Params params, std::function<void()> action, QWidget *parent)
        : AppTextAtom(std::move(params), parent), m_action(std::move(action))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press keeps it from going on to the parent widget; the action waits for a
    // release still inside the label.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

// What the observation dialog closes with (a text of its own, so that no typed word keeps it open).
struct TypedObservation
{
    QString text;
};

// Empty without a slot, an invoice or an observation on it; an observation that is an empty text
// still counts as one.
std::optional<QString> orderObservation(const std::optional<TableModel> &slot)
{
    if (!slot || !slot->invoice)
        return std::nullopt;
    return slot->invoice->observacoes;
}

} // namespace

// Adds the UTF-16 units and takes the remainder by the palette size, so equal texts get equal
// colours: "AB" is 65 + 66 = 131, which in a palette of 8 is index 3. The palette must not be
// empty, or the remainder divides by zero.
QColor getColorFromText(const QString &text)
{
    quint64 sum = 0;
    for (const QChar unit : text)
        sum += unit.unicode();
    const auto &colors = currentTheme().colors.groupTiles;
    return colors.at(sum % colors.size());
}

// Splits at single spaces, so doubled spaces yield empty words that count among the three. The
// tile's colour is computed from this text and not from its label: a change here recolours tiles.
QString groupTileText(const ProdutoGrupo &group)
{
    if (!group.descricao)
        return QStringLiteral("N/A");
    return group.descricao->split(u' ').mid(0, 3).join(u' ');
}

// The text a tile draws, with runs of white space reduced to one space. Missing and blank
// descriptions both read N/A.
QString groupTileLabel(const ProdutoGrupo &group)
{
    const QString label = group.descricao.value_or(QString()).simplified();
    return label.isEmpty() ? QStringLiteral("N/A") : label;
}

QStringList groupTileLines(const QString &label, const QFont &font, QSizeF area)
{
    const QFontMetricsF metrics(font);
    QStringList lines = wrapWords(label, metrics, area.width());
    const int room = qMax(1, int(area.height() / lineHeightOf(font)));
    if (lines.size() <= room)
        return lines;
    // An area 50 high at 11 pixels has lines of 12.65, so room for 3: of five lines the first two
    // stay, and the other three are joined and elided into the third.
    const QString rest = lines.mid(room - 1).join(u' ');
    lines = lines.mid(0, room - 1);
    lines.append(metrics.elidedText(rest, Qt::ElideRight, area.width()));
    return lines;
}

// The invoice's own tipoPedido wins over the slot's invoiceType; with neither, the label is empty.
// Number 7 is written 007, and a slot numbered 0 shows the invoice id instead, or 0 without one.
QString orderTitle(const TableModel &slot)
{
    const std::optional<int> kind = slot.invoice && slot.invoice->tipoPedido
        ? std::optional(int(*slot.invoice->tipoPedido))
        : slot.invoiceType;
    const QString label = kind ? kTypeDescription.value(*kind).value_or(QString()) : QString();
    const QString number = slot.number != 0
        ? QStringLiteral("%1").arg(slot.number, 3, 10, QLatin1Char('0'))
        : QString::number(slot.invoiceId().value_or(0));
    return label.toUpper() + u' ' + number;
}

// Looks at the screen's table, then the screen's own observation, and last at the section's slot,
// so what the screen holds wins over the copy kept here. An empty text is shown as it is; the
// dashes stand for none found.
QString observationText(const TableModel &sectionSlot)
{
    const GeneralInvoiceNotifier &screen = generalInvoiceNotifier();
    std::optional<QString> text = orderObservation(screen.table());
    if (!text)
        text = screen.observacoes();
    if (!text)
        text = orderObservation(sectionSlot);
    return QStringLiteral("OBS: ") + text.value_or(QStringLiteral("--"));
}

// m_text and m_color are worked out from m_group, so it has to stay declared ahead of them in the
// class. Without a section the tile sizes its label by itself.
GroupTile::GroupTile(ProdutoGrupo group, const GroupsSection *section, QWidget *parent)
    : QWidget(parent),
      m_group(std::move(group)),
      m_section(section),
      m_text(groupTileLabel(m_group)),
      m_color(getColorFromText(groupTileText(m_group)))
{
    setFixedWidth(GroupsSection::kTileWidth);
    setCursor(Qt::PointingHandCursor);
    setObjectName(m_text);
    setToolTip(m_text);
}

QRectF GroupTile::labelArea() const
{
    return QRectF(rect()).adjusted(6, 4, -6, -4);
}

QFont GroupTile::labelFont() const
{
    const QSizeF area = labelArea().size();
    return labelFontOf(
        m_section ? m_section->tileFontSize(area) : commonLabelSize({ m_text }, area));
}

bool GroupTile::isChosen() const
{
    return m_group.id && *m_group.id == productNotifier().group();
}

void GroupTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The 2-pixel outline of a chosen tile is centred on this path, so the inset of 1 keeps it
    // within the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.fillPath(box, m_color);
    if (isChosen()) {
        p.setPen(QPen(currentTheme().colors.chosenGroup, 2));
        p.drawPath(box);
    }
    // The lines stacked in the middle of the tile, each centred.
    const QFont font = labelFont();
    const QRectF area = labelArea();
    const QStringList shown = groupTileLines(m_text, font, area.size());
    const qreal line = lineHeightOf(font);
    qreal top = area.center().y() - line * shown.size() / 2;
    p.setFont(font);
    p.setPen(Qt::white);
    for (const QString &text : shown) {
        p.drawText(QRectF(area.left(), top, area.width(), line), Qt::AlignCenter, text);
        top += line;
    }
}

void GroupTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    // A click on the chosen tile takes the filter off. A group without an id cannot be chosen, and
    // a click on it changes nothing.
    if (isChosen())
        productNotifier().updateGroup(ProductListNotifier::kAllGroups);
    else if (m_group.id)
        productNotifier().updateGroup(*m_group.id);
}

GroupsSection::GroupsSection(
    TableModel table, QList<ProdutoGrupo> groups, bool twoRows, QWidget *parent)
    : QWidget(parent), m_table(std::move(table))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SvgIconView(Assets::icons::board, 24, 24, this));
    TextStyle titleStyle = currentTheme().textTheme.titleMedium;
    titleStyle.weight = QFont::Bold;
    m_title = new AppTextAtom({ .text = QString(), .style = titleStyle }, this);
    header->addWidget(m_title);
    m_observation = new TappableText(
        { .text = QString(), .maxLines = 1 }, [this] { observationTapped(); }, this);
    // With its own width ignored and the stretch below, the observation takes what the rest of the
    // header leaves, and a long text does not widen the page.
    m_observation->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_observation, 1);
    m_reopen = new AppTextButtonIconAtom(
        { .label = QStringLiteral("Reabrir"), .sublabel = key(Keyboard::reOpenInvoice) }, this);
    m_reopen->setOnTap([this] { detach(InvoiceController::onReopen(m_table)); });
    m_reopen->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_reopen);
    auto *dot = new StatusDot(this);
    m_statusDot = dot;
    header->addWidget(dot);
    TextStyle statusStyle = currentTheme().textTheme.bodyMedium;
    statusStyle.weight = QFont::DemiBold;
    m_status = new AppTextAtom({ .text = QString(), .style = statusStyle }, this);
    header->addWidget(m_status);
    column->addLayout(header);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentTheme().colors.groupDivider.name()));
    column->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Wheel events over the tiles arrive at the viewport, so the filter is set there and not on
    // the section.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_tileBox = new QWidget;
    m_tileBox->setAutoFillBackground(false);
    m_tileGrid = new QGridLayout(m_tileBox);
    m_tileGrid->setContentsMargins(0, 0, 0, 0);
    m_tileGrid->setSpacing(kTileSpacing);
    m_scroll->setWidget(m_tileBox);
    column->addWidget(m_scroll, 1);

    connect(&generalInvoiceNotifier(), &GeneralInvoiceNotifier::changed, this,
        &GroupsSection::refreshHeader);
    connect(&productNotifier(), &ProductListNotifier::changed, m_tileBox,
        qOverload<>(&QWidget::update));
    connect(&productNotifier(), &ProductListNotifier::changed, this, [this] {
        for (GroupTile *tile : std::as_const(m_tiles))
            tile->update();
    });
    refreshHeader();
    setGroups(std::move(groups), twoRows);
}

void GroupsSection::setTable(TableModel table)
{
    m_table = std::move(table);
    refreshHeader();
}

// Compares id and descricao in order, which a tile's label, colour and choice rest on. An empty
// strip does not count as unchanged, so the constructor's call gets through to refreshTiles().
void GroupsSection::setGroups(QList<ProdutoGrupo> groups, bool twoRows)
{
    const auto same = [](const ProdutoGrupo &a, const ProdutoGrupo &b) {
        return a.id == b.id && a.descricao == b.descricao;
    };
    if (twoRows == m_twoRows && !m_tiles.isEmpty()
        && std::equal(groups.cbegin(), groups.cend(), m_groups.cbegin(), m_groups.cend(), same))
        return; // the same groups again: the tiles stay
    m_groups = std::move(groups);
    m_twoRows = twoRows;
    refreshTiles();
}

// Called while a tile paints, so the size is kept twice: in m_fontSize for this section and area,
// and in a static table shared by the sections. Zero means not worked out yet, as a real size is
// at least 11.
int GroupsSection::tileFontSize(QSizeF area) const
{
    if (m_fontSize > 0 && area == m_fontArea)
        return m_fontSize;
    QStringList labels;
    labels.reserve(m_groups.size());
    for (const ProdutoGrupo &group : m_groups)
        labels.append(groupTileLabel(group));
    // Each order page makes its section anew, for the same groups at the same size: the size
    // found is kept for the next one.
    static QHash<QString, int> found;
    // The key holds what the result rests on: the theme's font at one fixed size, the area and the
    // labels in order. groupTileLabel() leaves no line breaks in a label, so joining by one keeps
    // different lists apart.
    const QString key = labelFontOf(kSmallestLabel).key() + u'|' + QString::number(area.width())
        + u'x' + QString::number(area.height()) + u'|' + labels.join(u'\n');
    int size = found.value(key);
    if (size == 0) {
        if (found.size() >= 16)
            found.clear();
        size = commonLabelSize(labels, area);
        found.insert(key, size);
    }
    m_fontArea = area;
    m_fontSize = size;
    return m_fontSize;
}

void GroupsSection::refreshTiles()
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    // The kept size belonged to the former labels.
    m_fontSize = 0;
    const int rows = m_twoRows ? 2 : 1;
    // Rounded up: five groups in two rows need (5 + 1) / 2 = 3 columns. Tiles 0 and 1 fill column
    // 0 from the top, and tile 2 opens column 1.
    const int columns = int((m_groups.size() + rows - 1) / rows);
    // Filled column by column, as a horizontal grid is.
    for (int i = 0; i < m_groups.size(); ++i) {
        auto *tile = new GroupTile(m_groups.at(i), this, m_tileBox);
        m_tiles.append(tile);
        m_tileGrid->addWidget(tile, i % rows, i / rows);
    }
    m_tileGrid->setColumnStretch(columns, 1);
}

QString GroupsSection::titleText() const
{
    return m_title->text();
}

QString GroupsSection::observation() const
{
    return m_observation->text();
}

QWidget *GroupsSection::observationArea() const
{
    return m_observation;
}

QString GroupsSection::statusText() const
{
    return m_status->text();
}

void GroupsSection::refreshHeader()
{
    m_title->setText(orderTitle(m_table));
    m_observation->setText(observationText(m_table));
    const TableStatus status = m_table.status;
    // An order still closing can be reopened too, whereas observationTapped() refuses just a
    // closed one.
    m_reopen->setVisible(status == TableStatus::closed || status == TableStatus::closing);
    // The cast relies on m_statusDot being the StatusDot made in the constructor.
    static_cast<StatusDot *>(m_statusDot)->setColor(tableStatusColor(status));
    m_status->setText(tableStatusLabel(status).toUpper());
}

void GroupsSection::observationTapped()
{
    if (m_table.status == TableStatus::closed) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Orcamento fechado"), {}, 1);
        return;
    }
    detach(onUpdateObservation());
}

// Asks for the text, then gives loadingWrapper() a step that stores it and one that updates the
// screen's table. The slot is copied before the dialog opens, so the text goes to the order shown
// at the tap, even if setTable() has run since.
QCoro::Task<void> GroupsSection::onUpdateObservation()
{
    const GeneralInvoiceNotifier &screen = generalInvoiceNotifier();
    const QString start
        = orderObservation(screen.table()).value_or(screen.observacoes().value_or(QString()));
    const TableModel slot = m_table;
    auto *field = new AppTextfieldAtom({ .fontSize = 18, .minLines = 1, .maxLines = 6 });
    field->controller()->setText(start);
    enterConfirmsNote(field);
    focusEditorLater(field->editor(), std::chrono::milliseconds(300), false, true);

    ConfirmationDialogOptions<TypedObservation> options;
    options.contentWidget = field;
    options.widthRatio = 10.0 / 17.0;
    options.heightRatio = 0.5;
    // What was typed goes only by Escape, the close icon or "ESC - Cancelar", not by a click
    // beside the dialog.
    options.barrierDismissible = false;
    // The weak pointer covers a field destroyed before the confirmation; the result is then an
    // empty text, not a cancel.
    options.onConfirm = [typed = QPointer<AppTextfieldAtom>(field)] {
        return ConfirmResult<TypedObservation>(
            TypedObservation { typed ? typed->controller()->text() : QString() });
    };
    QCoro::Task<std::optional<TypedObservation>> asked
        = kShowConfirmationDialogWithReturn<TypedObservation>(
            QStringLiteral("Observação"), std::move(options));
    // From here on this section may be gone: only locals are used.
    const std::optional<TypedObservation> typed = co_await std::move(asked);
    // No result means the dialog was left without confirming. A confirmed empty text goes on and
    // is sent as an empty observation.
    if (!typed)
        co_return;
    const QString text = typed->text;
    std::function<QCoro::Task<void>()> action = [slot, text] {
        return InvoiceController::onStoreObservation(slot, text);
    };
    // Puts the text into a copy of the slot and makes that the screen's table, where
    // observationText() looks first.
    std::function<void()> done = [slot, text] {
        TableModel updated = slot;
        if (updated.invoice)
            updated.invoice->observacoes = text;
        generalInvoiceNotifier().updateTable(updated);
    };
    QCoro::Task<bool> stored = loadingWrapper(std::move(action), {}, std::move(done));
    co_await std::move(stored);
}

bool GroupsSection::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel moves the tiles sideways.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Pixel distances are used as they come; otherwise the angle is halved, so a wheel notch
        // of 120 moves 60 pixels. Turning up is positive and lowers the bar's value, for example
        // from 200 to 140.
        const int delta
            = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 2;
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - delta);
        // Consumes the event, so the scroll area does not handle the same turn as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vn
