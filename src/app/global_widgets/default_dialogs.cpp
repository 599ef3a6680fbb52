/*
 * Opens confirmation, password and spinner dialogs on the root navigator and shows snackbars and a
 * timed overlay message. A dialog takes one path: its settings become a DialogOptions and a panel,
 * openDialog() gives a Route, and the coroutine waits for that route's result. Without a root
 * navigator the openers log their tag and give back null, which the coroutines turn into an empty
 * optional, while closeLoadingDialog() throws. Snackbars need the root host, and the overlay
 * message needs a floating layer found from its context widget.
 */
#include "app/global_widgets/default_dialogs.h"

#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/navigation/size_config.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/dialog_parts.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/loop_waits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vn {

namespace {

constexpr QMargins kDefaultInsets(40, 24, 40, 24);

// The spinner's route: a transparent panel over the whole window holding the indicator.
QWidget *loadingPanel()
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(new CircularProgressIndicator(panel), 0, Qt::AlignCenter);
    return panel;
}

// The overlay message: a rounded box with a soft shadow, a white error icon and the message.
class OverlayMessage : public QWidget
{
public:
    // Equals the reach of the widest shadow ring in paintEvent(), 2 + 10; a smaller value would
    // cut the shadow off.
    static constexpr int kShadow = 12; // room for the shadow around the box

    OverlayMessage(const QString &message, const QColor &color) : m_color(color)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(
            QMargins(20, 10, 20, 10) + QMargins(kShadow, kShadow, kShadow, kShadow));
        row->setSpacing(10);
        row->addStretch();
        // Keeps free the 24 pixels in which paintEvent() draws the icon; the two sizes must change
        // together.
        row->addSpacing(24); // the icon, painted
        auto *text = new QLabel(message, this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(currentTheme().textTheme.bodyMedium.font());
        setDialogTextColor(text, Qt::white);
        m_text = text;
        row->addWidget(text);
        row->addStretch();
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QString text() const { return m_text->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
        // Soft shadow: black at 26 %, blur 10, spread 2.
        p.setPen(Qt::NoPen);
        const QColor shadow = currentTheme().colors.overlayShadow;
        // Ten translucent rings are drawn one over another, from the widest inwards, so the
        // darkness adds up towards the box. For a shadow alpha of 100, the outermost ring gets
        // int(100 × 1/11 / 4) = 2 and the innermost 22.
        for (int i = 10; i >= 1; --i) {
            const qreal grow = 2 + i;
            QColor ring = shadow;
            ring.setAlpha(int(shadow.alpha() * (1.0 - i / 11.0) / 4));
            p.setBrush(ring);
            p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), 10 + grow, 10 + grow);
        }
        p.setBrush(m_color);
        p.drawRoundedRect(box, 10, 10);
        // White error icon to the left of the text.
        const QRect label = m_text->geometry();
        // The icon is placed from the label's laid-out geometry, so it follows the text: a label
        // starting at 100 puts it at 66 to 90.
        QRectF icon(label.left() - 10 - 24, label.center().y() - 12, 24, 24);
        p.setBrush(Qt::white);
        p.drawEllipse(icon.adjusted(2, 2, -2, -2));
        // The mark is drawn in the box's own colour, so it looks cut out of the white disc; the
        // round cap makes the single point a dot.
        QPen mark(m_color, 2.4, Qt::SolidLine, Qt::RoundCap);
        p.setPen(mark);
        const QPointF c = icon.center();
        p.drawLine(c + QPointF(0, -5), c + QPointF(0, 1.5));
        p.drawPoint(c + QPointF(0, 5));
    }

private:
    QColor m_color;
    QLabel *m_text;
};

QRect overlayMessagePlacement(QWidget *content, const QRect &layer)
{
    const int m = OverlayMessage::kShadow;
    // A layer of 1000 × 700 gives side 100, width 824 and bottom 662. The visible box then spans
    // 100 to 900 and ends at 650, since the shadow margin of 12 lies outside it.
    const int side = int(std::round(layer.width() * 0.1));
    const int width = layer.width() - 2 * side + 2 * m;
    const int height = content->heightForWidth(width);
    const int bottom = layer.height() - 50 + m;
    return QRect(side - m, bottom - height, width, height);
}

QWidget *passwordContent(const QString &label, QLineEdit **field)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    TextStyle bold = currentTheme().textTheme.bodyLarge;
    bold.weight = QFont::Bold;
    column->addWidget(dialogText(label, bold, {}, Qt::AlignLeft, content));
    auto *edit = new QLineEdit(content);
    edit->setObjectName(QStringLiteral("passwordField"));
    edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(QStringLiteral("Senha do gerente"));
    edit->setFont(currentTheme().textTheme.bodyLarge.font());
    // The colours are written into the style sheet as text, so the lambda has to run again when
    // the theme changes. With focus the border grows by 1 and the padding shrinks by 1, which
    // keeps the text in place.
    const auto style = [edit] {
        const ThemeColors &c = currentTheme().colors;
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226;"
                                           " border: 1px solid %1; border-radius: 4px;"
                                           " padding: 10px 12px; background: transparent;"
                                           " color: %3; }"
                                           " QLineEdit:focus { border: 2px solid %2;"
                                           " padding: 9px 11px; }")
                                .arg(c.fieldBorder.name(), c.primary.name(), c.text.name()));
    };
    style();
    onThemeChange(edit, style);
    column->addWidget(edit);
    *field = edit;
    return content;
}

} // namespace

void logNoContext(const char *tag)
{
    qDebug().noquote() << QStringLiteral("[%1]>> cant find context").arg(QLatin1String(tag));
}

QMargins dialogInsets(
    const QSize &area, std::optional<qreal> widthRatio, std::optional<qreal> heightRatio)
{
    if (!widthRatio && !heightRatio)
        return kDefaultInsets;
    // A ratio is the share left free, not the share the dialog fills: 900 wide at 2/3 leaves 300
    // on each side.
    const int side = widthRatio ? int(std::round(area.width() * *widthRatio / 2)) : 0;
    const int topBottom = heightRatio ? int(std::round(area.height() * *heightRatio / 2)) : 0;
    return QMargins(side, topBottom, side, topBottom);
}

Route *openConfirmationDialog(ConfirmationSetup setup, const char *tag)
{
    Navigator *navigator = kGlobalKeyNavigator();
    if (!navigator) {
        // No panel will take the content over, so it is deleted here; a caller must not use raw
        // pointers into it after a null return.
        delete setup.contentWidget;
        logNoContext(tag);
        return nullptr;
    }
    DialogOptions options;
    options.barrierDismissible = setup.barrierDismissible;
    // The ratios are copied out, as setup is moved into the panel below while this function is
    // called with an area later. The other reads of setup must also stay above that move.
    options.insets = [w = setup.widthRatio, h = setup.heightRatio](const QSize &area) {
        return dialogInsets(area, w, h);
    };
    options.fillWidth = true;
    options.fillHeight = setup.expandContentWidget;
    options.initialFocus = setup.initialFocus;
    options.name = QString::fromLatin1(tag);
    auto *panel = new ConfirmationDialog(std::move(setup));
    Route *route = navigator->openDialog(panel, std::move(options));
    // Needs the route, so it can only follow openDialog().
    panel->bindKeys(route);
    return route;
}

Route *openLoadingDialog()
{
    Navigator *navigator = kGlobalKeyNavigator();
    if (!navigator) {
        logNoContext("kShowLoadingDialog");
        return nullptr;
    }
    emit globalNotifier().changed();
    DialogOptions options;
    options.barrierColor = currentTheme().colors.spinnerBarrier;
    options.barrierDismissible = false;
    options.insets = [](const QSize &) {
        return QMargins(1, 1, 1, 1);
    };
    options.fillWidth = true;
    options.fillHeight = true;
    options.name = QStringLiteral("kShowLoadingDialog");
    return navigator->openDialog(loadingPanel(), std::move(options));
}

void closeLoadingDialog(const QPointer<Route> &spinner, std::any result)
{
    // Checked before the spinner, so a missing root navigator throws even when the spinner has
    // already gone.
    if (!kGlobalKeyNavigator())
        throw StateError(QStringLiteral("Navigator needs state!"));
    if (spinner && spinner->isActive())
        spinner->navigator()->remove(spinner, std::move(result));
}

std::chrono::milliseconds snackbarDuration(double seconds)
{
    // The cast drops the fraction: 1.2345 seconds give 1234 milliseconds.
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

void showPlainSnackBar(const QString &text, std::chrono::milliseconds duration)
{
    if (SnackbarHost *host = kSnackbarKey())
        host->show(new PlainSnackbar(text), duration);
}

QCoro::Task<std::optional<std::any>> kShowLoadingDialog()
{
    vn::Route *route = vn::openLoadingDialog();
    if (!route)
        co_return std::nullopt;
    co_return co_await vn::Navigator::resultOf<std::any>(route);
}

QCoro::Task<std::optional<QString>> kShowPasswordDialog(QString label)
{
    if (!kGlobalKeyNavigator()) {
        vn::logNoContext("kShowPasswordDialog");
        co_return std::nullopt;
    }
    QLineEdit *field = nullptr;
    vn::ConfirmationDialogOptions<QString> options;
    options.widthRatio = 2.0 / 3.0;
    options.contentWidget = vn::passwordContent(label, &field);
    // The field belongs to the dialog's content, so the handler watches it through a QPointer. An
    // empty field still gives a value, which lets the caller tell confirming from cancelling.
    QPointer<QLineEdit> guard(field);
    options.onConfirm = [guard]() -> vn::ConfirmResult<QString> {
        return guard ? guard->text() : QString();
    };
    // Goes through the setup directly, because initialFocus exists only there and not in the typed
    // options.
    vn::ConfirmationSetup setup
        = vn::confirmationSetup(QStringLiteral("Liberação de rotina"), std::move(options));
    setup.initialFocus = field;
    vn::Route *route = vn::openConfirmationDialog(std::move(setup), "kShowPasswordDialog");
    if (!route)
        co_return std::nullopt;
    co_return co_await vn::Navigator::resultOf<QString>(route);
}

void kDefaultSnackBar(
    vn::SnackbarKind kind, const QString &title, const QString &message, double seconds)
{
    vn::SnackbarHost *host = kSnackbarKey();
    if (!host)
        return;
    host->show(new vn::SnackbarCard(kind, title, message, SizeConfig::viewInserts()),
        vn::snackbarDuration(seconds));
}

QCoro::Task<void> kShowOverlaySnackBar(QWidget *context, QString message, QColor color)
{
    vn::FloatingLayer *layer = vn::FloatingLayer::of(context);
    if (!layer) {
        vn::logNoContext("kShowOverlaySnackBar");
        co_return;
    }
    QPointer<QWidget> entry = new vn::OverlayMessage(message, color);
    QWidget *raw = entry;
    layer->add(
        raw,
        [raw](const QRect &, const QRect &area) { return vn::overlayMessagePlacement(raw, area); },
        nullptr, context);
    // The layer or the message may be destroyed during the wait, so both are watched and checked
    // before the removal.
    QPointer<vn::FloatingLayer> guard(layer);
    co_await vn::sleepFor(std::chrono::seconds(2));
    if (guard && entry)
        guard->remove(entry);
}

} // namespace vn
