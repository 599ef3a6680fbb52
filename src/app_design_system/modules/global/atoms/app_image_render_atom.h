#pragma once

#include "app_design_system/tokens/gen/asset_gen_image.h"

#include <QWidget>

#include <optional>

namespace vn {

// A raster asset fitted into the widget by `fit` (scaled down to fit and centred when absent). Its
// size hint is the picture's own size.
class AppImageRenderAtom : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        AssetGenImage image;
        std::optional<vn::BoxFit> fit {};
    };

    explicit AppImageRenderAtom(Params params, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Params m_params;
};

} // namespace vn
