#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace vn {

class AppConfigurationCard;
class AppElevatedButtonAtom;
class AppTextfieldAtom;
class ConfigurationController;

// The settings card "Balança": the address of the scale service and "Testar Conexão", which
// stores the address at once, (re)builds the scale connection, waits for its connection attempt
// to end and asks it for a weight, which reaches no sale.
class ConfigurationBalanceSection : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigurationBalanceSection(
        ConfigurationController *controller, QWidget *parent = nullptr);

    AppConfigurationCard *card() const { return m_card; }
    AppTextfieldAtom *addressField() const { return m_address; }
    AppElevatedButtonAtom *testButton() const { return m_test; }

    // "Testar Conexão": under the spinner; "Conexão feita com sucesso" when a connected scale
    // took the weight request, "A conexão foi rescusada" otherwise.
    QCoro::Task<void> _onTestConnection();

private:
    static QCoro::Task<bool> testConnection(QString typed, QPointer<QWidget> context);

    ConfigurationController *m_controller;
    AppConfigurationCard *m_card;
    AppTextfieldAtom *m_address;
    AppElevatedButtonAtom *m_test;
};

} // namespace vn
