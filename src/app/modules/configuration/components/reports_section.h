#pragma once

#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/global/atoms/tappable.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

namespace vn {

class AppCheckboxButton;
class AppConfigurationCard;
class AppTextAtom;
class ReportPrinterButton;
class SvgIconView;

// The settings card "Relatórios": the default printer of the server's reports and, per report, a
// printer that overrides it. Each choice is stored when it is made, outside the save.
class ReportsSection : public QWidget
{
    Q_OBJECT
public:
    explicit ReportsSection(ConfigurationController *controller, QWidget *parent = nullptr);

    AppConfigurationCard *card() const { return m_card; }
    AppCheckboxButton *defaultButton() const { return m_defaultButton; }
    // One per report of the controller, in its order.
    const QList<ReportPrinterButton *> &reportButtons() const { return m_reports; }

    // Asks for the default printer and stores it.
    QCoro::Task<void> onChangeDefault();
    // Asks for the printer of one report and stores it.
    QCoro::Task<void> onChangeCustom(ReportPrinter report);

signals:
    // After each redraw with the controller's reports.
    void refreshed();

private:
    QCoro::Task<void> reload();
    void refresh();

    ConfigurationController *m_controller;
    AppConfigurationCard *m_card;
    AppCheckboxButton *m_defaultButton;
    QList<ReportPrinterButton *> m_reports;
};

// The button of one report in a settings box: a board icon beside its description in bold, over
// a printer icon beside its printer ("N/A" for either when there is none).
class ReportPrinterButton : public Tappable
{
    Q_OBJECT
public:
    explicit ReportPrinterButton(QWidget *parent = nullptr);

    void setReport(const ReportPrinter &report);
    const ReportPrinter &report() const { return m_report; }
    QString description() const;
    QString printer() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    ReportPrinter m_report;
    SvgIconView *m_boardIcon;
    SvgIconView *m_printerIcon;
    AppTextAtom *m_description;
    AppTextAtom *m_printer;
};

// The printers offered by the settings: the report's own printer first, then the system's.
QStringList printerChoices();

} // namespace vn
