#include "app/core/navigation/size_config.h"

#include <QWidget>

namespace vn {

namespace {
SizeConfig::MediaData &data()
{
    static SizeConfig::MediaData media;
    return media;
}
} // namespace

void SizeConfig::init(const QWidget *root)
{
    MediaData media;
    media.size = root->size();
    media.devicePixelRatio = root->devicePixelRatioF();
    // A desktop window has no system interface over it: padding and insets stay empty.
    data() = media;
}

const SizeConfig::MediaData &SizeConfig::mediaData()
{
    return data();
}

QMargins SizeConfig::viewInserts()
{
    return data().viewInsets;
}

} // namespace vn
