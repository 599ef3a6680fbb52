#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

namespace vn {

// Screen metrics of the application root, for code without a widget of its own. Set by init() from
// the root at its creation and at every resize.
class SizeConfig
{
public:
    struct MediaData
    {
        QSize size; // the root's logical size
        qreal devicePixelRatio = 1.0;
        QMargins padding; // parts of the window hidden by system interface
        QMargins viewInsets; // parts covered by system interface such as an on-screen keyboard
    };

    static void init(const QWidget *root);
    static const MediaData &mediaData();
    static QMargins viewInserts();
};

} // namespace vn
