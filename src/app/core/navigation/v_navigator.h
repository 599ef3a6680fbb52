#pragma once

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/vpages.h"
#include "shared/core/vn_error.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <any>
#include <optional>

namespace vn {

// The navigation every module uses, on the root navigator. Building one without a root navigator
// throws vn::Error "Navigator needs state!".
template<typename T = std::any> class VNavigator
{
public:
    VNavigator() : m_navigator(kGlobalKeyNavigator())
    {
        if (!m_navigator)
            throw vn::StateError(QStringLiteral("Navigator needs state!"));
    }

    // Opens page as the only route; completes when that page is closed.
    QCoro::Task<std::optional<T>> removeAllAndPush(Vpages page)
    {
        return m_navigator->template removeAllAndPushNamed<T>(Router::route(page));
    }

    // Closes the top route, without a result.
    void pop() { m_navigator->pop(); }

    vn::Navigator *navigator() const { return m_navigator; }

private:
    QPointer<vn::Navigator> m_navigator;
};

} // namespace vn
