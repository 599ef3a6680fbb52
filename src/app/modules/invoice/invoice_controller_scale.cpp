// The order screen's side of the scale: a weight asked for, and the weights the link delivers
// written into the amount text.
#include "app/core/hub/scale_link.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/invoice_controller.h"
#include "shared/core/detach.h"

namespace vn {

bool InvoiceController::onGetWeight(QPointer<QWidget> context, QPointer<QObject> sale)
{
    if (scaleLink().requestWeight(sale))
        return true;
    detach(kShowOverlaySnackBar(context, QStringLiteral("Nenhuma balanca conectada")));
    return false;
}

} // namespace vn
