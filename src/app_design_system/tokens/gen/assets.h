/*
 * Names the application's asset files as compile-time constants, so that callers reach a picture
 * through an accessor instead of typing its path. An accessor holds only a view of its path;
 * reading, drawing and caching happen in the methods of SvgGenImage and AssetGenImage, which put
 * ":/" before it. The arrays vectors and rasters list the accessors again by type, so that they
 * can be iterated. A new file therefore needs both an accessor and an entry in the matching array:
 * the compiler does not notice when the entry is left out.
 */
#pragma once

#include "app_design_system/tokens/gen/asset_gen_image.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <array>

// Every asset file the application carries, one constant accessor per file.
namespace vn::Assets {

// NOLINTBEGIN(readability-identifier-naming): the asset names the screens ask for

namespace icons {

// The view points into a string literal, which lives as long as the program, so copies of the
// accessor, such as those in vectors, stay valid. The file read here is ":/assets/icons/add.svg";
// the compiler does not check that it exists.
inline constexpr SvgGenImage add { u"assets/icons/add.svg" };
// Paths are written out, not derived from the accessor names: this file has a hyphen where
// bank_slip.svg has an underscore, so copy the file's exact spelling.
inline constexpr SvgGenImage arrowDown { u"assets/icons/arrow-down.svg" };
inline constexpr SvgGenImage arrowUp { u"assets/icons/arrow-up.svg" };
inline constexpr SvgGenImage bankSlip { u"assets/icons/bank_slip.svg" };
inline constexpr SvgGenImage barCode { u"assets/icons/bar_code.svg" };
inline constexpr SvgGenImage board { u"assets/icons/board.svg" };
inline constexpr SvgGenImage cancel { u"assets/icons/cancel.svg" };
inline constexpr SvgGenImage cards { u"assets/icons/cards.svg" };
inline constexpr SvgGenImage check { u"assets/icons/check.svg" };
inline constexpr SvgGenImage checkout { u"assets/icons/checkout.svg" };
inline constexpr SvgGenImage creditCard { u"assets/icons/credit_card.svg" };
inline constexpr SvgGenImage document { u"assets/icons/document.svg" };
inline constexpr SvgGenImage dollarSign { u"assets/icons/dollar-sign.svg" };
inline constexpr SvgGenImage dropdown { u"assets/icons/dropdown.svg" };
inline constexpr SvgGenImage general { u"assets/icons/general.svg" };
inline constexpr SvgGenImage half { u"assets/icons/half.svg" };
inline constexpr SvgGenImage history { u"assets/icons/history.svg" };
inline constexpr SvgGenImage join { u"assets/icons/join.svg" };
inline constexpr SvgGenImage keys { u"assets/icons/keys.svg" };
inline constexpr SvgGenImage keysFilled { u"assets/icons/keys_filled.svg" };
inline constexpr SvgGenImage lockerClosed { u"assets/icons/locker_closed.svg" };
inline constexpr SvgGenImage lockerOpen { u"assets/icons/locker_open.svg" };
inline constexpr SvgGenImage money { u"assets/icons/money.svg" };
inline constexpr SvgGenImage moon { u"assets/icons/moon.svg" };
inline constexpr SvgGenImage other { u"assets/icons/other.svg" };
inline constexpr SvgGenImage person { u"assets/icons/person.svg" };
inline constexpr SvgGenImage pix { u"assets/icons/pix.svg" };
inline constexpr SvgGenImage printer { u"assets/icons/printer.svg" };
inline constexpr SvgGenImage refresh { u"assets/icons/refresh.svg" };
inline constexpr SvgGenImage search { u"assets/icons/search.svg" };
inline constexpr SvgGenImage settings { u"assets/icons/settings.svg" };
inline constexpr SvgGenImage settingsFilled { u"assets/icons/settings_filled.svg" };
inline constexpr SvgGenImage startup { u"assets/icons/startup.svg" };
inline constexpr SvgGenImage sun { u"assets/icons/sun.svg" };
inline constexpr SvgGenImage swap { u"assets/icons/swap.svg" };
inline constexpr SvgGenImage tables { u"assets/icons/tables.svg" };
inline constexpr SvgGenImage ticket { u"assets/icons/ticket.svg" };
inline constexpr SvgGenImage trash { u"assets/icons/trash.svg" };
inline constexpr SvgGenImage updateShape { u"assets/icons/update_shape.svg" };
inline constexpr SvgGenImage weigth { u"assets/icons/weigth.svg" };
inline constexpr SvgGenImage weigthFilled { u"assets/icons/weigth_filled.svg" };
// A PNG, hence an AssetGenImage, listed in rasters. It cannot join vectors, whose element type is
// deduced from its entries and must be the same for all of them.
inline constexpr AssetGenImage vatroLogo { u"assets/icons/vatro_logo.png" };

// The vector icons, in file-name order.
inline constexpr std::array vectors {
    add,
    arrowDown,
    arrowUp,
    bankSlip,
    barCode,
    board,
    cancel,
    cards,
    check,
    checkout,
    creditCard,
    document,
    dollarSign,
    dropdown,
    general,
    half,
    history,
    join,
    keys,
    keysFilled,
    lockerClosed,
    lockerOpen,
    money,
    moon,
    other,
    person,
    pix,
    printer,
    refresh,
    search,
    settings,
    settingsFilled,
    startup,
    sun,
    swap,
    tables,
    ticket,
    trash,
    updateShape,
    weigth,
    weigthFilled,
};

} // namespace icons

namespace images {

// The suffix picks the decoder: AssetGenImage takes "jpeg" from the path and turns format
// detection off, so the file's content must be in the format its suffix names.
inline constexpr AssetGenImage login1 { u"assets/images/login-1.jpeg" };
inline constexpr AssetGenImage placeholder { u"assets/images/placeholder.png" };
// Loaded by path into the image cache after the first-start configuration.
inline constexpr QStringView lineBackground = u"assets/images/line_background.jpg";

} // namespace images

// The raster images reached through AssetGenImage.
inline constexpr std::array rasters { icons::vatroLogo, images::login1, images::placeholder };

// NOLINTEND(readability-identifier-naming)

} // namespace vn::Assets
