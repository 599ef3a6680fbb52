#pragma once

#include "app_design_system/modules/global/atoms/app_rounded_container.h"

namespace vn {

// The box of one field of the settings page: corners of radius 12, background #ECECEC when light
// and #292929 when dark, `width` wide when given. With `hasPadding` the child is inset 10 on the
// left, 13 at the top and 15 on the right.
class AppDefaultConfigurationContainer : public AppRoundedContainer
{
    Q_OBJECT
public:
    struct Params
    {
        bool hasPadding = false;
        std::optional<int> width {};
    };

    explicit AppDefaultConfigurationContainer(
        QWidget *child, Params params, QWidget *parent = nullptr);
};

} // namespace vn
