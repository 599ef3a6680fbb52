#pragma once

#include "app/modules/tables/models/table_notifiers.h"

namespace vn {

// The cards page's join: as the tables page's, but a source refused for its zero total says so.
class CardJoinTableNotifier : public JoinNotifier
{
    Q_OBJECT
public:
    explicit CardJoinTableNotifier(QObject *parent = nullptr) : JoinNotifier(parent) { }

protected:
    void onZeroTotalRefused() override;
};

CardJoinTableNotifier &cardJoinTableNotifier();

} // namespace vn
