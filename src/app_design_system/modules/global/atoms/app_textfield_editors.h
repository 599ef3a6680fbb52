#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRectF>
#include <QTimer>

#include <functional>

class QMouseEvent;
class QPainter;

namespace vn::textfield {

// The editors inside AppTextfieldAtom: a line and a plain-text editor that paint their own caret in
// the theme's colour and report taps and focus changes.

// The caret blink and the tap tracking both editors share.
class EditorHooks
{
public:
    std::function<void()> onTap;
    std::function<void(bool)> onFocus;
    QColor caretColor;
    bool caretOn = true;
    QTimer blink;
    QPoint pressedAt;

    // editor: the widget that holds the focus; surface: the one the caret is painted on.
    void init(QWidget *editor, QWidget *surface);
    void restart();
    void pressed(QMouseEvent *event);
    void released(QMouseEvent *event);
    void focus(bool in);
    void paintCaret(QPainter &painter, QRectF caret) const;

private:
    QWidget *m_editor = nullptr;
    QWidget *m_surface = nullptr;
};

// An editor that reports taps and focus changes to its hooks.
template<typename Editor> class HookedEditor : public Editor
{
public:
    EditorHooks hooks;

    explicit HookedEditor(QWidget *parent) : Editor(parent) { }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        hooks.pressed(event);
        Editor::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        hooks.pressed(event);
        Editor::mouseDoubleClickEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        Editor::mouseReleaseEvent(event);
        hooks.released(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        Editor::focusInEvent(event);
        hooks.focus(true);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        Editor::focusOutEvent(event);
        hooks.focus(false);
    }
};

class FieldLineEdit : public HookedEditor<QLineEdit>
{
public:
    explicit FieldLineEdit(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class FieldPlainEdit : public HookedEditor<QPlainTextEdit>
{
public:
    explicit FieldPlainEdit(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The hooks of an editor made here.
EditorHooks &hooksOf(QWidget *editor);

} // namespace vn::textfield
