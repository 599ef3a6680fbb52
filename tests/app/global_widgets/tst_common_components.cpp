/*
 * Checks the shared widgets: buttons, labelled texts, the async builder and its fade-in, the
 * spinner, and the image widget with its placeholder. A new RootWindow is made before every test
 * and destroyed after it, when the light theme is also put back. The builder tests feed it
 * coroutines that answer late, answer at once or throw, and read the label it built through
 * shownText(). A view still fading in carries a graphics effect, so tests wait for the effect to
 * go before they click or compare final colours. Key captions and the local-image switch live in
 * the global notifier, so the tests that set them undo it at their end.
 */
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/app_image_widget.h"
#include "app/global_widgets/app_text_with_label.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "app/global_widgets/snackbar_card.h"
#include "app_design_system/modules/global/atoms/placeholder_picture.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/data/http_client.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/sync_wait.h"
#include "support/widget_probe.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPixmapCache>
#include <QScrollArea>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vn;

using namespace std::chrono_literals;
using vn::test::findByLabel;
using vn::test::RootWindow;

namespace {

// The short sleep makes the result arrive only once the event loop runs, so a test can see the
// builder's loading view first. The value is taken by copy, because it has to live on in the
// coroutine while it is suspended.
template<typename T> QCoro::Task<T> later(T value)
{
    co_await QCoro::sleepFor(10ms);
    co_return value;
}

// Finishes without suspending: a QCoro task starts running when it is called, so the result is
// already there when the builder receives the task.
template<typename T> QCoro::Task<T> now(T value)
{
    co_return value;
}

// Throws after the wait, so the error reaches the builder while it shows its loading view. The
// text is a copy, since the caller's temporary is gone by the time it is used.
QCoro::Task<QStringList> failing(QString text)
{
    co_await QCoro::sleepFor(10ms);
    throw vn::Error(text);
}

// The object name is what lets shownText() pick this label out of whatever else the builder puts
// around it.
QWidget *label(const QString &text)
{
    auto *l = new QLabel(text);
    l->setObjectName(u"built"_qs);
    return l;
}

// Looks for the named label below the current view first. findChild() does not consider the object
// it is called on, so a view that is itself a label is tried second. With no view or no label the
// result is an empty string.
QString shownText(const vn::AsyncBuilderBase &builder)
{
    const auto *l
        = builder.current() ? builder.current()->findChild<QLabel *>(u"built"_qs) : nullptr;
    if (!l)
        l = qobject_cast<const QLabel *>(builder.current());
    return l ? l->text() : QString();
}

// PNG is lossless, so the colour a test reads back from the downloaded picture can be compared
// exactly.
QByteArray png(const QColor &color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts the paints it receives while the view it is in still fades in.
class FadeProbe : public QWidget
{
public:
    explicit FadeProbe(QWidget *view) : m_view(view) { }
    int paintsWhileFading = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A graphics effect on the view is the sign that the fade is still running, so paints
        // after the fade do not count.
        if (m_view && m_view->graphicsEffect())
            ++paintsWhileFading;
    }

private:
    // Becomes null if the view is destroyed, so a paint arriving then does not follow a dangling
    // pointer.
    QPointer<QWidget> m_view;
};

// Numbers the frames of a window and notes the frame of each paint of the widgets it watches.
class FrameLog : public QObject
{
public:
    int frame = 0;
    // A set per widget: two paints of one widget in the same frame count once, and the frames of
    // two widgets can be compared directly.
    QHash<QObject *, QSet<int>> paintedIn;

protected:
    // Must be installed both on the window, whose UpdateRequest events advance the frame number,
    // and on each watched widget, whose Paint events are filed under the current number.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frame;
        else if (event->type() == QEvent::Paint)
            paintedIn[watched].insert(frame);
        // Only observes: returning true would swallow the event, and the window would no longer
        // repaint.
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(Keyboard)

class TestCommonComponents : public QObject
{
    Q_OBJECT
    std::unique_ptr<RootWindow> m_root;

private slots:
    void initTestCase()
    {
        // Test mode redirects the locations QStandardPaths gives out, so it has to be on before
        // the image client is first used and its cache emptied.
        QStandardPaths::setTestModeEnabled(true);
        // A picture kept from an earlier run under the same address would give 0 requests where
        // imagesFromUrlAndCache() expects 1.
        vn::imageClient()->cache()->clear();
    }
    void init() { m_root = std::make_unique<RootWindow>(); }
    void cleanup()
    {
        m_root.reset();
        // Done here and not at the end of the test that switches to the dark theme, because a
        // failed check leaves that test early. The window is destroyed first, so the change does
        // not reach it.
        vn::test::useTheme(appLightTheme());
    }

    void buttonLabels()
    {
        AppButton plain({ .text = u"Confirmar"_qs });
        QCOMPARE(plain.label(), u"Confirmar"_qs);
        QCOMPARE(plain.height(), 38);
        QCOMPARE(plain.color(), QColor(0x39, 0x3C, 0x63));
        // With neither text nor child the button falls back to a caption of its own.
        AppButton empty({});
        QCOMPARE(empty.label(), u"Botão"_qs);
        // A child takes the place of the caption, so label() is empty here and not the fallback
        // "Botão".
        AppButton withChild({ .child = new QLabel(u"filho"_qs), .width = 120 });
        QCOMPARE(withChild.label(), QString());
        QCOMPARE(withChild.sizeHint().width(), 120);
    }

    // The caption gets the key's name as a prefix only when the key map has an entry for the
    // action. With the map empty, as before login, "FECHAR" stands alone.
    void buttonHotKeyCaption_data()
    {
        QTest::addColumn<bool>("keysLoaded");
        QTest::addColumn<Keyboard>("action");
        QTest::addColumn<QString>("label");
        QTest::newRow("exit, default keys") << true << Keyboard::exit << u"ESC - FECHAR"_qs;
        QTest::newRow("exit, before login") << false << Keyboard::exit << u"FECHAR"_qs;
        QTest::newRow("f12") << true << Keyboard::cancelInvoice << u"F12 - FECHAR"_qs;
        QTest::newRow("enter") << true << Keyboard::enter << u"ENT - FECHAR"_qs;
    }

    void buttonHotKeyCaption()
    {
        QFETCH(bool, keysLoaded);
        QFETCH(Keyboard, action);
        QFETCH(QString, label);
        // The button reads this map to form its caption, so it has to be filled before the button
        // is made.
        globalNotifier().keyboardKeys
            = keysLoaded ? GlobalNotifier::keyboardKeysDefault() : QMap<Keyboard, QString>();
        AppButton button({ .keyboard = action, .text = u"FECHAR"_qs });
        QCOMPARE(button.label(), label);
        // The map is global and outlives the test, so it is emptied again for those that follow.
        globalNotifier().keyboardKeys.clear();
    }

    void textWithLabel_data()
    {
        QTest::addColumn<bool>("inlined");
        QTest::addColumn<int>("labelSize");
        QTest::addColumn<int>("labelWeight");
        QTest::newRow("inline") << true << 12 << int(QFont::Bold);
        QTest::newRow("stacked") << false << 12 << int(QFont::Medium);
    }

    void textWithLabel()
    {
        QFETCH(bool, inlined);
        QFETCH(int, labelSize);
        QFETCH(int, labelWeight);
        // An absent value is shown as "N/A" and not as an empty text. The value's size is 14 in
        // both layouts unless valueFontSize is given, as with the 18 below.
        AppTextWithLabel absent({ .data = { u"Troco"_qs, std::nullopt }, .inlined = inlined });
        QCOMPARE(absent.labelAtom()->text(), u"Troco"_qs);
        QCOMPARE(absent.valueAtom()->text(), u"N/A"_qs);
        QCOMPARE(absent.labelAtom()->resolvedFont().pixelSize(), labelSize);
        QCOMPARE(int(absent.labelAtom()->resolvedFont().weight()), labelWeight);
        QCOMPARE(absent.valueAtom()->resolvedFont().pixelSize(), 14);
        AppTextWithLabel given(
            { .data = { u"Total"_qs, u"R$ 10,00"_qs }, .inlined = inlined, .valueFontSize = 18 });
        QCOMPARE(given.valueAtom()->text(), u"R$ 10,00"_qs);
        QCOMPARE(given.valueAtom()->resolvedFont().pixelSize(), 18);
    }

    void buttonRunsOnTap()
    {
        int taps = 0;
        auto *page = new QWidget;
        auto *button = new AppButton({ .onTap = [&taps] { ++taps; }, .text = u"OK"_qs }, page);
        button->move(20, 20);
        // The page has to be open in the window before the button can be clicked there, because
        // the click goes through the root window.
        m_root->navigator().openPage(page);
        m_root->clickOn(button);
        QCOMPARE(taps, 1);
    }

    // The scenario number picks the future and the optional builder together. Rows 1 and 2 get the
    // same empty list and differ only in whether an empty builder is set; without one, no text is
    // shown.
    void asyncBuilderViews_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QString>("shown");
        QTest::newRow("data") << 0 << u"a, b"_qs;
        QTest::newRow("empty list, no empty builder") << 1 << QString();
        QTest::newRow("empty list with its empty builder") << 2 << u"Nenhum produto encontrado"_qs;
        QTest::newRow("error with its error builder") << 3 << u"sem dados"_qs;
    }

    void asyncBuilderViews()
    {
        QFETCH(int, scenario);
        QFETCH(QString, shown);
        AppAsyncBuilder<QStringList>::Params params;
        params.builder = [](const QStringList &l) {
            return label(l.join(u", "_qs));
        };
        if (scenario == 2)
            params.emptyBuilder = [] {
                return label(u"Nenhum produto encontrado"_qs);
            };
        if (scenario == 3)
            params.errorBuilder = [](const std::optional<ErrorDetails> &) {
                return label(u"sem dados"_qs);
            };
        // Scenarios 1 and 2 share the last branch, the empty list. 0 gives two texts and 3 throws.
        QCoro::Task<QStringList> future = scenario == 0 ? later(QStringList { u"a"_qs, u"b"_qs })
            : scenario == 3                             ? failing(u"falhou"_qs)
                                                        : later(QStringList {});
        AppAsyncBuilder<QStringList> builder(std::move(future), params);
        // Holds because the futures used here sleep first and the event loop has not run since the
        // builder was made. A future from now() would already be finished.
        QVERIFY(builder.current()->findChild<vn::CircularProgressIndicator *>());
        QTRY_VERIFY(!builder.current()->findChild<vn::CircularProgressIndicator *>());
        QCOMPARE(shownText(builder), shown);
    }

    // An empty optional is a result, not an exception, yet it goes to the error builder, with no
    // details: that gives "vazio", while a thrown error would give "erro". This is also why the
    // data builder may dereference its argument unchecked.
    void absentResultUsesTheErrorBuilder()
    {
        AppAsyncBuilder<std::optional<int>>::Params params;
        params.builder = [](const std::optional<int> &v) {
            return label(QString::number(*v));
        };
        params.errorBuilder = [](const std::optional<ErrorDetails> &e) {
            return label(e ? u"erro"_qs : u"vazio"_qs);
        };
        AppAsyncBuilder<std::optional<int>> builder(later(std::optional<int>()), params);
        QTRY_COMPARE(shownText(builder), u"vazio"_qs);
        // The same builder accepts a new future, and a value then replaces the view for the absent
        // one.
        builder.setFuture(later(std::optional<int>(4)));
        QTRY_COMPARE(shownText(builder), u"4"_qs);
    }

    void onlyTheLatestFutureIsShown()
    {
        AppAsyncBuilder<int>::Params params;
        params.builder = [](const int &v) {
            return label(QString::number(v));
        };
        // This coroutine lambda captures nothing and takes its value by copy, so nothing it uses
        // after the sleep can dangle. Its 150 ms make the first answer arrive well after the 10 ms
        // of later(2).
        auto slow = [](int v) -> QCoro::Task<int> {
            co_await QCoro::sleepFor(150ms);
            co_return v;
        };
        AppAsyncBuilder<int> builder(slow(1), params);
        builder.setFuture(later(2));
        QTRY_COMPARE(shownText(builder), u"2"_qs);
        QTest::qWait(250); // time itself: the first, slower answer comes and is dropped
        QCOMPARE(shownText(builder), u"2"_qs);
    }

    // A frame drawn before the fade's first step (the loop has not turned since the data came
    // in) shows the view as far as the fade has come, not the view left out.
    void asyncBuilderFrameBeforeTheFirstStepShowsTheFade()
    {
        AppAsyncBuilder<int>::Params params;
        params.builder = [](const int &) {
            auto *view = new QWidget;
            view->setAutoFillBackground(true);
            QPalette black = view->palette();
            black.setColor(QPalette::Window, Qt::black);
            view->setPalette(black);
            return view;
        };
        QWidget page;
        QPalette white = page.palette();
        white.setColor(QPalette::Window, Qt::white);
        page.setPalette(white);
        // The task is already complete, so the fade can begin without the event loop turning once.
        auto *builder = new AppAsyncBuilder<int>(now(1), params, &page);
        builder->resize(200, 200);
        // Blocks the thread on purpose: QTest::qWait() would run the event loop and with it the
        // steps of the fade, which must not have happened yet.
        QThread::msleep(150); // half the fade, the event loop idle
        const QColor corner = page.grab(builder->geometry()).toImage().pixelColor(10, 10);
        // The view is black and the page behind it white. A lightness of 235 or more would mean
        // the view was left out, 20 or less that it was drawn in full; half way through the fade
        // it lies between.
        QVERIFY2(corner.lightness() > 20 && corner.lightness() < 235, qPrintable(corner.name()));
        QTRY_VERIFY(!builder->current()->graphicsEffect());
        QCOMPARE(page.grab(builder->geometry()).toImage().pixelColor(10, 10), QColor(Qt::black));
    }

    // A scroll area's contents are opaque to Qt's repaint: they are drawn at the steps of the
    // fade-in, not only once it is over.
    void asyncBuilderFadesInScrolledContents()
    {
        auto *page = new QWidget;
        // The probe is created only when the builder calls back, and the scroll area then owns it.
        // The tracked pointer is null until then, which is what the first wait below relies on.
        QPointer<FadeProbe> probe;
        AppAsyncBuilder<int>::Params params;
        params.builder = [&probe](const int &) {
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            // The probe has no size hint of its own. Stretched to the viewport it has an area to
            // paint; left without one it would receive no paint events.
            scroll->setWidgetResizable(true);
            probe = new FadeProbe(scroll);
            scroll->setWidget(probe);
            return scroll;
        };
        auto *builder = new AppAsyncBuilder<int>(later(1), params, page);
        builder->resize(400, 300);
        m_root->navigator().openPage(page);
        QTRY_VERIFY(probe);
        QTRY_VERIFY(!builder->current()->graphicsEffect());
        // Several paints are required, because a single one could be just the first or the last
        // step. It is a minimum, since the number of steps drawn depends on how fast the machine
        // is.
        QVERIFY2(
            probe->paintsWhileFading >= 3, qPrintable(QString::number(probe->paintsWhileFading)));
    }

    // Spinners shown at once turn in the same frames, whenever each was shown: a page with several
    // draws one frame a tick, not one for each.
    void spinnersShareTheirFrames()
    {
        QWidget window;
        window.resize(200, 100);
        FrameLog log;
        // The same filter serves the window and both spinners: frames are counted at the window,
        // paints at the spinners.
        window.installEventFilter(&log);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *first = new CircularProgressIndicator(&window);
        first->setGeometry(10, 10, 36, 36);
        first->installEventFilter(&log);
        first->show();
        // Starts the second spinner a little after the first. If each kept time from its own
        // start, their repaints would fall into different frames.
        QTest::qWait(8);
        auto *second = new CircularProgressIndicator(&window);
        second->setGeometry(100, 10, 36, 36);
        second->installEventFilter(&log);
        second->show();
        QTRY_VERIFY(!log.paintedIn[second].isEmpty());
        // Counting begins with the next full frame after the second spinner's first paint, so
        // frames in which only the first one was showing are left out.
        const int from = log.frame + 1;
        QTRY_VERIFY(log.frame >= from + 8);
        // Both are hidden without the event loop running in between, so neither gets a frame the
        // other does not.
        second->hide();
        first->hide();
        // Takes the set by value, so dropping the frames before "from" leaves the log itself
        // untouched.
        const auto since = [from](QSet<int> frames) {
            frames.removeIf([from](int f) { return f < from; });
            return frames;
        };
        // Guards the comparison below, which two empty sets would also satisfy.
        QVERIFY(since(log.paintedIn[first]).size() >= 4);
        QCOMPARE(since(log.paintedIn[second]), since(log.paintedIn[first]));
    }

    void errorButtonRoutesTheError()
    {
        auto *page = new QWidget;
        page->resize(400, 300);
        // No builders are given, so the builder's own error view appears, with its "Erro" button.
        // The "snack-" at the start of the text sends the message to a snackbar, which shows it
        // without that prefix.
        auto *builder = new AppAsyncBuilder<QStringList>(
            failing(u"snack-produto não encontrado"_qs), {}, page);
        builder->resize(400, 300);
        m_root->navigator().openPage(page);
        QTRY_VERIFY(findByLabel(builder, u"Erro"_qs));
        auto *button = qobject_cast<AppButton *>(findByLabel(builder, u"Erro"_qs));
        QCOMPARE(button->color(), QColor(0xFC, 0x2E, 0x2E));
        QTRY_VERIFY(!builder->current()->graphicsEffect()); // the fade is over
        m_root->clickOn(button);
        QTRY_VERIFY(kSnackbarKey()->current());
        auto *card = qobject_cast<vn::SnackbarCard *>(kSnackbarKey()->current());
        QCOMPARE(card->message(), u"produto não encontrado"_qs);
        // The page is still the topmost entry, so the error opened nothing over it.
        QCOMPARE(m_root->navigator().top()->widget(), page); // no dialog
    }

    void imagesFromFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"produto.png"_qs);
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(path));
        // While this global switch is on, a path names a file on disk. It is turned off again at
        // the end because the tests with web addresses need it off.
        globalNotifier().updateIsLocalImages(true);
        AppImageWidget file(path, vn::BoxFit::Cover);
        // Compared without waiting: a local file is loaded by the time the constructor returns,
        // unlike a web address, which starts in the Loading state.
        QCOMPARE(file.state(), AppImageWidget::State::Loaded);
        QCOMPARE(file.picture().toImage().pixelColor(1, 1), QColor(Qt::green));
        AppImageWidget missing(dir.filePath(u"nada.png"_qs));
        QCOMPARE(missing.state(), AppImageWidget::State::Placeholder);
        globalNotifier().updateIsLocalImages(false);
    }

    // The placeholder of the theme in force, also when the theme changes while it shows: the
    // asset's light ground, and in the dark theme the page's colour (lines lighter than it).
    void placeholderFollowsTheTheme()
    {
        AppImageWidget none;
        none.resize(120, 120);
        // Two pixels from the corner lies the plain ground, clear of the drawing. The last
        // argument allows each shade a small difference.
        QVERIFY(vn::test::near(vn::test::pixel(&none, QPoint(2, 2)), QColor(0xECECEC), 2));
        vn::test::useTheme(appDarkTheme());
        const QColor ground = vn::test::pixel(&none, QPoint(2, 2));
        QVERIFY2(vn::test::near(ground, QColor(0x363636), 2), qPrintable(ground.name()));
        // Samples every fourth pixel in both directions. The ground, 0x36, stays under the 0x40
        // limit and is not counted; lighter samples count as lines, and none may exceed 0x70, so
        // no part of the light picture shows through.
        const QImage dark = placeholderPicture().toImage();
        int lines = 0;
        for (int y = 0; y < dark.height(); y += 4) {
            for (int x = 0; x < dark.width(); x += 4) {
                const int grey = qGray(dark.pixel(x, y));
                QVERIFY2(grey <= 0x70, qPrintable(QString::number(grey)));
                lines += grey > 0x40 ? 1 : 0;
            }
        }
        // Without this an empty dark square would pass as well.
        QVERIFY(lines > 0);
    }

    void imagesFromUrlAndCache()
    {
        QHttpServer server;
        int requests = 0;
        server.route(u"/foto.png"_qs, [&requests] {
            ++requests;
            QHttpServerResponse response("image/png", png(Qt::red));
            // Lets the disk cache serve the picture for an hour without asking the server, which
            // the last check of this test depends on.
            response.addHeader("Cache-Control", "max-age=3600");
            return response;
        });
        server.route(u"/nada.png"_qs,
            [] { return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound); });
        // Port 0 lets the system choose a free one, so runs side by side do not collide. The
        // result is 0 when listening failed.
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        const QString base = u"http://127.0.0.1:%1"_qs.arg(port);

        AppImageWidget image(base + u"/foto.png"_qs);
        // The server answers on this same thread, so no reply can arrive before the event loop
        // runs in the wait below.
        QCOMPARE(image.state(), AppImageWidget::State::Loading);
        QTRY_COMPARE(image.state(), AppImageWidget::State::Loaded);
        QCOMPARE(image.picture().toImage().pixelColor(0, 0), QColor(Qt::red));

        AppImageWidget missing(base + u"/nada.png"_qs);
        QTRY_COMPARE(missing.state(), AppImageWidget::State::Placeholder);
        // The fallback is a real picture to draw, not an empty one.
        QVERIFY(!missing.picture().isNull());

        // Covers a connection that cannot be made at all, as opposed to the server's "not found"
        // above; both end at the placeholder.
        AppImageWidget unreachable(u"http://127.0.0.1:1/foto.png"_qs);
        QTRY_COMPARE(unreachable.state(), AppImageWidget::State::Placeholder);

        AppImageWidget none;
        QCOMPARE(none.state(), AppImageWidget::State::Placeholder);

        // Seen once, the picture comes from the disk cache without asking the server again.
        QPixmapCache::clear();
        // With the pixmaps in memory just dropped, loading again while the request count stays at
        // 1 leaves the disk copy as the source.
        AppImageWidget again(base + u"/foto.png"_qs);
        QTRY_COMPARE(again.state(), AppImageWidget::State::Loaded);
        QCOMPARE(requests, 1);
    }
};

QTEST_MAIN(TestCommonComponents)
#include "tst_common_components.moc"
