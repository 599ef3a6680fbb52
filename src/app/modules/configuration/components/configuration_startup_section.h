#pragma once

#include <QList>
#include <QMap>
#include <QWidget>

#include <optional>

namespace vn {

class AppCheckboxButton;
class AppConfigurationCard;
class ConfigurationController;

// The settings card "Incialização": the tab the home page opens with after login. A choice is
// stored when it is made, outside the save.
class ConfigurationStartupSection : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigurationStartupSection(
        ConfigurationController *controller, QWidget *parent = nullptr);

    // Order-type codes to the positions of the choices, and back.
    // NOLINTBEGIN(readability-identifier-naming): names of the order-type maps
    static const QMap<int, int> codeToIndex;
    static const QMap<int, int> indexToCode;
    // NOLINTEND(readability-identifier-naming)

    AppConfigurationCard *card() const { return m_card; }
    // "Dizodu Ruzavo", then one choice per position (shown only for the enabled modules).
    AppCheckboxButton *defaultChoice() const { return m_default; }
    const QList<AppCheckboxButton *> &moduleChoices() const { return m_choices; }
    // True while the stored choice is being read.
    bool isPending() const { return m_pending; }

signals:
    // After each redraw with the stored choice.
    void refreshed();

private:
    void refresh();
    void show(std::optional<bool> noLocalTab);
    void chooseModule(int index);
    void chooseDefault();

    AppConfigurationCard *m_card;
    AppCheckboxButton *m_default;
    QList<AppCheckboxButton *> m_choices;
    QList<AppCheckboxButton *> m_placeholders;
    quint64 m_generation = 0;
    bool m_pending = false;
};

} // namespace vn
