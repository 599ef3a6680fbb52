#include "app/global_widgets/confirmation_dialog.h"

#include "app/core/key_dispatcher.h"
#include "app/core/route.h"
#include "app/global_widgets/dialog_parts.h"
#include "app_design_system/tokens/app_palette.h"
#include "app_design_system/tokens/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vn {

namespace {
constexpr qreal kRadius = 12;
constexpr QMargins kPanelPadding(24, 20, 24, 24);
constexpr int kTitleGap = 16;
constexpr int kActionsGap = 20;
constexpr int kBetweenActions = 10;
} // namespace

QColor ConfirmationDialog::defaultBackground()
{
    return currentTheme().isDark() ? palette::ink : palette::mist;
}

QColor ConfirmationDialog::messageColor()
{
    return currentTheme().isDark() ? palette::slate : palette::rgb(0x878787);
}

ConfirmationDialog::ConfirmationDialog(ConfirmationSpec spec, QWidget *parent)
    : DialogPanel(kRadius, parent), m_spec(std::move(spec))
{
    setBackground(m_spec.backgroundColor);
    setThemeColor(&ConfirmationDialog::defaultBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPanelPadding);
    column->setSpacing(0);

    if (m_spec.hasTitle) {
        m_titleRow = new QWidget(this);
        auto *row = new QHBoxLayout(m_titleRow);
        row->setContentsMargins(0, 0, 0, 0);
        TextStyle style = currentTheme().textTheme.titleMedium;
        style.weight = QFont::DemiBold;
        row->addWidget(dialogText(m_spec.title, style, {}, Qt::AlignLeft, m_titleRow), 1);
        if (m_spec.hasCloseOnTitle) {
            m_close = new CloseIconButton(m_titleRow);
            m_close->setColor(m_spec.titleCloseColor);
            m_close->setOnTap([this] { cancel(); });
            row->addWidget(m_close, 0, Qt::AlignTop);
        }
        column->addWidget(m_titleRow);
        column->addSpacing(kTitleGap);
    }

    if (m_spec.contentWidget) {
        m_content = m_spec.contentWidget;
        m_content->setParent(this);
    } else {
        TextStyle style = currentTheme().textTheme.bodyLarge;
        style.weight = QFont::Medium;
        std::optional<QColor> color;
        if (!m_spec.expandContentWidget)
            color = messageColor();
        m_content = dialogText(m_spec.message.value_or(QString()), style, color, Qt::AlignLeft, this);
        if (!m_spec.expandContentWidget)
            onThemeChange(m_content, [label = m_content] { setDialogTextColor(label, messageColor()); });
    }
    auto *contentBox = new QVBoxLayout;
    contentBox->setContentsMargins(m_spec.contentPadding.value_or(QMargins()));
    contentBox->addWidget(m_content, m_spec.expandContentWidget ? 1 : 0);
    column->addLayout(contentBox, m_spec.expandContentWidget ? 1 : 0);

    if (m_spec.hasCancelAction || m_spec.hasConfirmAction) {
        column->addSpacing(kActionsGap);
        m_actionRow = new QWidget(this);
        auto *row = new QHBoxLayout(m_actionRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kBetweenActions);
        if (m_spec.hasCancelAction) {
            m_cancel = dialogActionButton(m_spec.cancelText, false, [this] { cancel(); }, m_actionRow);
            row->addWidget(m_cancel, 1);
        }
        if (m_spec.hasConfirmAction) {
            m_confirm = dialogActionButton(m_spec.confirmText, true, [this] { confirm(); }, m_actionRow);
            row->addWidget(m_confirm, 1);
        }
        column->addWidget(m_actionRow);
    }
}

void ConfirmationDialog::bindKeys(Route *route)
{
    KeyDispatcher *keys = route ? route->keys() : nullptr;
    if (!keys)
        return;
    if (m_spec.bindings) {
        for (const auto &[key, handler] : *m_spec.bindings)
            keys->bind(key, handler);
        return;
    }
    QPointer<ConfirmationDialog> self(this);
    if (m_spec.hasConfirmAction && m_spec.enableDefultConfirmBind)
        keys->bind(Qt::Key_Return, [self] {
            if (self)
                self->confirm();
        });
    if (m_spec.hasCancelAction)
        keys->bind(Qt::Key_Escape, [self] {
            if (self)
                self->cancel();
        });
}

void ConfirmationDialog::confirm()
{
    if (!m_spec.onConfirm) {
        close({});
        return;
    }
    ConfirmOutcome outcome = m_spec.onConfirm();
    if (!outcome.keepOpen)
        close(std::move(outcome.result));
}

void ConfirmationDialog::cancel()
{
    close({});
}

void ConfirmationDialog::close(std::any result)
{
    Route *route = Route::of(this);
    if (route && route->isActive())
        route->navigator()->remove(route, std::move(result));
}

} // namespace vn
