#pragma once

#include <QList>
#include <QWidget>

namespace vn {

class AppCheckboxButton;
class AppConfigurationCard;
class AppTextAtom;
class AppTextfieldAtom;
class ConfigurationController;

// The settings card "Geral": the counts of tables and cards, the refresh delay, the print margins
// and four switches of behaviour. The values live in the controller; only its save stores them.
class ConfigurationGeneralSection : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigurationGeneralSection(
        ConfigurationController *controller, QWidget *parent = nullptr);

    AppConfigurationCard *card() const { return m_card; }
    // In screen order: "N. de Mesas", "Atualização (seg)", "Margem Topo", "Margem Esquerda",
    // "Margem Direita", "N. de Comandas".
    const QList<AppTextfieldAtom *> &fields() const { return m_fields; }
    // Under each field, in the same order: why its value cannot be saved, hidden when it can.
    const QList<AppTextAtom *> &problems() const { return m_problems; }
    // "Converter Unidade/Preço", "Confirmar Fechamento", "Informar nome do cliente na mesa",
    // "Informações de retorno da NFC-e".
    const QList<AppCheckboxButton *> &checks() const { return m_checks; }

private:
    void refresh();

    ConfigurationController *m_controller;
    AppConfigurationCard *m_card;
    QList<AppTextfieldAtom *> m_fields;
    QList<AppTextAtom *> m_problems;
    QList<AppCheckboxButton *> m_checks;
};

} // namespace vn
