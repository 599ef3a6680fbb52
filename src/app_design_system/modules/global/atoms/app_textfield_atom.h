#pragma once

#include "app_design_system/modules/global/atoms/text_editing.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QMouseEvent;
class QPlainTextEdit;
class QVariantAnimation;

namespace vn {

class SvgIconView;

enum class FloatingLabelBehavior {
    Auto, // above the text while the field has focus or text, inside it otherwise
    Always,
    Never, // the label stays inside and goes away once there is text
};

// What the field tells an input method to offer. Typing itself is not restricted: use
// input formatters for that.
enum class KeyboardType { Text, Number, Decimal, Phone, Email };

// What Enter does in a one-line field after onFieldSubmitted. Enter is never consumed by a one-line
// field, so the screen's own Enter hot key still runs.
enum class TextInputAction {
    Unspecified, // nothing more
    Done, // the field gives up the focus
    Next, // the focus moves to the next field
    Previous, // the focus moves to the previous field
};

// One side of an outline.
struct InputBorder
{
    QColor color;
    qreal width = 1;
};

// The complete look of a text field around its text.
struct InputDecoration
{
    std::optional<QString> label {};
    std::optional<int> labelFontSize {}; // of the label inside the field; it floats at 3/4 of it
    FloatingLabelBehavior floatingLabelBehavior = FloatingLabelBehavior::Auto;
    std::optional<QString> hint {};
    QMargins contentPadding { 12, 12, 12, 12 };
    // Drawn at the start and at the end of the field, vertically centred; the field takes them
    // over. The text starts after the prefix (without the start padding) and ends before the
    // suffix.
    QWidget *prefix = nullptr;
    QWidget *suffix = nullptr;
    std::optional<QColor> fillColor {};
    // Absent: no outline in that state. Disabled fields have no outline.
    std::optional<InputBorder> enabledBorder {};
    std::optional<InputBorder> focusedBorder {};
    qreal radius = 4;
};

// A single text field on a text-editing controller, painted as an outlined box with a label that
// floats onto the outline. The text is Inter at `fontSize` and `fontWeight` in the theme's text
// colour, the caret in the theme's primary colour. The field is one line high unless it is not
// obscured and `minLines` or `maxLines` asks for more; a field of several lines grows with its text
// between those limits and Enter starts a new line there.
//
// The widget is the focus target (its editor is the focus proxy): call setFocus() on it and listen
// to focusChanged(). Every tap on it (each tap of a double tap included; a drag is no tap) first
// runs the shared select-all toggle and then `onTap`.
class AppTextfieldAtom : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        // Shared with keypads and pages; when absent the field makes its own (controller()).
        vn::TextEditingController *controller = nullptr;
        std::optional<QString> label {};
        std::optional<int> labelFontSize {};
        std::optional<vn::FloatingLabelBehavior> floatingLabelBehavior {};
        std::optional<QString> hint {};
        int fontSize = 18;
        QFont::Weight fontWeight = QFont::Normal;
        bool obscureText = false;
        bool autofocus = false;
        Qt::AlignmentFlag textAlign = Qt::AlignLeft;
        vn::KeyboardType keyboardType = vn::KeyboardType::Text;
        vn::TextInputAction textInputAction = vn::TextInputAction::Unspecified;
        std::optional<int> minLines {};
        std::optional<int> maxLines {};
        QList<vn::TextInputFormatterPtr> inputFormatters {};
        std::optional<SvgGenImage> prefixIcon {};
        QWidget *suffixIcon = nullptr; // taken over by the field
        std::optional<QColor> fillColor {};
        bool hasBorder = true;
        std::optional<QColor> borderColor {};
        bool keepBorderColorOnFocus = false;
        qreal radius = 8;
        std::optional<int> maxHeight {};
        // When given, replaces every look parameter above (label, hint, icons, fill, outline,
        // padding).
        std::optional<vn::InputDecoration> decoration {};
        std::function<void(const QString &)> onChanged {}; // after each change by typing
        std::function<void(const QString &)> onFieldSubmitted {}; // Enter
        std::function<void()> onTap {};
        std::function<void(const QMouseEvent &)> onTapOutside {}; // a press elsewhere while focused
    };

    // True after a tap that selected the whole text, in any text field; false at start.
    static bool lastTapSelectedAll;

    explicit AppTextfieldAtom(Params params, QWidget *parent = nullptr);
    ~AppTextfieldAtom() override;

    vn::TextEditingController *controller() const { return m_controller; }
    QString text() const;
    // The look in force: `decoration`, or the one built from the look parameters for the theme in
    // force and the field's state.
    vn::InputDecoration decoration() const;
    // The outline drawn now (absent: none).
    std::optional<vn::InputBorder> currentBorder() const;
    // Another outline colour, in every state (absent: the theme's); a field marked wrong.
    void setBorderColor(std::optional<QColor> color);
    bool isLabelFloating() const;
    bool isMultiLine() const { return m_plain != nullptr; }
    // The editor inside (a QLineEdit, or a QPlainTextEdit for several lines).
    QWidget *editor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Geometry;
    Geometry geometry(const QSize &size) const;
    int contentHeight() const;
    int lineEditorHeight() const;
    void buildEditor();
    void applyTheme();
    void relayout();
    void animateLabel();
    void editorTapped();
    void editorFocusChanged(bool focused);
    void pullFromEditor(bool textEdited);
    void pushToEditor();
    vn::TextEditingValue editorValue() const;

    Params m_params;
    QPointer<vn::TextEditingController> m_controller;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QWidget *m_prefix = nullptr;
    QWidget *m_suffix = nullptr;
    vn::SvgIconView *m_prefixIconView = nullptr;
    QVariantAnimation *m_float;
    qreal m_floatProgress = 0;
    bool m_syncing = false;
    bool m_shownOnce = false;
    QSize m_laidOutHint;
    quint64 m_lastOutsidePress = 0; // time stamp: a press is offered to each widget it passes
};

} // namespace vn
