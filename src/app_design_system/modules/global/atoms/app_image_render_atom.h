#pragma once

#include "app_design_system/tokens/gen/asset_gen_image.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace vn {

// A raster asset fitted into the widget by `fit` (scaled down to fit and centred when absent),
// decoded once for each size it is drawn at. Its size hint is the picture's own size.
// Each fit is decoded on a worker thread from the moment the widget is laid out at its size (a fit
// for a size only passed through is dropped unless its decode has begun); the paint takes it,
// waiting for it when it is being made and making it on the spot when its decode has not begun.
// A large picture may be left to the worker wholly (`decodeInBackground`): the
// widget draws nothing until its first fit is ready and, after a resize, the previous fit
// stretched.
class AppImageRenderAtom : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        AssetGenImage image;
        std::optional<vn::BoxFit> fit {};
        bool decodeInBackground = false;
    };

    explicit AppImageRenderAtom(Params params, QWidget *parent = nullptr);
    ~AppImageRenderAtom() override;

    QSize sizeHint() const override;

    // Its last paint drew the picture fitted at the widget's present size.
    bool isDrawn() const { return m_drawn && m_drawnSize == size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    vn::BoxFit fit() const { return m_params.fit.value_or(vn::BoxFit::ScaleDown); }
    // A fit of the picture being decoded on a worker.
    struct Fit;
    // Starts the decode at the widget's size unless that fit is drawn or on its way; a fit on its
    // way for another size is dropped.
    void startFit();
    void abandonFit();
    // The paint's fit when it does not wait for the worker.
    QPixmap fitForPaint(QSize size, qreal ratio);
    // A fit decoded in the background, drawn from the next paint on.
    void takeFit(const std::shared_ptr<Fit> &job);
    // Takes the fit on its way when it is for this size and its worker is done with it; false
    // otherwise.
    bool takeFinishedFit(QSize size, qreal ratio);
    void adopt(std::shared_ptr<Fit> job);

    Params m_params;
    mutable std::optional<QSize> m_ownSize;
    // The picture fitted at the size and pixel ratio it was last drawn at.
    QPixmap m_fitted;
    QSize m_fittedSize;
    qreal m_fittedRatio = 0;
    std::shared_ptr<Fit> m_job;
    bool m_drawn = false;
    QSize m_drawnSize;
};

} // namespace vn
