/*
 * Builds a grid of keys and turns each tap into an edit of a shared text controller. Keys call
 * input or backspace, which work out the new text, pass it through the mask if there is one, write
 * it with no selection and then report it through onChanged. Writing to the controller runs other
 * listeners, which may destroy the keypad or the controller, so both are checked again after each
 * write.
 */
#include "app_design_system/modules/global/molecules/app_keyboard.h"

#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>

namespace vn {

// m_controller is a guarded copy of m_params.controller: it turns null when the controller is
// destroyed, while the raw pointer does not. Later code must therefore go through m_controller.
AppKeyboard::AppKeyboard(Params params, QWidget *parent)
    : AppRoundedContainer(new QWidget, { .color = vn::currentTheme().colors.surface }, parent),
      m_params(std::move(params)),
      m_controller(m_params.controller)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QList<QStringList> rows {
        { QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9") },
        { QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6") },
        { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") },
        { QStringLiteral("←"), QStringLiteral("0") },
    };
    if (m_params.showDoubleZeroKey)
        rows.back().append(QStringLiteral("00"));
    if (m_params.showEnterKey)
        rows.back().append(QStringLiteral("↵"));

    // Three columns: a last row of fewer keys leaves its last cells empty, so that every key
    // stands under the keys above it; only a row of more keys than that shares the width.
    constexpr int kColumns = 3;
    auto *grid = new QGridLayout(child());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnStretch(c, 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList &captions = rows.at(r);
        grid->setRowStretch(r, 1);
        QHBoxLayout *shared = nullptr;
        // Only "00" and "↵" together give the last row four keys, 4 > 3, and so a nested layout
        // across all three columns. With one of them the row has three keys and uses the grid
        // cells directly.
        if (captions.size() > kColumns) {
            shared = new QHBoxLayout;
            shared->setSpacing(0);
            grid->addLayout(shared, r, 0, 1, kColumns);
        }
        for (int c = 0; c < int(captions.size()); ++c) {
            const QString &caption = captions.at(c);
            std::function<void()> action;
            if (caption == u"←")
                action = [this] {
                    backspace();
                };
            else if (caption == u"00")
                action = [this] {
                    // The first zero can set off a handler that deletes the keypad; without this
                    // guard the second input would run on a dead object.
                    QPointer<AppKeyboard> self(this);
                    input(QStringLiteral("0"));
                    if (self)
                        input(QStringLiteral("0"));
                };
            else if (caption == u"↵")
                action = [] {
                };
            else
                action = [this, caption] {
                    // The caption is captured by value because the list it comes from ends with
                    // the constructor.
                    input(caption);
                };
            auto *key = new AppNumberButtonAtom({ .text = caption, .onTap = std::move(action) });
            // Makes the layout disregard the keys' own size hints, so the equal stretches alone
            // decide their sizes.
            key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            m_keys.append(key);
            if (shared)
                shared->addWidget(key, 1);
            else
                grid->addWidget(key, r, c);
        }
    }
    vn::onThemeChanged(this, [this] { setColor(vn::currentTheme().colors.surface); });
}

AppNumberButtonAtom *AppKeyboard::key(const QString &caption) const
{
    for (AppNumberButtonAtom *key : m_keys) {
        if (key->text() == caption)
            return key;
    }
    return nullptr;
}

void AppKeyboard::input(const QString &s)
{
    if (!m_controller)
        return;
    const vn::TextEditingValue current = m_controller->value();
    QString text;
    if (!m_params.mask) {
        const vn::TextSelection sel = current.selection;
        // No selection at all is -1 and -1, which also counts as collapsed. A caret in the middle
        // of the text is not consulted: the key still goes to the end.
        if (sel.isCollapsed()) {
            text = current.text + s;
        } else {
            const int length = int(current.text.size());
            // The controller does not check offsets against the text, so they are clamped here. In
            // "1234" with 1 to 3 selected, the key 9 gives "1" + "9" + "4", that is "194".
            const int start = qBound(0, sel.start(), length);
            const int end = qBound(0, sel.end(), length);
            text = current.text.left(start) + s + current.text.mid(end);
        }
    } else {
        const vn::TextEditingValue before { current.text, vn::TextSelection::none() };
        const vn::TextEditingValue after { current.text + s,
            vn::TextSelection::collapsed(int(current.text.size())) };
        // Only the text of the formatter's result is kept; its selection is dropped.
        text = m_params.mask->formatEditUpdate(before, after).text;
    }
    QPointer<AppKeyboard> self(this);
    m_controller->setValue({ text, vn::TextSelection::none() });
    // A listener may have changed the text again during setValue, so the controller's present text
    // is reported, or the computed one if the controller is gone. The call is made even when the
    // mask left the text as it was.
    if (self && m_params.onChanged)
        m_params.onChanged(m_controller ? m_controller->text() : text);
}

void AppKeyboard::backspace()
{
    if (!m_controller)
        return;
    const QString current = m_controller->text();
    // Nothing to remove: neither the mask nor onChanged is called.
    if (current.isEmpty())
        return;
    QString shorter = current;
    // A character outside the basic plane takes two QChars; both are removed so that no lone
    // surrogate is left behind.
    shorter.chop(shorter.size() >= 2 && shorter.back().isLowSurrogate() ? 2 : 1);
    QString text = shorter;
    if (m_params.mask) {
        const vn::TextEditingValue before { current, vn::TextSelection::none() };
        const vn::TextEditingValue after { shorter,
            vn::TextSelection::collapsed(int(current.size())) };
        text = m_params.mask->formatEditUpdate(before, after).text;
    }
    QPointer<AppKeyboard> self(this);
    m_controller->setValue({ text, vn::TextSelection::none() });
    if (self && m_params.onChanged)
        m_params.onChanged(m_controller ? m_controller->text() : text);
}

} // namespace vn
