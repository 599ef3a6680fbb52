/*
 * Takes a function key from the keyboard and returns it as the result of a dialog. Presses and
 * releases both end in handle(), which updates the line shown or closes the dialog. confirm() and
 * cancel(), reached by keys or buttons, meet in close(), which removes the dialog's route with the
 * key or an empty value. showKeyboardEditDialog() opens the dialog and awaits that value.
 */
#include "app/modules/configuration/components/keyboard_edit_dialog_content.h"

#include "app/core/navigation/navigator.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_parts.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace vn {

KeyboardEditDialogContent::KeyboardEditDialogContent(QString text, QWidget *parent)
    : FocusHolder(parent)
{
    // Key events go to the focused widget, so the content must accept focus;
    // showKeyboardEditDialog() names it as the initial focus.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    TextStyle style = currentTheme().textTheme.titleMedium;
    column->addWidget(
        dialogText(QStringLiteral("Alterar ") + text, style, {}, Qt::AlignLeft, this));
    style.weight = QFont::DemiBold;
    // newKeyLine() runs here before m_line is set, so it may read only m_shift and m_key. The cast
    // is unchecked and relies on dialogText() making an AppTextAtom.
    m_line
        = static_cast<AppTextAtom *>(dialogText(newKeyLine(), style, {}, Qt::AlignHCenter, this));
    m_line->setObjectName(QStringLiteral("newKeyLine"));
    column->addWidget(m_line);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(dialogActionButton(
                       QStringLiteral("ESC - Cancelar"), false, [this] { cancel(); }, this),
        1);
    row->addWidget(dialogActionButton(
                       QStringLiteral("ENTER - Confirmar"), true, [this] { confirm(); }, this),
        1);
    column->addLayout(row);
}

// Both parts are independent: Shift alone gives "Nova Tecla: Shift+Pressione uma tecla", and a
// function key then replaces the prompt after the plus sign.
QString KeyboardEditDialogContent::newKeyLine() const
{
    QString line = QStringLiteral("Nova Tecla: ");
    if (m_shift)
        line += QStringLiteral("Shift+");
    return line + (m_key ? hotKeyLabel(*m_key) : QStringLiteral("Pressione uma tecla"));
}

void KeyboardEditDialogContent::confirm()
{
    close(m_key);
}

void KeyboardEditDialogContent::cancel()
{
    close(std::nullopt);
}

void KeyboardEditDialogContent::close(std::optional<Qt::Key> key)
{
    Route *route = Route::of(this);
    // Enter and Escape act on the press and again on the release, so a second call can come while
    // the dialog is closing. It is dropped once the route is gone or no longer active.
    if (!route || !route->isActive())
        return;
    // An empty any stands for no key. Otherwise it holds a Qt::Key, the type that resultOf() asks
    // for in showKeyboardEditDialog().
    route->navigator()->remove(route, key ? std::any(*key) : std::any());
}

void KeyboardEditDialogContent::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat presses add the same key again, which leaves the set unchanged.
    m_pressed.insert(event->key());
    handle(event);
}

void KeyboardEditDialogContent::keyReleaseEvent(QKeyEvent *event)
{
    // The release of a key pressed before the dialog opened (the Enter that opened it) is not
    // an answer.
    if (!event->isAutoRepeat() && !m_pressed.remove(event->key())) {
        // Accepted although ignored, so that the release does not travel on to a parent widget.
        event->accept();
        return;
    }
    handle(event);
}

void KeyboardEditDialogContent::handle(QKeyEvent *event)
{
    // Every key is accepted, including those without a use here, so none reaches the widgets
    // around the content.
    event->accept();
    const int key = event->key();
    // The main Enter key only: the keypad's Enter is Qt::Key_Enter.
    if (key == Qt::Key_Return) {
        confirm();
    } else if (key == Qt::Key_Escape) {
        cancel();
    } else if (key == Qt::Key_Shift) { // either Shift key
        m_shift = true;
        m_line->setText(newKeyLine());
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        // The last function key wins: F3 followed by F5 leaves F5. The range test works because Qt
        // numbers F1 to F12 in sequence.
        m_key = Qt::Key(key);
        m_line->setText(newKeyLine());
    }
}

QCoro::Task<std::optional<Qt::Key>> showKeyboardEditDialog(QString text)
{
    auto *content = new KeyboardEditDialogContent(text);
    ConfirmationDialogOptions<Qt::Key> options;
    options.contentWidget = content;
    options.widthRatio = 0.5882352941176471;
    options.barrierDismissible = false;
    // The content brings its own two buttons, so the dialog's standard ones are switched off.
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    ConfirmationSetup setup
        = confirmationSetup(QStringLiteral("Alterar tecla"), std::move(options));
    setup.initialFocus = content;
    Route *route = openConfirmationDialog(std::move(setup), "showKeyboardEditDialog");
    // Without a route there is no dialog to wait for, which counts as no key chosen.
    if (!route)
        co_return std::nullopt;
    co_return co_await Navigator::resultOf<Qt::Key>(route);
}

} // namespace vn
