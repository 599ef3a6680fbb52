#pragma once

#include <QColor>

namespace vn {

// The colour values of the design system. Each theme resolves them into roles (ThemeColors).
namespace palette {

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
inline constexpr QColor fieldGrey = rgb(0x9E9E9E); // text-field outline when none is given
inline constexpr QColor shadow = rgb(0x42000000); // tooltip bubble shadow (black at 26 %)
inline constexpr QColor clear = QColor(0, 0, 0, 0); // nothing painted

} // namespace palette

// The colour of every role the design-system elements paint, for one brightness.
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
};

inline constexpr ThemeColors lightColors {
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
};

inline constexpr ThemeColors darkColors {
    .pageBackground = palette::charcoal,
    .primary = palette::white,
    .onPrimary = palette::black,
    .text = palette::white,
    .filledButtonText = palette::charcoal,
    .drawerBackground = palette::ink,
    .surface = palette::ink,
    .containerFill = palette::white,
    .settingsBox = palette::graphite,
    .checkboxText = palette::cloud,
    .checkboxDot = palette::ink,
    .checkDisc = palette::silver,
    // Off, a ring only: a silver disc would read as on beside the silver disc with its dot.
    .uncheckedDisc = palette::clear,
    .uncheckedRing = palette::slate,
    .cardDivider = palette::silver,
    .outlinedBorder = palette::slate,
    .switchTrack = palette::charcoal,
    .segmentHighlight = palette::ink,
    .segmentHighlightText = palette::white,
    .segmentText = palette::slate,
    .tooltipBubble = palette::ink,
    .tooltipShadow = palette::shadow,
    .badgeBackground = palette::coral,
    .badgeText = palette::white,
    .fieldBorder = palette::fieldGrey,
};

} // namespace vn
