#pragma once

#include "app_design_system/tokens/gen/asset_gen_image.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QNetworkAccessManager;

namespace vn {

// The network access of product images: one manager for the whole run with a disk cache in the
// application's cache folder ("images"), so a picture seen once is shown again without the network.
QNetworkAccessManager &imageNetwork();

// A product image: from the file at `image` when the image route is a local or network folder
// (GlobalNotifier::isLocalImages), otherwise from the URL `image` through the image cache. Without
// an image, or when it cannot be read or fetched, the placeholder picture covers the box.
class AppImageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AppImageWidget(std::optional<QString> image = {}, std::optional<vn::BoxFit> fit = {},
        QWidget *parent = nullptr);

    enum class State { Loading, Loaded, Placeholder };
    State state() const { return m_state; }
    const QPixmap &picture() const { return m_picture; }

signals:
    void settled(); // the picture or the placeholder is in place

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QCoro::Task<void> fetch(QPointer<AppImageWidget> self, QString url);
    void setPicture(const QPixmap &picture);
    void usePlaceholder();

    std::optional<QString> m_image;
    std::optional<vn::BoxFit> m_fit;
    QPixmap m_picture;
    State m_state = State::Loading;
};

} // namespace vn
