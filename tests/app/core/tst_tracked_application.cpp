/*
 * Checks that an exception thrown inside an event handler neither ends the event loop nor gets
 * lost. A handler object or a button click throws, a second event is posted behind it, and its
 * arrival shows that the loop goes on. With tracking on, the failure must also reach a receiver
 * process as a report. The application object is the one under test, so main() is written out
 * instead of using the usual macro.
 */
#include "app/bootstrap/tracked_application.h"
#include "shared/core/vn_error.h"
#include "shared/tracking/error_tracker.h"
#include "support/tracking_receiver_process.h"

#include <QPushButton>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
// The leak suppression for the click row names this test's function: allocations need their
// whole stack, through Qt's frames that keep no frame pointer.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif

namespace {

// Custom types start above QEvent::User so that they cannot be mistaken for Qt's own events.
const QEvent::Type kThrowEvent = QEvent::Type(QEvent::User + 1);
const QEvent::Type kCountEvent = QEvent::Type(QEvent::User + 2);

class Handler : public QObject
{
public:
    int counted = 0;

    bool event(QEvent *e) override
    {
        if (e->type() == kThrowEvent)
            throw vn::Error(QStringLiteral("falha no evento"));
        if (e->type() == kCountEvent) {
            ++counted;
            return true;
        }
        return QObject::event(e);
    }
};

// Makes the handler fail once, either in a posted event or in a button's click handler, then
// checks that the loop still delivers the next event.
void failOnce(const QString &how, Handler &handler, QPushButton &button)
{
    if (how == u"posted event") {
        QCoreApplication::postEvent(&handler, new QEvent(kThrowEvent));
    } else {
        // mouseClick() delivers the click synchronously: the exception has to be stopped below
        // this call, or the counting event would never be posted.
        QTest::mouseClick(&button, Qt::LeftButton);
    }
    // In the posted case both events wait in the queue, and equal priority keeps them in order:
    // the throwing one is delivered first.
    QCoreApplication::postEvent(&handler, new QEvent(kCountEvent));
}

} // namespace

class TestTrackedApplication : public QObject
{
    Q_OBJECT
private slots:
    void failuresInEventHandlers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("tracking");
        QTest::newRow("posted event, reported") << "posted event" << true;
        QTest::newRow("button click, reported") << "button click" << true;
        QTest::newRow("posted event, no tracker") << "posted event" << false;
    }
    void failuresInEventHandlers()
    {
        QFETCH(QString, how);
        QFETCH(bool, tracking);
        TrackingReceiverProcess receiver;
        if (tracking) {
            QVERIFY(receiver.start());
            vn::TrackingOptions options;
            options.connectionString = receiver.connectionString();
            vn::ErrorTracker::start(options);
        }
        Handler handler;
        QPushButton button(QStringLiteral("Enviar"));
        // The handler serves as context object, so the connection ends with it; the throw happens
        // while the button is still processing its click.
        connect(&button, &QPushButton::clicked, &handler,
            [] { throw vn::Error(QStringLiteral("falha no evento")); });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        failOnce(how, handler, button);
        // Counting must work in the row without a tracker too: surviving the exception does not
        // depend on reporting it.
        QTRY_COMPARE(handler.counted, 1);
        if (tracking) {
            QVERIFY(receiver.waitForReports(1));
            const QJsonObject r = receiver.reports().at(0);
            // Both ways of failing must carry the same source, type and text in the report.
            QCOMPARE(r.value(u"source").toString(), u"event-handler");
            QCOMPARE(r.value(u"exception")[u"type"].toString(), u"vn::Error");
            QCOMPARE(r.value(u"exception")[u"value"].toString(), u"falha no evento");
        }
        vn::ErrorTracker::stop();
    }

private:
    using TrackingReceiverProcess = vn::test::TrackingReceiverProcess;
};

int main(int argc, char *argv[])
{
    vn::TrackedApplication app(argc, argv);
    TestTrackedApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tracked_application.moc"
