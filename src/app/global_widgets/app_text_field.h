#pragma once

#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace vn {

class BoundLineEdit;

// The quantity field: a borderless field labelled "QTD", checked by `validator` at every change
// (its message shows under the field), reporting changes to `onChanged`, filtered by
// `inputFormatters`. Taps alternate: the first only places the caret, the next selects the whole
// text, and so on, for this field alone.
class AppTextField : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        vn::TextEditingController *controller = nullptr; // required
        std::function<std::optional<QString>(const QString &)> validator {};
        std::function<void(const QString &)> onChanged {};
        QList<vn::TextInputFormatterPtr> inputFormatters {};
    };

    explicit AppTextField(Params params, QWidget *parent = nullptr);

    vn::BoundLineEdit *editor() const { return m_editor; }
    // The validator's message now shown, if any.
    std::optional<QString> errorText() const;
    bool selectAllFlag() const { return m_selectAll; }

private:
    void validate();

    Params m_params;
    vn::BoundLineEdit *m_editor;
    QLabel *m_label;
    QLabel *m_error;
    bool m_selectAll = false;
};

} // namespace vn
