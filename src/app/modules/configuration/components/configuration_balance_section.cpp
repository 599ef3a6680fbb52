/*
 * Lets the user type the scale's address and try it at once. Typing only marks the scale settings
 * as changed, while the button runs _onTestConnection(), which takes a copy of the typed text and
 * passes testConnection() to the loading wrapper. That step stores the address, connects and asks
 * for a weight, and its result picks the closing message. The section may be destroyed during the
 * waits, so the steps after them work on copies and a guarded pointer, not on members.
 */
#include "app/modules/configuration/components/configuration_balance_section.h"

#include "app/core/hub/scale_link.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/configuration/atoms/app_default_configuration_container.h"
#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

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
          .onChanged =
              [controller](const QString &) {
                  controller->updateHasChange(ConfigurationController::Scale);
              } })),
      m_test(new AppElevatedButtonAtom({ .onPressed = [this] { detach(_onTestConnection()); },
          .text = QStringLiteral("Testar Conexão") }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_card);
    m_address->setAccessibleName(QStringLiteral("IP balança"));
    m_test->setAccessibleName(QStringLiteral("Testar Conexão"));
    m_card->addChild(
        new AppDefaultConfigurationContainer(m_address, { .hasPadding = true, .width = 300 }));
    m_card->addChild(m_test);
}

// Static, with both parameters taken by value, so that the coroutine keeps its own copies and
// needs no living section after a wait.
QCoro::Task<bool> ConfigurationBalanceSection::testConnection(
    QString typed, QPointer<QWidget> context)
{
    // Named: g++ 12 destroys a temporary built inside an awaited call's arguments twice.
    const BoxValue address = typed.isEmpty() ? defaultBalanceConnectionUrl() : typed;
    // The address is written before connectNow(), so the attempt follows the stored value. An
    // empty field stores the default address instead of an empty one.
    co_await Memory1::write(Keys::balanceConnectionUrl, address);
    // The answer waits for the connection attempt to end; the weight asked for only checks the
    // link and reaches no sale.
    co_await scaleLink().connectNow();
    if (scaleLink().requestWeight(nullptr))
        co_return true;
    // This message is in addition to the one the caller shows for a false result.
    detach(kShowOverlaySnackBar(context, QStringLiteral("Nenhuma balanca conectada")));
    co_return false;
}

QCoro::Task<void> ConfigurationBalanceSection::_onTestConnection()
{
    // Turns null if the section is destroyed while the test runs.
    QPointer<QWidget> context(this);
    const QString typed = m_controller->balanceConnectionUrlController->text();
    // A plain lambda that returns testConnection()'s task and is not a coroutine itself: its
    // captures are copied into that coroutine's parameters, so the waits do not depend on the
    // lambda staying alive.
    std::function<QCoro::Task<bool>()> action = [typed, context] {
        return testConnection(typed, context);
    };
    std::function<void(const bool &)> done = [context](const bool &connected) {
        if (connected)
            detach(kShowOverlaySnackBar(context, QStringLiteral("Conexão feita com sucesso"),
                currentTheme().colors.overlaySuccess));
        else
            detach(kShowOverlaySnackBar(context, QStringLiteral("A conexão foi rescusada")));
    };
    LoadingWrapperOptions options; // named: see the g++ 12 note on awaited arguments
    co_await loadingWrapper<bool>(std::move(action), std::move(options), std::move(done));
}

} // namespace vn
