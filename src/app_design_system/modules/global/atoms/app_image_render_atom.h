#pragma once

#include "app_design_system/tokens/gen/asset_gen_image.h"

#include <QWidget>

#include <optional>

namespace vn {

// A raster asset fitted into the widget by `fit` (scaled down to fit and centred when absent),
// decoded once for each size it is drawn at. Its size hint is the picture's own size.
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
    mutable std::optional<QSize> m_ownSize;
    // The picture fitted at the size and pixel ratio it was last drawn at.
    QPixmap m_fitted;
    QSize m_fittedSize;
    qreal m_fittedRatio = 0;
};

} // namespace vn
