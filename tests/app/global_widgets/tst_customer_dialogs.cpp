// The customer search and registration dialogs, driven through the window against the back-office.
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/dropdown_widget.h"
#include "app/global_widgets/new_customer_dialog.h"
#include "app/global_widgets/overlay_with_widget.h"
#include "app/global_widgets/select_customer_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QApplication>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::RootWindow;
using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

// The ways out of either dialog, as a column type for the data rows. Each test that switches over
// it handles just the ways its own rows use and fails on the rest.
enum class Close { EnterKey, EscapeKey, ConfirmButton, CancelButton, CloseIcon, ClickOutside };

// Searching and registering use different addresses, so the requests of one can be counted without
// those of the other.
const QString kPeople = u"/v2/pessoas/pessoa"_s;
const QString kRegister = u"/pessoas/pessoa"_s;

} // namespace

// QTest::addColumn() and QFETCH pass values through the meta-type system, so the types used as
// columns are declared to it.
Q_DECLARE_METATYPE(Close)
Q_DECLARE_METATYPE(SearchType)
Q_DECLARE_METATYPE(QList<int>)

class TestCustomerDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    std::unique_ptr<RootWindow> m_root;

    backoffice::Server &server() { return m_fixture->server(); }
    vn::Navigator &nav() const { return m_root->navigator(); }

    // Gives the query strings of the GET requests to one address. Tests compare the whole list,
    // which checks the number of searches, their order and their text in one step.
    QStringList queries(const QString &path)
    {
        QStringList out;
        for (const auto &r : server().requestsTo(u"GET"_s, path))
            out.append(r.query);
        return out;
    }

    // Finds content of the given type in the topmost panel. Null means that nothing is open or
    // that the panel on top holds something else, so it also tells which of the two dialogs is in
    // front.
    template<typename T> T *top() const
    {
        QWidget *panel = vn::test::topPanel(nav());
        return panel ? panel->findChild<T *>() : nullptr;
    }

    // Reads the people the dialog holds, not the row widgets; tests compare rows().size()
    // separately to tie the two together.
    static QStringList names(const CustomerSelectDialogContent *content)
    {
        QStringList out;
        for (const Pessoa &p : content->shownPeople())
            out.append(CustomerSelectDialogContent::rowText(p));
        return out;
    }

    // Types into whatever holds the focus, as the keyboard does.
    static void type(const QString &text)
    {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        for (const QChar c : text) {
            // QTest::keyClick() takes a plain char, which works for ASCII only. In "josé r" the
            // 'é' therefore goes the other way, as a key event that carries the letter as its
            // text.
            if (c.unicode() < 0x80) {
                QTest::keyClick(focused, char(c.unicode()));
            } else { // a letter the test keyboard has no key for: its text alone
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(focused, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(focused, &release);
            }
        }
    }

    // Climbs from the focused widget to the nearest ancestor with an object name, because the
    // focus may sit on an unnamed inner part of a field. The result is empty when nothing named
    // holds it.
    static QString focusedName()
    {
        QWidget *w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }

    // An empty string stands for "no snackbar": qobject_cast passes a null pointer on as null.
    static QString snackbarTitle()
    {
        auto *card = qobject_cast<vn::SnackbarCard *>(kSnackbarKey()->current());
        return card ? card->title() : QString();
    }

    // Opens the drop-down and taps the row with that label.
    void choose(vn::DropDownBase *dropDown, const QString &label)
    {
        m_root->clickOn(dropDown->closedControl());
        // The list must have finished opening before a row is clicked, since rows may still be
        // moving until then.
        QTRY_COMPARE(
            dropDown->host()->controller()->status(), vn::AnimationController::Status::Completed);
        QWidget *row = vn::test::findByLabel(dropDown->host()->listPanel(), label);
        QVERIFY2(row, qPrintable(label));
        m_root->clickOn(row);
        // Waits until the overlay is gone, so that the caller's next click reaches the form and
        // not the closing list.
        QTRY_VERIFY(!dropDown->host()->overlayEntry());
    }

    // Opens the search, waits for its first list and forgets the request that fetched it, so
    // queries() in a test counts from zero. Returns null if no list arrives. The pending result
    // goes to the caller, who closes the dialog and collects it with syncWait().
    CustomerSelectDialogContent *openSearch(QCoro::Task<std::optional<Pessoa>> *answer)
    {
        *answer = customerSelectionDialog(nullptr, 0.4);
        // The dialog can be looked up at once: a QCoro task runs up to its first suspension when
        // it is called, so the panel is already there.
        auto *content = top<CustomerSelectDialogContent>();
        if (!content || !QTest::qWaitFor([content] { return !content->shownPeople().isEmpty(); }))
            return nullptr;
        server().clearRequests();
        return content;
    }

    // Returns the form only once "nome" has the focus, which arrives a moment after opening. Text
    // typed earlier would go to whatever held the focus before.
    NewCustomerDialogContent *openRegistration(QCoro::Task<std::optional<Pessoa>> *answer)
    {
        *answer = newCustomerDialog(nullptr);
        auto *form = top<NewCustomerDialogContent>();
        if (!form || !QTest::qWaitFor([] { return focusedName() == u"nome"_s; }))
            return nullptr;
        return form;
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }

    void init()
    {
        m_fixture->reset();
        // Set anew for every test because it is global and some tests raise it, to 4000 for
        // instance. The fixed waits below are chosen against these 500 ms.
        globalNotifier().tempoEsperaPesquisaProduto = 500;
        // The positions and sizes checked in this class are worked out for exactly this window
        // size.
        m_root = std::make_unique<RootWindow>(true, QSize(1280, 800));
    }

    void cleanup()
    {
        m_root.reset();
        QTest::qWait(20); // time itself: replies still under way land on no dialog
    }

    // ----- the search dialog -----

    void searchOpensWithTheUnfilteredList()
    {
        // Opened directly and not through openSearch(), which would clear the very request this
        // test checks.
        auto answer = customerSelectionDialog(nullptr, 0.4);
        auto *content = top<CustomerSelectDialogContent>();
        QVERIFY(content);
        QTRY_COMPARE(names(content),
            QStringList({ u"CONSUMIDOR FINAL"_s, u"SUPERVISOR"_s, u"JOÃO PEREIRA"_s, u"ANA SOUZA"_s,
                u"CARLOS LIMA"_s, u"PEDRO SEM GRUPO"_s, u"LUCAS SEM CAIXA"_s, u"MARIANA COSTA"_s,
                u"JOSÉ RIBAMAR SILVA"_s, u"PADARIA PÃO DOURADO LTDA"_s }));
        QCOMPARE(content->rows().size(), 10);
        // Opening the dialog makes one search, without any Filtro or Id.
        QCOMPARE(queries(kPeople), QStringList({ u"inativo=false&top=100"_s }));
        QVERIFY(content->modeButton(SearchType::name)->isSelected());
        QVERIFY(!content->modeButton(SearchType::cpf)->isSelected());
        QVERIFY(!content->modeButton(SearchType::id)->isSelected());
        QTRY_COMPARE(focusedName(), u"searchField"_s);

        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        // The blank at the end of the second caption belongs to it and has to be matched.
        QCOMPARE(vn::test::buttonLabels(dialog->actionRow()),
            QStringList({ u"ESC - Cancelar"_s, u"ENTER - Confirmar "_s }));
        // Width ratio 0.4 of a 1280-pixel window: 256 free on each side.
        QCOMPARE(dialog->geometry().left(), 256);
        // 1280 × (1 − 0.4) = 768, and 256 + 768 + 256 fills the window again.
        QCOMPARE(dialog->width(), 768);
        // The keypad lies 20 under the registration button and takes the rest of the column.
        const auto inContent = [content](const QWidget *w) {
            return QRect(w->mapTo(content, QPoint()), w->size());
        };
        // Both widgets are mapped into the content's coordinates, so their positions compare
        // correctly whichever parents they have.
        const QRect button = inContent(content->newCustomerButton());
        const QRect keypad = inContent(content->keypad());
        // QRect::bottom() is the last row inside the rectangle, so the gap is top − bottom − 1. A
        // button whose last row is 99 and a keypad starting at 120 are 20 apart.
        QCOMPARE(keypad.top() - button.bottom() - 1, 20);
        QCOMPARE(keypad.bottom(), content->height() - 1);
        m_root->pressKey(Qt::Key_Escape);
        // A task cannot be copied, so it is moved into syncWait(). Cancelling gives an empty
        // optional.
        QVERIFY(!syncWait(std::move(answer)));
    }

    // Name and CPF send the text as Filtro with up to 100 results, while an id is sent as Id with
    // top=1. Every row also expects inativo=false, so inactive people stay out.
    void searches_data()
    {
        QTest::addColumn<SearchType>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onKeypad");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("by name") << SearchType::name << u"mari"_s << false
                                 << u"inativo=false&top=100&Filtro=mari"_s
                                 << QStringList({ u"MARIANA COSTA"_s });
        // The query is percent-encoded UTF-8: 'é' becomes %C3%A9 and the blank %20, not '+'.
        QTest::newRow("by name, accents and blanks")
            << SearchType::name << u"josé r"_s << false
            << u"inativo=false&top=100&Filtro=jos%C3%A9%20r"_s
            << QStringList({ u"JOSÉ RIBAMAR SILVA"_s });
        // The dot is sent just as it was typed; the dialog does not strip the formatting from the
        // number.
        QTest::newRow("by CPF, formatted")
            << SearchType::cpf << u"111.444"_s << false << u"inativo=false&top=100&Filtro=111.444"_s
            << QStringList({ u"JOSÉ RIBAMAR SILVA"_s });
        QTest::newRow("by CNPJ on the keypad") << SearchType::cpf << u"11222333"_s << true
                                               << u"inativo=false&top=100&Filtro=11222333"_s
                                               << QStringList({ u"PADARIA PÃO DOURADO LTDA"_s });
        QTest::newRow("by id on the keypad")
            << SearchType::id << u"12"_s << true << u"inativo=false&top=1&Id=12"_s
            << QStringList({ u"PADARIA PÃO DOURADO LTDA"_s });
        // Expects nobody although a number was typed, because the search asks only for people who
        // are not inactive.
        QTest::newRow("inactive id") << SearchType::id << u"13"_s << false
                                     << u"inativo=false&top=1&Id=13"_s << QStringList();
        QTest::newRow("nobody") << SearchType::name << u"zzz"_s << false
                                << u"inativo=false&top=100&Filtro=zzz"_s << QStringList();
    }

    void searches()
    {
        QFETCH(SearchType, mode);
        QFETCH(QString, text);
        QFETCH(bool, onKeypad);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        // The dialog starts in name mode, so only the other modes need a click.
        if (mode != SearchType::name) {
            m_root->clickOn(content->modeButton(mode));
            // Changing the mode searches by itself, even with no text. That request has to be
            // waited for and cleared, or the single-query check below would count two.
            QTRY_COMPARE(queries(kPeople).size(), 1); // the empty text in the new mode
            QVERIFY(content->modeButton(mode)->isSelected());
            QVERIFY(!content->modeButton(SearchType::name)->isSelected());
            QCOMPARE(focusedName(), u"searchField"_s);
            server().clearRequests();
        }
        if (onKeypad) {
            for (const QChar c : text)
                m_root->clickOn(content->keypad()->key(QString(c)));
            QCOMPARE(focusedName(), u"searchField"_s); // the keypad leaves the focus in the field
        } else {
            type(text);
        }
        QCOMPARE(content->searchController()->text(), text);
        // Waits for the request to reach the server and then for the list to catch up with the
        // text; right after typing isUpToDate() is still false.
        QTRY_VERIFY(!queries(kPeople).isEmpty() && content->isUpToDate());
        QCOMPARE(queries(kPeople), QStringList({ query }));
        if (found.isEmpty()) {
            // The view may be absent while results are on their way, hence the null check before
            // looking inside it.
            QTRY_VERIFY(content->resultView()
                && content->resultView()->findChild<QWidget *>(u"noCustomerText"_s));
            QVERIFY(content->rows().isEmpty());
        } else {
            QTRY_COMPARE(names(content), found);
            QCOMPARE(content->rows().size(), found.size());
        }
        m_root->pressKey(Qt::Key_Escape);
        QVERIFY(!syncWait(std::move(answer)));
    }

    void quickTypingMakesOneQuery()
    {
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        // Five letters arrive well within the 500 ms delay, so they end in one search for "maria"
        // and not in one for each letter.
        type(u"maria"_s);
        QVERIFY(queries(kPeople).isEmpty()); // it waits for the last letter
        QTRY_COMPARE(names(content), QStringList({ u"MARIANA COSTA"_s }));
        QTRY_VERIFY(content->isUpToDate());
        QCOMPARE(queries(kPeople), QStringList({ u"inativo=false&top=100&Filtro=maria"_s }));
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(answer));
    }

    void modeChangeSearchesAtOnce()
    {
        // With a delay of 4000 ms, the 2000 ms limits below can only be met if the mode change
        // searches without waiting for the timer.
        globalNotifier().tempoEsperaPesquisaProduto = 4000; // the typed text stays waiting
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        type(u"10"_s);
        m_root->clickOn(content->modeButton(SearchType::id));
        QTRY_COMPARE_WITH_TIMEOUT(
            queries(kPeople), QStringList({ u"inativo=false&top=1&Id=10"_s }), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(names(content), QStringList({ u"MARIANA COSTA"_s }), 2000);
        // The text stays in the field when the mode changes; it is just read as an id now, as
        // Id=10 shows.
        QCOMPARE(content->searchController()->text(), u"10"_s);
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(answer));
    }

    void onlyTheLatestAnswerIsShown()
    {
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        // Holds back only the answer for "ana", by 1500 ms; other searches are answered at their
        // usual speed. It must be set before the text is typed.
        server().delay({ u"GET"_s, kPeople + u"?inativo=false&top=100&Filtro=ana"_s, 1500, 1 });
        type(u"ana"_s);
        QTRY_COMPARE(queries(kPeople).size(), 1); // the slow answer is under way
        // Three steps back empty the field of "ana" again.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        type(u"lucas"_s);
        QTRY_COMPARE(names(content), QStringList({ u"LUCAS SEM CAIXA"_s }));
        // Two searches, "ana" and "lucas". The deletions and the new letters fall within one
        // delay, so the empty text in between is not searched for.
        QCOMPARE(queries(kPeople).size(), 2);
        QTest::qWait(1700); // time itself: the answer for "ana" arrives now and is dropped
        QCOMPARE(names(content), QStringList({ u"LUCAS SEM CAIXA"_s }));
        QCOMPARE(content->rows().size(), 1);
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(answer));
    }

    void failedSearchShowsNobodyAndRecovers()
    {
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        // The failure must hit the first search only, since the one for "ana souza" has to find
        // her again.
        server().override(
            backoffice::Override::error(u"GET"_s, kPeople, 500, u"Falha simulada"_s, 1));
        type(u"ana"_s);
        QTRY_VERIFY(content->resultView()
            && content->resultView()->findChild<QWidget *>(u"noCustomerText"_s));
        // Appended to what is already in the field, so the next search is for "ana souza". The
        // failure neither cleared the text nor blocked further searches.
        type(u" souza"_s);
        QTRY_COMPARE(names(content), QStringList({ u"ANA SOUZA"_s }));
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(answer));
    }

    void closingGivesNoPerson_data()
    {
        QTest::addColumn<Close>("how");
        QTest::newRow("Escape") << Close::EscapeKey;
        QTest::newRow("ESC - Cancelar") << Close::CancelButton;
        QTest::newRow("close icon") << Close::CloseIcon;
        QTest::newRow("tap outside") << Close::ClickOutside;
    }

    void closingGivesNoPerson()
    {
        QFETCH(Close, how);
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        // Leaves a search waiting for its delay when the dialog closes, which is the case the last
        // two checks are about.
        type(u"mari"_s);
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        switch (how) {
        case Close::EscapeKey:
            m_root->pressKey(Qt::Key_Escape);
            break;
        case Close::CancelButton:
            m_root->clickOn(dialog->cancelButton());
            break;
        case Close::CloseIcon:
            m_root->clickOn(dialog->closeButton());
            break;
        case Close::ClickOutside:
            // The dialog's left edge is at x = 256 in this window, so x = 20 lies well outside it.
            m_root->clickAt(QPoint(20, 400));
            break;
        default:
            QFAIL("Enter chooses: see enterChoosesTheHighlightedPerson");
        }
        QVERIFY(!syncWait(std::move(answer)));
        // Only the page at the bottom of the stack is left.
        QCOMPARE(nav().depth(), 1);
        QTest::qWait(700); // time itself: past the search delay, nothing is searched
        QVERIFY(queries(kPeople).isEmpty());
    }

    void enterChoosesTheHighlightedPerson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("arrows"); // 1 down, -1 up
        QTest::addColumn<Close>("how");
        QTest::addColumn<QString>("chosen"); // empty: none
        QTest::newRow("the first one listed")
            << QString() << QList<int>() << Close::EnterKey << u"CONSUMIDOR FINAL"_s;
        // The highlight starts at index 0 and moves 1, 2, 1, which is the second person.
        QTest::newRow("down, down, up")
            << QString() << QList<int> { 1, 1, -1 } << Close::EnterKey << u"SUPERVISOR"_s;
        QTest::newRow("up on the first stays")
            << QString() << QList<int> { -1 } << Close::EnterKey << u"CONSUMIDOR FINAL"_s;
        // Twelve steps over ten people: the highlight stops at index 9 and does not wrap round to
        // the first.
        QTest::newRow("down past the last stays")
            << QString() << QList<int>(12, 1) << Close::EnterKey << u"PADARIA PÃO DOURADO LTDA"_s;
        QTest::newRow("the match of a name")
            << u"costa"_s << QList<int>() << Close::EnterKey << u"MARIANA COSTA"_s;
        QTest::newRow("ENTER - Confirmar")
            << QString() << QList<int> { 1, 1 } << Close::ConfirmButton << u"JOÃO PEREIRA"_s;
        // The arrow is pressed with an empty list, where there is nothing to highlight, and must
        // have no effect.
        QTest::newRow("Enter, nobody found")
            << u"zzz"_s << QList<int> { 1 } << Close::EnterKey << QString();
        QTest::newRow("ENTER - Confirmar, nobody found")
            << u"zzz"_s << QList<int>() << Close::ConfirmButton << QString();
    }

    // The first person found is highlighted, the arrows move the highlight (the list scrolls to
    // it) and Enter chooses it; with nobody found Enter closes with none.
    void enterChoosesTheHighlightedPerson()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, arrows);
        QFETCH(Close, how);
        QFETCH(QString, chosen);
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        // Without a text the list from openSearch() is used as it is; waiting for another request
        // would run into the time limit.
        if (!text.isEmpty()) {
            type(text);
            QTRY_VERIFY(!queries(kPeople).isEmpty() && content->isUpToDate());
        }
        // -1 stands for no highlight and occurs with an empty list; otherwise a new list starts at
        // its first person.
        QCOMPARE(content->highlightedIndex(), content->shownPeople().isEmpty() ? -1 : 0);
        for (const int arrow : arrows)
            m_root->pressKey(arrow > 0 ? Qt::Key_Down : Qt::Key_Up);
        // The arrows move the highlight without taking the focus from the field, so typing can go
        // on.
        QCOMPARE(focusedName(), u"searchField"_s);
        const QList<QWidget *> rows = content->rows();
        // Goes through all rows, so that a highlight left behind on an earlier row is noticed as
        // well.
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(
                rows.at(i)->property("highlighted").toBool(), i == content->highlightedIndex());
        if (!rows.isEmpty()) {
            QWidget *row = rows.at(content->highlightedIndex());
            // A row scrolled out of the list is clipped completely and has an empty visible
            // region. This matters most in the row with twelve steps down.
            QVERIFY(!row->visibleRegion().isEmpty()); // scrolled into view
        }
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        if (how == Close::EnterKey)
            m_root->pressKey(Qt::Key_Return);
        else
            m_root->clickOn(dialog->confirmButton());
        const std::optional<Pessoa> person = syncWait(std::move(answer));
        // No person becomes an empty string, matching the rows whose "chosen" is empty.
        QCOMPARE(person ? person->razaoSocial.value_or(QString()) : QString(), chosen);
        QCOMPARE(nav().depth(), 1);
    }

    // Enter before the list answers the text searches at once and keeps the dialog open, so that
    // the person sees what the next Enter chooses; the search that was waiting is not made again.
    void enterBeforeTheListAnswersSearchesFirst()
    {
        // Long enough that the first Enter surely comes before the delayed search would start by
        // itself.
        globalNotifier().tempoEsperaPesquisaProduto = 1000;
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        type(u"costa"_s);
        QVERIFY(!content->isUpToDate());
        m_root->pressKey(Qt::Key_Return);
        // The first Enter searches but does not choose; the person highlighted at that moment
        // belongs to the old, unfiltered list.
        QVERIFY(!answer.isReady());
        QTRY_COMPARE(queries(kPeople), QStringList({ u"inativo=false&top=100&Filtro=costa"_s }));
        QTRY_COMPARE(names(content), QStringList({ u"MARIANA COSTA"_s }));
        QTest::qWait(1100); // time itself: past the search delay, no second search
        QCOMPARE(queries(kPeople).size(), 1);
        QVERIFY(!answer.isReady());
        // The list now matches the text, so this Enter chooses the highlighted person and closes
        // the dialog.
        m_root->pressKey(Qt::Key_Return);
        const std::optional<Pessoa> person = syncWait(std::move(answer));
        QVERIFY(person);
        QCOMPARE(person->id, std::optional<qint64>(10));
    }

    void tappedPersonIsTheResult()
    {
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        type(u"costa"_s);
        // The opening list has ten rows with CONSUMIDOR FINAL on top. Clicking before the search
        // has narrowed it to one row would choose him.
        QTRY_COMPARE(content->rows().size(), 1);
        m_root->clickOn(content->rows().constFirst());
        const std::optional<Pessoa> person = syncWait(std::move(answer));
        QVERIFY(person);
        QCOMPARE(person->id, std::optional<qint64>(10));
        QCOMPARE(person->razaoSocial, std::optional<QString>(u"MARIANA COSTA"_s));
        QCOMPARE(nav().depth(), 1);
    }

    void registrationFromTheSearch()
    {
        QCoro::Task<std::optional<Pessoa>> answer;
        auto *content = openSearch(&answer);
        QVERIFY(content);
        m_root->clickOn(content->newCustomerButton());
        auto *form = top<NewCustomerDialogContent>();
        QVERIFY(form);
        // Three levels: the page, the search and the registration on top of it.
        QCOMPARE(nav().depth(), 3);

        // Abandoned: the search stays as it was.
        m_root->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(nav().depth(), 2);
        // The same object as before, so the search dialog was kept underneath and not opened a
        // second time.
        QCOMPARE(top<CustomerSelectDialogContent>(), content);
        QVERIFY(!answer.isReady());

        m_root->clickOn(content->newCustomerButton());
        // The form from the first opening went with its dialog, so the pointer is looked up again.
        form = top<NewCustomerDialogContent>();
        QVERIFY(form);
        QTRY_COMPARE(focusedName(), u"nome"_s);
        type(u"Maria da Glória"_s);
        m_root->clickOn(form->submitButton());
        // Registering answers the search as well: the new person is its result and both dialogs
        // close, taking the depth from 3 to 1.
        const std::optional<Pessoa> person = syncWait(std::move(answer));
        QVERIFY(person);
        // The name is turned into capitals, accented letters included: "Glória" becomes "GLÓRIA".
        QCOMPARE(person->razaoSocial, std::optional<QString>(u"MARIA DA GLÓRIA"_s));
        QVERIFY(person->id);
        QCOMPARE(nav().depth(), 1);
    }

    // ----- the registration dialog -----

    void registrationFocusFollowsAQuickPerson()
    {
        // The form gives "Nome" the focus a moment after it opens; a person already on another
        // field by then stays there.
        QCoro::Task<std::optional<Pessoa>> answer = newCustomerDialog(nullptr);
        // openRegistration() is not used here because it waits for "nome" to get the focus, which
        // is the very thing this test prevents.
        auto *form = top<NewCustomerDialogContent>();
        QVERIFY(form);
        form->field(NewCustomerDialogContent::CpfCnpj)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusedName(), u"cpfCnpj"_s);
        QTest::qWait(400); // time itself: past the moment the form gives "Nome" the focus
        QCOMPARE(focusedName(), u"cpfCnpj"_s);
        m_root->pressKey(Qt::Key_Escape);
        QVERIFY(!syncWait(std::move(answer)));
    }

    // "place" holds just the part of the body that depends on the chosen state and city; the test
    // adds it to the fields that are the same in every row.
    void registrationBody_data()
    {
        QTest::addColumn<QStringList>("ufs"); // chosen in this order
        QTest::addColumn<QString>("city");
        QTest::addColumn<Json>("place"); // "uf" and "cidadeId" of the body
        // With no state chosen "uf" is sent as null, while "cidadeId" is left out altogether.
        QTest::newRow("no state") << QStringList() << QString() << Json { { "uf", nullptr } };
        QTest::newRow("state and city") << QStringList({ u"RO"_s }) << u"PORTO VELHO"_s
                                        << Json { { "uf", "RO" }, { "cidadeId", 1 } };
        // The city belongs to the first state, so choosing AM afterwards drops it: the body has
        // the new "uf" and no "cidadeId".
        QTest::newRow("another state after the city")
            << QStringList({ u"RO"_s, u"AM"_s }) << u"PORTO VELHO"_s << Json { { "uf", "AM" } };
    }

    void registrationBody()
    {
        QFETCH(QStringList, ufs);
        QFETCH(QString, city);
        QFETCH(Json, place);
        QCoro::Task<std::optional<Pessoa>> answer;
        NewCustomerDialogContent *form = openRegistration(&answer);
        QVERIFY(form);
        // There is no list of cities until a state has been chosen.
        QVERIFY(!form->cityDropDown());
        QVERIFY(!form->citySlotView());

        // Enter moves through the fields in order, from "Bairro" to the form itself.
        const QList<std::pair<QString, QString>> typed { { u"nome"_s, u"  joão da silva  "_s },
            { u"cpfCnpj"_s, u"52998224725"_s }, { u"telefone"_s, u"69992211234"_s },
            { u"logradouro"_s, u" Rua das Flores "_s }, { u"numero"_s, u"10-A"_s },
            { u"bairro"_s, u"Centro"_s } };
        // Each round checks the focus before it types, so a wrong field order fails here and not
        // later as mixed-up values. The blanks around the name and the street are there to be
        // trimmed.
        for (const auto &[name, text] : typed) {
            QCOMPARE(focusedName(), name);
            type(text);
            m_root->pressKey(Qt::Key_Return);
        }
        QCOMPARE(focusedName(), u"newCustomerDialogContent"_s);
        // Only digits were typed; the field adds the separators, turning 52998224725 into
        // 529.982.247-25.
        QCOMPARE(form->field(NewCustomerDialogContent::CpfCnpj)->text(), u"529.982.247-25"_s);
        QCOMPARE(form->field(NewCustomerDialogContent::Telefone)->text(), u"(69) 9.9221-1234"_s);
        // Enter in a field, the last one included, only moves the focus on. It registers nothing
        // until the form itself has the focus.
        QVERIFY(server().requestsTo(u"POST"_s, kRegister).isEmpty());

        for (qsizetype i = 0; i < ufs.size(); ++i) {
            choose(form->ufDropDown(), ufs.at(i));
            QCOMPARE(form->uf(), std::optional<QString>(ufs.at(i)));
            // In the second round this shows that the city chosen in the first one was dropped
            // along with its state.
            QVERIFY(!form->city());
            // The list of cities appears only after the state has been chosen, so it has to be
            // waited for.
            QTRY_VERIFY(form->cityDropDown() && form->cityDropDown()->isVisible());
            // The city is chosen in the first round only; a second state must then be able to
            // discard it.
            if (i == 0 && !city.isEmpty()) {
                // The priority cities first, in the answer's order.
                QCOMPARE(form->cityDropDown()->items().at(0).nome,
                    std::optional<QString>(u"CANDEIAS DO JAMARI"_s));
                QCOMPARE(form->cityDropDown()->items().at(1).nome,
                    std::optional<QString>(u"PORTO VELHO"_s));
                choose(form->cityDropDown(), city);
                QCOMPARE(form->city()->nome, std::optional<QString>(city));
                QCOMPARE(form->cityDropDown()->shownLabel(), city);
            }
        }
        QCOMPARE(form->ufDropDown()->shownLabel(), ufs.isEmpty() ? u"UF"_s : ufs.last());
        QCOMPARE(focusedName(), u"newCustomerDialogContent"_s);

        // With the focus on the form itself, Enter submits.
        m_root->pressKey(Qt::Key_Return);
        const std::optional<Pessoa> person = syncWait(std::move(answer));
        QVERIFY(person && person->id);
        QCOMPARE(person->razaoSocial, std::optional<QString>(u"JOÃO DA SILVA"_s));

        const auto posted = server().requestsTo(u"POST"_s, kRegister);
        QCOMPARE(posted.size(), 1);
        // The name goes out trimmed and in capitals, in two members. The street is trimmed but
        // keeps its small letters, and the numbers keep the formatting shown in their fields.
        Json expected { { "razaoSocial", "JOÃO DA SILVA" }, { "nomeFantasia", "JOÃO DA SILVA" },
            { "cnpjCpf", "529.982.247-25" }, { "cliente", true },
            { "telefone", "(69) 9.9221-1234" }, { "logradouro", "Rua das Flores" },
            { "numero", "10-A" }, { "bairro", "Centro" } };
        // New keys are added at the end, which is where "uf" and "cidadeId" must stand, because
        // the bodies are compared as text.
        for (const auto &[key, value] : place.items())
            expected[key] = value;
        QCOMPARE(QString::fromStdString(posted.first().json().dump()),
            QString::fromStdString(expected.dump()));
    }

    // A status of 0 marks the rows refused by the form itself; for those no reply is set up and no
    // request may reach the server.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status"); // the server's answer; 0: no request expected
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("snackbar");
        QTest::newRow("no name") << QString() << 0 << Json() << u"Informe o nome"_s;
        // Blanks alone count as no name, just as an empty field does.
        QTest::newRow("only blanks") << u"   "_s << 0 << Json() << u"Informe o nome"_s;
        // Status 200 is not enough: with no person in the answer the registration counts as failed
        // and the dialog stays open.
        QTest::newRow("no person in the answer")
            << u"Ana"_s << 200 << Json { { "data", Json::array() } }
            << u"Não foi possível cadastrar o cliente"_s;
        // The whole error map is shown as text here, not just its message.
        QTest::newRow("refused by the server")
            << u"Ana"_s << 400 << Json { { "Error", "CPF já cadastrado" } }
            << u"{message: CPF já cadastrado, debugMessage: /pessoas/pessoa -- {\"Error\":\"CPF já cadastrado\"}, status: 400}"_s;
    }

    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(QString, snackbar);
        if (status)
            server().override(backoffice::Override::json(u"POST"_s, kRegister, status, reply));
        QCoro::Task<std::optional<Pessoa>> answer;
        NewCustomerDialogContent *form = openRegistration(&answer);
        QVERIFY(form);
        type(name);
        // The second field is filled so that the checks after the refusal can tell whether the
        // form kept its contents.
        m_root->clickOn(form->field(NewCustomerDialogContent::CpfCnpj));
        type(u"11222333000181"_s);
        m_root->clickOn(form->submitButton());
        QTRY_COMPARE(snackbarTitle(), snackbar);
        // Exactly one request when the server refused, none when the form did. Nothing is retried
        // by itself.
        QCOMPARE(server().requestsTo(u"POST"_s, kRegister).size(), status ? 1 : 0);
        // The form stays as it was, ready for another try.
        QTRY_VERIFY(!form->isLoading());
        QVERIFY(form->submitButton()->isEnabled());
        QCOMPARE(top<NewCustomerDialogContent>(), form);
        // The field keeps the text as typed, so a name of three blanks is still three blanks after
        // the refusal.
        QCOMPARE(form->field(NewCustomerDialogContent::Nome)->text(), name);
        QCOMPARE(form->field(NewCustomerDialogContent::CpfCnpj)->text(), u"11.222.333/0001-81"_s);
        QVERIFY(!answer.isReady());
        m_root->pressKey(Qt::Key_Escape);
        QVERIFY(!syncWait(std::move(answer)));
    }

    void oneRegistrationAtATime()
    {
        // The delay keeps the first registration under way long enough for the further presses and
        // the click below to fall into it.
        server().delay({ u"POST"_s, kRegister, 400, 1 });
        QCoro::Task<std::optional<Pessoa>> answer;
        NewCustomerDialogContent *form = openRegistration(&answer);
        QVERIFY(form);
        type(u"Ana"_s);
        // Going straight to the last field takes a single Enter to reach the form, where the next
        // one submits.
        m_root->clickOn(form->field(NewCustomerDialogContent::Bairro));
        m_root->pressKey(Qt::Key_Return); // to the form
        QCOMPARE(focusedName(), u"newCustomerDialogContent"_s);
        m_root->pressKey(Qt::Key_Return);
        QVERIFY(form->isLoading());
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(!form->cancelButton()->isEnabled());
        // Held down (auto-repeat) and pressed again while the first is under way.
        for (int i = 0; i < 3; ++i) {
            // The last argument marks the event as auto-repeat, as sent while a key is held down.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s, true);
            QApplication::sendEvent(QApplication::focusWidget(), &repeat);
        }
        m_root->pressKey(Qt::Key_Return);
        // The button is disabled while the registration runs, so this click must not start
        // another.
        m_root->clickOn(form->submitButton());
        const std::optional<Pessoa> person = syncWait(std::move(answer));
        QVERIFY(person);
        QTest::qWait(100); // time itself: no second registration follows
        QCOMPARE(server().requestsTo(u"POST"_s, kRegister).size(), 1);
    }

    void closingWhileRegisteringDropsTheOutcome()
    {
        server().delay({ u"POST"_s, kRegister, 400, 1 });
        QCoro::Task<std::optional<Pessoa>> answer;
        NewCustomerDialogContent *form = openRegistration(&answer);
        QVERIFY(form);
        type(u"Ana"_s);
        m_root->clickOn(form->submitButton());
        // The request has to be at the server before Escape is pressed; otherwise the test would
        // cover closing before registering and not during it.
        QTRY_COMPARE(server().requestsTo(u"POST"_s, kRegister).size(), 1);
        // Escape still closes the dialog at this point, although the cancel button is disabled
        // while a registration runs.
        m_root->pressKey(Qt::Key_Escape);
        QVERIFY(!syncWait(std::move(answer)));
        // Longer than the 400 ms delay, so the late answer has arrived by the time the checks
        // below run.
        QTest::qWait(600); // time itself: the person is created, but nobody receives it
        QCOMPARE(snackbarTitle(), QString());
        QCOMPARE(nav().depth(), 1);
    }

    // Escape has two rows because the key goes to the focused widget first: it must close the
    // dialog both from inside a text field and from the form itself.
    void registrationClosesWithNothing_data()
    {
        QTest::addColumn<Close>("how");
        QTest::addColumn<bool>("fromTheForm"); // the focus outside the fields
        QTest::newRow("Escape in a field") << Close::EscapeKey << false;
        QTest::newRow("Escape on the form") << Close::EscapeKey << true;
        QTest::newRow("ESC - Cancelar") << Close::CancelButton << false;
        QTest::newRow("close icon") << Close::CloseIcon << false;
        QTest::newRow("tap outside") << Close::ClickOutside << false;
    }

    void registrationClosesWithNothing()
    {
        QFETCH(Close, how);
        QFETCH(bool, fromTheForm);
        QCoro::Task<std::optional<Pessoa>> answer;
        NewCustomerDialogContent *form = openRegistration(&answer);
        QVERIFY(form);
        type(u"Ana"_s);
        if (fromTheForm) {
            form->formFocus()->setFocus();
            QCOMPARE(focusedName(), u"newCustomerDialogContent"_s);
        }
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        // This dialog has no action row of its own. The cancel button belongs to the form, which
        // is why it is clicked through form and not through dialog.
        QVERIFY(!dialog->actionRow());
        switch (how) {
        case Close::EscapeKey:
            m_root->pressKey(Qt::Key_Escape);
            break;
        case Close::CancelButton:
            m_root->clickOn(form->cancelButton());
            break;
        case Close::CloseIcon:
            m_root->clickOn(dialog->closeButton());
            break;
        case Close::ClickOutside:
            // The dialog's left edge is at x = 320 in this window, so the point lies outside it.
            m_root->clickAt(QPoint(20, 400));
            break;
        default:
            QFAIL("not a way to close this dialog");
        }
        QVERIFY(!syncWait(std::move(answer)));
        // A name had been typed, but closing must not register it.
        QVERIFY(server().requestsTo(u"POST"_s, kRegister).isEmpty());
    }

    void registrationDialogSize()
    {
        QCoro::Task<std::optional<Pessoa>> answer;
        NewCustomerDialogContent *form = openRegistration(&answer);
        QVERIFY(form);
        // Two thirds of 800 is 533.3, and the dialog is 534 high. Centred, that leaves (800 − 534)
        // / 2 = 133 above it and (1280 − 640) / 2 = 320 to its left.
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        // Half the width and two thirds of the height of a 1280 × 800 window.
        QCOMPARE(dialog->geometry(), QRect(320, 133, 640, 534));
        QCOMPARE(NewCustomerDialogContent::ufs().size(), 27);
        QCOMPARE(form->ufDropDown()->items(), NewCustomerDialogContent::ufs());
        // A 32-pixel drop-down centred in its 50-pixel box.
        QWidget *box = form->ufDropDown()->parentWidget();
        QCOMPARE(form->ufDropDown()->height(), 32);
        QCOMPARE(box->height(), 50);
        // The 32-pixel drop-down starts at (50 − 32) / 2 = 9 and ends at row 40. The centres are
        // whole numbers: (9 + 40) / 2 and (0 + 49) / 2 both give 24, while a start at 8 would give
        // 23.
        QCOMPARE(form->ufDropDown()->geometry().center().y(), box->rect().center().y());
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(answer));
    }
};

QTEST_MAIN(TestCustomerDialogs)
#include "tst_customer_dialogs.moc"
