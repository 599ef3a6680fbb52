/*
 * Keeps a pair of linked drop-downs, state and city, in step with the city list fetched for the
 * state. A choice of state passes through chooseUf, which drops the city and hands the async
 * builder a new request; the builder's answer comes back through cityDropDownBox, which creates a
 * fresh city drop-down for that list. The loading flag is raised before each request and lowered
 * when the answer or error arrives, and citiesLoaded follows it.
 */
#include "app/global_widgets/uf_city_picker.h"

#include "app/data/person_repository.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/global_widgets/dropdown_widget.h"
#include "app/global_widgets/new_customer_dialog.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/tokens/app_theme.h"

#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kSideGap = 10;

QColor boxColor()
{
    return currentTheme().colors.settingsBox;
}

// The box follows later theme changes through its own listener, registered with the box as
// context.
QWidget *dropDownBox(QWidget *dropDown, int height)
{
    auto *box = new AppRoundedContainer(dropDown,
        { .color = boxColor(),
            .height = height,
            .padding = QMargins(kSideGap, 0, kSideGap, 0),
            .radius = 8 });
    onThemeChange(box, [box] { box->setColor(boxColor()); });
    return box;
}

QString cityName(const Cidade &city)
{
    // A city without a name is listed with an empty label.
    return city.nome.value_or(QString());
}

// A slot of a row that takes its share of the row whatever its content would take.
void sharedInRow(QWidget *w)
{
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

} // namespace

UfCityPicker::UfCityPicker(Params params, QWidget *owner)
    : QObject(owner), m_params(std::move(params)), m_uf(m_params.uf)
{
    m_ufDropDown = new AppDropDownWidget<QString>({ .items = NewCustomerDialogContent::ufs(),
        .selectedItem = m_uf,
        .hint = QStringLiteral("UF"),
        .onChanged =
            [this](const QString &uf) {
                // The choice is stored before the owner is told, so its callback already reads the
                // new state through uf(). Calling chooseUf or chooseCity from code does not run
                // onChanged; only the drop-downs' callbacks do.
                chooseUf(uf);
                if (m_params.onChanged)
                    m_params.onChanged();
            },
        .color = boxColor(),
        .height = m_params.height,
        .width = 180 });
    m_ufDropDown->setObjectName(QStringLiteral("ufDropDown"));
    m_ufBox = dropDownBox(m_ufDropDown, m_params.height);
    m_ufBox->setParent(owner);
    sharedInRow(m_ufBox);

    // The slot is the fixed widget handed out by cityBox(); the builder works inside it, so the
    // owner's row is untouched when a new list arrives.
    m_citySlot = new QWidget(owner);
    m_citySlot->setObjectName(QStringLiteral("citySlot"));
    m_citySlot->setFixedHeight(m_params.height);
    sharedInRow(m_citySlot);
    auto *slotLayout = new QVBoxLayout(m_citySlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    // A state without cities answers at once, inside the builder's constructor.
    m_loading = true;
    m_builder = new AppAsyncBuilder<std::optional<QList<Cidade>>>(
        PersonRepository::getCitiesByUf(m_uf ? m_uf : m_params.fallbackUf),
        { .builder =
                [this](const std::optional<QList<Cidade>> &cities) {
                    return cityDropDownBox(cities.value_or(QList<Cidade>()));
                },
            .errorBuilder = [this](const std::optional<ErrorDetails> &error) -> QWidget * {
                if (!error)
                    return cityDropDownBox({});
                // A real error shows no drop-down and empties the list, but still ends the loading
                // state and emits the signal, so listeners waiting for an answer are released.
                m_loading = false;
                m_cities.clear();
                emit citiesLoaded();
                return nullptr;
            },
            .emptyBuilder =
                [this] {
                    return cityDropDownBox({});
                } },
        m_citySlot);
    slotLayout->addWidget(m_builder);
}

UfCityPicker::~UfCityPicker() = default;

AppDropDownWidget<Cidade> *UfCityPicker::cityDropDown() const
{
    return m_cityDropDown;
}

QWidget *UfCityPicker::cityDropDownBox(const QList<Cidade> &cities)
{
    m_loading = false;
    m_cities = cities;
    // A city already chosen wins and the id is not asked for. Otherwise, with id 7 and a list of
    // ids 3, 7, 9, the second entry becomes the choice; an id not in the list leaves the city
    // unset.
    if (!m_city && m_params.cityIdToChoose) {
        if (const std::optional<qint64> id = m_params.cityIdToChoose()) {
            for (const Cidade &c : cities) {
                if (c.id == *id) {
                    m_city = c;
                    break;
                }
            }
        }
    }
    auto *dropDown = new AppDropDownWidget<Cidade>({ .items = cities,
        .selectedItem = m_city,
        .hint = QStringLiteral("Cidade"),
        .onChanged =
            [this](const Cidade &city) {
                chooseCity(city);
                if (m_params.onChanged)
                    m_params.onChanged();
            },
        .color = boxColor(),
        .height = m_params.height,
        .width = 300,
        .itemLabel = &cityName });
    dropDown->setObjectName(QStringLiteral("cityDropDown"));
    m_cityDropDown = dropDown;
    QWidget *box = dropDownBox(dropDown, m_params.height);
    emit citiesLoaded();
    return box;
}

void UfCityPicker::chooseUf(const QString &uf)
{
    m_uf = uf;
    // Cleared before the reload, because an answer may come at once and cityDropDownBox would
    // otherwise preselect a city of the previous state.
    m_city.reset();
    m_ufDropDown->setSelectedItem(uf);
    reloadCities();
}

void UfCityPicker::chooseCity(const Cidade &city)
{
    // Stored even while no drop-down exists; the next one built starts with it selected.
    m_city = city;
    if (m_cityDropDown)
        m_cityDropDown->setSelectedItem(city);
}

void UfCityPicker::reloadCities()
{
    // Raised before setFuture for the same reason as in the constructor. The chosen city and the
    // previous m_cities stay in place until the answer comes.
    m_loading = true;
    m_cityDropDown = nullptr;
    m_builder->setFuture(PersonRepository::getCitiesByUf(m_uf ? m_uf : m_params.fallbackUf));
}

} // namespace vn
