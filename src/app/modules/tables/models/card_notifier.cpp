#include "app/modules/tables/models/card_notifier.h"

#include "app/global_widgets/default_dialogs.h"

namespace vn {

void CardJoinTableNotifier::onZeroTotalRefused()
{
    kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Não foi possivel adicionar"),
        QStringLiteral("Valor do orçamento zero."), 1);
}

CardJoinTableNotifier &cardJoinTableNotifier()
{
    static auto *instance = new CardJoinTableNotifier;
    return *instance;
}

} // namespace vn
