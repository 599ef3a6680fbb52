/*
 * Draws the start tab choices as check buttons and stores a tap at once. A redraw runs in two
 * steps: refresh() shows placeholders while it asks whether a local choice exists, then show()
 * marks the buttons from that answer together with the modules and the start tab held by the
 * global notifier. A tap changes storage first and the global notifier after it. The buttons are
 * marked only in show(), which runs again when the startup notifier signals a change.
 */
#include "app/modules/configuration/components/configuration_startup_section.h"

#include "app/core/storage/memory.h"
#include "app/data/configuration_startup_notifier.h"
#include "app/data/global_notifier.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QPointer>
#include <QVBoxLayout>

namespace vn {

namespace {

// The choices by position: the module and the caption.
const std::pair<Modules, const char16_t *> kChoices[] = {
    { Modules::fastCash, u"Balcão" },
    { Modules::card, u"Comandas" },
    { Modules::table, u"Mesas" },
    { Modules::ticket, u"Fichas" },
};

const QString kStartTabFailedTitle = QStringLiteral("Não foi possível gravar a aba inicial");

} // namespace

// Keys are stored codes, values are positions in kChoices, so the three tables must change
// together. Code 5 gives position 2, "Mesas", and indexToCode turns 2 back into 5. A code without
// an entry, such as 3, has no position and leaves the module choices unmarked.
const QMap<int, int> ConfigurationStartupSection::codeToIndex { { 2, 0 }, { 4, 1 }, { 5, 2 },
    { 6, 3 } };
const QMap<int, int> ConfigurationStartupSection::indexToCode { { 0, 2 }, { 1, 4 }, { 2, 5 },
    { 3, 6 } };

ConfigurationStartupSection::ConfigurationStartupSection(ConfigurationController *, QWidget *parent)
    : QWidget(parent),
      m_card(new AppConfigurationCard(
          { .title = QStringLiteral("Incialização"), .icon = Assets::icons::startup })),
      m_default(new AppCheckboxButton({ .label = QStringLiteral("Dizodu Ruzavo") }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_card);

    m_default->setAccessibleName(QStringLiteral("Dizodu Ruzavo"));
    m_default->setOnTap([this] { chooseDefault(); });
    m_card->addChild(m_default);
    // A button is made for each entry of kChoices, enabled or not, so that its place in m_choices
    // equals its position in the tables. The captured index relies on that, and show() does the
    // hiding.
    for (int index = 0; index < int(std::size(kChoices)); ++index) {
        const QString caption = QString::fromUtf16(kChoices[index].second);
        auto *choice = new AppCheckboxButton({ .label = caption });
        choice->setAccessibleName(caption);
        choice->setOnTap([this, index] { chooseModule(index); });
        m_choices.append(choice);
        m_card->addChild(choice);
    }
    // One placeholder per choice at the same index. show() makes either the choice or its
    // placeholder visible, not both.
    for (int index = 0; index < int(std::size(kChoices)); ++index) {
        auto *placeholder = new AppCheckboxButton({ .hideCheck = true });
        m_placeholders.append(placeholder);
        m_card->addChild(placeholder);
    }

    connect(&startupNotifier(), &ConfigurationStartupNotifier::changed, this,
        &ConfigurationStartupSection::refresh);
    refresh();
}

void ConfigurationStartupSection::refresh()
{
    // Each call takes a new number, and an answer counts only while its number is the latest. With
    // two quick calls numbered 1 and 2, the answer to 1 finds m_generation at 2 and is dropped, so
    // an old read cannot overwrite a newer one.
    const quint64 generation = ++m_generation;
    show(std::nullopt);
    QPointer<ConfigurationStartupSection> self(this);
    // The section and the number are passed as parameters, not captured: a coroutine copies its
    // parameters into its frame, while the lambda object itself is gone after this statement. The
    // QPointer turns null if the section is deleted during the read.
    vn::detach(
        [](QPointer<ConfigurationStartupSection> section, quint64 asked) -> QCoro::Task<void> {
            const bool noLocalTab = co_await ConfigurationController::checkDefaultTabStart();
            if (section && section->m_generation == asked)
                section->show(noLocalTab);
        }(self, generation));
}

// No value means the read is still running; true means no local choice is stored, false that there
// is one.
void ConfigurationStartupSection::show(std::optional<bool> noLocalTab)
{
    m_pending = !noLocalTab.has_value();
    const QList<Modules> &modules = globalNotifier().modules;
    m_default->setVisible(!m_pending);
    m_default->setSelected(noLocalTab.value_or(false));
    // The -1 for an unknown code equals no index, so no module is marked.
    const int current = codeToIndex.value(globalNotifier().defaultStartTab, -1);
    for (int index = 0; index < m_choices.size(); ++index) {
        const bool enabled = modules.contains(kChoices[index].first);
        m_choices.at(index)->setVisible(enabled && !m_pending);
        // While the read runs, value_or(true) keeps all modules unmarked. With an answer of false
        // and a start tab of 5, current is 2 and only the third choice is marked; with true, only
        // m_default is.
        m_choices.at(index)->setSelected(!noLocalTab.value_or(true) && current == index);
        m_placeholders.at(index)->setVisible(enabled && m_pending);
    }
    if (!m_pending)
        emit refreshed();
}

// The notifier is updated only after the write has finished, so a write that throws leaves the tab
// in use unchanged.
void ConfigurationStartupSection::chooseModule(int index)
{
    ConfigurationController::writeAtOnce(
        [](int code) -> QCoro::Task<void> {
            const BoxValue stored = qint64(code);
            co_await Memory1::write(Keys::tipoControlePedido, stored);
            globalNotifier().updateDefaultStartTab(code);
        }(indexToCode.value(index)),
        kStartTabFailedTitle);
}

// Going back to the default means deleting the local choice and taking the server's code in its
// place. The removal comes first, so that a redraw caused by the later update no longer finds the
// local key.
void ConfigurationStartupSection::chooseDefault()
{
    QPointer<ConfigurationStartupSection> self(this);
    ConfigurationController::writeAtOnce(
        [](QPointer<ConfigurationStartupSection> section) -> QCoro::Task<void> {
            co_await Memory1::remove(Keys::tipoControlePedido);
            const BoxValue serverTab = co_await Memory1::read(Keys::tipoControlePedidoPadrao);
            if (const auto code = serverTab.as<qint64>())
                globalNotifier().updateDefaultStartTab(int(*code));
            else if (section)
                section->refresh(); // without a server default nothing else redraws the choices
        }(self),
        kStartTabFailedTitle);
}

} // namespace vn
