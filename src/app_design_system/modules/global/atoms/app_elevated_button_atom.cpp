/*
 * Draws a button that is either filled or outlined and shows a given child widget or a caption of
 * its own. Taps are handled by the Tappable base, which receives the callback and the ink colour.
 * The parameters are kept, so setters change them and the caption is derived again. Colours left
 * unset are looked up in the current theme at each use.
 */
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"

#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vn {

namespace {
constexpr qreal kRadius = 8;
}

AppElevatedButtonAtom::AppElevatedButtonAtom(Params params, QWidget *parent)
    : vn::Tappable(parent), m_params(std::move(params))
{
    setInkRadius(kRadius);
    setOnTap(m_params.onPressed);
    setMinimumSize(64, 36);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_params.padding);
    layout->setSpacing(0);
    // With a child there is no caption and m_caption stays null, so every later use of it is
    // guarded.
    if (m_params.child) {
        layout->addWidget(m_params.child, 0, Qt::AlignCenter);
    } else {
        m_caption = new AppTextAtom({ .text = caption(), .maxLines = 1 }, this);
        layout->addWidget(m_caption);
    }
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

QString AppElevatedButtonAtom::caption() const
{
    // Text "Total" with suffix "10" gives "Total - 10". A suffix that is present but empty still
    // adds the dash.
    if (m_params.suffix)
        return m_params.text + QStringLiteral(" - ") + *m_params.suffix;
    return m_params.text;
}

void AppElevatedButtonAtom::setText(const QString &text)
{
    // Stored even when a child is shown, though nothing visible changes then.
    m_params.text = text;
    if (m_caption)
        m_caption->setText(caption());
}

void AppElevatedButtonAtom::setSuffix(std::optional<QString> suffix)
{
    m_params.suffix = std::move(suffix);
    if (m_caption)
        m_caption->setText(caption());
}

void AppElevatedButtonAtom::setOnPressed(std::function<void()> onPressed)
{
    // Copied here and moved only on the next line, so both the parameters and the base hold the
    // callback.
    m_params.onPressed = onPressed;
    setOnTap(std::move(onPressed));
}

QColor AppElevatedButtonAtom::resolvedColor() const
{
    return m_params.color.value_or(vn::currentTheme().colors.primary);
}

QColor AppElevatedButtonAtom::resolvedTextColor() const
{
    if (m_params.textColor)
        return *m_params.textColor;
    // On an outlined button the text takes the same colour as the border; a text colour given in
    // the parameters wins in both styles.
    return isFilled() ? vn::currentTheme().colors.filledButtonText : resolvedColor();
}

void AppElevatedButtonAtom::applyTheme()
{
    const QColor text = resolvedTextColor();
    // The text and the line limit are passed again along with the colours, so the whole set
    // matches the current parameters.
    if (m_caption)
        m_caption->setParams({ .text = caption(),
            .style = vn::currentTheme().textTheme.titleMedium,
            .color = text,
            .maxLines = 1 });
    setInkColor(text);
    update();
}

void AppElevatedButtonAtom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isFilled())
        paintSurface(painter, resolvedColor());
    else
        paintSurface(painter, Qt::transparent, resolvedColor(), 1);
}

} // namespace vn
