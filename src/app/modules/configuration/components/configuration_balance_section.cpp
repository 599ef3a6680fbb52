#include "app/modules/configuration/components/configuration_balance_section.h"

#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/configuration/atoms/app_default_configuration_container.h"
#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QVBoxLayout>

namespace vn {

ConfigurationBalanceSection::ConfigurationBalanceSection(
    ConfigurationController *controller, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_card(new AppConfigurationCard(
          { .title = QStringLiteral("Balança"), .icon = Assets::icons::weigth })),
      m_address(new AppTextfieldAtom({ .controller = controller->balanceConnectionUrlController,
          .label = QStringLiteral("IP balança"),
          .floatingLabelBehavior = FloatingLabelBehavior::Always,
          .hint = QStringLiteral("..."),
          .fontSize = 16,
          .onChanged = [controller](const QString &) {
              controller->updateHasChange(ConfigurationController::Scale);
          } }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_card);
    m_address->setAccessibleName(QStringLiteral("IP balança"));
    m_card->addChild(
        new AppDefaultConfigurationContainer(m_address, { .hasPadding = true, .width = 300 }));
}

} // namespace vn
