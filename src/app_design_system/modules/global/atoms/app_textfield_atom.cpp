/*
 * Runs a text field as three cooperating parts: a Qt editor child that takes the typing, a
 * controller that holds the text and selection, and this widget, which paints the fill, outline
 * and label. Typing goes from the editor through pullFromEditor() and the input formatters into
 * the controller, whose change signal leads back through pushToEditor(); m_syncing and an equality
 * check keep that circle from running on. The look is rebuilt by decoration() at each use, and
 * geometry() turns it into coordinates for both relayout() and paintEvent(), so child widgets and
 * painting agree. Focus and text changes go to animateLabel(), which drives m_floatProgress from 0
 * (label inside) to 1 (label on the outline).
 */
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"

#include "app_design_system/modules/global/atoms/app_textfield_editors.h"

#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>
#include <QtMath>

namespace vn {

using textfield::EditorHooks;
using textfield::FieldLineEdit;
using textfield::FieldPlainEdit;
using textfield::hooksOf;

// One flag for all fields, not one per field: a tap in one field decides what the next tap does in
// another. See editorTapped().
bool AppTextfieldAtom::lastTapSelectedAll = false;

namespace {

// Used for the label's drawn size, for the width of the gap in the outline and for the space kept
// above the outline. The three must share one value or the label no longer fits its gap.
constexpr qreal kFloatScale = 0.75;
constexpr int kFloatMs = 167;
constexpr int kDefaultLabelSize = 16;
// Blank, icon and blank, 47 pixels in all. The constructor draws the icon 15 wide at x = 16, so
// these numbers change together.
constexpr int kPrefixWidth = 16 + 15 + 16;
constexpr int kPrefixMaxHeight = 20;

// The size a prefix or suffix takes: its size hint (its fixed size when it has none), within its
// limits.
QSize sideSize(const QWidget *side)
{
    // A plain QWidget without a layout has an invalid size hint. The prefix built in the
    // constructor is such a widget, so its fixed 47 x 20 is read from size().
    const QSize hint = side->sizeHint().isValid() ? side->sizeHint() : side->size();
    return hint.expandedTo(side->minimumSize()).boundedTo(side->maximumSize());
}

// Hint and label colour of the toolkit: the text colour at 60 %.
QColor hintColor(const vn::AppTheme &theme)
{
    QColor color = theme.isDark() ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(0.6f);
    return color;
}

Qt::InputMethodHints hintsFor(vn::KeyboardType type)
{
    switch (type) {
    case vn::KeyboardType::Text:
        return Qt::ImhNone;
    case vn::KeyboardType::Number:
        return Qt::ImhDigitsOnly;
    case vn::KeyboardType::Decimal:
        return Qt::ImhFormattedNumbersOnly;
    case vn::KeyboardType::Phone:
        return Qt::ImhDialableCharactersOnly;
    case vn::KeyboardType::Email:
        return Qt::ImhEmailCharactersOnly;
    }
    return Qt::ImhNone;
}

// A rounded outline with a gap in its top edge from gapStart to gapEnd (x coordinates).
QPainterPath outlinePath(const QRectF &r, qreal radius, qreal gapStart, qreal gapEnd)
{
    QPainterPath path;
    // Corners may not overlap: in a box 100 wide and 10 high, a radius of 8 is cut to 5.
    radius = qMin(radius, qMin(r.width(), r.height()) / 2);
    // With no gap worth drawing, as when the label rests inside, the outline is one closed shape.
    if (gapEnd - gapStart < 0.5) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    const qreal d = radius * 2;
    // The gap may take up only the straight part of the top edge, since the arcs below are drawn
    // whole.
    gapStart = qMax(gapStart, r.left() + radius);
    gapEnd = qMin(gapEnd, r.right() - radius);
    // The path starts at the right end of the gap, runs clockwise and ends at the left end. It is
    // left open there, which is what keeps the pen out of the gap. Qt counts angles
    // counter-clockwise from three o'clock, so 90 is the top and a sweep of -90 turns clockwise.
    path.moveTo(gapEnd, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.lineTo(gapStart, r.top());
    return path;
}

} // namespace

// Positions in widget coordinates for one given size. They are computed afresh by geometry() and
// not stored, so nothing has to be invalidated when the theme, label or size changes.
struct AppTextfieldAtom::Geometry
{
    // Distance from the widget's top to the outline: the room for the upper half of a floated
    // label, 0 without a label.
    qreal outlineTop = 0;
    QRectF outline;
    QRectF band; // the line the text stands on (the first line of several)
    qreal textLeft = 0;
    qreal textRight = 0;
    QFont labelFont;
    // Left edge of the label once it has floated.
    qreal floatX = 0;
};

// The order matters. The sides are stored before isLabelFloating() runs, because decoration()
// reads them, and the editor is built before pushToEditor() and applyTheme(), which work on it
// directly.
AppTextfieldAtom::AppTextfieldAtom(Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)), m_float(new QVariantAnimation(this))
{
    // The member is a QPointer, so it turns null when a shared controller is destroyed before the
    // field; text(), pullFromEditor() and pushToEditor() check for that.
    m_controller = m_params.controller ? m_params.controller : new vn::TextEditingController(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, false);

    if (m_params.decoration) {
        m_prefix = m_params.decoration->prefix;
        m_suffix = m_params.decoration->suffix;
    } else {
        if (m_params.prefixIcon) {
            m_prefix = new QWidget(this);
            m_prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_prefix->setFixedSize(kPrefixWidth, kPrefixMaxHeight);
            m_prefixIconView = new vn::SvgIconView(*m_params.prefixIcon, 15, 15, m_prefix);
            m_prefixIconView->move(16, (kPrefixMaxHeight - 15) / 2);
        }
        m_suffix = m_params.suffixIcon;
    }
    for (QWidget *side : { m_prefix, m_suffix }) {
        if (side) {
            // Changing a widget's parent hides it, hence the show() that follows.
            side->setParent(this);
            side->show();
        }
    }

    buildEditor();
    // With a focus proxy, hasFocus() on this widget answers for the editor. The border, the label
    // and the outside-press check depend on that.
    setFocusProxy(editor());

    m_float->setDuration(kFloatMs);
    m_float->setEasingCurve(QEasingCurve::OutCubic);
    // A frame of the animation needs just a repaint: the label is painted, not a child widget, so
    // no layout changes while it moves.
    connect(m_float, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_floatProgress = value.toReal();
        update();
    });
    // Set directly, so that a field created with text starts with its label already in place and
    // does not animate there.
    m_floatProgress = isLabelFloating() ? 1 : 0;

    // Runs for changes by keypads and pages as well as by typing. After plain typing the editor
    // already holds the controller's value, so pushToEditor() returns at once.
    connect(m_controller, &vn::TextEditingController::changed, this, [this] {
        pushToEditor();
        animateLabel();
    });
    pushToEditor();
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

AppTextfieldAtom::~AppTextfieldAtom()
{
    // editorFocusChanged() puts the filter on the whole application while the field has focus.
    // Removing it when it is not installed does nothing.
    qApp->removeEventFilter(this);
    // The editor is destroyed after this object (with the base class) and may lose the focus then:
    // by that time it reports nothing here.
    if (QWidget *edit = editor()) {
        EditorHooks &hooks = hooksOf(edit);
        hooks.onTap = nullptr;
        hooks.onFocus = nullptr;
    }
}

void AppTextfieldAtom::buildEditor()
{
    // An obscured field stays on one line whatever the limits say, since the password echo mode
    // belongs to QLineEdit. Otherwise maxLines = 3 or minLines = 2 selects the multi-line editor,
    // while leaving both out gives one line.
    const bool multi = !m_params.obscureText
        && (m_params.minLines.value_or(1) > 1 || m_params.maxLines.value_or(1) > 1);
    QWidget *created;
    if (multi) {
        auto *plain = new FieldPlainEdit(this);
        m_plain = plain;
        created = plain;
        QTextOption lines = plain->document()->defaultTextOption();
        lines.setAlignment(m_params.textAlign);
        plain->document()->setDefaultTextOption(lines);
        // textChanged also fires for text set by the program; m_syncing makes pullFromEditor()
        // ignore it during pushToEditor(). The one-line editor uses textEdited, which fires for
        // user edits alone.
        connect(plain, &QPlainTextEdit::textChanged, this, [this] { pullFromEditor(true); });
        connect(
            plain, &QPlainTextEdit::cursorPositionChanged, this, [this] { pullFromEditor(false); });
        connect(plain, &QPlainTextEdit::selectionChanged, this, [this] { pullFromEditor(false); });
        // Typing a new line or a change of wrapping alters the document's size; this is how the
        // field grows and shrinks with its text.
        connect(plain->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { relayout(); });
    } else {
        auto *line = new FieldLineEdit(this);
        m_line = line;
        created = line;
        line->setEchoMode(m_params.obscureText ? QLineEdit::Password : QLineEdit::Normal);
        line->setAlignment(m_params.textAlign | Qt::AlignVCenter);
        connect(line, &QLineEdit::textEdited, this, [this] { pullFromEditor(true); });
        // Both signals are needed: the caret can move without a selection, and a selection can be
        // dropped while the caret stays where it is.
        connect(line, &QLineEdit::cursorPositionChanged, this, [this] { pullFromEditor(false); });
        connect(line, &QLineEdit::selectionChanged, this, [this] { pullFromEditor(false); });
        connect(line, &QLineEdit::returnPressed, this, [this] {
            // The submit callback may delete this field, for example by closing its page; the
            // guard is checked before any member is used again.
            QPointer<AppTextfieldAtom> self(this);
            if (m_params.onFieldSubmitted)
                m_params.onFieldSubmitted(text());
            if (!self)
                return;
            switch (m_params.textInputAction) {
            case vn::TextInputAction::Unspecified:
                break;
            case vn::TextInputAction::Done:
                editor()->clearFocus();
                break;
            case vn::TextInputAction::Next:
                focusNextChild();
                break;
            case vn::TextInputAction::Previous:
                focusPreviousChild();
                break;
            }
        });
    }
    created->setInputMethodHints(hintsFor(m_params.keyboardType));
    created->setAttribute(Qt::WA_MacShowFocusRect, false);
    EditorHooks &hooks = hooksOf(created);
    hooks.onTap = [this] {
        editorTapped();
    };
    hooks.onFocus = [this](bool focused) {
        editorFocusChanged(focused);
    };
}

// buildEditor() sets exactly one of m_line and m_plain, and the rest of the class tells the two
// modes apart by testing them.
QWidget *AppTextfieldAtom::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
}

QString AppTextfieldAtom::text() const
{
    return m_controller ? m_controller->text() : QString();
}

// Built anew on each call and returned by value, so a new theme or border colour takes effect at
// the next paint without a cached copy to refresh.
vn::InputDecoration AppTextfieldAtom::decoration() const
{
    if (m_params.decoration)
        return *m_params.decoration; // its prefix and suffix are m_prefix and m_suffix
    const vn::AppTheme &theme = vn::currentTheme();
    vn::InputDecoration d;
    d.label = m_params.label;
    d.labelFontSize = m_params.labelFontSize;
    d.floatingLabelBehavior
        = m_params.floatingLabelBehavior.value_or(vn::FloatingLabelBehavior::Auto);
    d.hint = m_params.hint;
    d.contentPadding = QMargins(8, 8, 8, 8);
    d.prefix = m_prefix;
    d.suffix = m_suffix;
    d.fillColor = m_params.fillColor;
    d.radius = m_params.radius;
    if (m_params.hasBorder) {
        d.enabledBorder
            = vn::InputBorder { m_params.borderColor.value_or(theme.colors.fieldBorder) };
        // An explicit border colour wins in both states. keepBorderColorOnFocus therefore matters
        // only without one, where it decides between the theme's field border and its primary
        // colour.
        d.focusedBorder = vn::InputBorder { m_params.borderColor.value_or(
            m_params.keepBorderColorOnFocus ? theme.colors.fieldBorder : theme.colors.primary) };
    }
    return d;
}

void AppTextfieldAtom::setBorderColor(std::optional<QColor> color)
{
    m_params.borderColor = color;
    update();
}

std::optional<vn::InputBorder> AppTextfieldAtom::currentBorder() const
{
    if (!isEnabled())
        return std::nullopt;
    const vn::InputDecoration d = decoration();
    return hasFocus() ? d.focusedBorder : d.enabledBorder;
}

bool AppTextfieldAtom::isLabelFloating() const
{
    const vn::InputDecoration d = decoration();
    if (!d.label)
        return false;
    switch (d.floatingLabelBehavior) {
    case vn::FloatingLabelBehavior::Always:
        return true;
    case vn::FloatingLabelBehavior::Never:
        return false;
    case vn::FloatingLabelBehavior::Auto:
        break;
    }
    // hasFocus() comes first in meaning too: an empty field floats its label as soon as it is
    // focused and takes it back when the focus goes.
    return hasFocus() || !text().isEmpty();
}

int AppTextfieldAtom::lineEditorHeight() const
{
    // A frameless line edit keeps one pixel above and below its text.
    return QFontMetrics(vn::appFont(vn::kInter, m_params.fontSize, m_params.fontWeight)).height()
        + 2;
}

// Height of the text area without padding, raised to the tallest side so that a prefix or suffix
// is not cut off.
int AppTextfieldAtom::contentHeight() const
{
    int height;
    if (m_line) {
        height = lineEditorHeight();
    } else {
        const QFontMetrics metrics(m_plain->font());
        const int minLines = qMax(1, m_params.minLines.value_or(1));
        // The upper limit never falls below the lower one, which qBound() requires: minLines 3
        // with maxLines 2 gives 3. Without maxLines the field has no upper limit.
        const int maxLines = qMax(minLines, m_params.maxLines.value_or(INT_MAX));
        // The plain-text layout measures its document in lines, wrapped at the editor's width.
        const int lines = qBound(minLines,
            qCeil(m_plain->document()->documentLayout()->documentSize().height()), maxLines);
        // With limits 2 and 5, one line of text still takes two lines of height, and seven wrapped
        // lines take five and scroll.
        height = lines * metrics.lineSpacing();
    }
    for (const QWidget *side : { m_prefix, m_suffix }) {
        if (side)
            height = qMax(height, sideSize(side).height());
    }
    return height;
}

// The size is a parameter because sizeHint() needs the figures before the widget has its final
// size.
AppTextfieldAtom::Geometry AppTextfieldAtom::geometry(const QSize &size) const
{
    const vn::InputDecoration d = decoration();
    const vn::AppTheme &theme = vn::currentTheme();
    Geometry g;
    vn::TextStyle labelStyle = theme.textTheme.titleMedium;
    labelStyle.pixelSize = d.labelFontSize.value_or(kDefaultLabelSize);
    g.labelFont = labelStyle.font();
    // Half the height of the floated label. A label font 20 high gives 20 x 0.75 / 2 = 7.5, so the
    // label reaches from 0 to 15 and the outline's top edge runs through its middle.
    if (d.label)
        g.outlineTop = QFontMetricsF(g.labelFont).height() * kFloatScale / 2;
    // The half-pixel offsets put a one-pixel pen exactly on whole pixels; at a width of 240 the
    // outline runs from 0.5 to 239.5 and is not blurred by antialiasing.
    g.outline = QRectF(0.5, g.outlineTop + 0.5, size.width() - 1, size.height() - g.outlineTop - 1);
    const QMargins &pad = d.contentPadding;
    // On one line the band is the full content height, so text and sides are centred against each
    // other. With several lines it is the first line alone, so the sides and the resting label
    // stay beside that line as the field grows.
    const qreal bandHeight = m_line ? contentHeight() : QFontMetrics(m_plain->font()).lineSpacing();
    const qreal top = g.outlineTop + pad.top();
    g.band = QRectF(0, top, size.width(), bandHeight);
    // A side takes the place of the padding on its end: with the built-in prefix the text starts
    // at 47, without one at the padding, 8 for the look parameters.
    g.textLeft = d.prefix ? sideSize(d.prefix).width() : pad.left();
    g.textRight = size.width() - (d.suffix ? sideSize(d.suffix).width() : pad.right());
    // Starts the label past the rounded corner. With padding 8 and radius 8 it stands at 12, and
    // the 4 pixels of air before it in the gap begin at 8, where the corner ends.
    g.floatX = qMax<qreal>(pad.left(), d.radius) + 4;
    return g;
}

QSize AppTextfieldAtom::sizeHint() const
{
    const vn::InputDecoration d = decoration();
    // The height of 0 does no harm here: outlineTop is the one figure used, and it depends on the
    // label font, not on the size.
    const Geometry g = geometry(QSize(240, 0));
    int height = qCeil(g.outlineTop) + d.contentPadding.top() + contentHeight()
        + d.contentPadding.bottom();
    if (m_params.maxHeight)
        height = qMin(height, *m_params.maxHeight);
    return QSize(240, height);
}

// Same height as sizeHint(), so a layout may narrow the field but not squeeze its lines.
QSize AppTextfieldAtom::minimumSizeHint() const
{
    return QSize(48, sizeHint().height());
}

void AppTextfieldAtom::relayout()
{
    const QSize hint = sizeHint();
    // resizeEvent() and the document's size signal both lead here, so asking the parent layout
    // again each time could go round in circles. The request is made only when the hint has really
    // changed.
    if (hint != m_laidOutHint) {
        m_laidOutHint = hint;
        updateGeometry();
    }
    const Geometry g = geometry(size());
    const vn::InputDecoration d = decoration();
    const int bandTop = qRound(g.band.top());
    const int bandHeight = qRound(g.band.height());
    QWidget *edit = editor();
    if (m_line) {
        // A frameless line edit keeps 2 pixels of its own on each side.
        const int h = lineEditorHeight();
        // Shifts the editor 2 pixels left and widens it by 4 to cancel that margin, so the text
        // begins at textLeft, where the resting label is painted. For text from 47 to 232 the
        // editor gets x = 45 and width 189.
        edit->setGeometry(qRound(g.textLeft) - 2, bandTop + (bandHeight - h) / 2,
            qRound(g.textRight - g.textLeft) + 4, h);
    } else {
        edit->setGeometry(
            qRound(g.textLeft), bandTop, qRound(g.textRight - g.textLeft), contentHeight());
        // While all lines fit there is nothing to scroll to, but the editor may have scrolled when
        // it was still one line shorter. Going back to 0 brings the first line into view again.
        const qreal lines = m_plain->document()->documentLayout()->documentSize().height();
        if (lines <= m_params.maxLines.value_or(INT_MAX))
            m_plain->verticalScrollBar()->setValue(0);
    }
    for (QWidget *side : { d.prefix, d.suffix }) {
        if (!side)
            continue;
        const QSize s = sideSize(side);
        const int x = side == d.prefix ? 0 : width() - s.width();
        side->setGeometry(x, bandTop + (bandHeight - s.height()) / 2, s.width(), s.height());
    }
    update();
}

// The font is set first because relayout(), called last, measures the multi-line editor by its
// font. Runs at construction and again on each theme change.
void AppTextfieldAtom::applyTheme()
{
    const vn::AppTheme &theme = vn::currentTheme();
    QWidget *edit = editor();
    edit->setFont(vn::appFont(vn::kInter, m_params.fontSize, m_params.fontWeight));
    // The field paints the frame and background: the editor draws only its text and selection.
    const auto css = [](const QColor &c) {
        return c.name(QColor::HexArgb);
    };
    edit->setStyleSheet(
        QStringLiteral("background: transparent; border: none; color: %1;"
                       " selection-background-color: %2; selection-color: %3;")
            .arg(css(theme.colors.text), css(theme.colors.primary), css(theme.colors.onPrimary)));
    // The hint colour is not part of the style sheet, so it is given through the palette.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, hintColor(theme));
    edit->setPalette(palette);
    hooksOf(edit).caretColor = theme.colors.primary;
    if (m_prefixIconView)
        m_prefixIconView->setTint(theme.colors.text);
    animateLabel();
    relayout();
}

// Call it after anything that can change isLabelFloating() or the hint: it updates the placeholder
// at once and then moves the label towards its place.
void AppTextfieldAtom::animateLabel()
{
    const vn::InputDecoration d = decoration();
    // The hint shows while the field is empty and no label stands in its place.
    const bool hintShown = d.hint && (!d.label || isLabelFloating());
    const QString hint = hintShown ? *d.hint : QString();
    if (m_line && m_line->placeholderText() != hint)
        m_line->setPlaceholderText(hint);
    if (m_plain && m_plain->placeholderText() != hint)
        m_plain->setPlaceholderText(hint);

    const qreal target = isLabelFloating() ? 1 : 0;
    // qFuzzyCompare() is of no use against 0, so both sides are moved up by 1. The running check
    // matters just after a start: progress may still be 1 while the animation heads for 0, and a
    // return to 1 must still stop it.
    if (qFuzzyCompare(m_floatProgress + 1, target + 1)
        && m_float->state() != QAbstractAnimation::Running)
        return;
    // A hidden field jumps straight to the end state, so it does not appear with its label in
    // motion.
    if (!isVisible()) {
        m_float->stop();
        m_floatProgress = target;
        update();
        return;
    }
    // Already on the way to this target; starting again would stretch the movement by another full
    // duration with each keystroke.
    if (m_float->state() == QAbstractAnimation::Running && m_float->endValue().toReal() == target)
        return;
    m_float->stop();
    // Continues from the present position. If the focus is lost at 0.6, the label runs from 0.6
    // back to 0 without a jump.
    m_float->setStartValue(m_floatProgress);
    m_float->setEndValue(target);
    m_float->start();
}

// Fill, outline and label are painted in that order. The outline leaves a gap for the label
// instead of being painted over, so the field needs no knowledge of the background behind it.
void AppTextfieldAtom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const vn::AppTheme &theme = vn::currentTheme();
    const vn::InputDecoration d = decoration();
    const Geometry g = geometry(size());

    if (d.fillColor) {
        QPainterPath fill;
        fill.addRoundedRect(g.outline, d.radius, d.radius);
        painter.fillPath(fill, *d.fillColor);
    }

    qreal gapStart = 0, gapEnd = 0;
    QString label;
    if (d.label) {
        label = *d.label;
        const bool hidden
            = d.floatingLabelBehavior == vn::FloatingLabelBehavior::Never && !text().isEmpty();
        if (hidden)
            label.clear();
    }
    const QFontMetricsF labelMetrics(g.labelFont);
    const qreal labelWidth = labelMetrics.horizontalAdvance(label);
    const qreal t = m_floatProgress;
    if (!label.isEmpty() && t > 0) {
        // The gap opens from its middle as the label rises. A label 80 wide floats at 60 and gets
        // 4 pixels of air on each side: the gap is 68 wide at progress 1 and 34 at 0.5. With
        // floatX 12 it ends up running from 8 to 76.
        const qreal half = (labelWidth * kFloatScale + 8) / 2 * t;
        const qreal middle = g.floatX + labelWidth * kFloatScale / 2;
        gapStart = middle - half;
        gapEnd = middle + half;
    }

    if (const auto border = currentBorder(); border && border->color.alpha() > 0) {
        QPen pen(border->color, border->width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so a thicker outline moves inwards to keep its outer
        // edge within the widget: width 2 gives an inset of 0.5, width 1 none.
        const qreal inset = (border->width - 1) / 2;
        painter.drawPath(outlinePath(
            g.outline.adjusted(inset, inset, -inset, -inset), d.radius, gapStart, gapEnd));
    }

    if (!label.isEmpty()) {
        // The colour switches halfway through the movement, not at the moment of focus.
        const bool focusedColour = hasFocus() && t > 0.5;
        painter.setPen(focusedColour ? theme.colors.primary : hintColor(theme));
        painter.setFont(g.labelFont);
        // Runs from 1 at rest to 0.75 when floated; the position below is interpolated with the
        // same progress, so size and place arrive together.
        const qreal scale = 1 - (1 - kFloatScale) * t;
        const QPointF resting(g.textLeft, g.band.center().y() - labelMetrics.height() / 2);
        const QPointF floating(g.floatX, g.outlineTop - labelMetrics.height() * kFloatScale / 2);
        const QPointF at = resting + (floating - resting) * t;
        painter.save();
        painter.translate(at);
        painter.scale(scale, scale);
        // The painter is scaled, so the available width has to be divided by the scale: 150 pixels
        // hold 200 units at 0.75. Longer labels are shortened with an ellipsis.
        const qreal room = (g.textRight - g.textLeft) / scale;
        painter.drawText(QRectF(0, 0, room, labelMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, labelMetrics.elidedText(label, Qt::ElideRight, room));
        painter.restore();
    }
}

void AppTextfieldAtom::resizeEvent(QResizeEvent *)
{
    relayout();
}

void AppTextfieldAtom::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
    // Autofocus applies to the first showing alone; a field that is hidden and shown again does
    // not pull the focus back to itself.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (m_params.autofocus)
            editor()->setFocus(Qt::OtherFocusReason);
    }
}

void AppTextfieldAtom::changeEvent(QEvent *event)
{
    // currentBorder() gives no outline while the field is disabled, so the switch has to be
    // repainted.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

// Every second tap selects all, counted across fields: a tap in one field selects its text and
// sets the flag, the next tap in another field just clears it, and the one after that selects
// again. The guard is there because listeners to the controller may delete the field during
// selectAll().
void AppTextfieldAtom::editorTapped()
{
    QPointer<AppTextfieldAtom> self(this);
    if (!lastTapSelectedAll) {
        m_controller->selectAll();
        lastTapSelectedAll = true;
    } else {
        lastTapSelectedAll = false;
    }
    if (self && m_params.onTap)
        m_params.onTap();
}

void AppTextfieldAtom::editorFocusChanged(bool focused)
{
    if (focused) {
        // An application-wide filter sees every event, so it is installed just for fields that
        // want outside presses and just while they have focus.
        if (m_params.onTapOutside)
            qApp->installEventFilter(this);
        // The editor dropped or moved its selection while unfocused: show the controller's again.
        pushToEditor();
    } else {
        qApp->removeEventFilter(this);
    }
    animateLabel();
    update();
    // Emitted last, when label and selection are up to date and no member is used afterwards.
    emit focusChanged(focused);
}

bool AppTextfieldAtom::eventFilter(QObject *watched, QEvent *event)
{
    // A press reaches the window first, before it moves the focus, then each widget it is offered
    // to: report it once, while this field still holds the focus.
    if (event->type() == QEvent::MouseButtonPress && m_params.onTapOutside && hasFocus()) {
        const auto *target = qobject_cast<QWidget *>(watched);
        const bool window = qobject_cast<QWindow *>(watched) != nullptr;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Compared in global coordinates, since the press may land in another window. Presses on
        // the prefix or suffix fall inside this rectangle and do not count as outside.
        const QRect mine(mapToGlobal(QPoint(0, 0)), size());
        // One press is seen here several times with the same time stamp, so a repeated stamp is
        // skipped. Top-level widgets are left out because their native window has already been
        // offered the press.
        if ((window || (target && !target->isWindow())) && mouse->timestamp() != m_lastOutsidePress
            && !mine.contains(mouse->globalPosition().toPoint())) {
            // Recorded before the callback, so that the same press is not reported twice if the
            // callback handles events itself.
            m_lastOutsidePress = mouse->timestamp();
            m_params.onTapOutside(*mouse);
        }
    }
    // The press is observed, not consumed: the base class returns false and the event goes on to
    // its target.
    return QWidget::eventFilter(watched, event);
}

vn::TextEditingValue AppTextfieldAtom::editorValue() const
{
    if (m_line) {
        vn::TextEditingValue value { m_line->text(), {} };
        const int cursor = m_line->cursorPosition();
        if (m_line->hasSelectedText()) {
            const int start = m_line->selectionStart();
            const int end = m_line->selectionEnd();
            // The extent is the end where the caret stands. With characters 1 to 4 selected from
            // right to left the caret is at 1, giving base 4 and extent 1, so the direction
            // survives the trip through the controller.
            value.selection = cursor == start ? vn::TextSelection { end, start }
                                              : vn::TextSelection { start, end };
        } else {
            value.selection = vn::TextSelection::collapsed(cursor);
        }
        return value;
    }
    const QTextCursor cursor = m_plain->textCursor();
    return { m_plain->toPlainText(), { cursor.anchor(), cursor.position() } };
}

// Takes the editor's state into the controller. textEdited tells whether the signal reports an
// edit or just a caret or selection move.
void AppTextfieldAtom::pullFromEditor(bool textEdited)
{
    if (m_syncing || !m_controller)
        return;
    const vn::TextEditingValue before = m_controller->value();
    vn::TextEditingValue now = editorValue();
    if (now.text == before.text) {
        // Only the selection moved; an unfocused editor dropping its selection is not the user's.
        if (editor()->hasFocus() && now.selection != before.selection)
            m_controller->setSelection(now.selection);
        return;
    }
    // A caret signal may arrive with the new text already in the editor. It is left alone here,
    // and the edit signal brings text and selection over together, through the formatters.
    if (!textEdited)
        return;
    const vn::TextEditingValue formatted
        = vn::applyFormatters(m_params.inputFormatters, before, now);
    QPointer<AppTextfieldAtom> self(this);
    // Listeners run inside this call and may delete the field. Setting the controller before
    // onChanged also means that a callback reading text() gets the new text.
    m_controller->setValue(formatted);
    if (!self)
        return;
    // Needed when a formatter undoes the edit. If "12" becomes "12a" and the formatter returns
    // "12", the controller's text is the same as before, yet the editor still shows the letter
    // until it is written back.
    if (formatted != now)
        pushToEditor();
    // Compared with the text before the edit, so typing that the formatters reject entirely is not
    // reported.
    if (formatted.text != before.text && m_params.onChanged)
        m_params.onChanged(formatted.text);
}

void AppTextfieldAtom::pushToEditor()
{
    if (!m_controller)
        return;
    const vn::TextEditingValue &value = m_controller->value();
    // Ends the circle between editor and controller, and spares the editor a needless reset of its
    // caret.
    if (editorValue() == value)
        return;
    // The setters below fire the editor's signals one by one. Without the flag, pullFromEditor()
    // would send a half-finished state, such as new text with the old caret, back to the
    // controller.
    m_syncing = true;
    const vn::TextSelection sel = value.selection;
    const int length = int(value.text.size());
    if (m_line) {
        // Text is replaced only when it differs, because setText() moves the caret and clears the
        // undo history.
        if (m_line->text() != value.text)
            m_line->setText(value.text);
        // An invalid selection puts the caret at the end, and positions past the text are cut to
        // its length. A backward selection becomes a negative length: base 4 and extent 1 give
        // start 4 and length -3, which leaves the caret at 1.
        if (!sel.isValid())
            m_line->setCursorPosition(length);
        else if (sel.isCollapsed())
            m_line->setCursorPosition(qMin(sel.base, length));
        else
            m_line->setSelection(
                qMin(sel.base, length), qMin(sel.extent, length) - qMin(sel.base, length));
    } else {
        if (m_plain->toPlainText() != value.text)
            m_plain->setPlainText(value.text);
        QTextCursor cursor = m_plain->textCursor();
        if (!sel.isValid()) {
            cursor.movePosition(QTextCursor::End);
        } else {
            // The first call places anchor and caret at the base, the second moves the caret
            // alone, so the selection keeps its direction.
            cursor.setPosition(qMin(sel.base, length));
            cursor.setPosition(qMin(sel.extent, length), QTextCursor::KeepAnchor);
        }
        m_plain->setTextCursor(cursor);
    }
    m_syncing = false;
}

} // namespace vn
