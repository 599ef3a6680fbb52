#include "app/core/utils/frame_log.h"

#include <QtTest>

// A window with two painted halves, shown.
struct TwoHalves
{
    TwoHalves()
    {
        window.resize(200, 100);
        for (QWidget *half : { &left, &right }) {
            half->setParent(&window);
            half->setAutoFillBackground(true);
        }
        left.setGeometry(0, 0, 100, 100);
        right.setGeometry(100, 0, 100, 100);
        window.show();
    }
    QWidget window;
    QWidget left;
    QWidget right;
};

class TestFrameLog : public QObject
{
    Q_OBJECT

private slots:
    // Each update paints a frame of its own: two repaints in one turn are two frames, each told
    // with what it painted.
    void eachUpdateIsAFrame()
    {
        TwoHalves halves;
        QVERIFY(QTest::qWaitForWindowExposed(&halves.window));
        QTest::qWait(50);
        QList<QList<QWidget *>> frames;
        new vn::FrameWatch(&halves.window, [&frames](const QList<QPointer<QWidget>> &painted) {
            QList<QWidget *> frame;
            for (const QPointer<QWidget> &widget : painted)
                frame.append(widget.data());
            frames.append(frame);
            return frames.size() == 2;
        });
        halves.left.repaint();
        halves.right.repaint();
        QTRY_COMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0), QList<QWidget *>({ &halves.left }));
        QCOMPARE(frames.at(1), QList<QWidget *>({ &halves.right }));
    }

    // A frame is told as soon as it has gone out, before the work posted before it runs.
    void toldBeforePostedWork()
    {
        TwoHalves halves;
        QVERIFY(QTest::qWaitForWindowExposed(&halves.window));
        QTest::qWait(50);
        bool told = false;
        new vn::FrameWatch(&halves.window, [&told](const QList<QPointer<QWidget>> &) {
            told = true;
            return true;
        });
        std::optional<bool> toldWhenWorkRan;
        QMetaObject::invokeMethod(
            &halves.window, [&] { toldWhenWorkRan = told; }, Qt::QueuedConnection);
        halves.left.repaint();
        QTRY_VERIFY(toldWhenWorkRan.has_value());
        QVERIFY(*toldWhenWorkRan);
    }
};

QTEST_MAIN(TestFrameLog)
#include "tst_frame_log.moc"
