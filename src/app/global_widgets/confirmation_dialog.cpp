/*
 * Builds a dialog panel from a ConfirmationSetup and closes its route with a result. The
 * constructor creates the parts the setup asks for and leaves the pointers of the others null;
 * bindKeys() later reads m_close to decide about Escape. The action buttons, the close icon and
 * the default keys lead to confirm() or cancel(), and both end in close(), which hands the result
 * to the navigator.
 */
#include "app/global_widgets/confirmation_dialog.h"

#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/route.h"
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
    return currentTheme().colors.dialogBackground;
}

QColor ConfirmationDialog::messageColor()
{
    return currentTheme().colors.dialogMessage;
}

ConfirmationDialog::ConfirmationDialog(ConfirmationSetup setup, QWidget *parent)
    : DialogPanel(kRadius, parent), m_setup(std::move(setup))
{
    setBackground(m_setup.backgroundColor);
    setThemeColor(&ConfirmationDialog::defaultBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPanelPadding);
    column->setSpacing(0);

    if (m_setup.hasTitle) {
        m_titleRow = new QWidget(this);
        auto *row = new QHBoxLayout(m_titleRow);
        row->setContentsMargins(0, 0, 0, 0);
        TextStyle style = currentTheme().textTheme.titleMedium;
        style.weight = QFont::DemiBold;
        // The title and its close icon share one line: both centred on it.
        row->addWidget(
            dialogText(m_setup.title, style, {}, Qt::AlignLeft, m_titleRow), 1, Qt::AlignVCenter);
        // The icon sits in the title row, so without a title there is none and m_close stays null.
        if (m_setup.hasCloseOnTitle) {
            m_close = new CloseIconButton(m_titleRow);
            m_close->setColor(m_setup.titleCloseColor);
            m_close->setOnTap([this] { cancel(); });
            row->addWidget(m_close, 0, Qt::AlignVCenter);
        }
        column->addWidget(m_titleRow);
        column->addSpacing(kTitleGap);
    }

    // A given widget is reparented and so deleted with the dialog; it replaces the message, which
    // is then not shown.
    if (m_setup.contentWidget) {
        m_content = m_setup.contentWidget;
        m_content->setParent(this);
    } else {
        TextStyle style = currentTheme().textTheme.bodyLarge;
        style.weight = QFont::Medium;
        std::optional<QColor> color;
        // With expandContentWidget the message gets no explicit colour and no theme handler here;
        // otherwise both use messageColor().
        if (!m_setup.expandContentWidget)
            color = messageColor();
        m_content
            = dialogText(m_setup.message.value_or(QString()), style, color, Qt::AlignLeft, this);
        if (!m_setup.expandContentWidget)
            onThemeChange(
                m_content, [label = m_content] { setDialogTextColor(label, messageColor()); });
    }
    auto *contentBox = new QVBoxLayout;
    contentBox->setContentsMargins(m_setup.contentPadding.value_or(QMargins()));
    // The stretch is needed on both levels: the box must get the spare height before the content
    // inside it can.
    contentBox->addWidget(m_content, m_setup.expandContentWidget ? 1 : 0);
    column->addLayout(contentBox, m_setup.expandContentWidget ? 1 : 0);

    if (m_setup.hasCancelAction || m_setup.hasConfirmAction) {
        column->addSpacing(kActionsGap);
        m_actionRow = new QWidget(this);
        auto *row = new QHBoxLayout(m_actionRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kBetweenActions);
        if (m_setup.hasCancelAction) {
            m_cancel = dialogActionButton(
                m_setup.cancelText, false, [this] { cancel(); }, m_actionRow);
            row->addWidget(m_cancel, 1);
        }
        if (m_setup.hasConfirmAction) {
            m_confirm = dialogActionButton(
                m_setup.confirmText, true, [this] { confirm(); }, m_actionRow);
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
    // The handlers are handed to the route's dispatcher, so they hold a guarded pointer in case
    // the dialog is deleted first.
    QPointer<ConfirmationDialog> self(this);
    // Given bindings replace the default Enter binding, even when they do not name that key.
    if (m_setup.bindings) {
        for (const auto &[key, handler] : *m_setup.bindings)
            keys->bind(key, handler);
    } else if (m_setup.hasConfirmAction && m_setup.enableDefultConfirmBind) {
        keys->bind(Qt::Key_Return, [self] {
            if (self)
                self->confirm();
        });
    }
    // Escape leaves the dialog as its cancel action or its close icon does, unless the dialog's
    // own bindings give the key another meaning.
    const bool cancels = m_close || (!m_setup.bindings && m_setup.hasCancelAction);
    // Checked after the setup's bindings are in place, so an Escape bound there is kept. When
    // bindings are given, Escape is added here only if there is a close icon.
    if (cancels && !keys->isBound(Qt::Key_Escape))
        keys->bind(Qt::Key_Escape, [self] {
            if (self)
                self->cancel();
        });
}

void ConfirmationDialog::confirm()
{
    if (!m_setup.onConfirm) {
        close({});
        return;
    }
    ConfirmOutcome outcome = m_setup.onConfirm();
    // keepOpen drops the outcome's result and leaves the dialog up, so confirm() can run again.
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
    // Outside a route nothing happens. A route no longer active is left alone, so a late second
    // call does not remove it again.
    if (route && route->isActive())
        route->navigator()->remove(route, std::move(result));
}

} // namespace vn
