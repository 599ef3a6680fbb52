#pragma once

#include "app/global_widgets/error_dialog.h"

#include <QWidget>

class QStackedLayout;

namespace vn {

// One place of the checkout that loads its data: a spinner, the red "Erro" button of a failure,
// or its content. The content is kept and updated; only what is shown changes.
class LoadingArea : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingArea(QWidget *content, QWidget *parent = nullptr);

    void showLoading();
    void showError(const ErrorDetails &error);
    void showContent();

    QWidget *content() const { return m_content; }
    bool isShowingContent() const;

private:
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_content;
    QWidget *m_error = nullptr;
};

} // namespace vn
