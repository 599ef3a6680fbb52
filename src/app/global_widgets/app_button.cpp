/*
 * Draws a rounded, tappable button with an optional icon and a centred label or custom child. The
 * constructor builds the row, and relabel() then refreshes the text whenever the global notifier
 * changes or the button is shown, because the text can include a hot key name. Painting covers
 * just the background and ink; the child widgets draw themselves on top.
 */
#include "app/global_widgets/app_button.h"

#include "app/data/global_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vn {

namespace {
constexpr qreal kRadius = 8;
constexpr int kSidePadding = 10;
} // namespace

AppButton::AppButton(Params params, QWidget *parent)
    : vn::Tappable(parent), m_params(std::move(params)), m_row(new QHBoxLayout(this))
{
    // A click leaves the keyboard focus where it was, for instance in a text field.
    setFocusPolicy(Qt::NoFocus);
    setInkRadius(kRadius);
    setInkColor(m_params.style.value_or(AppButtonStyle {}).color);
    setOnTap(m_params.onTap);
    m_row->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    m_row->setSpacing(0);
    m_row->addStretch();
    if (m_params.icon) {
        m_params.icon->setParent(this);
        // Presses on the icon pass through to the button, which handles the tap.
        m_params.icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_row->addWidget(m_params.icon, 0, Qt::AlignVCenter);
        if (m_params.gap)
            m_row->addSpacing(*m_params.gap);
    }
    // Text wins over a child when both are given; with neither, a label is still made and shows
    // the default text.
    if (!m_params.text && m_params.child) {
        m_label = m_params.child;
        m_label->setParent(this);
    } else {
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(labelFont());
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, m_params.style.value_or(AppButtonStyle {}).color);
        label->setPalette(p);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label = label;
    }
    m_row->addWidget(m_label, 0, Qt::AlignVCenter);
    m_row->addStretch();
    // Needs m_label set, as it writes the first text into it.
    relabel();
    setFixedHeight(m_params.height);
    if (m_params.width)
        setFixedWidth(*m_params.width);
    setCursor(Qt::PointingHandCursor);
    connect(&globalNotifier(), &GlobalNotifier::changed, this, &AppButton::relabel);
}

QFont AppButton::labelFont() const
{
    return m_params.style.value_or(AppButtonStyle {}).font.font();
}

// With a hot key the text gets the first three letters of the key's name in capitals: "Escape" and
// "Sair" give "ESC - Sair".
QString AppButton::label() const
{
    if (!m_params.text)
        return m_params.child ? QString() : QStringLiteral("Botão");
    if (m_params.keyboard) {
        // The hot keys are loaded at login; before it the text stands alone.
        if (const std::optional<QString> name
            = globalNotifier().getKeyboardKeyName(*m_params.keyboard))
            return name->toUpper().left(3) + QStringLiteral(" - ") + *m_params.text;
    }
    return *m_params.text;
}

void AppButton::relabel()
{
    // A caller's child may itself be a QLabel; the second test keeps its text from being
    // overwritten.
    if (auto *label = qobject_cast<QLabel *>(m_label); label && m_label != m_params.child)
        label->setText(this->label());
    setAccessibleName(label());
    updateGeometry();
}

void AppButton::showEvent(QShowEvent *)
{
    relabel();
}

QSize AppButton::sizeHint() const
{
    // The row's hint includes icon, gap and side padding; a given width replaces it.
    const QSize content = m_row->sizeHint();
    return { m_params.width.value_or(content.width()), m_params.height };
}

void AppButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_params.color);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    // Drawn after the background, which would otherwise cover the ink.
    paintInk(painter);
}

} // namespace vn
