#pragma once

#include "app_design_system/tokens/gen/asset_gen_image.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace vn {

class HttpClient;

// The largest picture taken: several times a product photo straight from a camera. A larger reply
// is cut off at this size and the placeholder shows.
inline constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;

// The client of product images: one for the run, with the limits and the time-out of every
// request, kMaxImageBytes for a reply, and a disk cache in the application's cache folder
// ("images"), so a picture seen once is shown again without the network.
std::shared_ptr<HttpClient> imageClient();

// The picture at `url`, from the picture cache or through imageClient(); a null picture when it
// cannot be fetched or read.
QCoro::Task<QPixmap> fetchPicture(QString url);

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
