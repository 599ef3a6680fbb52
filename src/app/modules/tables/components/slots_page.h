#pragma once

#include "app/core/hotkeys/keyboard.h"
#include "app/data/slot/table_model.h"
#include "app/modules/tables/components/history_dialog.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app/modules/tables/models/table_notifiers.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

namespace vn {

class AppTextButtonIconAtom;
class AppTextfieldAtom;
class SearchFocusKeeper;
class TextEditingController;

// What the tables and cards screens share: the number field kept in focus, the grid of slots
// reloaded on the refresh stream, the join of several slots' orders onto one with its marks and
// its finishing dialog, and the history. Each screen lays out its own header with these parts.
class SlotsPage : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title; // "Mesas"
        QString tileLabel; // "Mesa"
        QString historyLabel; // "Mesas"
        QString joinIdle; // "Junção de mesas"
        QString joinChoose; // "Escolha a Mesa de Destino"
        QString sentenceStart; // "As mesas "
        QString sentenceMiddle; // " serão movidas para a mesa "
        QString noDestination; // the warning of a join finished without a destination
    };
    struct Config
    {
        Texts texts;
        int maxFieldWidth = 400;
        qreal maxTileWidth = 270;
        std::chrono::milliseconds keeperWait { 300 };
    };

    ~SlotsPage() override;

    bool joinMode() const { return m_joinMode; }
    SlotsGrid *grid() const { return m_grid; }
    AppTextfieldAtom *numberField() const { return m_numberField; }
    AppTextButtonIconAtom *joinButton() const { return m_joinButton; }
    AppTextButtonIconAtom *historyButton() const { return m_historyButton; }
    SearchFocusKeeper *focusKeeper() const { return m_keeper; }

    // Fetches the slots again (what a redraw of the whole page does).
    void reload();
    // The join button's action: enter join mode, or finish the join.
    void onJoinButton();
    // A tap on a slot while picking a join.
    void pickForJoin(const TableModel &slot);
    // The history of the screen; the focus keeper runs once it has closed.
    QCoro::Task<void> openHistory();
    // The finishing dialog of a join and what follows its answer.
    QCoro::Task<void> finishJoin();

protected:
    SlotsPage(Config config, QWidget *parent);

    // Builds the shared parts; the screen lays them out in its header afterwards.
    void buildParts(bool showCustomerName);
    // Binds the screen's hot keys (history and join, plus `extra`) and starts the focus keeper,
    // the refresh listener and the first load.
    void start(QMap<Keyboard, std::function<void()>> extra = {});

    // The screen's own parts.
    virtual QCoro::Task<QList<TableModel>> fetchSlots() = 0;
    virtual HistoryFetch historyFetch() const = 0;
    virtual void onNumberSubmitted(const QString &text) = 0;
    // Taps outside join mode: none lets the tiles act by themselves.
    virtual std::function<void(const TableModel &)> tapOutsideJoin() { return {}; }
    // Before each load of a refresh event (the tables read the customer-name setting).
    virtual QCoro::Task<void> beforeRefresh() { co_return; }

    // The join state of the screen.
    virtual JoinNotifier &join() const = 0;
    // A join source refused for its zero total (the tables refuse it silently).
    virtual void onZeroTotalRefused() { }

    // Pushes the order page for the slot, with its margin, on the next turn of the event loop and
    // only while this page is still there.
    void openOrderPageLater(const TableModel &slot);

    const Config &config() const { return m_config; }

    // The route that shows the page gives the focus to the number field when it comes on top.
    void showEvent(QShowEvent *event) override;
    TextEditingController *numberText() const { return m_numberText; }

private slots:
    void refreshJoinState();

private:
    void applyTapMode();
    static QCoro::Task<void> onRefresh(QPointer<SlotsPage> self);

    Config m_config;
    bool m_joinMode = false;
    TextEditingController *m_numberText = nullptr;
    AppTextfieldAtom *m_numberField = nullptr;
    AppTextButtonIconAtom *m_joinButton = nullptr;
    AppTextButtonIconAtom *m_historyButton = nullptr;
    SlotsGrid *m_grid = nullptr;
    SearchFocusKeeper *m_keeper = nullptr;
};

// The key of an action as a button's sublabel; none before the hot keys are loaded.
std::optional<QString> keyLabel(Keyboard action);
// A short vertical line between header buttons.
QWidget *headerSeparator(QWidget *parent);

} // namespace vn
