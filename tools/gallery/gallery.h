#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

namespace vn {
class AppWidget;
}

// The gallery page is a column of sections, each built afresh for every theme. To add one, put a
// section_<name>.cpp in this folder with
//     static const vn::gallery::Registration kRegistration(order, u"Title"_s, [] { return …; });
// where the builder returns the section's content (for example rows of samples()).
namespace vn::gallery {

struct Section
{
    int order;
    QString title;
    std::function<QWidget *()> build;
};

// Sections in order.
QList<Section> sections();

struct Registration
{
    Registration(int order, QString title, std::function<QWidget *()> build);
};

// A row of samples, each with its caption underneath.
QWidget *samples(const QList<std::pair<QString, QWidget *>> &items);

// A picture of `sample` holding the keyboard focus (only one widget can hold it at a time, so the
// gallery shows the others as pictures). `focusTarget` defaults to the sample.
QWidget *focused(QWidget *sample, QWidget *focusTarget = nullptr);

// A fixed-size frame around `sample`, for elements that take the room they are offered.
QWidget *sized(QWidget *sample, int width, int height);

// Lets events run for `ms` milliseconds (a tool, not a flow).
void settle(int ms = 60);

// One picture of a whole application root: `open` shows something on it, and the picture is
// taken `waitMs` later.
struct Scene
{
    QString caption;
    std::function<void(AppWidget &)> open;
    int waitMs = 60;
};

// The scenes, each on an application root of `size` of its own, as pictures two to a row.
QWidget *sceneGrid(const QList<Scene> &scenes, QSize size);

} // namespace vn::gallery
