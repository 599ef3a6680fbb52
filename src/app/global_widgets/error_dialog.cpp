/*
 * Routes an error by the start of its text to the log, a snackbar or a dialog, and builds that
 * dialog. showErrorDialog() lowers the text, runs its tests in a fixed order and, if none ends the
 * matter, opens an ErrorDialog through the global navigator and waits for its route. The dialog's
 * buttons close that route, copy the technical block or restart the navigation. Sizes are computed
 * by hand from the same constants the layout uses, so the two must change together.
 */
#include "app/global_widgets/error_dialog.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/v_navigator.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_panel.h"
#include "app/global_widgets/dialog_parts.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"
#include "shared/core/vn_error.h"
#include "shared/data/client_memory.h"
#include "shared/tracking/tracking_report.h"

#include <QClipboard>
#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vn {

// `exception` takes a copy of `e`, which is therefore still valid for describeException() and
// failureStack().
ErrorDetails::ErrorDetails(std::exception_ptr e, std::optional<QString> s)
    : exception(e), text(vn::describeException(e).value), stack(std::move(s))
{
    // A technical error brings the stack where it was made.
    if (!stack) {
        // Asked only when the caller gave no stack, so a given one wins. An empty answer leaves
        // `stack` unset instead of holding an empty string.
        if (QString made = failureStack(e); !made.isEmpty())
            stack = std::move(made);
    }
}

ErrorDetails::ErrorDetails(QString t, std::optional<QString> s)
    : text(std::move(t)), stack(std::move(s))
{ }

namespace {

constexpr int kPadding = 24;
constexpr int kTitleGap = 16;
constexpr int kActionsGap = 24;
constexpr int kMinWidth = 280;

// The width the text needs without wrapping: that of its longest line, plus 2 pixels. For
// "ab\nabcd" it is the width of "abcd" plus 2, and an empty text gives 2.
int naturalWidth(const QLabel *label)
{
    const QFontMetrics fm(label->font());
    int widest = 0;
    for (const QString &line : label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest + 2;
}

QLabel *bodyLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and an error text holding something like "<b>" could
    // be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The error dialog's panel: the title, the scrollable body and the row of actions.
class ErrorDialog : public DialogPanel
{
public:
    // The technical block is built once, so the text shown and the text copied are the same. Fonts
    // and button colours are read from the theme as the dialog opens; only the ground and the
    // label colours are renewed on a theme change.
    ErrorDialog(const ErrorDetails &details, const ErrorDialogOptions &options)
        : DialogPanel(8), m_block(technicalBlock(details))
    {
        setObjectName(QStringLiteral("errorDialog"));
        setThemeColor(&plainDialogGround);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        column->setSpacing(0);

        m_title = bodyLabel(options.title, currentTheme().textTheme.titleLarge.font(), this);
        m_title->setObjectName(QStringLiteral("errorTitle"));
        column->addWidget(m_title);
        column->addSpacing(kTitleGap);

        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The body scrolls inside whatever height is left: the action row keeps its own.
        // (an ignored vertical policy: the scroll area's own minimum hint would take it first).
        m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        // Lets the panel's own ground show through the viewport and the body, so a theme change
        // needs no new style sheet.
        m_scroll->setStyleSheet(QStringLiteral(
            "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto *body = new QWidget;
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(10);
        m_message = bodyLabel(options.message, currentTheme().textTheme.bodyMedium.font(), body);
        m_message->setObjectName(QStringLiteral("errorMessage"));
        bodyColumn->addWidget(m_message);
        if (options.displayStack) {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPixelSize(13);
            m_technical = bodyLabel(m_block, mono, body);
            m_technical->setObjectName(QStringLiteral("errorTechnical"));
            m_technical->setWordWrap(true);
            m_technical->setTextInteractionFlags(Qt::TextSelectableByMouse);
            bodyColumn->addWidget(m_technical);
        }
        // Takes up spare height, so short texts stay at the top of the body.
        bodyColumn->addStretch();
        m_scroll->setWidget(body);
        // The only stretching item of the column: when the dialog is lower than its preferred
        // height, the body gives way and scrolls.
        column->addWidget(m_scroll, 1);
        column->addSpacing(kActionsGap);

        m_actions = new QWidget(this);
        m_actions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(m_actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addStretch();
        if (options.customAction) {
            // The factory may return null, which adds no button. Otherwise the layout makes the
            // widget a child of the action row, which then owns it.
            if (QWidget *custom = options.customAction())
                row->addWidget(custom);
        }
        if (options.canGoToStart) {
            // The tap handler is not a coroutine, so the task is detached and runs on by itself.
            row->addWidget(new AppButton({ .onTap = [] { detach(goBackToStart()); },
                                             .text = QStringLiteral("VOLTAR AO INICIO") },
                m_actions));
        }
        row->addWidget(new AppButton({ .onTap = [this] { close(); },
                                         .keyboard = Keyboard::exit,
                                         .text = QStringLiteral("FECHAR"),
                                         .color = currentTheme().colors.danger },
            m_actions));
        if (options.displayStack) {
            row->addWidget(new AppButton({ .onTap = [this] { copy(); },
                                             .text = QStringLiteral("COPIAR ERRO"),
                                             .color = currentTheme().colors.warning },
                m_actions));
        }
        column->addWidget(m_actions);
        applyColors();
        // Bound to this dialog, so the callback, which uses `this`, ends with it.
        onThemeChange(this, [this] { applyColors(); });
    }

    void close()
    {
        // Looked up at each call, and an inactive route is left alone: a second close, such as
        // Escape just after a tap on "FECHAR", removes nothing twice.
        Route *route = Route::of(this);
        if (route && route->isActive())
            route->navigator()->remove(route);
    }

    void copy()
    {
        QGuiApplication::clipboard()->setText(m_block);
        showPlainSnackBar(
            QStringLiteral("Erro copiado para a área de transferência"), std::chrono::seconds(4));
    }

    QSize sizeHint() const override
    {
        // The widest of title, message, technical block and action row decides. With 400 pixels
        // and a 15-pixel scroll bar the width is 400 + 48 + 15 = 463; with 150 it would be 213 and
        // is raised to 280. Room for the bar is always counted, so that its appearance does not
        // force the longest line to wrap.
        int width = naturalWidth(m_title);
        width = std::max(width, naturalWidth(m_message));
        if (m_technical)
            width = std::max(width, naturalWidth(m_technical));
        width = std::max(width, m_actions->sizeHint().width());
        width = std::max(
            kMinWidth, width + 2 * kPadding + m_scroll->verticalScrollBar()->sizeHint().width());
        return { width, heightForWidth(width) };
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        // The 10 below is the spacing of the body column. With a title of 28, a message of 40 and
        // actions of 36 the height is 48 + 28 + 16 + 40 + 24 + 36 = 192; a technical block of 100
        // adds 110 and makes it 302.
        const int inner = width - 2 * kPadding;
        int body = m_message->heightForWidth(inner);
        if (m_technical)
            body += 10 + m_technical->heightForWidth(inner);
        return 2 * kPadding + m_title->heightForWidth(inner) + kTitleGap + body + kActionsGap
            + m_actions->sizeHint().height();
    }

private:
    void applyColors()
    {
        const AppTheme &theme = currentTheme();
        // m_technical is null when the stack is not displayed, hence the test inside the loop.
        for (QLabel *label : { m_title, m_message, m_technical }) {
            if (label)
                setDialogTextColor(label, theme.colors.text);
        }
    }

    QString m_block;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    // Stays null unless `displayStack` was set; the size methods and applyColors() test it before
    // use.
    QLabel *m_technical = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_actions = nullptr;
};

} // namespace

QString technicalBlock(const ErrorDetails &details)
{
    // The separator stays even without a stack: "boom" alone gives "boom \n\n ".
    return details.text + QStringLiteral(" \n\n ") + details.stack.value_or(QString());
}

// The prefixes are compared as they stand, so a text not lowered beforehand, such as "QLayout: …",
// would not match.
bool isToolkitReport(const QString &lowered)
{
    // Qt's layout complaints and its assertion texts, should one ever arrive as an error.
    return lowered.startsWith(u"qlayout: ") || lowered.startsWith(u"assert: \"")
        || lowered.startsWith(u"assert failure in ");
}

// Only the presence of a stored address chooses the page; its content is not examined here.
QCoro::Task<void> goBackToStart()
{
    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    // The new page's route completes only when it is closed: nothing waits for it.
    detach(VNavigator<>().removeAllAndPush(baseUrl ? Vpages::login : Vpages::initial));
}

// Both arguments are taken by value because the coroutine stays suspended while the dialog is
// open, when the caller's own objects may be gone.
QCoro::Task<void> showErrorDialog(ErrorDetails details, ErrorDialogOptions options)
{
    const QString t = details.text.toLower();
    // No dash is asked for, so a text such as "Ignored value" is also only logged.
    if (t.startsWith(u"ignore")) {
        qDebug().noquote() << QStringLiteral("[loadingWrapper]>> ") + t
                + QStringLiteral(" ignored");
        co_return;
    }
    // Here too the dash is optional. The message is taken from the lowered text, so "snack-Sem
    // Rede" is shown in lower case.
    if (t.startsWith(u"snack")) {
        kDefaultSnackBar(
            vn::SnackbarKind::Failure, QStringLiteral("Erro"), vn::removeAll(t, u"snack-"), 2);
        co_return;
    }
    // Unlike the branches above this one does not return: it replaces the caller's title and
    // message, turns two options off and goes on to open the dialog. A `customAction` is kept.
    if (t.startsWith(u"show-")) {
        options.message = vn::removeAll(t, u"show-");
        options.title = QStringLiteral("Operação inválida");
        options.displayStack = false;
        options.canGoToStart = false;
    }
    // Tests the whole lowered text and not the new message, so "show-QLayout: x" still opens a
    // dialog.
    if (vn::isToolkitReport(t))
        co_return;
    vn::Navigator *navigator = kGlobalKeyNavigator();
    if (!navigator) {
        vn::logNoContext("showErrorDialog");
        co_return;
    }
    // Created only once a navigator is known, since the panel has no parent and an earlier return
    // would leave it without an owner.
    auto *panel = new vn::ErrorDialog(details, options);
    vn::DialogOptions dialog;
    dialog.name = QStringLiteral("showErrorDialog");
    vn::Route *route = navigator->openDialog(panel, std::move(dialog));
    // The key binding belongs to the route and not to the panel, so the handler checks that the
    // panel still exists.
    QPointer<vn::ErrorDialog> guard(panel);
    route->keys()->bind(Qt::Key_Escape, [guard] {
        if (guard)
            guard->close();
    });
    // The result is discarded; waiting for it is what lets callers continue only after the dialog
    // has closed.
    co_await vn::Navigator::resultOf<std::any>(route);
}

} // namespace vn
