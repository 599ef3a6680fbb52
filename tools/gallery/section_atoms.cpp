// The basic atoms: texts, text fields, elevated buttons, boxes, dividers, images and keypad keys.
#include "gallery.h"

#include "app_design_system/modules/configuration/atoms/app_default_configuration_container.h"
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_image_render_atom.h"
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QVBoxLayout>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::gallery::focused;
using vn::gallery::samples;
using vn::gallery::sized;

namespace {

// Stacks rows of samples 16 apart in the order given. The layout makes each row a child of the
// returned box, so the caller has only the box to look after.
QWidget *column(const QList<QWidget *> &rows)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget *row : rows)
        layout->addWidget(row);
    return box;
}

// Builds a text field of the common width 220. The text goes in through the field's controller
// after construction, and leaving it out sets an empty text, which is how the samples showing only
// a label or a hint are made.
AppTextfieldAtom *field(AppTextfieldAtom::Params params, const QString &text = {})
{
    auto *f = new AppTextfieldAtom(std::move(params));
    f->controller()->setText(text);
    f->setFixedWidth(220);
    return f;
}

// Supplies an empty handler when the parameters carry none, so that samples built here count as
// having an action. The "sem onPressed" sample in buttons() therefore bypasses this helper and
// calls the constructor itself.
AppElevatedButtonAtom *button(AppElevatedButtonAtom::Params params)
{
    if (!params.onPressed)
        params.onPressed = [] {
        };
    return new AppElevatedButtonAtom(std::move(params));
}

QWidget *texts()
{
    // Read afresh on each build: the gallery applies a theme and then calls the builder, so the
    // styles belong to the theme being pictured.
    const vn::TextTheme &t = vn::currentTheme().textTheme;
    // The text is much longer than 140 pixels can hold, and the fixed box keeps the row from
    // giving it more. Without the limit it would be shown whole and the sample would show no cut.
    auto *cut = new AppTextAtom(u"Texto longo demais para caber na caixa"_s);
    cut->setFixedSize(140, 22);
    auto *twoLines = new AppTextAtom(
        { .text = u"Quebra em duas linhas no máximo, o resto some"_s, .maxLines = 2 });
    // The width forces the wrapping. With the limit of two lines, what is left of the sentence
    // after the second line has nowhere to go.
    twoLines->setFixedWidth(160);
    return samples({
        { u"padrão (body medium)"_s, new AppTextAtom(u"Mesa 12"_s) },
        { u"title medium"_s,
            new AppTextAtom({ .text = u"Inserir Pagamento"_s, .style = t.titleMedium }) },
        { u"display small"_s,
            new AppTextAtom({ .text = u"R$ 1.234,50"_s, .style = t.displaySmall }) },
        { u"peso 600, 18"_s,
            new AppTextAtom(
                { .text = u"Negrito"_s, .fontWeight = QFont::DemiBold, .fontSize = 18 }) },
        { u"riscado"_s,
            new AppTextAtom(
                { .text = u"R$ 9,90"_s, .decoration = AppTextAtom::Decoration::LineThrough }) },
        { u"cor dada"_s, new AppTextAtom({ .text = u"Cancelado"_s, .color = vn::palette::coral }) },
        { u"reticências"_s, cut },
        { u"maxLines 2"_s, twoLines },
    });
}

QWidget *fields()
{
    using namespace vn::Assets::icons;
    // Built ahead of the list because it needs a call after construction: being disabled is a
    // state of the widget, not one of the parameters used here.
    auto *disabled = field({ .label = u"Desativado"_s }, u"Sem borda"_s);
    disabled->setEnabled(false);
    // Two lines of text with a minimum of two and a maximum of four: the sample sits at the lower
    // limit.
    auto *multi = field({ .label = u"Observação"_s, .minLines = 2, .maxLines = 4 },
        u"Sem cebola\nPonto da carne: mal passado"_s);
    // Entries in braces are evaluated in order, so the focused() calls run one after another and
    // each has the focus to itself. They return pictures, while the other entries are live fields.
    // The password entry combines obscureText with maxLines 4, so the page shows what the atom
    // makes of both at once.
    return column({
        samples({
            { u"rótulo, vazio"_s, field({ .label = u"Nome"_s }) },
            { u"rótulo, com texto"_s, field({ .label = u"Nome"_s }, u"Maria da Silva"_s) },
            { u"com foco"_s, focused(field({ .label = u"Nome"_s }, u"Maria"_s)) },
            { u"dica e ícone"_s, field({ .hint = u"Pesquisar"_s, .prefixIcon = person }) },
            { u"ícone, com foco"_s,
                focused(field({ .hint = u"Pesquisar"_s, .prefixIcon = search })) },
        }),
        samples({
            { u"senha (obscureText)"_s,
                field({ .label = u"Senha"_s, .obscureText = true, .maxLines = 4 }, u"1234"_s) },
            { u"sem borda"_s, field({ .label = u"Sem borda"_s, .hasBorder = false }, u"Texto"_s) },
            { u"preenchido, borda dada"_s,
                field({ .hint = u"Valor"_s,
                          .textAlign = Qt::AlignRight,
                          .fillColor = vn::palette::cloud,
                          .borderColor = vn::palette::coral },
                    u"0,00"_s) },
            { u"keepBorderColorOnFocus"_s,
                focused(
                    field({ .label = u"Quantidade"_s, .keepBorderColorOnFocus = true }, u"2"_s)) },
            { u"desativado"_s, disabled },
            { u"várias linhas"_s, multi },
        }),
    });
}

QWidget *buttons()
{
    // Given to the last button in place of a text. Its colour is set here, on the text itself, not
    // through the button's parameters.
    auto *child = new AppTextAtom({ .text = u"child"_s, .color = vn::palette::coral });
    return samples({
        { u"preenchido"_s, button({ .text = u"Confirmar"_s }) },
        { u"com sufixo"_s, button({ .text = u"Inserir Pagamento"_s, .suffix = u"ENTER"_s }) },
        { u"com foco"_s, focused(button({ .text = u"Confirmar"_s })) },
        { u"sem onPressed"_s, new AppElevatedButtonAtom({ .text = u"Sem ação"_s }) },
        { u"contornado"_s, button({ .text = u"Voltar"_s, .filled = false }) },
        { u"cor e texto dados"_s,
            button({ .text = u"Excluir"_s, .color = vn::palette::coral, .textColor = Qt::white }) },
        { u"child"_s, button({ .child = child, .filled = false }) },
    });
}

QWidget *boxes()
{
    // Dark text: the boxes are light in both themes.
    const auto text = [](const QString &s) {
        return new AppTextAtom({ .text = s, .color = vn::palette::graphite });
    };
    // One sample holding a stack of five dividers. Fixed widths are needed because the stack would
    // otherwise stretch them all to the same width.
    auto *dividers = new QWidget;
    auto *stack = new QVBoxLayout(dividers);
    stack->setContentsMargins(0, 0, 0, 0);
    // 7 and 8 are neighbours, so a change in the pattern over a single pixel at the short end can
    // be seen; 100 and 240 show it at length.
    for (const int width : { 7, 8, 100, 240 }) {
        auto *divider = new AppDashDivider({ .height = 1, .verticalMargin = 3 });
        divider->setFixedWidth(width);
        stack->addWidget(divider);
    }
    // The same width as the longest thin divider above it, so that thickness and colour can be
    // compared directly.
    auto *thick
        = new AppDashDivider({ .height = 3, .verticalMargin = 2, .color = vn::palette::coral });
    thick->setFixedWidth(240);
    stack->addWidget(thick);
    // The "filled false" box is still given coral, so a coral ground in its picture would mean
    // that `filled` is not obeyed. Both images are put in frames by sized(), as they take the room
    // they are offered; the frames, 120×60 and 90×60, are not square, so the effect of the fit can
    // be seen.
    return samples({
        { u"rounded (padrão)"_s,
            new AppRoundedContainer(text(u"branco"_s), { .padding = QMargins(16, 10, 16, 10) }) },
        { u"cor e borda"_s,
            new AppRoundedContainer(text(u"cor"_s),
                { .borderColor = vn::palette::blue,
                    .color = vn::palette::cloud,
                    .padding = QMargins(16, 10, 16, 10) }) },
        { u"filled false"_s,
            new AppRoundedContainer(text(u"sem fundo"_s),
                { .borderColor = vn::palette::slate,
                    .color = vn::palette::coral,
                    .filled = false,
                    .padding = QMargins(16, 10, 16, 10) }) },
        { u"alinhado 120×60"_s,
            new AppRoundedContainer(text(u"↘"_s),
                { .alignment = Qt::AlignRight | Qt::AlignBottom,
                    .color = vn::palette::silver,
                    .height = 60,
                    .padding = QMargins(8, 8, 8, 8),
                    .width = 120 }) },
        { u"campo de ajustes"_s,
            new AppDefaultConfigurationContainer(
                text(u"com padding"_s), { .hasPadding = true, .width = 160 }) },
        { u"divisores 7, 8, 100, 240"_s, dividers },
        { u"logo"_s,
            sized(new AppImageRenderAtom({ .image = vn::Assets::icons::vatroLogo }), 120, 60) },
        { u"placeholder, cover"_s,
            sized(new AppImageRenderAtom(
                      { .image = vn::Assets::images::placeholder, .fit = vn::BoxFit::Cover }),
                90, 60) },
    });
}

QWidget *keys()
{
    // Puts a key in a frame of 80×56, since a key has no size of its own here and would otherwise
    // follow the row. The caption doubles as the key's text, so the arrow samples go through the
    // same path as the digits.
    const auto key = [](const QString &caption) {
        return sized(new AppNumberButtonAtom({ .text = caption,
                         .onTap =
                             [] {
                             } }),
            80, 56);
    };
    // Kept in a variable because focused() needs it twice: inside the frame that is pictured and
    // as the widget that takes the focus. Without the second argument the frame would be asked to
    // hold the focus in place of the key.
    auto *five = new AppNumberButtonAtom({ .text = u"5"_s, .onTap = [] {
                                          } });
    return samples({
        { u"7"_s, key(u"7"_s) },
        { u"00"_s, key(u"00"_s) },
        { u"←"_s, key(u"←"_s) },
        { u"↵"_s, key(u"↵"_s) },
        { u"com foco"_s, focused(sized(five, 80, 56), five) },
    });
}

// Nothing refers to these constants again; their constructors do the work before main() starts.
// Only the function is stored then, because a widget may not be created before the QApplication
// exists. The numbers place the sections on the page, and the steps of ten leave room: a section
// with 15 would come between the first two.
const vn::gallery::Registration kTexts(10, u"AppTextAtom"_s, texts);
const vn::gallery::Registration kFields(20, u"AppTextfieldAtom"_s, fields);
const vn::gallery::Registration kButtons(30, u"AppElevatedButtonAtom"_s, buttons);
// One section for four small atoms, since boxes() shows them all in a single row.
const vn::gallery::Registration kBoxes(40,
    u"AppRoundedContainer, AppDefaultConfigurationContainer, AppDashDivider, AppImageRenderAtom"_s,
    boxes);
const vn::gallery::Registration kKeys(50, u"AppNumberButtonAtom"_s, keys);

} // namespace
