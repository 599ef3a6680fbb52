/*
 * Collects the gallery's sections and turns widgets into the pieces that sections are made of.
 * Registration objects fill one shared list during static initialisation, and sections() hands out
 * a sorted copy of it. samples() and sized() arrange live widgets, while focused() and sceneGrid()
 * show a temporary window or application root, let events run and keep only a picture. Those
 * picture helpers block while they pump events, so they need a running QApplication and belong on
 * its thread.
 */
#include "gallery.h"

#include "app/bootstrap/app_widget.h"
#include "app/bootstrap/dialog_presenters.h"
#include "app/core/theme/theme_provider.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace vn;

namespace vn::gallery {

namespace {

QList<Section> &registry()
{
    // Built on the first call, so a Registration in another source file can append safely whatever
    // order the files' static objects are initialised in.
    static QList<Section> all;
    return all;
}

// Lets the window system deliver activation and focus (a tool, not a flow: no coroutine waits
// here).
void settleUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    // Gives up after two seconds, since a platform may never grant activation or focus; the caller
    // then carries on with what it has. The last pass delivers events still queued, such as
    // repaints.
    while (!done() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

} // namespace

Registration::Registration(int order, QString title, std::function<QWidget *()> build)
{
    registry().append({ order, std::move(title), std::move(build) });
}

QList<Section> sections()
{
    QList<Section> sorted = registry();
    // Stable, so sections with the same order number keep the order in which they registered.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const Section &a, const Section &b) { return a.order < b.order; });
    return sorted;
}

QWidget *samples(const QList<std::pair<QString, QWidget *>> &items)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    for (const auto &[caption, sample] : items) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(sample, 0, Qt::AlignLeft | Qt::AlignVCenter);
        cell->addWidget(new AppTextAtom({ .text = caption,
            .style = currentTheme().textTheme.labelSmall,
            .color = palette::slate,
            .textAlign = Qt::AlignLeft,
            .maxLines = 1 }));
        // Only here does the cell join a widget's layout, which makes the sample and its caption
        // children of the row.
        layout->addLayout(cell);
    }
    layout->addStretch();
    return row;
}

QWidget *focused(QWidget *sample, QWidget *focusTarget)
{
    // The layout makes the sample a child of this local window, so the sample is destroyed on
    // return. Callers must not use it, or `focusTarget` inside it, afterwards.
    QWidget window;
    markAsPage(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sample);
    // The minimum wins over the maximum, and both win over the hint: a field fixed at width 220
    // comes out 220 wide whatever its hint says.
    const QSize size
        = sample->sizeHint().boundedTo(sample->maximumSize()).expandedTo(sample->minimumSize());
    window.setFixedSize(size);
    window.show();
    window.activateWindow();
    // A widget has the focus only while its window is active, so activation is awaited before the
    // focus is requested.
    settleUntil([&window] { return window.isActiveWindow(); });
    QWidget *target = focusTarget ? focusTarget : sample;
    target->setFocus(Qt::TabFocusReason);
    settleUntil([target] { return target->hasFocus(); });
    const QPixmap picture = sample->grab();
    auto *label = new QLabel;
    label->setPixmap(picture);
    // At a device pixel ratio of 2, a picture 440 pixels wide gets a label 220 wide.
    label->setFixedSize(picture.deviceIndependentSize().toSize());
    return label;
}

QWidget *sized(QWidget *sample, int width, int height)
{
    auto *frame = new QWidget;
    frame->setFixedSize(width, height);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sample);
    return frame;
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

namespace {

QImage render(const Scene &scene, QSize size)
{
    installDialogPresenters();
    // A root for this scene alone: whatever `open` shows on it is gone before the next scene
    // starts. `open` must be set, as calling an empty std::function throws.
    AppWidget root(true);
    root.resize(size);
    root.show();
    settle();
    scene.open(root);
    settle(scene.waitMs);
    return root.grab().toImage();
}

} // namespace

QWidget *sceneGrid(const QList<Scene> &scenes, QSize size)
{
    // The roots below put the theme mode in force: make it the gallery's current one.
    ThemeProvider::themeMode().setValue(
        currentTheme().isDark() ? ThemeMode::Dark : ThemeMode::Light);
    auto *grid = new QWidget;
    auto *rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    QList<std::pair<QString, QWidget *>> row;
    for (const Scene &scene : scenes) {
        auto *picture = new QLabel;
        picture->setPixmap(QPixmap::fromImage(render(scene, size)));
        row.append({ scene.caption, picture });
        if (row.size() == 2) {
            rows->addWidget(samples(row));
            row.clear();
        }
    }
    // An odd last scene gets a row of its own: five scenes make rows of 2, 2 and 1.
    if (!row.isEmpty())
        rows->addWidget(samples(row));
    return grid;
}

} // namespace vn::gallery
