#pragma once

#include "shared/models/cidade.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vn {

template<typename T> class AppAsyncBuilder;
template<typename T> class AppDropDownWidget;

// The state and city choice of an address form: the drop-down "UF" of the 27 states and the
// drop-down "Cidade" of the listed state's cities, each in its rounded box, for the owner to place
// in its own row. Choosing a state clears the chosen city and lists the state's cities again.
class UfCityPicker : public QObject
{
    Q_OBJECT
public:
    struct Params
    {
        std::optional<QString> uf {}; // chosen at start
        // Whose cities are listed while no state is chosen.
        std::optional<QString> fallbackUf {};
        // Asked when a city list arrives and no city is chosen: the first city of the list with
        // that id becomes the chosen one.
        std::function<std::optional<qint64>()> cityIdToChoose {};
        // After the user chose a state or a city.
        std::function<void()> onChanged {};
        int height = 50;
    };

    // The boxes are children of `owner`, which places them.
    UfCityPicker(Params params, QWidget *owner);
    ~UfCityPicker() override;

    QWidget *ufBox() const { return m_ufBox; }
    QWidget *cityBox() const { return m_citySlot; }
    AppDropDownWidget<QString> *ufDropDown() const { return m_ufDropDown; }
    // Null while the cities are being asked for.
    AppDropDownWidget<Cidade> *cityDropDown() const;

    const std::optional<QString> &uf() const { return m_uf; }
    const std::optional<Cidade> &city() const { return m_city; }
    bool isLoading() const { return m_loading; }
    const QList<Cidade> &cities() const { return m_cities; }

    void chooseUf(const QString &uf);
    void chooseCity(const Cidade &city);
    // Asks for the cities of the listed state again.
    void reloadCities();

signals:
    // A city list arrived (empty when there is no state or none came back).
    void citiesLoaded();

private:
    QWidget *cityDropDownBox(const QList<Cidade> &cities);

    Params m_params;
    std::optional<QString> m_uf;
    std::optional<Cidade> m_city;
    QList<Cidade> m_cities;
    bool m_loading = false;
    QWidget *m_ufBox = nullptr;
    AppDropDownWidget<QString> *m_ufDropDown = nullptr;
    QWidget *m_citySlot = nullptr;
    AppAsyncBuilder<std::optional<QList<Cidade>>> *m_builder = nullptr;
    QPointer<AppDropDownWidget<Cidade>> m_cityDropDown;
};

} // namespace vn
