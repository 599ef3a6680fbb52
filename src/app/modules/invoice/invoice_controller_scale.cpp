// The order screen's side of the scale: a weight asked for, and the weights the link delivers
// written into the amount text.
#include "app/core/hub/scale_link.h"
#include "app/core/streams/scale_stream.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/invoice_controller.h"
#include "shared/core/detach.h"

namespace vn {

bool InvoiceController::onGetWeight(
    QPointer<QWidget> context, QPointer<QObject> sale, OrderScreenInputs *inputs)
{
    if (scaleLink().requestWeight(sale)) {
        if (inputs)
            inputs->setWeighingSale(sale);
        return true;
    }
    detach(kShowOverlaySnackBar(context, QStringLiteral("Nenhuma balanca conectada")));
    return false;
}

void InvoiceController::onEndWeighing(const QObject *sale, OrderScreenInputs *inputs)
{
    scaleLink().endWeighing(sale);
    if (inputs && inputs->weighingSale() == sale)
        inputs->setWeighingSale(nullptr);
}

void InvoiceController::followScale(OrderScreenInputs &inputs, QObject *context)
{
    // The link sends the weights to the one sale that asked; a screen takes those of its own sale.
    QPointer<OrderScreenInputs> screen(&inputs);
    QObject::connect(&scaleStream(), &ScaleStream::stream, context,
        [screen](const QObject *sale, const QString &amountText) {
            if (screen && sale && sale == screen->weighingSale())
                screen->amount().setText(amountText);
        });
}

} // namespace vn
