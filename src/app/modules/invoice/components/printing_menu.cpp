#include "app/modules/invoice/components/printing_menu.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kBelowEach = 20;

ConfiguracaoRelatorioItem menuEntry(qint64 id)
{
    ConfiguracaoRelatorioItem entry;
    entry.id = id;
    return entry;
}

} // namespace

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
    if (params.hasNote)
        m_entries.append(menuEntry(kNfceEntry));
    else if (params.mayGenerateNote)
        m_entries.append(menuEntry(kGenerateNfceEntry));
    m_entries.append(menuEntry(kProductionReprintEntry));

    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kBelowEach);
    const auto addButton = [this, column, list](const QString &text, std::function<void()> tap) {
        auto *button
            = new AppElevatedButtonAtom({ .onPressed = std::move(tap), .text = text }, list);
        button->setAccessibleName(button->caption());
        m_buttons.append(button);
        column->addWidget(button);
    };
    for (const ConfiguracaoRelatorioItem &entry : std::as_const(m_entries))
        addButton(caption(entry), [this, entry] { choose(entry); });
    addButton(QStringLiteral("Térmica Padrão"), std::move(params.onDefaultPrint));
    column->addSpacing(kBelowEach);
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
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

void PrintingMenuContent::choose(const ConfiguracaoRelatorioItem &entry)
{
    Route *route = Route::of(this);
    if (route && route->isActive())
        route->navigator()->remove(route, entry);
}

} // namespace vn
