#pragma once

#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vn {

class BoundLineEdit;

// A numeric field that fills from the right: with `decimal`, a quantity with GlobalNotifier's
// quantity decimals ("0,05" after typing 5), otherwise a whole number. Its text is centred; every
// tap selects the whole text; `onFocus` is called with the controller whenever the field gets
// the focus. The field takes the controller over: it goes with the field.
class AppNumberField : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        vn::TextEditingController *controller = nullptr; // required
        bool decimal = false;
        std::function<void(vn::TextEditingController *)> onFocus {};
    };

    explicit AppNumberField(Params params, QWidget *parent = nullptr);

    vn::TextEditingController *controller() const { return m_controller; }
    vn::BoundLineEdit *editor() const { return m_editor; }

private:
    Params m_params;
    QPointer<vn::TextEditingController> m_controller;
    vn::BoundLineEdit *m_editor;
};

} // namespace vn
