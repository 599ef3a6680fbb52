/*
 * Lists print choices as a scrollable column of buttons and closes the surrounding route with the
 * chosen report setting. The given reports come first, followed by entries made here, which carry
 * only a negative id from which their caption and meaning are taken. A last button runs a callback
 * instead and leaves the route open. The column widget filters the buttons' events to move the
 * focus with the arrows, and paints the focus ring itself, around the button and not in it.
 */
#include "app/modules/invoice/components/printing_menu.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/global_widgets/dialog_parts.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kBelowEach = 20;
// The focus ring: 2 wide, 3 away from the button, so the ground shows between them.
constexpr int kRingGap = 3;
constexpr int kRingWidth = 2;
// 3 + 2 = 5, the margin kept around the column. With less, the ring of a button at the edge would
// be cut off by the column's own bounds.
constexpr int kRingRoom = kRingGap + kRingWidth;

// The description stays unset, because caption() chooses the text by the id.
ConfiguracaoRelatorioItem menuEntry(qint64 id)
{
    ConfiguracaoRelatorioItem entry;
    entry.id = id;
    return entry;
}

// The column of entries. The arrows move the keyboard between them (before the scroll area takes
// them to scroll); the entry that has it is drawn with a ring and kept in sight.
class EntryList : public QWidget
{
public:
    EntryList()
    {
        // Colours are read while painting, so a theme change needs only a repaint.
        connect(
            &CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    }

    // The order of these calls is the order the arrows follow. An entry must also be a direct
    // child of this widget, or no ring is painted for it.
    void add(QWidget *entry)
    {
        m_entries.append(entry);
        entry->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on entries only, so the watched object is known to be a widget.
        auto *entry = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            // The margin of 5 scrolls far enough to show the ring below or above the button too.
            if (auto *scroll = scrollArea())
                scroll->ensureWidgetVisible(entry, 0, kRingRoom);
            // The ring belongs to this widget, so a focus change on a button has to repaint the
            // column.
            update();
            break;
        case QEvent::FocusOut:
            update();
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            const int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
            const qsizetype at = m_entries.indexOf(entry);
            // Other keys, and arrows held with a modifier, go on to the button unchanged.
            if (step == 0 || key->modifiers() != Qt::NoModifier || at < 0)
                break;
            // The position is clamped, not wrapped: among four entries, Down on the last gives
            // min(4, 3) = 3 and the focus stays. The key is consumed even then, so the scroll area
            // does not scroll.
            const qsizetype next = qBound<qsizetype>(0, at + step, m_entries.size() - 1);
            m_entries.at(next)->setFocus(Qt::TabFocusReason);
            return true;
        }
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        const QWidget *focused = QApplication::focusWidget();
        // The focus may be anywhere in the application; only a direct child has its geometry in
        // this widget's coordinates.
        if (!focused || focused->parentWidget() != this)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(currentTheme().colors.primary, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so the path runs 3 + 1 = 4 outside the button and the
        // stroke covers the pixels from 3 to 5 away.
        const qreal out = kRingGap + kRingWidth / 2.0;
        painter.drawRoundedRect(
            QRectF(focused->geometry()).adjusted(-out, -out, out, out), 8 + out, 8 + out);
    }

private:
    // A scroll area puts its content inside a viewport, so it is the grandparent. Null until the
    // column has been placed in one.
    QScrollArea *scrollArea() const
    {
        QWidget *viewport = parentWidget();
        return viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    }

    QList<QWidget *> m_entries;
};

} // namespace

// An entry without an id counts as 0, which matches none of the fixed ids, and so falls back to
// its description.
QString PrintingMenuContent::caption(const ConfiguracaoRelatorioItem &entry)
{
    switch (entry.id.value_or(0)) {
    case kNfceEntry:
        return QStringLiteral("NFCE");
    case kGenerateNfceEntry:
        return QStringLiteral("GERAR NFCE");
    case kProductionReprintEntry:
        return QStringLiteral("REIMPRESSÃO PRODUÇÃO");
    default:
        return entry.descricaoRelatorio.value_or(QStringLiteral("N/A"));
    }
}

PrintingMenuContent::PrintingMenuContent(Params params, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("printingMenu"));
    m_entries = params.reports;
    // An order with a note gets only the entry that prints it, even when the employee may also
    // generate one.
    if (params.hasNote)
        m_entries.append(menuEntry(kNfceEntry));
    else if (params.mayGenerateNote)
        m_entries.append(menuEntry(kGenerateNfceEntry));
    m_entries.append(menuEntry(kProductionReprintEntry));

    auto *list = new EntryList;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
    column->setSpacing(kBelowEach);
    const auto addButton = [this, column, list](const QString &text, std::function<void()> tap) {
        auto *button
            = new AppElevatedButtonAtom({ .onPressed = std::move(tap), .text = text }, list);
        // captions() reads the texts back from the accessible names, so each button needs its name
        // set here.
        button->setAccessibleName(button->caption());
        m_buttons.append(button);
        list->add(button);
        column->addWidget(button);
    };
    // Each tap keeps its own copy of the entry and does not depend on the list afterwards.
    for (const ConfiguracaoRelatorioItem &entry : std::as_const(m_entries))
        addButton(caption(entry), [this, entry] { choose(entry); });
    // Added as a button but not to m_entries, so buttons() and captions() are one longer than
    // entries().
    addButton(QStringLiteral("Térmica Padrão"), std::move(params.onDefaultPrint));
    column->addSpacing(kBelowEach);
    column->addStretch(1);

    QScrollArea *scroll = dialogScrollArea(list, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

QStringList PrintingMenuContent::captions() const
{
    QStringList texts;
    for (QWidget *button : m_buttons)
        texts.append(button->accessibleName());
    return texts;
}

// Without an active route the choice is ignored. The setting goes out whole, and its id tells the
// receiver which entry was pressed.
void PrintingMenuContent::choose(const ConfiguracaoRelatorioItem &entry)
{
    Route *route = Route::of(this);
    if (route && route->isActive())
        route->navigator()->remove(route, entry);
}

} // namespace vn
