/*
 * Shows the details of one order item as labelled texts under a picture. The texts are built once,
 * in the constructor, from the item and the two optional people, and do not change afterwards.
 * Only the picture does: a placeholder is shown at once, and a detached task replaces it if an
 * image route is found while the widget still exists.
 */
#include "app/modules/invoice/components/product_details_content.h"

#include "app/core/text/formats.h"
#include "app/data/image_repository.h"
#include "app/global_widgets/app_image_widget.h"
#include "app/global_widgets/app_text_with_label.h"
#include "app/modules/invoice/components/item_texts.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kImageSize = 150;

QString idOrNotAvailable(std::optional<qint64> id)
{
    return id ? QString::number(*id) : QStringLiteral("N/A");
}

// The id and the user name fall back separately: id 7 without a known person gives "7 - N/A", and
// with neither the text is "N/A - N/A".
QString whoText(std::optional<qint64> id, const std::optional<Pessoa> &person)
{
    return idOrNotAvailable(id) + QStringLiteral(" - ")
        + (person && person->usuario ? *person->usuario : QStringLiteral("N/A"));
}

// A missing value is passed on as none, leaving its display to the label widget, unlike the texts
// above that spell out "N/A".
AppTextWithLabel *labelled(const QString &label, std::optional<QString> value, QWidget *parent,
    std::optional<QColor> valueColor = std::nullopt)
{
    AppTextWithLabel::Params params;
    params.data = { label, std::move(value) };
    params.valueColor = valueColor;
    return new AppTextWithLabel(params, parent);
}

// The widget may be destroyed while the route is being fetched, so it is held by a guarded pointer
// and checked again after the wait. The parameters are taken by value because they must live in
// the coroutine across that wait.
QCoro::Task<void> loadImage(QPointer<ProductDetailsContent> content, qint64 productId,
    std::function<void(std::optional<QString>)> show)
{
    std::optional<QString> route;
    try {
        route = co_await ImageRepository::getImageRouteByProductId(productId);
    } catch (...) {
        // The failure ends here, since the task is detached and has no caller waiting to handle an
        // exception.
        route.reset(); // the placeholder stays
    }
    if (content)
        show(route);
}

} // namespace

ProductDetailsContent::ProductDetailsContent(OrcamentoItem item, std::optional<Pessoa> insertedBy,
    std::optional<Pessoa> cancelledBy, QWidget *parent)
    : QWidget(parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("ProductDetailsContent"));
    // Read from m_item, as the parameter was moved from in the initialiser list.
    const QString unit = unitName(m_item.unidadeId);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);

    auto *imageHolder = new QWidget(this);
    // The fixed size keeps the rows below from shifting when the placeholder is replaced.
    imageHolder->setFixedSize(kImageSize, kImageSize);
    m_imageBox = new QVBoxLayout(imageHolder);
    m_imageBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(imageHolder, 0, Qt::AlignHCenter);
    showImage(std::nullopt);
    if (m_item.produtoId) {
        QPointer<ProductDetailsContent> self(this);
        // The task is not awaited, so the rows are built without waiting for the picture. An empty
        // route is ignored here, which keeps the placeholder.
        detach(loadImage(this, *m_item.produtoId, [self](std::optional<QString> route) {
            if (self && route)
                self->showImage(route);
        }));
    }

    column->addWidget(
        labelled(QStringLiteral("Produto ID ") + idOrNotAvailable(m_item.produtoId) + u':',
            m_item.descricao, this));
    column->addWidget(
        labelled(QStringLiteral("Inserido Por:"), whoText(m_item.funcionarioId, insertedBy), this));
    // A missing flag counts as not cancelled, and the row is then left out altogether.
    if (m_item.cancelado.value_or(false))
        column->addWidget(labelled(QStringLiteral("Cancelado Por:"),
            whoText(m_item.funcionarioCancelamentoId, cancelledBy), this,
            currentTheme().colors.itemAlert));

    auto *values = new QHBoxLayout;
    values->addWidget(
        labelled(QStringLiteral("Valor unitário:"), formatMoney(m_item.valorUnitario), this));
    values->addStretch();
    // Stays none when the item has no quantity, so that a unit is not shown without a number.
    std::optional<QString> quantity;
    if (m_item.quantidade)
        quantity = plainDecimalText(*m_item.quantidade) + u' ' + unit;
    values->addWidget(labelled(QStringLiteral("QTD atual:"), quantity, this));
    values->addStretch();
    values->addWidget(labelled(QStringLiteral("Total:"), formatMoney(m_item.valorLiquido), this));
    column->addLayout(values);

    auto *printed = new QHBoxLayout;
    // A missing flag counts as not printed, which shows "Não" in the alert colour.
    const bool wasPrinted = m_item.impresso.value_or(false);
    printed->addWidget(labelled(QStringLiteral("Impresso:"),
        wasPrinted ? QStringLiteral("Sim") : QStringLiteral("Não"), this,
        wasPrinted ? std::nullopt : std::optional<QColor>(currentTheme().colors.itemAlert)));
    printed->addStretch();
    std::optional<QString> when;
    // One of the two is enough for the row to have a value; the absent half is formatted from an
    // empty string. With neither, the value is none.
    if (m_item.hora || m_item.data)
        when = StringFormater::toHour(m_item.hora.value_or(QString())) + QStringLiteral(" - ")
            + StringFormater::toDate(m_item.data.value_or(QString()));
    printed->addWidget(labelled(QStringLiteral("Inserido em:"), when, this));
    column->addLayout(printed);

    // The row depends only on the transferred quantity being present, so even a zero shows it. A
    // missing source order appears as "N/A" in the sentence.
    if (m_item.qtdeTransferido) {
        column->addWidget(labelled(QStringLiteral("Item transferido:"),
            plainDecimalText(*m_item.qtdeTransferido) + u' ' + unit
                + QStringLiteral(" tranferidos(as) do orçamento N° ")
                + idOrNotAvailable(m_item.orcamentoOrigemId),
            this));
    }
    column->addStretch();
}

void ProductDetailsContent::showImage(std::optional<QString> route)
{
    // The old picture is deleted on a later turn of the event loop, so until then it is still a
    // child of the holder beside its replacement.
    if (m_image)
        m_image->deleteLater();
    m_image = new AppImageWidget(std::move(route), BoxFit::Cover, m_imageBox->parentWidget());
    m_imageBox->addWidget(m_image);
}

QStringList ProductDetailsContent::texts() const
{
    QStringList out;
    // Children are found in the order they were created, so the constructor has to create the rows
    // in the order they are shown for this list to match the screen. Labels and values alternate
    // in the result.
    for (const auto *pair : findChildren<AppTextWithLabel *>())
        out << pair->labelAtom()->text() << pair->valueAtom()->text();
    return out;
}

} // namespace vn
