// Adding products to the pending items and taking them out again; removing a sent item.
#include "app/core/enums.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/access_repository.h"
#include "app/data/product_repository.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/addtionals_dialog_content.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/repository/invoice_repository.h"

#include <QApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace vn {

namespace {

const QString kAddTitle = QStringLiteral("Não foi possível adicionar o item");
const QString kCanceledConversion = QStringLiteral("canceled conversion");

QString unitName(const Produto &product)
{
    return fromId<UnidadeEnum>(
        product.unidadeId ? std::optional(int(*product.unidadeId)) : std::nullopt)
        .value_or(QString());
}

// Units sold in fractions, through the price converter.
bool isWeighed(const Produto &product)
{
    const QString unit = unitName(product);
    return unit == u"KG" || unit == u"M";
}

// The pending list follows an add: 300 ms later it glides to its end, easing out over 300 ms.
void scrollPendingListToEnd()
{
    QTimer::singleShot(300, qApp, [] {
        static QPointer<QPropertyAnimation> glide;
        QScrollArea *area = localProductsScrollArea();
        if (!area)
            return;
        QScrollBar *bar = area->verticalScrollBar();
        // A glide still under way gives way to this one, which goes to the end as it is now.
        if (glide)
            glide->stop();
        glide = new QPropertyAnimation(bar, "value", bar);
        glide->setDuration(300);
        glide->setEasingCurve(QEasingCurve::OutCubic);
        glide->setStartValue(bar->value());
        glide->setEndValue(bar->maximum());
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Both reference values of a weighted barcode, when both are above 0.
bool hasReferenceValues(const std::optional<BarcodeProductLookup> &lookup)
{
    return lookup && lookup->quantidadeReferencia && lookup->valorUnitarioReferencia
        && *lookup->quantidadeReferencia > 0 && *lookup->valorUnitarioReferencia > 0;
}

QCoro::Task<void> addToPending(QPointer<QWidget> context, QPointer<OrderScreenInputs> inputs,
    std::optional<Produto> given, std::optional<qint64> productId, std::optional<QString> typedCode)
{
    const std::optional<qint64> code = given && given->id ? given->id : productId;
    if (!code) {
        kDefaultSnackBar(SnackbarKind::Failure, QStringLiteral("Erro ao adicionar produto"),
            QStringLiteral("Nenhum produto foi selecionado"));
        co_return;
    }

    std::optional<Produto> product = given;
    std::optional<BarcodeProductLookup> lookup;
    if (*code <= InvoiceController::kLargestProductId) {
        if (!product)
            product = co_await ProductRepository::getProductById(*code);
    } else {
        // The code as typed: a barcode keeps its leading zeros.
        const QString barcode = typedCode.value_or(QString::number(*code));
        lookup = co_await ProductRepository::getProductByBarCode(barcode);
        if (!product && lookup)
            product = lookup->produto;
    }
    if (!product)
        throw Error(QStringLiteral("snack-Produto não encontrado"));

    AdditionalQuantities additionals;
    const QList<Adicional> offered
        = co_await InvoiceRepository::getItemAddtionals(product->id.value_or(*code));
    if (!offered.isEmpty()) {
        const std::optional<AdditionalQuantities> chosen
            = co_await InvoiceController::onAddAditionals(offered);
        for (const auto &entry : chosen.value_or(AdditionalQuantities {})) {
            if (!entry.second.isZero())
                additionals.append(entry);
        }
    }

    // A weighted barcode carries its quantity and price: no conversion, and the multiplier goes
    // unused, though spent as by every add without the converter.
    const bool referenced = hasReferenceValues(lookup);
    const bool weighed = isWeighed(*product);
    bool converted = false;
    // The screen that asked went meanwhile: its pending items went with it.
    if (!inputs)
        co_return;
    if (weighed && !referenced) {
        const std::optional<QString> quantity
            = co_await InvoiceController::onPriceConversion(context, inputs, *product);
        if (!inputs)
            co_return;
        if (quantity) {
            inputs->amount().setText(*quantity);
            converted = true;
        }
    }

    TextEditingController &amount = inputs->amount();
    Decimal quantity = readTypedNumber(amount.text()).value_or(Decimal());
    if (referenced) {
        product = product->copyWith(*lookup->valorUnitarioReferencia);
        quantity = *lookup->quantidadeReferencia;
    } else if (!converted) {
        quantity = quantity.multiply(inputs->quantityMultiplier());
    }
    if (!converted)
        inputs->quantityMultiplier() = Decimal(1);

    if (quantity <= Decimal()) {
        amount.setText(QStringLiteral("1"));
        throw Error(QStringLiteral("snack-A quantidade informada é inválida"));
    }
    if (!weighed && quantity != quantity.round(0, Rounding::TowardZero)) {
        amount.setText(QStringLiteral("1"));
        throw Error(QStringLiteral("snack-A quantidade informada para a unidade é inválida"));
    }
    localProducts().addProduct(*product, additionals, quantity);
    scrollPendingListToEnd();
}

// The first two words of a description, for the removal question.
QString shortName(const Produto &product)
{
    const QStringList words = product.descricao.value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QStringLiteral("este produto") : words.mid(0, 2).join(u' ');
}

int firstPendingIndex(qint64 productId)
{
    const QList<PendingItem> &list = localProducts().productList();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).product.id == productId)
            return i;
    }
    return -1;
}

} // namespace

QCoro::Task<void> InvoiceController::onAddProduct(QPointer<OrderScreenInputs> inputs,
    QPointer<QWidget> context, std::optional<Produto> product, std::optional<qint64> productId,
    std::optional<QString> typedCode)
{
    std::function<QCoro::Task<void>()> action = [context, inputs, product, productId, typedCode] {
        return addToPending(context, inputs, product, productId, typedCode);
    };
    std::function<void()> done = [inputs] {
        if (inputs)
            inputs->amount().setText(QStringLiteral("1"));
        invoiceProductNotifier().changeProductListTab(true);
    };
    LoadingWrapperOptions options;
    options.titleMessage = kAddTitle;
    QCoro::Task<bool> added
        = loadingWrapper(std::move(action), std::move(options), std::move(done));
    co_await std::move(added);
    if (inputs)
        inputs->searchFocus().requestFocus();
}

QCoro::Task<void> InvoiceController::onRemoveProduct(Produto product)
{
    if (!product.id || firstPendingIndex(*product.id) < 0)
        co_return;
    ConfirmationDialogOptions<bool> options;
    options.message = QStringLiteral("Tem certeza que deseja remover ") + shortName(product);
    options.widthRatio = 2.0 / 3.0;
    options.onConfirm = [] {
        return ConfirmResult<bool>(true);
    };
    QCoro::Task<std::optional<bool>> asked = kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Remover Produto"), std::move(options));
    const std::optional<bool> answer = co_await std::move(asked);
    if (!answer.value_or(false))
        co_return;
    const int index = firstPendingIndex(*product.id);
    if (index < 0)
        co_return;
    invoiceProductNotifier().changeProductListTab(true);
    localProducts().removeProduct(index);
}

// ---- removal of a sent item ----

namespace {

void reloadPanel()
{
    invoiceProductNotifier().changeProductListTab(invoiceProductNotifier().pendingTab());
}

QCoro::Task<void> deleteAndReload(OrcamentoItem item)
{
    co_await InvoiceRepository::deleteItem(item);
    reloadPanel();
}

QCoro::Task<bool> deleteConfirmed(OrcamentoItem item)
{
    co_await deleteAndReload(item);
    co_return true;
}

QCoro::Task<void> removeGuarded(OrcamentoItem item, bool released)
{
    if (released) {
        co_await deleteAndReload(item);
        co_return;
    }
    std::function<QCoro::Task<bool>()> action = [item]() -> QCoro::Task<bool> {
        return deleteConfirmed(item);
    };
    co_await kShowAppAsyncConfirmation<bool>(std::move(action),
        QStringLiteral("Atenção o item ") + item.descricao.value_or(QString())
            + QStringLiteral(" será removido da mesa"),
        QStringLiteral("Remover Item"), 2.0 / 3.0);
}

} // namespace

QCoro::Task<void> InvoiceController::onRemoveItem(OrcamentoItem item)
{
    AccessRepository::Action action = [item](bool released) -> QCoro::Task<void> {
        return removeGuarded(item, released);
    };
    std::exception_ptr failure;
    try {
        co_await AccessRepository::permissionWrapper(std::move(action),
            QStringLiteral("Remover ") + item.descricao.value_or(QString())
                + QStringLiteral(" do orçamento"),
            QStringLiteral("CANCITEMVENDA"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Once more whatever came of it: the list shows what the server holds.
    reloadPanel();
    if (failure)
        co_await routeFailure(failure, {});
}

QCoro::Task<std::optional<QString>> InvoiceController::onPriceConversion(
    QPointer<QWidget> context, QPointer<OrderScreenInputs> inputs, Produto product)
{
    Q_UNUSED(context);
    const BoxValue enabled = co_await Memory1::read(Keys::hasPriceConversion);
    if (!enabled.as<bool>().value_or(true))
        co_return std::nullopt;
    const BoxValue amountFocus = co_await Memory1::read(Keys::hasPriceConversionAmountFocus);
    if (!inputs)
        co_return std::nullopt;
    const std::optional<Decimal> initial = readTypedNumber(inputs->amount().text());
    QCoro::Task<std::optional<PriceConversion>> shown = showPriceConverterDialog(
        *inputs, std::move(product), initial, amountFocus.as<bool>().value_or(true));
    const std::optional<PriceConversion> result = co_await std::move(shown);
    if (!inputs)
        co_return std::nullopt;
    inputs->amount().setText(QStringLiteral("1"));
    if (!result)
        throw Error(kCanceledConversion);
    if (!result->quantity) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Inserção cancelada"),
            QStringLiteral("Houve cancelamento na conversão"), 2);
        throw Error(kCanceledConversion);
    }
    co_return result->quantity;
}

QCoro::Task<std::optional<AdditionalQuantities>> InvoiceController::onAddAditionals(
    QList<Adicional> additionals)
{
    QCoro::Task<std::optional<AdditionalQuantities>> shown
        = showAddtionalsDialog(std::move(additionals));
    co_return co_await std::move(shown);
}

} // namespace vn
