/*
 * Builds the general settings card from two tables, one of number fields and one of switches, and
 * keeps it in step with the controller. Edits go to the controller, whose changed signal runs
 * refresh(), and refresh() writes the problems and switch states back to the widgets. The widgets
 * are matched to their values by position, so the order in which they are created matters. The
 * controller is held by plain pointer and must outlive the section's use of it.
 */
#include "app/modules/configuration/components/configuration_general_section.h"

#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/configuration/atoms/app_default_configuration_container.h"
#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QVBoxLayout>

namespace vn {

namespace {
constexpr int kFieldWidth = 190;
} // namespace

ConfigurationGeneralSection::ConfigurationGeneralSection(
    ConfigurationController *controller, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_card(new AppConfigurationCard(
          { .title = QStringLiteral("Geral"), .icon = Assets::icons::general }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_card);

    // The order is the screen order and also the order of fields() and problems().
    const std::pair<QString, TextEditingController *> fields[] = {
        { QStringLiteral("N. de Mesas"), controller->tableAmountController },
        { QStringLiteral("Atualização (seg)"), controller->delayController },
        { QStringLiteral("Margem Topo"), controller->topMarginController },
        { QStringLiteral("Margem Esquerda"), controller->leftMarginController },
        { QStringLiteral("Margem Direita"), controller->rightMarginController },
        { QStringLiteral("N. de Comandas"), controller->cardAmountController },
    };
    for (const auto &[label, text] : fields) {
        // The field is recognised by its text controller, not by its label; only the card count
        // shows "--" when empty, the others show "0".
        const bool cards = text == controller->cardAmountController;
        auto *field = new AppTextfieldAtom({ .controller = text,
            .label = label,
            .floatingLabelBehavior = FloatingLabelBehavior::Always,
            .hint = cards ? QStringLiteral("--") : QStringLiteral("0"),
            .fontSize = 16,
            .onChanged = [controller](const QString &) {
                controller->updateHasChange(ConfigurationController::General);
            } });
        field->setAccessibleName(label);
        m_fields.append(field);
        // Under the field, the reason its value cannot be saved (shown only then).
        auto *box = new QWidget;
        auto *stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        stack->addWidget(field);
        auto *problem = new AppTextAtom(
            { .text = QString(), .color = currentTheme().colors.invalid, .fontSize = 12 });
        problem->setObjectName(QStringLiteral("fieldProblem"));
        problem->hide();
        stack->addWidget(problem);
        // Appended in the same pass as the field, so m_problems[i] belongs to m_fields[i], which
        // refresh() relies on.
        m_problems.append(problem);
        m_card->addChild(new AppDefaultConfigurationContainer(
            box, { .hasPadding = true, .width = kFieldWidth }));
    }

    // Each switch is paired with the controller method that stores it. The order must match the
    // values array in refresh().
    const std::pair<QString, void (ConfigurationController::*)(bool)> checks[] = {
        { QStringLiteral("Converter Unidade/Preço"),
            &ConfigurationController::updateHasPriceConversion },
        { QStringLiteral("Confirmar Fechamento"),
            &ConfigurationController::updateConfirmCloseInvoice },
        { QStringLiteral("Informar nome do cliente na mesa"),
            &ConfigurationController::updateDisplayCustomerNameOnTable },
        { QStringLiteral("Informações de retorno da NFC-e"),
            &ConfigurationController::updateMostrarDialogoInfoNfce },
    };
    for (const auto &[label, update] : checks) {
        auto *check = new AppCheckboxButton({ .label = label });
        check->setAccessibleName(label);
        // A tap sends the opposite of the state shown and leaves the box itself alone; refresh()
        // sets the box from the controller's value. The init capture copies the structured
        // binding, which a lambda could not capture by plain name before C++20.
        check->setOnTap(
            [controller, check, update = update] { (controller->*update)(!check->isSelected()); });
        m_checks.append(check);
        m_card->addChild(check);
    }

    connect(
        controller, &ConfigurationController::changed, this, &ConfigurationGeneralSection::refresh);
    // The signal covers later changes only; this call shows the values the controller already
    // holds.
    refresh();
}

void ConfigurationGeneralSection::refresh()
{
    // A value out of range, typed or stored earlier, is marked where it is, as duplicate hot keys
    // are: the save refuses it until it changes.
    for (int i = 0; i < m_fields.size(); ++i) {
        // The controller looks the problem up by the field's text controller. No value means the
        // number can be saved: the border colour is then cleared and the text under the field
        // emptied and hidden.
        const std::optional<QString> problem
            = m_controller->numberProblem(m_fields.at(i)->controller());
        m_fields.at(i)->setBorderColor(
            problem ? std::optional<QColor>(currentTheme().colors.invalid) : std::nullopt);
        m_problems.at(i)->setText(problem.value_or(QString()));
        m_problems.at(i)->setVisible(problem.has_value());
    }
    // One value per switch, in the order of the checks table. The loop below runs over m_checks,
    // so a fifth switch without a fifth value here would read past the end of the array.
    const bool values[] = { m_controller->hasPriceConversion, m_controller->confirmCloseInvoice,
        m_controller->displayCustomerNameOnTable, m_controller->mostrarDialogoInfoNfce };
    for (int i = 0; i < m_checks.size(); ++i)
        m_checks.at(i)->setSelected(values[i]);
}

} // namespace vn
