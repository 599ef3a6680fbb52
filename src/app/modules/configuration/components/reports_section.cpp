/*
 * Lists the reports with their printers and lets the user change the default printer or that of
 * one report. reload() has the controller load the reports, and refresh() then fits the buttons to
 * them. A tap opens a dialog of printer names, each of which closes it with that name. The name
 * goes to storage, and another reload() brings the buttons in line with what was stored. The
 * coroutines hold the section in a QPointer, because it can be deleted while they wait.
 */
#include "app/modules/configuration/components/reports_section.h"

#include "app/modules/configuration/components/settings_scroll.h"

#include "app/core/navigation/navigator.h"
#include "app/core/printing/printer_choice.h"
#include "app/core/printing/printing_facility.h"
#include "app/core/storage/memory.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_parts.h"
#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

// Only a missing text becomes "N/A"; an empty one stays empty.
QString orNA(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("N/A");
}

// The list of printer buttons of the choice dialogs, each closing its dialog with its printer.
QWidget *printerList(const QStringList &printers, const std::optional<QString> &current)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (current) {
        column->addWidget(dialogText(QStringLiteral("Impressora atual - ") + *current,
            currentTheme().textTheme.titleMedium, {}, Qt::AlignLeft, content));
    }
    QVBoxLayout *rows = nullptr;
    // settingsScroll() sets rows to the layout inside the scroll area, and scroll->widget() is the
    // widget that layout belongs to, hence the parent of the buttons.
    QScrollArea *scroll = settingsScroll(&rows);
    QWidget *list = scroll->widget();
    rows->setSpacing(8);
    for (const QString &printer : printers) {
        QWidget *button = dialogActionButton(printer, false, {}, list);
        // The handler needs the button itself, so it is set after the button exists. The route is
        // looked up at the tap because the list is built before its dialog opens. The cast relies
        // on dialogActionButton() making a Tappable.
        static_cast<Tappable *>(button)->setOnTap([button, printer] {
            if (Route *route = Route::of(button))
                route->navigator()->remove(route, printer);
        });
        rows->addWidget(button);
    }
    rows->addStretch(1);
    column->addWidget(scroll, 1);
    return content;
}

// The strings are taken by value so that the coroutine keeps its own copies while the dialog is
// open. The result is empty when no printer was chosen.
QCoro::Task<std::optional<QString>> askPrinter(
    QString title, std::optional<QString> current, qreal heightRatio)
{
    ConfirmationDialogOptions<QString> options;
    options.contentWidget = printerList(printerChoices(), current);
    options.expandContentWidget = true;
    options.widthRatio = 0.6666666666666666;
    options.heightRatio = heightRatio;
    // A tap on a printer is already the answer, so there is nothing to confirm.
    options.hasConfirmAction = false;
    co_return co_await kShowConfirmationDialogWithReturn<QString>(title, std::move(options));
}

} // namespace

QStringList printerChoices()
{
    QStringList printers = printingFacility()->printers();
    // Placed first even when the system reports no printers, so the list has at least one entry.
    // onChangeCustom() recognises this entry by the same constant.
    printers.prepend(QString::fromUtf16(kReportOwnPrinter));
    return printers;
}

ReportsSection::ReportsSection(ConfigurationController *controller, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_card(new AppConfigurationCard(
          { .title = QStringLiteral("Relatórios"), .icon = Assets::icons::printer })),
      m_defaultButton(new AppCheckboxButton({ .label = QStringLiteral("Alterar Padrão"),
          .hideCheck = true,
          .icon = Assets::icons::printer,
          .iconHeight = 18,
          .iconWidth = 18 }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_card);
    m_defaultButton->setAccessibleName(QStringLiteral("Alterar Padrão"));
    QPointer<ReportsSection> self(this);
    m_defaultButton->setOnTap([self] {
        if (self)
            vn::detach(self->onChangeDefault());
    });
    m_card->addChild(m_defaultButton);

    // Right after the set-up, as the section's first frame.
    QTimer::singleShot(0, this, [this] { vn::detach(reload()); });
}

QCoro::Task<void> ReportsSection::reload()
{
    QPointer<ReportsSection> self(this);
    // The controller is watched as well as the section, since refresh() reads its reports after
    // the wait and either object may be gone by then.
    QPointer<ConfigurationController> controller(m_controller);
    co_await controller->loadReportConfigs();
    if (self && controller)
        self->refresh();
}

// Existing buttons are reused and only the difference is made or deleted. With five buttons and
// three reports the last two go; with three buttons and five reports two are added. Afterwards
// each button gets the report at its own position.
void ReportsSection::refresh()
{
    const QList<ReportPrinter> &reports = m_controller->reports;
    // takeLast() removes the pointer from the list before the button is deleted, so m_reports
    // keeps no dangling entry.
    while (m_reports.size() > reports.size())
        delete m_reports.takeLast();
    while (m_reports.size() < reports.size()) {
        auto *button = new ReportPrinterButton;
        QPointer<ReportsSection> self(this);
        // The report is read at the tap, because a reused button may show another report by then.
        // It is passed by value, so the coroutine keeps its copy even if a later refresh() deletes
        // the button.
        button->Tappable::setOnTap([self, button] {
            if (self)
                vn::detach(self->onChangeCustom(button->report()));
        });
        m_reports.append(button);
        m_card->addChild(button);
    }
    for (int i = 0; i < reports.size(); ++i)
        m_reports.at(i)->setReport(reports[i]);
    emit refreshed();
}

// No current printer is passed, so the dialog leaves out that heading. Closing without a choice
// returns before anything is written. The report's own printer is stored here by name like the
// others, unlike in onChangeCustom().
QCoro::Task<void> ReportsSection::onChangeDefault()
{
    QPointer<ReportsSection> self(this);
    const QString title = QStringLiteral("Alterar Impressora Padrao");
    const std::optional<QString> none;
    const std::optional<QString> printer = co_await askPrinter(title, none, 0.3333333333333333);
    if (!printer)
        co_return;
    const BoxValue chosen = *printer;
    co_await Memory1::write(Keys::defaultPrinter, chosen);
    if (self)
        co_await self->reload();
}

// Overrides are kept as one list of pairs, report code and printer name, which is read, changed in
// one place and written back whole.
QCoro::Task<void> ReportsSection::onChangeCustom(ReportPrinter report)
{
    QPointer<ReportsSection> self(this);
    const QString title = QStringLiteral("Alterar ") + orNA(report.first.descricaoRelatorio);
    const std::optional<QString> current = orNA(report.second);
    const std::optional<QString> printer = co_await askPrinter(title, current, 0.5);
    if (!printer)
        co_return;
    const QString code = report.first.codigoRelatorio.value_or(QString());
    // Read only after the dialog has closed, so changes stored while it was open are kept. A
    // missing value, or one that is not a map, counts as an empty list.
    BoxMap memory = (co_await Memory1::read(Keys::memoryPrinter)).as<BoxMap>().value_or(BoxMap());
    // The iterator is valid only until the list changes; each branch below changes it at most once
    // and does not use the iterator afterwards.
    const auto entry = std::find_if(memory.begin(), memory.end(),
        [&](const BoxMapEntry &e) { return e.first == BoxValue(code); });
    // The report's own printer means no override, so its pair is removed instead of stored. For a
    // report A set to P1, choosing P2 replaces the name in the same pair, and choosing its own
    // printer deletes the pair. A report without a pair gets a new one at the end.
    if (*printer == QStringView(kReportOwnPrinter)) {
        if (entry != memory.end())
            memory.erase(entry); // clazy:exclude=strict-iterators (erase takes the position)
    } else if (entry != memory.end()) {
        entry->second = *printer;
    } else {
        memory.append({ code, *printer });
    }
    const BoxValue stored = memory;
    co_await Memory1::write(Keys::memoryPrinter, stored);
    // The choice is stored by now even if the section is gone; only the redraw depends on it.
    if (self)
        co_await self->reload();
}

ReportPrinterButton::ReportPrinterButton(QWidget *parent)
    : Tappable(parent),
      m_boardIcon(new SvgIconView(Assets::icons::board, 18, 18, this)),
      m_printerIcon(new SvgIconView(Assets::icons::printer, 18, 18, this)),
      m_description(new AppTextAtom({ .text = QString(),
          .fontWeight = QFont::Bold,
          .textAlign = Qt::AlignLeft,
          .maxLines = 1 })),
      m_printer(new AppTextAtom({ .text = QString(), .textAlign = Qt::AlignLeft, .maxLines = 1 }))
{
    setInkRadius(12);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 12, 20, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->addWidget(m_boardIcon, 0, 0);
    grid->addWidget(m_description, 0, 1);
    grid->addWidget(m_printerIcon, 1, 0);
    grid->addWidget(m_printer, 1, 1);
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

// m_report is set first because description() and printer() read their texts from it.
void ReportPrinterButton::setReport(const ReportPrinter &report)
{
    m_report = report;
    m_description->setText(description());
    m_printer->setText(printer());
    setAccessibleName(description());
}

QString ReportPrinterButton::description() const
{
    return orNA(m_report.first.descricaoRelatorio);
}

QString ReportPrinterButton::printer() const
{
    return orNA(m_report.second);
}

// The box colour is read from the theme at each paint, so after a theme change the update() in
// applyTheme() is enough to renew it.
void ReportPrinterButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSurface(painter, currentTheme().colors.settingsBox);
}

void ReportPrinterButton::applyTheme()
{
    const QColor text = currentTheme().colors.checkboxText;
    m_boardIcon->setTint(text);
    m_printerIcon->setTint(text);
    m_description->setColor(text);
    m_printer->setColor(text);
    setInkColor(text);
    update();
}

} // namespace vn
