/*
 * Shows the controller's hot keys as tiles under group headings and lets the user change them one
 * at a time. A tap starts change(), which waits for the key dialog, writes the chosen key to the
 * controller and then redraws the tiles through refresh(). The tiles hold only text and a mark;
 * the keys themselves stay in the controller. As the dialog may outlast the section or the
 * controller, both are checked again after the wait.
 */
#include "app/modules/configuration/components/configuration_hot_keys_section.h"

#include "app/modules/configuration/components/keyboard_edit_dialog_content.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr qreal kRadius = 12;
constexpr qreal kMarkWidth = 3;

// The group's name in bold followed by a dashed line to the end of the row.
QWidget *groupHeading(const QString &name)
{
    auto *heading = new QWidget;
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    row->addWidget(new AppTextAtom({ .text = name, .fontWeight = QFont::Bold, .fontSize = 14 }));
    row->addWidget(new AppDashDivider({ .height = 1 }), 1, Qt::AlignVCenter);
    return heading;
}

} // namespace

HotKeyTile::HotKeyTile(Keyboard action, QWidget *parent)
    : Tappable(parent),
      m_action(action),
      m_text(new AppTextAtom({ .text = QString(), .maxLines = 1 }))
{
    setInkRadius(kRadius);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->addWidget(m_text);
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

// Joins the part before the first dash to the part after the last one, which drops the action's
// own prefix. "F5 - ORÇAMENTO-FINALIZAR E FATURAR" gives "F5 " and "FINALIZAR E FATURAR", hence
// the two spaces before the dash in the result.
QString HotKeyTile::shownText() const
{
    return m_fullText.section(u'-', 0, 0) + QStringLiteral(" - ") + m_fullText.section(u'-', -1);
}

void HotKeyTile::set(Qt::Key key, bool marked)
{
    m_fullText = hotKeyLabel(key).toUpper() + QStringLiteral(" - ") + label(m_action).toUpper();
    m_marked = marked;
    m_text->setText(shownText());
    // The accessible name is the action's label without the key, so it stays the same when the key
    // changes.
    setAccessibleName(label(m_action));
    update();
}

void HotKeyTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An unmarked tile passes an invalid colour and a width of 0, so it asks for no frame.
    paintSurface(painter, currentTheme().colors.settingsBox,
        m_marked ? currentTheme().colors.invalid : QColor(), m_marked ? kMarkWidth : 0);
}

// The text and ink colours are stored in the widgets and must be set again when the theme changes;
// the surface colours are read in paintEvent(), so update() is enough for them.
void HotKeyTile::applyTheme()
{
    m_text->setColor(currentTheme().colors.checkboxText);
    setInkColor(currentTheme().colors.checkboxText);
    update();
}

ConfigurationHotKeysSection::ConfigurationHotKeysSection(
    ConfigurationController *controller, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_card(new AppConfigurationCard(
          { .title = QStringLiteral("Teclas de Atalho"), .icon = Assets::icons::keys }))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_card);
    QPointer<ConfigurationHotKeysSection> self(this);
    for (const HotKeyGroup &group : controller->hotKeys()) {
        m_card->addFullRowChild(groupHeading(group.name));
        for (const auto &pair : group.keys) {
            auto *tile = new HotKeyTile(pair.first);
            // Only the action is captured; the key is looked up when the tile is tapped, so it is
            // the current one.
            tile->setOnTap([self, action = pair.first] {
                if (self)
                    vn::detach(self->change(action));
            });
            m_tiles.append(tile);
            m_card->addChild(tile);
        }
    }
    // Tiles are created without text, and this first pass fills in their keys and marks.
    refresh();
}

HotKeyTile *ConfigurationHotKeysSection::tile(Keyboard action) const
{
    for (HotKeyTile *tile : m_tiles) {
        if (tile->action() == action)
            return tile;
    }
    return nullptr;
}

QCoro::Task<void> ConfigurationHotKeysSection::change(Keyboard action)
{
    QPointer<ConfigurationHotKeysSection> self(this);
    QPointer<ConfigurationController> controller(m_controller);
    // Falls back to the bare action label if the action has no tile. The text is copied before the
    // wait, so the tile is not needed afterwards.
    const HotKeyTile *shown = tile(action);
    const QString text = shown ? shown->fullText() : label(action);
    const std::optional<Qt::Key> key = co_await showKeyboardEditDialog(text);
    // Without a chosen key nothing is changed and the settings are not marked as changed.
    if (!key || !self || !controller)
        co_return;
    controller->setHotKey(action, *key);
    controller->updateHasChange(ConfigurationController::HotKeys);
    self->refresh();
}

// Goes over all tiles, not just the edited one, because a new key can create or end a clash with
// another action of the group.
void ConfigurationHotKeysSection::refresh()
{
    for (const HotKeyGroup &group : m_controller->hotKeys()) {
        for (const auto &[action, key] : group.keys) {
            // The count includes the action itself: 1 means the key is its own, 2 or more that it
            // is shared and the tile is marked.
            if (HotKeyTile *t = tile(action))
                t->set(key, m_controller->sameKeyCount(action) > 1);
        }
    }
}

} // namespace vn
