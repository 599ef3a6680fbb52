/*
 * Builds a plain column with a titled bar and one button, whose tap runs a sample record through
 * Empresa and back to JSON. TestPage only wraps that screen in a layout without margins. No state
 * is kept between taps.
 */
#include "app/modules/test/test_page.h"

#include "app/global_widgets/app_button.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/models/empresa.h"

#include <QDebug>
#include <QVBoxLayout>

namespace vn {

GridViewTestScreen::GridViewTestScreen(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 12);
    barLayout->addWidget(new AppTextAtom({ .text = QStringLiteral("GridView com Colunas Dinâmicas"),
                                             .style = currentTheme().textTheme.titleLarge,
                                             .textAlign = Qt::AlignLeft },
        bar));
    column->addWidget(bar);
    // The handler is a static function, so the button needs no pointer to this screen.
    auto *button = new AppButton({ .onTap = &GridViewTestScreen::readSampleCompany }, this);
    // The left alignment keeps the button at its own width instead of stretching it across the
    // column.
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addStretch(1);
}

void GridViewTestScreen::readSampleCompany()
{
    const vn::Json sample = vn::Json::parse(
        R"({"id": 1, "nomeFantasia": "EMPRESA TESTE", "razaoSocial": "EMPRESA TESTE LTDA"})");
    const Empresa company = Empresa::fromJson(sample);
    // The text is written from the parsed company and not from the sample, so it shows what
    // survives fromJson and toJson. Without noquote, QDebug would put the text in quotes and
    // escape those inside it.
    qDebug().noquote() << QStringLiteral("[]>>") + QString::fromStdString(company.toJson().dump());
}

TestPage::TestPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TestPage"));
    setWindowTitle(QStringLiteral("TestPage"));
    markAsPage(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new GridViewTestScreen(this));
}

} // namespace vn
