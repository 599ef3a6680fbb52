/*
 * Keeps the selected index between 0 and length - 1 and notifies only when it really changes.
 */
#include "app_design_system/modules/global/molecules/tab_controller.h"

#include <QtGlobal>

namespace vn {

// A length below 1 becomes 1, which keeps the bounds valid. m_index is computed from m_length, so
// m_length must stay declared before it.
TabController::TabController(int length, int initialIndex, QObject *parent)
    : QObject(parent), m_length(qMax(1, length)), m_index(qBound(0, initialIndex, m_length - 1))
{ }

void TabController::animateTo(int index)
{
    index = qBound(0, index, m_length - 1);
    if (index == m_index)
        return;
    m_index = index;
    emit changed();
}

} // namespace vn
