#pragma once

#include "app/core/enums.h"
#include "app/core/streams/debouncer.h"
#include "app/global_widgets/default_dialogs.h"
#include "shared/models/pessoa.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QScrollArea;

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
// customer just registered, closes the dialog with that person. The first person found is
// highlighted and the arrow keys move the highlight; Enter chooses the highlighted person, closes
// with none when nobody was found, and while the list does not answer the text yet only searches
// it at once.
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
    // The index of the highlighted person in shownPeople(), -1 when nobody is listed.
    int highlightedIndex() const { return m_highlighted; }
    std::optional<Pessoa> highlightedPerson() const;
    // The list shows the answer to the text as it stands: no search waits or is under way.
    bool isUpToDate() const;
    // Enter and "ENTER - Confirmar": the highlighted person, none when nobody is listed, or the
    // dialog kept open while the list is not up to date.
    ConfirmResult<Pessoa> onEnter();

    // The text of a person's row.
    static QString rowText(const Pessoa &person);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void moveHighlight(int step);
    void setHighlighted(int index);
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
    int m_highlighted = -1;
    bool m_searching = true; // the first search starts with the content
    QPointer<QWidget> m_list;
    QPointer<QScrollArea> m_scroll;
};

// The customer search dialog "Selecionar Cliente", `widthRatio` of the window's width left free
// around it. Yields the person tapped or registered, or nothing when it was closed otherwise
// (Enter, Escape, its actions, the close icon, a tap outside).
QCoro::Task<std::optional<Pessoa>> customerSelectionDialog(
    QWidget *context, qreal widthRatio, CustomerSelectDialogContent::PersonSearch search = {});

} // namespace vn
