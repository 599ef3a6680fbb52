// The controls: check boxes, switches, icon buttons, navigation toggles, tooltips, the keypad and
// the settings card.
#include "gallery.h"

#include "app_design_system/modules/configuration/molecules/app_configuration_card.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_checkbox_button.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/modules/global/molecules/app_switcher_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/modules/global/molecules/app_text_switcher_atom.h"
#include "app_design_system/modules/global/molecules/app_tooltip_atom.h"
#include "app_design_system/modules/global/molecules/badge_listenable.h"
#include "app_design_system/modules/global/molecules/slide_switch.h"
#include "app_design_system/modules/global/molecules/toggle_button_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace vn;

using namespace Qt::StringLiterals;
using namespace vn::Assets::icons;
using vn::gallery::focused;
using vn::gallery::samples;
using vn::gallery::sized;

namespace {

// One empty handler for the samples in this file, so that they have an action to call and a click
// on them changes nothing outside the widget.
const auto kNoop = [] {
};

QWidget *checkboxes()
{
    // SpaceBetween only shows when there is room to spare, so this box is fixed at 220, wider than
    // its short label and icon need.
    auto *wide = new AppCheckboxButton({ .label = u"Dinheiro"_s,
        .isSelected = true,
        .onTap = kNoop,
        .icon = money,
        .iconHeight = 20,
        .iconWidth = 20,
        .mainAxisAlignment = vn::MainAxisAlignment::SpaceBetween });
    wide->setFixedWidth(220);
    // focused() takes this widget over and deletes it once the picture is made, so it must not be
    // used for a second sample.
    auto *focusable = new AppCheckboxButton({ .label = u"Pix"_s, .onTap = kNoop });
    return samples({
        { u"desmarcado"_s, new AppCheckboxButton({ .label = u"Cartão"_s, .onTap = kNoop }) },
        { u"marcado"_s,
            new AppCheckboxButton({ .label = u"Cartão"_s, .isSelected = true, .onTap = kNoop }) },
        { u"ícone, spaceBetween"_s, wide },
        { u"hideCheck"_s,
            new AppCheckboxButton({ .label = u"Sem marca"_s, .onTap = kNoop, .hideCheck = true }) },
        { u"fundo e estilo dados"_s,
            new AppCheckboxButton({ .label = u"Outro"_s,
                .isSelected = true,
                .onTap = kNoop,
                .backgroundColor = vn::palette::silver,
                .textStyle = vn::currentTheme().textTheme.labelLarge,
                .padding = QMargins(10, 6, 10, 6) }) },
        { u"com foco"_s, focused(focusable) },
    });
}

QWidget *switches()
{
    // Left at its default value, for comparison with the last sample, which has the same labels
    // and `value` set to true.
    auto *track
        = new AppTextSwitcherAtom({ .leftLabel = u"Histórico"_s, .rightLabel = u"Atual"_s });
    return samples({
        { u"desligado"_s, new AppSwitcherAtom({ .label = u"Tema"_s, .icon = sun }) },
        { u"ligado"_s, new AppSwitcherAtom({ .label = u"Tema"_s, .icon = moon, .value = true }) },
        { u"switch com foco"_s,
            [] {
                // The switch is needed twice, as the sample and as the source of the control
                // inside it, so a lambda called on the spot builds it first.
                auto *s = new AppSwitcherAtom({ .label = u"Tema"_s, .icon = sun });
                // The focus goes to the inner control, while the picture covers the whole sample
                // with label and icon.
                return focused(s, s->switchControl());
            }() },
        { u"duas opções: esquerda"_s, track },
        { u"duas opções: direita"_s,
            new AppTextSwitcherAtom(
                { .leftLabel = u"Histórico"_s, .rightLabel = u"Atual"_s, .value = true }) },
    });
}

QWidget *iconButtons()
{
    // With `expand` the button takes the width it is offered, so it is shown in a frame of 160×34
    // further down; loose in the row it would have no set width to fill.
    auto *expand = new AppTextButtonIconAtom(
        { .label = u"Cadastrar novo cliente"_s, .expand = true, .onTap = kNoop });
    return samples({
        { u"contornado"_s,
            new AppTextButtonIconAtom({ .label = u"Configurações"_s,
                .leadingIcon = settings,
                .trailingIcon = dropdown,
                .onTap = kNoop }) },
        { u"preenchido, sublabel"_s,
            new AppTextButtonIconAtom({ .label = u"Imprimir"_s,
                .sublabel = u"F5"_s,
                .filled = true,
                .leadingIcon = printer,
                .onTap = kNoop }) },
        { u"com foco"_s,
            focused(new AppTextButtonIconAtom(
                { .label = u"Cancelar"_s, .sublabel = u"ESC"_s, .onTap = kNoop })) },
        { u"cores dadas"_s,
            new AppTextButtonIconAtom({ .label = u"Excluir"_s,
                .filled = true,
                .color = vn::palette::coral,
                .textColor = Qt::white,
                .leadingIcon = trash,
                .onTap = kNoop }) },
        { u"expand em 160"_s, sized(expand, 160, 34) },
    });
}

QWidget *toggles()
{
    // The toggles are given the addresses of these badges, so the badges have to outlive them.
    // Being static, they are created on the first build and serve the builds for both themes.
    // `three` is shared by two toggles, so changing it would concern both.
    static vn::SettableBadge none;
    static vn::SettableBadge three(u"3"_s);
    static vn::SettableBadge many(u"128"_s);
    // Two cases look alike but differ: "badge sem texto" passes a badge that has no text, while
    // "sem badge" passes no badge at all.
    return samples({
        { u"normal"_s,
            new ToggleButtonAtom({ .label = u"Mesas"_s, .icon = tables, .onTap = kNoop }) },
        { u"selecionado"_s,
            new ToggleButtonAtom({ .selected = true,
                .label = u"Mesas"_s,
                .icon = tables,
                .onTap = kNoop,
                .badge = &three }) },
        { u"badge 3"_s,
            new ToggleButtonAtom(
                { .label = u"Comandas"_s, .icon = cards, .onTap = kNoop, .badge = &three }) },
        { u"badge 128"_s,
            new ToggleButtonAtom(
                { .label = u"Comandas"_s, .icon = cards, .onTap = kNoop, .badge = &many }) },
        { u"badge sem texto"_s,
            new ToggleButtonAtom(
                { .label = u"Mesas"_s, .icon = tables, .onTap = kNoop, .badge = &none }) },
        { u"sem badge"_s,
            new ToggleButtonAtom({ .label = u"Balcão"_s, .icon = checkout, .onTap = kNoop }) },
        { u"com foco"_s,
            focused(
                new ToggleButtonAtom({ .label = u"Balcão"_s, .icon = checkout, .onTap = kNoop })) },
    });
}

// The bubble is floating content: the gallery draws one beside its button.
QWidget *tooltip()
{
    auto *holder = new QWidget;
    // The holder has no layout, so it has no size hint from its children and would get no room in
    // the row. The fixed size reserves space for the button and for the bubble above it.
    holder->setFixedSize(340, 110);
    auto *tip = new AppTooltipAtom(
        { .child = new AppElevatedButtonAtom({ .onPressed = kNoop, .text = u"Cliente"_s }),
            .message = u"Cliente Sem Cadastro"_s },
        holder);
    // No layout sizes the children here. The button needs its final width now, because the
    // bubble's position is worked out from it.
    tip->adjustSize();
    tip->move(40, 60);
    auto *bubble = new vn::TooltipBubble(u"Cliente Sem Cadastro"_s, holder);
    bubble->adjustSize();
    const int m = vn::TooltipBubble::margin();
    // Puts the bubble's visible corner 80 left of the button's centre and 40 above its top; the
    // widget's own margin is taken off as well because it surrounds the bubble. With a button 100
    // wide and a margin of 10, x is 40 + 50 - 80 - 10 = 0 and y is 60 - 40 - 10 = 10. A button
    // narrower than 80 would push the visible edge past the holder's left side, where it is
    // clipped.
    bubble->move(40 + tip->width() / 2 - 80 - m, 60 - 40 - m);
    return samples({ { u"bolha (80 à esquerda do centro, 40 acima)"_s, holder } });
}

QWidget *keypads()
{
    // Static because the widgets receive their addresses and must not outlive them. The starting
    // text is set on the first build only; the second theme shows the same text as long as nothing
    // has edited it in between.
    static vn::TextEditingController plain(u"12"_s);
    static vn::TextEditingController full(u"0,00"_s);
    auto *field = new AppTextfieldAtom({ .controller = &plain, .label = u"Número"_s });
    field->setFixedWidth(260);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(field);
    // Works on the same controller as the field above, so what the keys enter is what the field
    // shows. The frame repeats the field's width of 260 to line the two up.
    layout->addWidget(sized(new AppKeyboard({ .controller = &plain }), 260, 240));
    // The second keypad has both optional keys and a controller of its own, so it stays
    // independent of the first.
    return samples({
        { u"teclado com campo"_s, column },
        { u"00 e ↵"_s,
            sized(new AppKeyboard(
                      { .controller = &full, .showDoubleZeroKey = true, .showEnterKey = true }),
                320, 240) },
    });
}

QWidget *cards()
{
    auto *card = new AppConfigurationCard({ .title = u"Geral"_s, .icon = general });
    // The length of the label decides which boxes are ticked, which gives a fixed mix without a
    // list of states: "Emitir NFC-e" has 12 characters and is ticked, "Agrupar itens" has 13 and
    // is not. Three of the five come out ticked.
    for (const QString &label : { u"Imprimir comanda"_s, u"Emitir NFC-e"_s, u"Taxa de serviço"_s,
             u"Mostrar imagens dos produtos"_s, u"Agrupar itens"_s })
        card->addChild(new AppCheckboxButton(
            { .label = label, .isSelected = label.size() % 2 == 0, .onTap = kNoop }));
    card->addChild(new AppSwitcherAtom({ .label = u"Tema"_s, .icon = sun }));
    // A width the card is offered, as a page column would (its height follows its width).
    card->setMaximumWidth(620);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Card and empty space share the row equally until the card reaches its maximum. On a page of
    // 1400 with margins of 32, 1336 remain; half of that is 668, so the card stops at 620 and the
    // space takes the rest.
    layout->addWidget(card, 1);
    layout->addStretch(1);
    return row;
}

// These numbers continue after the 10 to 50 of the basic atoms, so the controls follow them on the
// page whichever file is initialised first. Only the functions are stored at this point; the
// static badges and controllers inside them are created when a section is first built, after the
// application exists.
const vn::gallery::Registration kCheckboxes(110, u"AppCheckboxButton"_s, checkboxes);
const vn::gallery::Registration kSwitches(120, u"AppSwitcherAtom, AppTextSwitcherAtom"_s, switches);
const vn::gallery::Registration kIconButtons(130, u"AppTextButtonIconAtom"_s, iconButtons);
const vn::gallery::Registration kToggles(140, u"ToggleButtonAtom"_s, toggles);
const vn::gallery::Registration kTooltip(150, u"AppTooltipAtom"_s, tooltip);
const vn::gallery::Registration kKeypads(160, u"AppKeyboard"_s, keypads);
const vn::gallery::Registration kCards(170, u"AppConfigurationCard"_s, cards);

} // namespace
