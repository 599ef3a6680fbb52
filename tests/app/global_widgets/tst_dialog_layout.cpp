/*
 * Opens the kit's dialogs one at a time in a root window of a given size and measures where their
 * buttons and tappables end up. The data function crosses the dialogs with the window sizes. The
 * test body starts open() as a coroutine, waits for the navigator to get deeper, takes the top
 * panel and compares rectangles. The coroutine stays suspended while its dialog is shown, so the
 * dialog must be closed before the task is waited for.
 */
#include "app/core/navigation/navigator.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/error_dialog.h"
#include "app/global_widgets/window_confirmation.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "shared/core/vn_error.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/sync_wait.h"

#include <QAbstractButton>
#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::test::RootWindow;
using vn::test::syncWait;
using vn::test::topPanel;

namespace {

// A new dialog needs an enumerator here, a case in open() and an entry in the list of
// actionsInsideThePanel_data().
enum class Dialog {
    TechnicalError,
    ShowText,
    LongMessage,
    Confirmation,
    Password,
    WindowConfirmation
};

// Opens one dialog of the kit; the task completes when it closes.
QCoro::Task<void> open(Dialog dialog)
{
    switch (dialog) {
    case Dialog::TechnicalError:
        co_await showErrorDialog(ErrorDetails(std::make_exception_ptr(
            TechnicalError(u"Falha ao gravar o pedido: o servidor não respondeu"_s))));
        break;
    case Dialog::ShowText:
        co_await showErrorDialog(ErrorDetails(u"show-Senha não informada"_s));
        break;
    case Dialog::LongMessage: {
        ErrorDialogOptions options;
        options.title = u"Não foi possível abrir a mesa"_s;
        // The repeated sentence has 45 characters, so 30 copies give 1350 characters without a
        // line break, enough to press the buttons out of a panel that does not limit its text.
        const QString map = u"{message: null, debugMessage: /vendas/venda/1234 -- "_s
            + u"Erro interno do servidor ao gravar o pedido. "_s.repeated(30) + u", status: 500}"_s;
        co_await showErrorDialog(ErrorDetails(map), std::move(options));
        break;
    }
    case Dialog::Confirmation: {
        ConfirmationDialogOptions<bool> options;
        options.message = u"Deseja realmente cancelar o pedido 1234?"_s;
        co_await kShowConfirmationDialogWithReturn<bool>(u"Cancelar pedido"_s, std::move(options));
        break;
    }
    case Dialog::Password:
        co_await kShowPasswordDialog(u"Informe a senha do gerente"_s);
        break;
    case Dialog::WindowConfirmation:
        co_await showWindowConfirmation({ .title = u"Confirmar Fechamento"_s,
            .message = u"Tem certeza que deseja fechar o Vatro Nesto?"_s,
            .confirmLabel = u"FECHAR"_s });
        break;
    }
}

// The visible actions of a panel: every button and tappable inside it.
QList<QWidget *> actionsOf(QWidget *panel)
{
    QList<QWidget *> actions;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        // Visibility is asked relative to the panel, so an action hidden inside it is skipped
        // whatever the state of the window above. The search is recursive, and a button nested in
        // a tappable is listed beside it.
        if (w->isVisibleTo(panel)
            && (qobject_cast<QAbstractButton *>(w) || dynamic_cast<vn::Tappable *>(w)))
            actions << w;
    }
    return actions;
}

} // namespace

Q_DECLARE_METATYPE(Dialog)

// Every dialog of the kit lays out with all its actions whole, inside its panel, and the panel
// inside the window, at a small, a common and a large window.
class TestDialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void actionsInsideThePanel_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<QSize>("window");
        const QList<std::pair<const char *, Dialog>> dialogs {
            { "technical error", Dialog::TechnicalError },
            { "show- text", Dialog::ShowText },
            { "long message", Dialog::LongMessage },
            { "confirmation", Dialog::Confirmation },
            { "manager password", Dialog::Password },
            { "window confirmation", Dialog::WindowConfirmation },
        };
        for (const QSize size : { QSize(640, 400), QSize(1600, 900), QSize(1920, 1080) }) {
            for (const auto &[name, dialog] : dialogs) {
                // Six dialogs at three sizes give 18 rows, named like "confirmation at 640x400".
                QTest::addRow("%s at %dx%d", name, size.width(), size.height()) << dialog << size;
            }
        }
    }
    void actionsInsideThePanel()
    {
        QFETCH(Dialog, dialog);
        QFETCH(QSize, window);
        RootWindow root(true, window);
        // Read before open(), because a QCoro task runs at once up to its first suspension and may
        // already have pushed the dialog when the call returns.
        const int depth = root.navigator().depth();
        QCoro::Task<void> shown = open(dialog);
        QTRY_VERIFY(root.navigator().depth() > depth);
        QWidget *panel = topPanel(root.navigator());
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible() && !panel->size().isEmpty());
        QCoreApplication::processEvents(); // the last layout pass

        // Both rectangles are in window coordinates, and touching the edge still counts as inside.
        // A panel 300 wide at x 350 ends at pixel 649 and fails in a window of 640, whose last
        // pixel is 639.
        QVERIFY2(QRect(QPoint(), window)
                     .contains(QRect(panel->mapTo(panel->window(), QPoint()), panel->size())),
            "the panel leaves the window");
        const QList<QWidget *> actions = actionsOf(panel);
        // Without this check a panel with no actions would pass, as the loop below would have
        // nothing to measure.
        QVERIFY(!actions.isEmpty());
        for (QWidget *action : actions) {
            const QRect inPanel(action->mapTo(panel, QPoint()), action->size());
            QVERIFY2(panel->rect().contains(inPanel),
                qPrintable(u"%1 at %2,%3 %4x%5 in a panel of %6x%7"_s.arg(action->accessibleName())
                               .arg(inPanel.x())
                               .arg(inPanel.y())
                               .arg(inPanel.width())
                               .arg(inPanel.height())
                               .arg(panel->width())
                               .arg(panel->height())));
            // Not cut by an ancestor between the action and the panel either.
            for (QWidget *p = action->parentWidget(); p && p != panel; p = p->parentWidget()) {
                // An action can lie within the panel and still be clipped, because a child widget
                // is painted only inside its parent. An action 40 high in a row 30 high fails
                // here.
                const QRect parentInPanel(p->mapTo(panel, QPoint()), p->size());
                QVERIFY2(parentInPanel.contains(inPanel),
                    qPrintable(action->accessibleName() + u" is cut by its row"_s));
            }
        }
        // Escape has to close the dialog, since syncWait() then waits for the coroutine to run to
        // its end.
        root.pressKey(Qt::Key_Escape);
        syncWait(std::move(shown));
    }
};

QTEST_MAIN(TestDialogLayout)
#include "tst_dialog_layout.moc"
