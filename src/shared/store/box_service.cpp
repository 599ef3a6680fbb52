#include "shared/store/box_service.h"

namespace vn {

BoxService::BoxService(QString boxName, BoxStore &store)
    : m_state(std::make_shared<State>(State { std::move(boxName), &store, nullptr }))
{ }

QCoro::Task<std::shared_ptr<Box>> BoxService::openedBox() const
{
    return open(m_state);
}

QCoro::Task<std::shared_ptr<Box>> BoxService::open(std::shared_ptr<State> state)
{
    if (!state->box || !state->box->isOpen())
        state->box = co_await state->store->openBox(state->boxName);
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    co_return std::shared_ptr<Box>(state->box);
}

} // namespace vn
