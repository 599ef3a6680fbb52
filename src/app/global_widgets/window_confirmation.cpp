/*
 * Opens a two-button confirmation on the root navigator and hands the answer to an awaiting
 * caller. Both buttons and the Escape key end in answer(), which removes the panel's route with a
 * bool, and that bool is the result showWindowConfirmation waits for. The panel keeps no pointer
 * to its route: it looks the route up at the moment of answering.
 */
#include "app/global_widgets/window_confirmation.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/dialog_panel.h"
#include "app/global_widgets/dialog_parts.h"
#include "app_design_system/tokens/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kPadding = 24;
constexpr int kPreferredWidth = 520;

// The panel of a window confirmation: title, message and the two actions at the end of a row.
class WindowConfirmationPanel : public DialogPanel
{
public:
    explicit WindowConfirmationPanel(const WindowConfirmation &texts) : DialogPanel(8)
    {
        setObjectName(QStringLiteral("windowConfirmation"));
        setThemeColor(&plainDialogGround);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        column->setSpacing(16);
        const TextTheme &text = currentTheme().textTheme;
        m_title = label(texts.title, text.titleLarge.font(), QStringLiteral("title"));
        m_message = label(texts.message, text.bodyMedium.font(), QStringLiteral("message"));
        column->addWidget(m_title);
        column->addWidget(m_message);
        column->addSpacing(8);

        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch();
        row->addWidget(new AppButton({ .onTap = [this] { answer(false); },
                                         .text = QStringLiteral("CANCELAR"),
                                         .color = currentTheme().colors.warning },
            this));
        row->addWidget(new AppButton({ .onTap = [this] { answer(true); },
                                         .text = texts.confirmLabel,
                                         .color = currentTheme().colors.danger },
            this));
        column->addLayout(row);
        // Needs m_title and m_message, so it runs after both labels exist, once for the first
        // colours and then on each theme change.
        applyColors();
        onThemeChange(this, [this] { applyColors(); });
    }

    void answer(bool value)
    {
        // A call that finds no route, or one no longer active, does nothing, so a late key press
        // cannot remove the route a second time.
        Route *route = Route::of(this);
        if (route && route->isActive())
            route->navigator()->remove(route, value);
    }

    // The labels wrap, so the height is worked out for the 520 width: a longer message makes the
    // panel taller, not wider.
    QSize sizeHint() const override { return { kPreferredWidth, heightForWidth(kPreferredWidth) }; }

private:
    QLabel *label(const QString &text, const QFont &font, const QString &name)
    {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        // Angle brackets in a text are shown as written and not read as rich text.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setFont(font);
        return l;
    }

    void applyColors()
    {
        setDialogTextColor(m_title, currentTheme().colors.text);
        setDialogTextColor(m_message, currentTheme().colors.text);
    }

    QLabel *m_title;
    QLabel *m_message;
};

} // namespace

QCoro::Task<std::optional<bool>> showWindowConfirmation(WindowConfirmation texts)
{
    Navigator *navigator = kGlobalKeyNavigator();
    // Tested before the panel is made: the panel is created without a parent and would have no
    // owner if no dialog took it.
    if (!navigator)
        co_return std::nullopt;
    auto *panel = new WindowConfirmationPanel(texts);
    DialogOptions options;
    options.barrierDismissible = false;
    options.name = texts.title;
    Route *route = navigator->openDialog(panel, std::move(options));
    QPointer<WindowConfirmationPanel> guard(panel);
    route->keys()->bind(Qt::Key_Escape, [guard] {
        if (guard)
            guard->answer(false);
    });
    co_return co_await Navigator::resultOf<bool>(route);
}

} // namespace vn
