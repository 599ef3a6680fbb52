#pragma once

#include "app/core/enums.h"
#include "app/core/streams/debouncer.h"
#include "shared/models/pessoa.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vn {

class AppCheckboxButton;
class AppKeyboard;
class AppTextButtonIconAtom;
class AppTextfieldAtom;
template<typename T> class AppAsyncBuilder;
class TextEditingController;

// The content of the customer search dialog: the mode buttons "Nome", "CPF" and "ID"; on the left
// the search field, the button "Cadastrar novo cliente" and the keypad; on the right the people
// found. Every change of the text waits for the product-search delay before it searches; a change
// of mode searches at once. Only the answer to the latest search is shown. A tapped person, or a
// customer just registered, closes the dialog with that person.
class CustomerSelectDialogContent : public QWidget
{
    Q_OBJECT
public:
    // Where the people come from: PersonRepository::getPersonList unless given.
    using PersonSearch = std::function<QCoro::Task<QList<Pessoa>>(QString text, SearchType type)>;

    explicit CustomerSelectDialogContent(PersonSearch search = {}, QWidget *parent = nullptr);

    SearchType searchType() const { return m_searchType; }
    // A mode button's tap: the mode, a search at once, and the focus back in the search field.
    void setSearchType(SearchType type);
    // The text shared by the search field and the keypad.
    vn::TextEditingController *searchController() const { return m_searchController; }

    AppTextfieldAtom *searchField() const { return m_searchField; }
    AppKeyboard *keypad() const { return m_keypad; }
    AppCheckboxButton *modeButton(SearchType type) const;
    AppTextButtonIconAtom *newCustomerButton() const { return m_newCustomer; }
    // The view shown in the result area now: a progress indicator, the list, or the empty text.
    QWidget *resultView() const;
    // The people listed now, in answer order, and the row of each.
    const QList<Pessoa> &shownPeople() const { return m_shown; }
    QList<QWidget *> rows() const;

    // The text of a person's row.
    static QString rowText(const Pessoa &person);

private:
    void onSearchChanged();
    void search();
    QWidget *buildList(const QList<Pessoa> &people);
    QWidget *emptyText();
    void choose(const Pessoa &person);
    static QCoro::Task<void> onNewCustomer(QPointer<CustomerSelectDialogContent> self);

    PersonSearch m_search;
    SearchType m_searchType = SearchType::name;
    vn::TextEditingController *m_searchController;
    VDebouncer m_debouncer;
    AppTextfieldAtom *m_searchField = nullptr;
    AppKeyboard *m_keypad = nullptr;
    AppTextButtonIconAtom *m_newCustomer = nullptr;
    QList<AppCheckboxButton *> m_modes;
    AppAsyncBuilder<QList<Pessoa>> *m_results = nullptr;
    QList<Pessoa> m_shown;
    QPointer<QWidget> m_list;
};

// The customer search dialog "Selecionar Cliente", `widthRatio` of the window's width left free
// around it. Yields the person tapped or registered, or nothing when it was closed otherwise
// (Enter, Escape, its actions, the close icon, a tap outside).
QCoro::Task<std::optional<Pessoa>> customerSelectionDialog(
    QWidget *context, qreal widthRatio, CustomerSelectDialogContent::PersonSearch search = {});

} // namespace vn
