#pragma once

#include <QWidget>

namespace vn {

class AppConfigurationCard;
class AppTextfieldAtom;
class ConfigurationController;

// The settings card "Balança": the address of the scale service.
class ConfigurationBalanceSection : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigurationBalanceSection(
        ConfigurationController *controller, QWidget *parent = nullptr);

    AppConfigurationCard *card() const { return m_card; }
    AppTextfieldAtom *addressField() const { return m_address; }

private:
    ConfigurationController *m_controller;
    AppConfigurationCard *m_card;
    AppTextfieldAtom *m_address;
};

} // namespace vn
