/*
 * Gives a single-line and a multi-line editor a caret they paint themselves, blinking in one
 * shared way. Each constructor hides Qt's own caret, then hands its hooks the focus widget and the
 * surface to repaint. From then on cursor moves and focus gains restart the blink, timer ticks
 * flip the caret flag and request a repaint, and the paint events draw the caret over Qt's text.
 * Mouse presses and releases pass through the same hooks, which decide whether they were a tap.
 */
#include "app_design_system/modules/global/atoms/app_textfield_editors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleHints>

namespace vn::textfield {

namespace {

constexpr qreal kCaretWidth = 2;

// Draws no caret of its own: the editors paint theirs in the theme's primary colour.
class NoCaretStyle : public QProxyStyle
{
public:
    NoCaretStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    int pixelMetric(
        PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *noCaretStyle()
{
    // Setting a style on a widget does not hand over ownership, so the application owns this one.
    // The guarded pointer turns null when the application is destroyed, and the next call builds a
    // new style.
    static QPointer<QStyle> style;
    if (!style) {
        style = new NoCaretStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void EditorHooks::init(QWidget *editor, QWidget *surface)
{
    m_editor = editor;
    m_surface = surface;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one on and one off phase, so 1000 ms gives a tick every 500 ms. Zero
    // or a negative value also gives 500.
    blink.setInterval(flash > 0 ? flash / 2 : 500);
    QObject::connect(&blink, &QTimer::timeout, surface, [this] {
        caretOn = !caretOn;
        m_surface->update();
    });
}

void EditorHooks::restart()
{
    caretOn = true;
    // Starting a running timer begins its interval again, so the caret stays solid while the
    // cursor keeps moving.
    if (m_editor->hasFocus())
        blink.start();
    m_surface->update();
}

void EditorHooks::pressed(QMouseEvent *event)
{
    pressedAt = event->position().toPoint();
}

void EditorHooks::released(QMouseEvent *event)
{
    // With a drag distance of 10, moving 3 right and 4 down counts as 7 and is a tap; 6 and 4 make
    // 10 and are not.
    const int moved = (event->position().toPoint() - pressedAt).manhattanLength();
    if (event->button() == Qt::LeftButton && moved < QApplication::startDragDistance() && onTap)
        onTap();
}

void EditorHooks::focus(bool in)
{
    if (in)
        restart();
    else
        blink.stop();
    if (onFocus)
        onFocus(in);
}

void EditorHooks::paintCaret(QPainter &painter, QRectF caret) const
{
    if (!caretOn || !caretColor.isValid())
        return;
    // The caller's width is replaced, so a rectangle of width 0 will do.
    caret.setWidth(kCaretWidth);
    painter.fillRect(caret, caretColor);
}

FieldLineEdit::FieldLineEdit(QWidget *parent) : HookedEditor(parent)
{
    setStyle(noCaretStyle());
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover, false);
    hooks.init(this, this);
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { hooks.restart(); });
}

void FieldLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus() || isReadOnly())
        return;
    QPainter painter(this);
    // cursorRect() reaches 5 pixels to the left of the caret position.
    const QRect around = cursorRect();
    hooks.paintCaret(painter, QRectF(around.left() + 5, around.top(), 0, around.height() - 1));
}

FieldPlainEdit::FieldPlainEdit(QWidget *parent) : HookedEditor(parent)
{
    setFrameShape(QFrame::NoFrame);
    // This editor has a setter for the caret width; QLineEdit has none and needs the style
    // instead.
    setCursorWidth(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    hooks.init(this, viewport());
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { hooks.restart(); });
}

void FieldPlainEdit::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus() || isReadOnly())
        return;
    // A scroll area's content is painted on its viewport, so the painter must open there.
    QPainter painter(viewport());
    hooks.paintCaret(painter, QRectF(cursorRect()));
}

EditorHooks &hooksOf(QWidget *editor)
{
    if (auto *line = dynamic_cast<FieldLineEdit *>(editor))
        return line->hooks;
    // Unchecked cast: the caller must pass one of the two editors defined here, and not null.
    return static_cast<FieldPlainEdit *>(editor)->hooks;
}

} // namespace vn::textfield
