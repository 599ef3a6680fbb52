/*
 * Gives the cards page a join type of its own, so that its picks stay apart from those of the
 * tables page.
 */
#pragma once

#include "app/modules/tables/models/table_notifiers.h"

namespace vn {

// The cards page's join.
class CardJoinTableNotifier : public JoinNotifier
{
    Q_OBJECT
public:
    explicit CardJoinTableNotifier(QObject *parent = nullptr) : JoinNotifier(parent) { }
};

CardJoinTableNotifier &cardJoinTableNotifier();

} // namespace vn
