/*
 * Hands out the one join object of the cards page, created on first use and never destroyed.
 */
#include "app/modules/tables/models/card_notifier.h"

namespace vn {

CardJoinTableNotifier &cardJoinTableNotifier()
{
    static auto *instance = new CardJoinTableNotifier;
    return *instance;
}

} // namespace vn
