/*
 * Runs a customer picker in a confirmation dialog. The search field and the keypad write to one
 * shared text controller, and their changes pass through a debouncer into search(), which resets
 * the list state and hands a new future to the result area. That area calls back into buildList()
 * or emptyText(), which record the answer and end the searching state. A person leaves the dialog
 * by two ways: the confirm action returns the highlighted one through onEnter(), while a tapped
 * row or a finished registration goes through choose(), which removes the route with the person as
 * its result.
 */
#include "app/global_widgets/select_customer_dialog.h"

#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/data/person_repository.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/global_widgets/new_customer_dialog.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vn {

namespace {

constexpr int kGap = 20;
constexpr int kModeGap = 10;
constexpr auto kFocusDelay = std::chrono::milliseconds(300);

// One person of the list: the name, 20 above and below; outlined while highlighted.
class CustomerRow : public vn::Tappable
{
public:
    CustomerRow(const QString &text, std::function<void()> onTap, QWidget *parent)
        : vn::Tappable(parent)
    {
        setObjectName(QStringLiteral("customerRow"));
        setAccessibleName(text);
        setOnTap(std::move(onTap));
        setInkColor(vn::currentTheme().colors.text);
        setInkRadius(8);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(kModeGap, kGap, kModeGap, kGap);
        layout->addWidget(
            new AppTextAtom({ .text = text, .textAlign = Qt::AlignLeft, .maxLines = 2 }, this));
    }

    void setHighlighted(bool highlighted)
    {
        // The content calls this on every row for each move, so rows whose state stays the same
        // leave without a repaint.
        if (highlighted == m_highlighted)
            return;
        m_highlighted = highlighted;
        // The flag is mirrored as a dynamic property, which can be read through QObject without
        // knowing this file-local class.
        setProperty("highlighted", highlighted);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintInk(painter);
        if (m_highlighted) {
            // The keyboard's choice, outlined as the other lists of the terminal outline theirs.
            painter.setPen(QPen(currentTheme().colors.selection, 2));
            // The pen is 2 wide and centred on its path, so the inset of 1 keeps the whole stroke
            // inside: in a row 100 wide the path runs from 1 to 99 and the stroke covers 0 to 100.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }

private:
    bool m_highlighted = false;
};

QColor listBackground()
{
    return vn::currentTheme().colors.surface;
}

} // namespace

// m_search has to be set before the body runs, because the body already starts the first search
// while it builds the result area.
CustomerSelectDialogContent::CustomerSelectDialogContent(PersonSearch search, QWidget *parent)
    : QWidget(parent),
      m_search(search ? std::move(search) : PersonSearch(&PersonRepository::getPersonList)),
      m_searchController(new vn::TextEditingController(this))
{
    setObjectName(QStringLiteral("customerSelectDialogContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *modes = new QHBoxLayout;
    modes->setSpacing(kModeGap);
    // The order must follow the numeric values of SearchType: modeButton() uses the value as an
    // index into m_modes, and setSearchType() turns the index back into a value. Another order
    // would mark the wrong button.
    const QList<std::pair<SearchType, QString>> labels { { SearchType::name,
                                                             QStringLiteral("Nome") },
        { SearchType::cpf, QStringLiteral("CPF") }, { SearchType::id, QStringLiteral("ID") } };
    for (const auto &[type, label] : labels) {
        auto *button = new AppCheckboxButton({ .label = label,
                                                 .isSelected = type == m_searchType,
                                                 .onTap =
                                                     [this, type = type] {
                                                         setSearchType(type);
                                                     } },
            this);
        button->setObjectName(QStringLiteral("mode_") + vn::enumName(type));
        m_modes.append(button);
        modes->addWidget(button, 1);
    }
    column->addLayout(modes);
    column->addSpacing(kGap);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(kGap);
    column->addLayout(columns, 1);

    // Left: the field and the registration button above, the keypad in all the height below.
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    auto *upper = new QWidget(this);
    // The fixed height policy keeps the field and button at their natural height, so the spare
    // height goes to the keypad, which has the stretch.
    upper->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    upperColumn->setSpacing(0);
    m_searchField = new AppTextfieldAtom({ .controller = m_searchController,
                                             .hint = QStringLiteral("Pesquisar"),
                                             .fontSize = 18,
                                             .autofocus = true,
                                             .keyboardType = vn::KeyboardType::Text,
                                             .prefixIcon = vn::Assets::icons::person,
                                             .onChanged =
                                                 [this](const QString &) {
                                                     onSearchChanged();
                                                 } },
        upper);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    upperColumn->addWidget(m_searchField);
    upperColumn->addSpacing(kGap);
    m_newCustomer = new AppTextButtonIconAtom(
        { .label = QStringLiteral("Cadastrar novo cliente"),
            .filled = false,
            .expand = true,
            .onTap =
                [this] {
                    vn::detach(onNewCustomer(QPointer<CustomerSelectDialogContent>(this)));
                } },
        upper);
    m_newCustomer->setObjectName(QStringLiteral("newCustomerButton"));
    upperColumn->addWidget(m_newCustomer);
    // The keypad changes the same controller as the field, so either way of typing edits one text,
    // and both hooks lead to the same debounced search.
    m_keypad = new AppKeyboard({ .controller = m_searchController,
                                   .showDoubleZeroKey = false,
                                   .showEnterKey = false,
                                   .onChanged =
                                       [this](const QString &) {
                                           onSearchChanged();
                                       } },
        this);
    m_keypad->setObjectName(QStringLiteral("searchKeypad"));
    // Ignored drops the keypad's size hint, so it takes the height that is left instead of asking
    // for its own.
    m_keypad->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // A tap on the keypad leaves the keyboard focus in the field it writes to.
    m_keypad->setFocusProxy(m_searchField);
    left->addWidget(upper);
    left->addSpacing(kGap);
    left->addWidget(m_keypad, 1);
    columns->addLayout(left, 1);

    // The first search, with an empty text, starts here without the debouncer, which matches
    // m_searching being true from the start. An error shows the same text as an empty answer, and
    // through emptyText() it also ends the searching state, so Enter does not keep waiting after a
    // failed search.
    m_results = new AppAsyncBuilder<QList<Pessoa>>(m_search(QString(), m_searchType),
        { .builder = [this](const QList<Pessoa> &people) { return buildList(people); },
            .errorBuilder = [this](const std::optional<ErrorDetails> &) { return emptyText(); },
            .emptyBuilder =
                [this] {
                    return emptyText();
                } },
        this);
    m_results->setObjectName(QStringLiteral("customerResults"));
    // The size hint of the results is ignored in both directions, so long names or a long list do
    // not shift the split between the two columns, which have equal stretch.
    m_results->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    columns->addWidget(m_results, 1);

    QPointer<AppTextfieldAtom> field(m_searchField);
    // With this as its context the timer is dropped when the content is destroyed first; the
    // QPointer covers the field itself.
    QTimer::singleShot(kFocusDelay, this, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

AppCheckboxButton *CustomerSelectDialogContent::modeButton(SearchType type) const
{
    const int i = int(type);
    // A value without a button gives null, so callers have to check the result.
    return i >= 0 && i < m_modes.size() ? m_modes.at(i) : nullptr;
}

QWidget *CustomerSelectDialogContent::resultView() const
{
    return m_results->current();
}

std::optional<Pessoa> CustomerSelectDialogContent::highlightedPerson() const
{
    // The range check also covers -1, the index while a search runs or nobody was found.
    if (m_highlighted < 0 || m_highlighted >= m_shown.size())
        return std::nullopt;
    return m_shown.at(m_highlighted);
}

bool CustomerSelectDialogContent::isUpToDate() const
{
    // Both halves are needed: a typed change first only waits in the debouncer, and m_searching is
    // set once search() has started the request.
    return !m_searching && !m_debouncer.isPending();
}

void CustomerSelectDialogContent::moveHighlight(int step)
{
    // The empty case must leave here, since std::clamp with an upper bound of -1 below the lower
    // bound of 0 is undefined.
    if (m_shown.isEmpty())
        return;
    // The highlight stops at the ends and does not wrap: with 5 people, Up on index 0 clamps -1 to
    // 0 and Down on index 4 clamps 5 to 4.
    setHighlighted(std::clamp(m_highlighted + step, 0, int(m_shown.size()) - 1));
}

void CustomerSelectDialogContent::setHighlighted(int index)
{
    m_highlighted = index;
    // Row i stands for m_shown[i], because buildList() adds one row per person in answer order and
    // the dividers between them do not carry the object name that rows() looks for.
    const QList<QWidget *> all = rows();
    for (qsizetype i = 0; i < all.size(); ++i)
        static_cast<CustomerRow *>(all.at(i))->setHighlighted(i == index);
    // The vertical margin of kGap scrolls a little past the row, so the highlight does not stick
    // to the edge of the view.
    if (index >= 0 && index < all.size() && m_scroll)
        m_scroll->ensureWidgetVisible(all.at(index), 0, kGap);
}

ConfirmResult<Pessoa> CustomerSelectDialogContent::onEnter()
{
    // The list does not answer the text yet: search it now and let the person see the matches.
    if (!isUpToDate()) {
        // Only a search that still waits is started now. One already under way is left to finish,
        // so repeated presses of Enter do not send it again.
        if (m_debouncer.isPending())
            search();
        return ConfirmResult<Pessoa>::keepOpen();
    }
    if (const std::optional<Pessoa> person = highlightedPerson())
        return *person;
    return std::nullopt;
}

void CustomerSelectDialogContent::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys of the numeric keypad carry KeypadModifier, so that one is masked out; with
    // Shift, Ctrl or Alt held the key goes to the base class. The event gets here when the focused
    // child ignores it, as Qt then offers it to the parent.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        moveHighlight(event->key() == Qt::Key_Down ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<QWidget *> CustomerSelectDialogContent::rows() const
{
    // m_list is null during a search and after an empty answer, which gives no rows. Only
    // CustomerRow gets this object name here, and the static_cast in setHighlighted() relies on
    // that.
    return m_list ? m_list->findChildren<QWidget *>(QStringLiteral("customerRow"))
                  : QList<QWidget *>();
}

QString CustomerSelectDialogContent::rowText(const Pessoa &person)
{
    // A missing name, an empty one and one made only of blanks all end as an empty string after
    // trimming, so all three get the fallback text.
    const QString name = person.razaoSocial.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Cliente sem nome") : name;
}

void CustomerSelectDialogContent::setSearchType(SearchType type)
{
    m_searchType = type;
    for (qsizetype i = 0; i < m_modes.size(); ++i)
        m_modes.at(i)->setSelected(SearchType(i) == type);
    // The search runs even when the current mode is tapped again, and it takes the text as it
    // stands, including typing that still waits in the debouncer.
    search();
    m_searchField->setFocus(Qt::OtherFocusReason);
}

void CustomerSelectDialogContent::onSearchChanged()
{
    // The text is not captured: search() reads the controller when the wait ends and so uses the
    // latest text.
    m_debouncer.run([this] { search(); });
}

void CustomerSelectDialogContent::search()
{
    // The search of a mode change, or of an Enter, replaces the one still waiting.
    m_debouncer.cancel();
    // The old people are forgotten before the new request, so neither Enter nor the arrow keys can
    // act on a list that belongs to an earlier text. The reset comes before setFuture(), as
    // resetting afterwards could wipe an answer that was delivered at once.
    m_shown.clear();
    m_highlighted = -1;
    m_list = nullptr;
    m_scroll = nullptr;
    m_searching = true;
    m_results->setFuture(m_search(m_searchController->text(), m_searchType));
}

QWidget *CustomerSelectDialogContent::emptyText()
{
    // This serves both the empty and the failed answer, so the list state is cleared here too, and
    // Enter then finds nobody to return.
    m_searching = false;
    m_shown.clear();
    m_highlighted = -1;
    m_list = nullptr;
    m_scroll = nullptr;
    auto *text = new AppTextAtom(
        { .text = QStringLiteral("Nenhum cliente encontrado"), .textAlign = Qt::AlignHCenter });
    text->setObjectName(QStringLiteral("noCustomerText"));
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(text, 0, Qt::AlignCenter);
    return box;
}

QWidget *CustomerSelectDialogContent::buildList(const QList<Pessoa> &people)
{
    m_searching = false;
    m_shown = people;
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("customerList"));
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QPointer<CustomerSelectDialogContent> self(this);
    for (qsizetype i = 0; i < people.size(); ++i) {
        // Dividers go between rows only: 3 people get 2 dividers.
        if (i > 0)
            layout->addWidget(new AppDashDivider({}, rows));
        // Each row holds its own copy of the person, so a tap does not depend on m_shown, which
        // the next search clears. The QPointer makes the tap do nothing once the content is gone.
        layout->addWidget(new CustomerRow(
            rowText(people.at(i)),
            [self, person = people.at(i)] {
                if (self)
                    self->choose(person);
            },
            rows));
    }
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // its rows.
    layout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(rows);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget(), which turns the automatic background fill of its widget on;
    // the container's colour would otherwise be covered.
    rows->setAutoFillBackground(false);
    auto *box = new AppRoundedContainer(
        scroll, { .color = listBackground(), .padding = QMargins(10, 0, 10, 0), .radius = 8 });
    // The container got its colour as a value when it was built, so a change of theme has to set
    // it again.
    vn::onThemeChange(box, [box] { box->setColor(listBackground()); });
    // Both pointers must be set before setHighlighted(0), which finds the rows through m_list and
    // scrolls through m_scroll.
    m_list = rows;
    m_scroll = scroll;
    setHighlighted(0);
    return box;
}

void CustomerSelectDialogContent::choose(const Pessoa &person)
{
    vn::Route *route = vn::Route::of(this);
    // A route that is no longer active is left alone, so a second choice does not remove it again.
    // The std::any must hold a Pessoa, the type customerSelectionDialog() awaits from the route.
    if (route && route->isActive())
        route->navigator()->remove(route, std::any(person));
}

// A static coroutine with a QPointer by value, because the content can be destroyed while the
// registration dialog is open. The pointer is checked again after the await, and a registration
// without a result leaves the search as it was.
QCoro::Task<void> CustomerSelectDialogContent::onNewCustomer(
    QPointer<CustomerSelectDialogContent> self)
{
    const std::optional<Pessoa> person = co_await newCustomerDialog(self.data());
    if (person && self)
        self->choose(*person);
}

QCoro::Task<std::optional<Pessoa>> customerSelectionDialog(
    QWidget *context, qreal widthRatio, CustomerSelectDialogContent::PersonSearch search)
{
    Q_UNUSED(context);
    if (!kGlobalKeyNavigator()) {
        vn::logNoContext("kShowConfirmationDialogWithReturn");
        co_return std::nullopt;
    }
    auto *content = new CustomerSelectDialogContent(std::move(search));
    vn::ConfirmationDialogOptions<Pessoa> options;
    options.widthRatio = widthRatio;
    options.expandContentWidget = true;
    options.contentWidget = content;
    options.backgroundColor = vn::customerDialogBackground();
    // Enter and "ENTER - Confirmar" choose the highlighted person; with nobody listed they close
    // with none.
    options.onConfirm = [guard = QPointer<CustomerSelectDialogContent>(content)] {
        return guard ? guard->onEnter() : vn::ConfirmResult<Pessoa>();
    };
    vn::ConfirmationSetup setup
        = vn::confirmationSetup(QStringLiteral("Selecionar Cliente"), std::move(options));
    // The field is named as the first focus of the dialog, and the timer of the content's
    // constructor asks for the focus again 300 ms later.
    setup.initialFocus = content->searchField();
    vn::Route *route
        = vn::openConfirmationDialog(std::move(setup), "kShowConfirmationDialogWithReturn");
    if (!route)
        co_return std::nullopt;
    // The coroutine rests here until the route ends, whichever of the two ways delivered the
    // person.
    co_return co_await vn::Navigator::resultOf<Pessoa>(route);
}

} // namespace vn
