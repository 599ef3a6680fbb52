#pragma once

#include "shared/store/box_store.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace vn {

// The small object through which an operation reaches one box: the first operation opens the
// box (the store hands out the box that is already open) and the service keeps it.
//
// Copies share the same state, and each operation keeps its own copy for as long as it runs, so
// an operation may outlive the service object it was started from (a detached task).
class BoxService
{
public:
    explicit BoxService(QString boxName, BoxStore &store = localStore());

    const QString &boxName() const { return m_state->boxName; }
    // The box, or null until an operation has opened it.
    std::shared_ptr<Box> box() const { return m_state->box; }

    // Opens the box when the service holds none or holds one that was closed; yields it.
    QCoro::Task<std::shared_ptr<Box>> openedBox() const;

private:
    struct State
    {
        QString boxName;
        BoxStore *store;
        std::shared_ptr<Box> box;
    };
    static QCoro::Task<std::shared_ptr<Box>> open(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace vn
