#pragma once

#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QLineEdit>
#include <QPointer>

namespace vn {

// A one-line editor that shows a text-editing controller: what is typed goes through the input
// formatters into the controller, and whatever writes to the controller (a keypad, the page) shows
// in the editor.
class BoundLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    BoundLineEdit(TextEditingController *controller, QList<TextInputFormatterPtr> formatters,
        QWidget *parent = nullptr);

    TextEditingController *controller() const { return m_controller; }

signals:
    // After each tap (press and release inside), once the editor has placed its caret.
    void tapped();
    void focusIn();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void edited();
    void selectionMoved();
    void show(const TextEditingValue &value);
    TextEditingValue editorValue() const;

    QPointer<TextEditingController> m_controller;
    QList<TextInputFormatterPtr> m_formatters;
    bool m_syncing = false;
    bool m_pressed = false;
};

} // namespace vn
