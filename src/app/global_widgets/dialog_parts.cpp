#include "app/global_widgets/dialog_parts.h"

#include "app_design_system/tokens/app_theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace vn {

namespace {

class ActionButton : public QWidget
{
public:
    ActionButton(QString label, bool filled, std::function<void()> action, QWidget *parent)
        : QWidget(parent), m_label(std::move(label)), m_filled(filled), m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(m_label);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        onThemeChange(this, [this] { update(); });
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return { fm.horizontalAdvance(m_label) + 18, fm.height() + 16 };
    }
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    QFont font() const
    {
        TextStyle style = currentTheme().textTheme.bodyMedium;
        style.weight = QFont::Normal;
        return style.font();
    }

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor text = theme.isDark() ? Qt::white : Qt::black;
        if (m_filled) {
            p.setBrush(theme.colors.primary);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
            text = theme.isDark() ? Qt::black : Qt::white;
        }
        if (m_down) {
            p.setBrush(QColor(text.red(), text.green(), text.blue(), 30));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QRectF box = QRectF(rect()).adjusted(8, 8, -10, -8);
        const QFont f = font();
        const qreal natural = QFontMetricsF(f).horizontalAdvance(m_label);
        p.setFont(f);
        p.setPen(text);
        p.save();
        if (natural > box.width() && natural > 0) {
            const qreal s = box.width() / natural;
            p.translate(box.center());
            p.scale(s, s);
            p.translate(-box.center());
        }
        p.drawText(QRectF(box.center().x() - natural / 2, box.top(), natural, box.height()),
            Qt::AlignCenter, m_label);
        p.restore();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        m_down = e->button() == Qt::LeftButton;
        update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const bool tap = m_down && rect().contains(e->position().toPoint());
        m_down = false;
        update();
        if (tap && m_action)
            m_action();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return) {
            e->accept();
            if (!e->isAutoRepeat() && m_action)
                m_action();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    QString m_label;
    bool m_filled;
    std::function<void()> m_action;
    bool m_down = false;
};

} // namespace

QWidget *dialogText(const QString &text, const TextStyle &style, std::optional<QColor> color,
    Qt::Alignment align, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setFont(style.font());
    setDialogTextColor(label, color.value_or(currentTheme().colors.text));
    if (!color)
        onThemeChange(label, [label] { setDialogTextColor(label, currentTheme().colors.text); });
    return label;
}

void setDialogTextColor(QWidget *text, const QColor &color)
{
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, color);
    text->setPalette(p);
}

QString dialogTextOf(const QWidget *text)
{
    const auto *label = qobject_cast<const QLabel *>(text);
    return label ? label->text() : QString();
}

void onThemeChange(QObject *context, std::function<void()> recompute)
{
    QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, context,
        [recompute = std::move(recompute)](const AppTheme &) { recompute(); });
}

QWidget *dialogActionButton(
    const QString &label, bool filled, std::function<void()> action, QWidget *parent)
{
    return new ActionButton(label, filled, std::move(action), parent);
}

} // namespace vn
