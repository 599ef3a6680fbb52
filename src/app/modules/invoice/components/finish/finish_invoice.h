#pragma once

#include "app/data/slot/table_model.h"
#include "shared/models/orcamento.h"

#include <QCoro/QCoroTask>

namespace vn {

// `onFinish`: the checkout of the slot's order, then its billing when the checkout asks for it.
// Completes when both are over. A failure to load the payment titles ends it before the dialog
// opens and reaches the caller.
QCoro::Task<void> onFinish(TableModel table);

// `_checkEmissionRequirement`: whether the NFC-e must be issued for the order (the setting, or a
// payment whose title requires it). Any failure on the way counts as not required.
QCoro::Task<bool> checkEmissionRequirement(Orcamento order);

// Where a billed order goes on: the NFC-e dialog for the order, not awaited.
void openNfceDialog(const Orcamento &order, bool requiresEmission);

} // namespace vn
