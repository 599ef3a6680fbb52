#include "app/global_widgets/app_image_widget.h"
#include "shared/core/installation_settings.h"
#include "shared/data/http_client.h"
#include "support/flood_peer.h"
#include "support/hostile_peer.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

using namespace vn;

// Product pictures from a server that misbehaves: each ends on the placeholder, within the
// picture's size limit and the request time-out, while the terminal goes on.
class TestImageLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        vn::imageClient()->cache()->clear();
    }

    void endlessPicture_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("unframed") << false;
        QTest::newRow("chunked") << true;
    }
    void endlessPicture()
    {
        QFETCH(bool, chunked);
        const QByteArray piece(64 * 1024, 'x');
        vn::test::FloodPeer peer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                + QByteArray(chunked ? "Transfer-Encoding: chunked\r\n" : ""),
            chunked ? "10000\r\n" + piece + "\r\n" : piece);
        AppImageWidget image(peer.url(QStringLiteral("/endless-%1.png").arg(chunked)));
        QTRY_COMPARE(image.state(), AppImageWidget::State::Placeholder);
        QTRY_COMPARE(peer.hangUps(), 1);
        // Beyond the limit: the read buffer, and what sits in the loopback's socket buffers.
        QVERIFY2(peer.bodyBytesWritten() < vn::kMaxImageBytes + 32 * 1024 * 1024,
            qPrintable(QString::number(peer.bodyBytesWritten())));
    }

    // A picture that would be read whole (a PNG, padded past the limit after its end) is cut off
    // at the limit, announced or not.
    void pictureLargerThanTheLimit_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("by its length") << true;
        QTest::newRow("as it arrives") << false;
    }
    void pictureLargerThanTheLimit()
    {
        QFETCH(bool, announced);
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray body;
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        QVERIFY(QPixmap().loadFromData(body + QByteArray(1024, '\0')));
        body += QByteArray(int(vn::kMaxImageBytes), '\0');
        vn::test::HostilePeer peer;
        peer.answer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                + (announced ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                             : QByteArray("Connection: close\r\n")),
            body);
        AppImageWidget image(peer.url(QStringLiteral("/large-%1.png").arg(announced)));
        QTRY_COMPARE(image.state(), AppImageWidget::State::Placeholder);
    }

    void pictureNeverAnswered()
    {
        const InstallationSettings before = InstallationSettings::current();
        InstallationSettings shortened = before;
        shortened.requestTimeout = std::chrono::milliseconds(300);
        InstallationSettings::setCurrent(shortened);
        const auto restore = qScopeGuard([&before] { InstallationSettings::setCurrent(before); });

        vn::test::HostilePeer peer;
        peer.answer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000\r\n");
        AppImageWidget image(peer.url(QStringLiteral("/held.png")));
        QTRY_COMPARE(image.state(), AppImageWidget::State::Placeholder);
    }
};

QTEST_MAIN(TestImageLimits)
#include "tst_image_limits.moc"
