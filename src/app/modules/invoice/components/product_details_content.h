#pragma once

#include "shared/models/orcamento.h"
#include "shared/models/pessoa.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vn {

class AppImageWidget;

// The content of "Dados do item": the product's picture, its id and description, who inserted
// (and cancelled) the item, its values, whether it was printed, when it was inserted and where it
// was transferred from.
class ProductDetailsContent : public QWidget
{
    Q_OBJECT
public:
    ProductDetailsContent(OrcamentoItem item, std::optional<Pessoa> insertedBy,
        std::optional<Pessoa> cancelledBy, QWidget *parent = nullptr);

    AppImageWidget *image() const { return m_image; }
    // Every label and value shown, in order ("Impresso:", "Não", ...).
    QStringList texts() const;

private:
    void showImage(std::optional<QString> route);

    OrcamentoItem m_item;
    QVBoxLayout *m_imageBox = nullptr;
    AppImageWidget *m_image = nullptr;
};

} // namespace vn
