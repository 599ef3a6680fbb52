#pragma once

#include <QColor>

#include <array>

namespace vn {

// The colour values of the design system. Each theme resolves them into roles (ThemeColors).
namespace palette {

// NOLINTBEGIN(readability-identifier-naming): the palette's colour names, read as tokens

// 0xRRGGBB, or 0xAARRGGBB where the alpha is not full.
constexpr QColor rgb(quint32 argb)
{
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF),
        argb > 0xFFFFFF ? int(argb >> 24) : 0xFF);
}

inline constexpr QColor mist = rgb(0xF2F2F2); // light: page, tooltip bubble
inline constexpr QColor charcoal = rgb(0x363636); // dark: page, segment track, filled button text
inline constexpr QColor blue = rgb(0x2373C5); // light: primary, check-box dot
inline constexpr QColor white = rgb(0xFFFFFF); // light: surfaces, on primary; dark: primary, text
inline constexpr QColor black = rgb(0x000000); // light: default text; dark: text on primary
inline constexpr QColor ink = rgb(0x1A1A1A); // dark: drawer, keypad, inner boxes, bubble, dot
inline constexpr QColor cloud = rgb(0xECECEC); // light: settings boxes; dark: check-box text
inline constexpr QColor graphite = rgb(0x292929); // dark: settings boxes; light: check-box text
inline constexpr QColor silver = rgb(0xD9D9D9); // check disc, card divider; light: track, border
inline constexpr QColor slate = rgb(0x7F7F7F); // unhighlighted segment text; dark: border
inline constexpr QColor coral = rgb(0xF34D4D); // badge background
inline constexpr QColor mistGrey = rgb(0xC8C8C8); // start-up message page: its detail line
inline constexpr QColor fieldGrey = rgb(0x9E9E9E); // text-field outline when none is given
inline constexpr QColor shadow = rgb(0x42000000); // tooltip bubble shadow (black at 26 %)
inline constexpr QColor clear = QColor(0, 0, 0, 0); // nothing painted

inline constexpr QColor scarlet = rgb(0xFC2E2E); // closing and cancelling actions, change due
inline constexpr QColor amber = rgb(0xFFA115); // "CANCELAR" of warnings, amount due, chosen group
inline constexpr QColor orange = rgb(0xFF9800); // keyboard choice in lists, pending records
inline constexpr QColor tomato = rgb(0xF44336); // error lines, clear marks, over quantity
inline constexpr QColor crimson = rgb(0xE53935); // item removal, cancelled items
inline constexpr QColor red = rgb(0xFF0000); // invalid settings
inline constexpr QColor redAccent = rgb(0xFF5252); // overlay message
inline constexpr QColor errorRed = rgb(0xD32F2F); // text-field error line
inline constexpr QColor green = rgb(0x61C554); // free table
inline constexpr QColor azure = rgb(0x1086FF); // table in closing
inline constexpr QColor sky = rgb(0x37DAFE); // billed table
inline constexpr QColor forest = rgb(0x2D6A4F); // billing action, success snackbar
inline constexpr QColor leaf = rgb(0x4CAF50); // overlay success message
inline constexpr QColor navy = rgb(0x1E2A4A); // table tile body
inline constexpr QColor deepBlue = rgb(0x0D2C54); // light: pending item total
inline constexpr QColor paleBlue = rgb(0x8FB8E8); // dark: pending item total
inline constexpr QColor sapphire = rgb(0x1B5C9E); // pressed notice button
inline constexpr QColor gold = rgb(0xFFC107); // "remaining" quick payment icon
inline constexpr QColor ash = rgb(0x8C8C8C); // quick payment button outline
inline constexpr QColor pewter = rgb(0x878787); // additional price; light: dialog message
inline constexpr QColor pearl = rgb(0xE4E4E4); // light: item card border
inline constexpr QColor snow = rgb(0xF5F5F5); // light: customer dialog
inline constexpr QColor paper = rgb(0xF6F6F6); // text of the plain button
inline constexpr QColor onyx = rgb(0x262626); // dark: item cards, history dialog
inline constexpr QColor smoke = rgb(0x424242); // dark: plain dialog panel
inline constexpr QColor nearBlack = rgb(0x212121); // light: fiscal note information text
inline constexpr QColor dusk = rgb(0x323232); // plain snackbar
inline constexpr QColor indigo = rgb(0x393C63); // fill of the plain button
inline constexpr QColor cream = rgb(0xFFF3E0); // emergency confirmation
inline constexpr QColor wine = rgb(0xC72C41); // failure snackbar
inline constexpr QColor apricot = rgb(0xFCA652); // warning snackbar
inline constexpr QColor steel = rgb(0x3282B8); // help snackbar
inline constexpr QColor authorisedGreen = rgb(0x2E7D32); // authorised fiscal note icon
inline constexpr QColor rust = rgb(0xA13900); // fiscal note status box other than authorised
inline constexpr QColor burntOrange = rgb(0xE65100); // fiscal note warning icon
inline constexpr QColor authorisedVeil = rgb(0x382E7D32); // authorised status box
inline constexpr QColor barrier = rgb(0x8A000000); // modal barrier (black at 54 %)
inline constexpr QColor spinnerBarrier = rgb(0x81000000); // barrier behind the loading spinner
inline constexpr QColor markGround = rgb(0xE01A1A1A); // ground of the join marks
inline constexpr QColor tileShadow = rgb(0x46000000); // table tile shadow
inline constexpr QColor listShadow = rgb(0x0A000000); // one ring of a drop-down list's shadow
inline constexpr QColor whiteVeil = rgb(0x28FFFFFF); // bubble behind a snackbar icon

// Product group tiles: a group takes the colour at the sum of its text's code units modulo 14.
inline constexpr std::array<QColor, 14> groupTiles {
    rgb(0xD9B967),
    rgb(0x5C487C),
    rgb(0x4C8E7C),
    rgb(0x7F7F7F),
    rgb(0x325B83),
    rgb(0x776492),
    rgb(0x5BAE94),
    rgb(0xA0A0A0),
    rgb(0x3F729F),
    rgb(0xB39353),
    rgb(0x493B66),
    rgb(0x3A6E65),
    rgb(0x666666),
    rgb(0x26466B),
};

// NOLINTEND(readability-identifier-naming)

} // namespace palette

// The colour of every role the design-system elements and the application's screens paint, for
// one brightness.
struct ThemeColors
{
    QColor pageBackground;
    QColor primary; // filled buttons, selected toggle, focused field border, text cursor
    QColor onPrimary; // text and icons on primary (selected toggle, filled icon button)
    QColor text; // default text and icon tint
    QColor filledButtonText; // caption of a filled elevated button
    QColor drawerBackground;
    QColor surface; // keypad, inner box of a settings card
    QColor containerFill; // default fill of a rounded container
    QColor settingsBox; // settings card, settings field box, check-box button background
    QColor checkboxText;
    QColor checkboxDot; // dot of a check-box button that is on
    QColor checkDisc; // disc of a check mark that is on
    QColor uncheckedDisc; // disc of a check mark that is off
    QColor uncheckedRing; // ring around the disc of a check mark that is off
    QColor cardDivider; // dashed divider of a settings card
    QColor outlinedBorder; // border of an outlined icon button
    QColor switchTrack; // track of the two-segment switch
    QColor segmentHighlight; // highlighted segment
    QColor segmentHighlightText;
    QColor segmentText; // text of an unhighlighted segment
    QColor tooltipBubble;
    QColor tooltipShadow;
    QColor badgeBackground;
    QColor badgeText;
    QColor fieldBorder; // text-field outline when none is given

    // Actions and alerts
    QColor danger; // actions that close, cancel or discard; the "Erro" button; payment removal
    QColor warning; // cautious actions ("CANCELAR", "COPIAR ERRO"); the notice page's icon
    QColor error; // error lines, clear marks in fields, a quantity over its limit, "Desconectar"
    QColor itemAlert; // item removal, a cancelled item, an item not printed
    QColor invalid; // a settings field's problem, a duplicated hot key, unsaved settings
    QColor fieldError; // error line under a text field
    QColor selection; // outline of the keyboard's choice in lists: products, additionals, people
    QColor muted; // grey borders, secondary text, the neutral "Cancelar" of the settings drawer
    QColor logout; // "Trocar usuário"

    // Checkout
    QColor amountDue; // "Restante"
    QColor changeDue; // "Troco"
    QColor billAction; // "Faturar"
    QColor checkoutPanel; // panel behind the totals and the paid list
    QColor quickPaymentBorder; // outline of the quick payment buttons
    QColor quickRemainIcon; // icon of the "remaining" quick payment button
    QColor emergencyBackground; // confirmation of an emergency close

    // Order screen
    QColor itemCard; // sent and pending item cards
    QColor itemCardBorder;
    QColor itemChip; // quantity chip and "CANCELADO" badge of an item card
    QColor pendingTotal; // total of a pending item
    QColor productTile;
    QColor pendingRecords; // pending records note of a product tile
    QColor additionalPrice;
    QColor chosenGroup; // border of the chosen product group
    QColor groupDivider; // line under the product groups
    QColor panelAction; // cancel button and "Erro" button of the order panel
    std::array<QColor, 14> groupTiles;

    // Tables and cards
    QColor tableOpen;
    QColor tableBusy;
    QColor tableClosing;
    QColor tableClosed;
    QColor tableTile; // body of a table tile
    QColor tableTileShadow;
    QColor joinAction; // join button while joining
    QColor joinMarkGround;

    // Dialogs, lists and messages
    QColor barrier; // modal barrier behind dialogs
    QColor spinnerBarrier; // barrier behind the loading spinner
    QColor dialogBackground; // confirmation dialog
    QColor dialogMessage; // message of a confirmation dialog
    QColor plainDialog; // panel of the error dialog and of the window confirmation
    QColor historyBackground;
    QColor historyClose; // close mark of the history dialog
    QColor cardDialog; // card creation dialog
    QColor customerDialog; // customer registration dialog
    QColor dropdownList; // open list of a drop-down
    QColor dropdownShadow; // one ring of an open list's shadow
    QColor buttonFill; // plain button
    QColor buttonText;
    QColor overlayMessage; // overlay snackbar unless another colour is given
    QColor overlaySuccess;
    QColor overlayShadow; // shadow of the overlay message
    QColor snackbarFailure;
    QColor snackbarWarning;
    QColor snackbarSuccess;
    QColor snackbarHelp;
    QColor snackbarPlain;
    QColor snackbarBubble; // bubble behind a snackbar's icon
    QColor fiscalInfoText; // information rows of the fiscal note dialog
    QColor authorisedBox; // fiscal note status box, authorised
    QColor otherStatusBox; // fiscal note status box, any other status
    QColor authorisedIcon;
    QColor statusWarningIcon;

    // Settings page rail, white in both themes
    QColor railBackground;
    QColor railIcon;
    QColor railSelectedIcon;
    QColor railLabel;
    QColor railDivider;

    // Home page and the second-instance page
    QColor refreshButton;
    QColor noticePage; // second-instance page
    QColor noticeButton;
    QColor noticeButtonPressed;
    QColor noticeButtonText;
    QColor noticeDetail; // start-up message page: the detail under the message
};

inline constexpr ThemeColors kLightColors {
    .pageBackground = palette::mist,
    .primary = palette::blue,
    .onPrimary = palette::white,
    .text = palette::black,
    .filledButtonText = palette::white,
    .drawerBackground = palette::white,
    .surface = palette::white,
    .containerFill = palette::white,
    .settingsBox = palette::cloud,
    .checkboxText = palette::graphite,
    .checkboxDot = palette::blue,
    .checkDisc = palette::silver,
    .uncheckedDisc = palette::silver,
    .uncheckedRing = palette::clear,
    .cardDivider = palette::silver,
    .outlinedBorder = palette::silver,
    .switchTrack = palette::silver,
    .segmentHighlight = palette::white,
    .segmentHighlightText = palette::ink,
    .segmentText = palette::slate,
    .tooltipBubble = palette::mist,
    .tooltipShadow = palette::shadow,
    .badgeBackground = palette::coral,
    .badgeText = palette::white,
    .fieldBorder = palette::fieldGrey,
    .danger = palette::scarlet,
    .warning = palette::amber,
    .error = palette::tomato,
    .itemAlert = palette::crimson,
    .invalid = palette::red,
    .fieldError = palette::errorRed,
    .selection = palette::orange,
    .muted = palette::fieldGrey,
    .logout = palette::orange,
    .amountDue = palette::amber,
    .changeDue = palette::scarlet,
    .billAction = palette::forest,
    .checkoutPanel = palette::mist,
    .quickPaymentBorder = palette::ash,
    .quickRemainIcon = palette::gold,
    .emergencyBackground = palette::cream,
    .itemCard = palette::white,
    .itemCardBorder = palette::pearl,
    .itemChip = palette::cloud,
    .pendingTotal = palette::deepBlue,
    .productTile = palette::white,
    .pendingRecords = palette::orange,
    .additionalPrice = palette::pewter,
    .chosenGroup = palette::amber,
    .groupDivider = palette::slate,
    .panelAction = palette::coral,
    .groupTiles = palette::groupTiles,
    .tableOpen = palette::green,
    .tableBusy = palette::coral,
    .tableClosing = palette::azure,
    .tableClosed = palette::sky,
    .tableTile = palette::navy,
    .tableTileShadow = palette::tileShadow,
    .joinAction = palette::coral,
    .joinMarkGround = palette::markGround,
    .barrier = palette::barrier,
    .spinnerBarrier = palette::spinnerBarrier,
    .dialogBackground = palette::mist,
    .dialogMessage = palette::pewter,
    .plainDialog = palette::white,
    .historyBackground = palette::white,
    .historyClose = palette::coral,
    .cardDialog = palette::white,
    .customerDialog = palette::snow,
    .dropdownList = palette::white,
    .dropdownShadow = palette::listShadow,
    .buttonFill = palette::indigo,
    .buttonText = palette::paper,
    .overlayMessage = palette::redAccent,
    .overlaySuccess = palette::leaf,
    .overlayShadow = palette::shadow,
    .snackbarFailure = palette::wine,
    .snackbarWarning = palette::apricot,
    .snackbarSuccess = palette::forest,
    .snackbarHelp = palette::steel,
    .snackbarPlain = palette::dusk,
    .snackbarBubble = palette::whiteVeil,
    .fiscalInfoText = palette::nearBlack,
    .authorisedBox = palette::authorisedVeil,
    .otherStatusBox = palette::rust,
    .authorisedIcon = palette::authorisedGreen,
    .statusWarningIcon = palette::burntOrange,
    .railBackground = palette::white,
    .railIcon = palette::fieldGrey,
    .railSelectedIcon = palette::blue,
    .railLabel = palette::charcoal,
    .railDivider = palette::silver,
    .refreshButton = palette::blue,
    .noticePage = palette::charcoal,
    .noticeButton = palette::blue,
    .noticeButtonPressed = palette::sapphire,
    .noticeButtonText = palette::white,
    .noticeDetail = palette::mistGrey,
};

// The dark theme: the light one with these roles changed.
inline constexpr ThemeColors kDarkColors = [] {
    ThemeColors c = kLightColors;
    c.pageBackground = palette::charcoal;
    c.primary = palette::white;
    c.onPrimary = palette::black;
    c.text = palette::white;
    c.filledButtonText = palette::charcoal;
    c.drawerBackground = palette::ink;
    c.surface = palette::ink;
    c.settingsBox = palette::graphite;
    c.checkboxText = palette::cloud;
    c.checkboxDot = palette::ink;
    // Off, a ring only: a silver disc would read as on beside the silver disc with its dot.
    c.uncheckedDisc = palette::clear;
    c.uncheckedRing = palette::slate;
    c.outlinedBorder = palette::slate;
    c.switchTrack = palette::charcoal;
    c.segmentHighlight = palette::ink;
    c.segmentHighlightText = palette::white;
    c.tooltipBubble = palette::ink;
    c.checkoutPanel = palette::graphite;
    c.itemCard = palette::onyx;
    c.itemCardBorder = palette::charcoal;
    c.itemChip = palette::charcoal;
    c.pendingTotal = palette::paleBlue;
    c.productTile = palette::graphite;
    c.dialogBackground = palette::ink;
    c.dialogMessage = palette::slate;
    c.plainDialog = palette::smoke;
    c.historyBackground = palette::onyx;
    c.historyClose = palette::white;
    c.cardDialog = palette::charcoal;
    c.customerDialog = palette::charcoal;
    c.dropdownList = palette::ink;
    c.fiscalInfoText = palette::white;
    return c;
}();

} // namespace vn
