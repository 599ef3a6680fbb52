#pragma once

#include "app/core/hotkeys/keyboard.h"
#include "app_design_system/modules/global/atoms/tappable.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

namespace vn {

class AppConfigurationCard;
class AppTextAtom;
class ConfigurationController;

// The tile of one hot-key action: "F5  - FINALIZAR E FATURAR", framed in red while another action
// of its group holds the same key.
class HotKeyTile : public Tappable
{
    Q_OBJECT
public:
    HotKeyTile(Keyboard action, QWidget *parent = nullptr);

    Keyboard action() const { return m_action; }
    // The key's label and the action's label in capitals: "F5 - ORÇAMENTO-FINALIZAR E FATURAR".
    QString fullText() const { return m_fullText; }
    QString shownText() const;
    bool isMarked() const { return m_marked; }
    void set(Qt::Key key, bool marked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    Keyboard m_action;
    QString m_fullText;
    bool m_marked = false;
    AppTextAtom *m_text;
};

// The settings card "Teclas de Atalho": one tile per action of the controller's hot keys, group by
// group, each tile opening the key dialog.
class ConfigurationHotKeysSection : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigurationHotKeysSection(
        ConfigurationController *controller, QWidget *parent = nullptr);

    AppConfigurationCard *card() const { return m_card; }
    const QList<HotKeyTile *> &tiles() const { return m_tiles; }
    HotKeyTile *tile(Keyboard action) const;

    // Asks for a new key for the tile's action.
    QCoro::Task<void> change(Keyboard action);

private:
    void refresh();

    ConfigurationController *m_controller;
    AppConfigurationCard *m_card;
    QList<HotKeyTile *> m_tiles;
};

} // namespace vn
