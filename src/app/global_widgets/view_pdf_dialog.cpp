/*
 * Shows a PDF in a dialog from which it can be previewed or printed, with an optional block of
 * fiscal-note rows above the buttons. viewPdfDialog puts the bytes, name, printer configuration
 * and generator into one shared DialogDocument, and the callbacks given to the dialog's content
 * hold it. Buttons and hot keys reach the same two callbacks: preview opens the bytes held at that
 * moment, while print first runs the generator, if there is one, and stores its result there. A
 * later preview therefore shows the last generated document. Because each print task holds the
 * shared document itself, closing the dialog does not cut a print short.
 */
#include "app/global_widgets/view_pdf_dialog.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator.h"
#include "app/core/printing/pdf_preview.h"
#include "app/core/printing/printer_choice.h"
#include "app/core/printing/printing_facility.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dialog_parts.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/theme_listener.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"
#include "shared/core/loop_waits.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace vn {

namespace {

constexpr int kGap = 20;
constexpr int kRowGap = 10;
constexpr int kRunGap = 4; // between the lines of a row that wraps
constexpr int kRowIconSide = 18;
constexpr int kStatusIconSide = 24;
constexpr auto kRefocusDelay = std::chrono::milliseconds(300);
constexpr auto kPrintOnStartDelay = std::chrono::milliseconds(200);

// Compared exactly, case included: a status of "autorizado" gets the warning icon and the other
// box colour.
const QString kAuthorised = QStringLiteral("Autorizado");

// Icons and values of the information rows: white when dark, near-black when light.
QColor infoInk()
{
    return currentTheme().colors.fiscalInfoText;
}

// The document of one dialog with what printing and preview need. Prints started from the dialog
// share it and may outlive the dialog.
struct DialogDocument
{
    QByteArray bytes; // empty: none
    QString name;
    std::optional<ConfiguracaoRelatorioItem> config;
    PdfGenerator onGenerate;
};

void invalidPdf(const QString &message)
{
    kDefaultSnackBar(SnackbarKind::Failure, QStringLiteral("PDF inválido"), message);
}

// The generator's failure: its text, two line breaks and the stack, centred.
QCoro::Task<void> showGenerationError(QString text, QString stack)
{
    ConfirmationDialogOptions<bool> options;
    options.widthRatio = 1.0 / 3.0;
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.contentWidget = dialogText(text + QStringLiteral("\n\n") + stack,
        currentTheme().textTheme.bodyMedium, {}, Qt::AlignHCenter, nullptr);
    co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Erro ao gerar PDF"), std::move(options));
}

// Yields false when the generator fails or the bytes are not a PDF, after showing a snackbar;
// otherwise the result is that of printOnChosenPrinter. The shared pointer is taken by value so
// that the coroutine's frame keeps the document alive across every wait.
QCoro::Task<bool> printDocument(std::shared_ptr<DialogDocument> document)
{
    PrinterChoiceInput input = co_await readPrinterChoiceInput(document->config);
    if (document->onGenerate) {
        LoadingWrapperOptions options;
        // Replaces the wrapper's own error display with the dialog that shows the text and the
        // stack; the texts are moved into that coroutine, which owns them while its dialog is
        // open.
        options.customError = [](QString text, QString stack) {
            return showGenerationError(std::move(text), std::move(stack));
        };
        std::function<void(const std::optional<QByteArray> &)> onDone
            = [document](const std::optional<QByteArray> &bytes) {
                  // A missing or empty result leaves the held bytes as they were. If the dialog
                  // was opened with bytes, those are then printed; if it had none, the PDF check
                  // below stops the print.
                  if (bytes && !bytes->isEmpty())
                      document->bytes = *bytes;
              };
        // Copied, since the wrapper takes its action by move and the document needs its generator
        // again for the next print.
        PdfGenerator action = document->onGenerate;
        // Two levels of optional: the outer one is missing when the wrapper handled a failure, the
        // inner one when the generator ran but had no document. Only the outer one ends the print
        // here.
        const std::optional<std::optional<QByteArray>> generated
            = co_await loadingWrapper<std::optional<QByteArray>>(
                std::move(action), std::move(options), std::move(onDone));
        // Every handled failure stops here, the prefixed texts the wrapper showed included: the
        // document held from before is not the one that was asked for.
        if (!generated) {
            invalidPdf(
                QStringLiteral("O PDF não foi gerado corretamente, tente novamente mais tarde."));
            co_return false;
        }
    }
    // Bytes that are not a PDF cannot be printed: saying so beats blaming the printer.
    if (!isPdf(document->bytes)) {
        invalidPdf(
            QStringLiteral("O PDF não foi gerado corretamente, tente novamente mais tarde."));
        co_return false;
    }
    // Held in a local for the whole wait, because the print call receives only a reference to the
    // facility.
    const std::shared_ptr<PrintingFacility> facility = printingFacility();
    // The job gets its own QByteArray, so a second print that replaces document->bytes meanwhile
    // does not change what this one sends.
    co_return co_await printOnChosenPrinter(
        *facility, QByteArray(document->bytes), std::move(input), [](const PrinterNotice &notice) {
            kDefaultSnackBar(SnackbarKind::Warning, notice.title, notice.message);
        });
}

void previewDocument(const DialogDocument &document)
{
    // Nothing to open yet, as in a dialog opened with only a generator before its first print. The
    // preview then does nothing and shows no message.
    if (document.bytes.isEmpty())
        return;
    const QString title = QStringLiteral("Não foi possível abrir o PDF");
    try {
        previewPdf(document.name, document.bytes);
    } catch (const TechnicalError &) {
        // Handlers are tried in order, so a technical failure gets this fixed text and is also
        // reported below, while the other errors show their own text and are not reported.
        kDefaultSnackBar(SnackbarKind::Failure, title,
            QStringLiteral("O arquivo do PDF não pôde ser gravado neste computador."));
        // Must stay inside the handler: std::current_exception() is null once the exception has
        // been dealt with.
        reportDetachedFailure(std::current_exception());
    } catch (const Error &e) {
        kDefaultSnackBar(SnackbarKind::Failure, title, e.text());
    }
}

QCoro::Task<void> printOnStart(std::shared_ptr<DialogDocument> document)
{
    co_await vn::sleepFor(kPrintOnStartDelay);
    kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Impressão enviada"), {}, 2);
    // Detached, so the caller waits only for the delay and the notice. The dialog can then open
    // while the print is still running.
    detach(printDocument(std::move(document)));
}

// A full-width filled button with its icon; named after its caption.
AppTextButtonIconAtom *actionButton(
    const QString &caption, SvgGenImage icon, std::function<void()> onTap, QWidget *parent)
{
    auto *button = new AppTextButtonIconAtom(
        { .label = caption, .filled = true, .leadingIcon = icon, .onTap = std::move(onTap) },
        parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(caption);
    return button;
}

// A value that can be selected and copied exactly as it is, breaking anywhere when a line is too
// narrow for it (a 44-digit access key has no word boundary).
class SelectableText : public QTextEdit
{
public:
    SelectableText(const QString &text, int pixelSize, QWidget *parent) : QTextEdit(parent)
    {
        QFont font = currentTheme().textTheme.bodyMedium.font();
        font.setPixelSize(pixelSize);
        setFont(font);
        // The document carries the font itself because heightForWidth measures a clone of the
        // document, not the widget.
        document()->setDefaultFont(font);
        // Without the document's default margin the text starts at the widget's edge, and the
        // width computed from font metrics alone in sizeHint is enough for it.
        document()->setDocumentMargin(0);
        setPlainText(text);
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        // Both scroll bars stay off, so the widget relies on being given the full height that
        // heightForWidth reports.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setFocusPolicy(Qt::ClickFocus); // clicked, it copies with the keyboard
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
        // The height is fixed to the hint but depends on the width; the flag on the policy tells a
        // layout to ask heightForWidth.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setColor(const QColor &color)
    {
        QPalette p = palette();
        p.setColor(QPalette::Text, color);
        setPalette(p);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // The widest useful width is the whole text on one line plus two pixels of slack: an
        // advance of 280 asks for 282.
        const int width = fm.horizontalAdvance(toPlainText()) + 2;
        return { width, heightForWidth(width) };
    }
    QSize minimumSizeHint() const override
    {
        const QFontMetrics fm(font());
        return { fm.averageCharWidth() * 4, fm.height() };
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measured on a clone, since setting the text width on the shown document would lay it out
        // again in the middle of a size query.
        std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setTextWidth(width);
        // Rounded up so that the last line is not clipped: 31.2 becomes 32.
        return int(std::ceil(copy->size().height()));
    }

protected:
    // Keys it does not use (the hot keys) go on to the dialog.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Copy, select all and every key pressed with Shift go to the text edit, the last so that
        // a selection can be extended from the keyboard. The rest is ignored, which makes Qt offer
        // it to the parent widget.
        if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)
            || (event->modifiers() & Qt::ShiftModifier)) {
            QTextEdit::keyPressEvent(event);
            return;
        }
        event->ignore();
    }
};

} // namespace

PaintedIcon::PaintedIcon(Glyph glyph, int side, QColor color, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_side(side), m_color(color)
{
    setFixedSize(side, side);
    // Clicks pass through to the widget underneath, so the icon never takes them from its row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PaintedIcon::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void PaintedIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid, scaled to the side.
    painter.scale(m_side / 24.0, m_side / 24.0);
    // Turns the line of a mark into an outline of the given width and removes it from the shape.
    // The mark is a hole that shows whatever lies behind the icon, so no second colour is needed.
    // Widths are in grid units: 2.2 is 2.2 pixels at side 24 and 1.65 at side 18.
    const auto cut = [](const QPainterPath &shape, const QPainterPath &mark, qreal width) {
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        return shape.subtracted(stroker.createStroke(mark));
    };
    switch (m_glyph) {
    case Glyph::CheckCircle: {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath tick;
        tick.moveTo(7.2, 12.3);
        tick.lineTo(10.4, 15.5);
        tick.lineTo(16.8, 9.1);
        painter.fillPath(cut(disc, tick, 2.2), m_color);
        break;
    }
    case Glyph::Warning: {
        QPainterPath triangle;
        triangle.moveTo(12, 2.5);
        triangle.lineTo(22.5, 20.8);
        triangle.lineTo(1.5, 20.8);
        triangle.closeSubpath();
        QPainterPath mark;
        mark.moveTo(12, 9);
        mark.lineTo(12, 13.6);
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 17.2), 1.25, 1.25);
        // The stem is a line and has to be stroked before it is cut; the dot is already a filled
        // shape and is subtracted directly.
        painter.fillPath(cut(triangle, mark, 2.2).subtracted(dot), m_color);
        break;
    }
    case Glyph::Clock: {
        // The clock is stroked, not filled. A radius of 9 with a pen of 2 reaches 10 units from
        // the centre, the same outer size as the disc of the tick.
        painter.setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        // One line for both hands: from the top down to the centre, then out to the lower right.
        painter.drawPolyline(QPolygonF({ QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14) }));
        break;
    }
    }
}

// Builds the row's three children without a layout: resizeEvent places them, and the size methods
// below must describe the same arrangement.
ReportDialogContent::InfoRowWithIcon::InfoRowWithIcon(
    Icon icon, QString label, QString value, bool selectable, QWidget *parent)
    : QWidget(parent),
      m_label(std::move(label)),
      m_value(std::move(value)),
      m_selectable(selectable)
{
    // Lets the column ask for the height at its actual width, which grows when the value moves to
    // a second line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (const auto *asset = std::get_if<SvgGenImage>(&icon))
        m_icon = new vn::SvgIconView(*asset, vn::kRowIconSide, vn::kRowIconSide, this);
    else
        m_icon = new vn::PaintedIcon(
            std::get<vn::PaintedIcon::Glyph>(icon), vn::kRowIconSide, {}, this);
    m_labelText = new AppTextAtom({ .text = m_label + QStringLiteral(" : "),
                                      .fontWeight = QFont::Medium,
                                      .fontSize = 12,
                                      .maxLines = 1 },
        this);
    if (m_selectable)
        m_valueText = new vn::SelectableText(m_value, 13, this);
    else
        m_valueText = new AppTextAtom({ .text = m_value, .fontSize = 13 }, this);
    applyTheme();
    vn::onThemeChanged(this, [this] { applyTheme(); });
}

// Width of the fixed part, icon, gap and label: a label of 90 gives 18 + 10 + 90 = 118.
int ReportDialogContent::InfoRowWithIcon::leadWidth() const
{
    return vn::kRowIconSide + vn::kRowGap + m_labelText->sizeHint().width();
}

int ReportDialogContent::InfoRowWithIcon::leadHeight() const
{
    return std::max(vn::kRowIconSide, m_labelText->sizeHint().height());
}

// Decides between the two arrangements, for heightForWidth and resizeEvent alike. With a lead of
// 118 and a value of 200 the row needs 118 + 10 + 200 = 328; at 327 the value goes below.
bool ReportDialogContent::InfoRowWithIcon::fitsOneLine(int width) const
{
    return leadWidth() + vn::kRowGap + m_valueText->sizeHint().width() <= width;
}

// Falls back to the hint for a value widget whose height does not depend on its width.
int ReportDialogContent::InfoRowWithIcon::valueHeight(int width) const
{
    return m_valueText->hasHeightForWidth() ? m_valueText->heightForWidth(width)
                                            : m_valueText->sizeHint().height();
}

QSize ReportDialogContent::InfoRowWithIcon::sizeHint() const
{
    const QSize value = m_valueText->sizeHint();
    return { leadWidth() + vn::kRowGap + value.width(), std::max(leadHeight(), value.height()) };
}

QSize ReportDialogContent::InfoRowWithIcon::minimumSizeHint() const
{
    // The narrowest row still shows the icon and the whole label; the value is then on its own
    // line, so the height is taken at that width.
    return { leadWidth(), heightForWidth(leadWidth()) };
}

int ReportDialogContent::InfoRowWithIcon::heightForWidth(int width) const
{
    if (fitsOneLine(width))
        return std::max(leadHeight(), m_valueText->sizeHint().height());
    // The value is never made wider than its hint, here or in resizeEvent. With a lead of 18 and a
    // value that wraps to 32, the height is 18 + 4 + 32 = 54.
    return leadHeight() + vn::kRunGap
        + valueHeight(std::min(width, m_valueText->sizeHint().width()));
}

void ReportDialogContent::InfoRowWithIcon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int lead = leadHeight();
    const QSize labelSize = m_labelText->sizeHint();
    const QSize valueHint = m_valueText->sizeHint();
    const bool oneLine = fitsOneLine(width());
    // Height of the first line, in which icon and label are centred. It includes the value only
    // when the value shares that line.
    const int line = oneLine ? std::max(lead, valueHint.height()) : lead;
    m_icon->setGeometry(0, (line - vn::kRowIconSide) / 2, vn::kRowIconSide, vn::kRowIconSide);
    const int labelLeft = vn::kRowIconSide + vn::kRowGap;
    // The label is cut to the space left in a row narrower than the lead, and its width never goes
    // below zero.
    m_labelText->setGeometry(labelLeft, (line - labelSize.height()) / 2,
        std::min(labelSize.width(), std::max(0, width() - labelLeft)), labelSize.height());
    if (oneLine) {
        m_valueText->setGeometry(leadWidth() + vn::kRowGap, (line - valueHint.height()) / 2,
            valueHint.width(), valueHint.height());
    } else {
        const int valueWidth = std::min(width(), valueHint.width());
        m_valueText->setGeometry(0, lead + vn::kRunGap, valueWidth, valueHeight(valueWidth));
    }
}

void ReportDialogContent::InfoRowWithIcon::applyTheme()
{
    const QColor ink = vn::infoInk();
    if (auto *svg = qobject_cast<vn::SvgIconView *>(m_icon))
        svg->setTint(ink);
    else if (auto *painted = qobject_cast<vn::PaintedIcon *>(m_icon))
        painted->setColor(ink);
    // SelectableText has no Q_OBJECT macro, so qobject_cast cannot be used for it; the icon
    // classes above can be told apart that way.
    if (auto *text = dynamic_cast<vn::SelectableText *>(m_valueText))
        text->setColor(ink);
    else
        vn::setDialogTextColor(m_valueText, ink);
}

QColor ReportDialogContent::statusBoxColor(const QString &status)
{
    // A light veil of the check's green: a pale green box on light dialogs, a deep green one on
    // dark dialogs, the check readable on both.
    const vn::ThemeColors &colors = vn::currentTheme().colors;
    return status == vn::kAuthorised ? colors.authorisedBox : colors.otherStatusBox;
}

// Builds the column from top to bottom and then binds the keys. The callbacks are stored first,
// since buttons and key handlers reach them through m_params.
ReportDialogContent::ReportDialogContent(Params params, QWidget *parent)
    : FocusHolder(parent), m_params(std::move(params))
{
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Only the presence of the entry counts: a status with an empty value still shows the block,
    // with the warning icon.
    if (m_params.customInfo.contains(QStringLiteral("status"))) {
        column->addWidget(_buildNfceInfo());
        column->addSpacing(vn::kGap);
    }
    if (!m_params.hidePreview) {
        m_preview = vn::actionButton(
            key(Keyboard::pdfViewer) + QStringLiteral(" - Visualizar em PDF"),
            vn::Assets::icons::document, [this] { preview(); }, this);
        column->addWidget(m_preview);
        column->addSpacing(vn::kGap);
    }
    m_print = vn::actionButton(
        key(Keyboard::print) + QStringLiteral(" - Imprimir"), vn::Assets::icons::printer,
        [this] { print(); }, this);
    column->addWidget(m_print);

    QMap<Keyboard, vn::KeyHandler> handlers;
    handlers[Keyboard::exit] = [] {
        // The navigator may be null, in which case the key does nothing.
        if (vn::Navigator *navigator = kGlobalKeyNavigator())
            navigator->pop();
    };
    handlers[Keyboard::pdfViewer] = [this] {
        qDebug().noquote() << QStringLiteral("[]>> ") + key(Keyboard::pdfViewer);
        preview();
    };
    handlers[Keyboard::print] = [this] {
        print();
    };
    // Hiding the preview removes only its button; the handlers bound here are the same in both
    // cases.
    vn::bindKeys(*vn::KeyDispatcher::of(this), vn::fullKeyBindings(handlers));
}

QWidget *ReportDialogContent::_buildNfceInfo()
{
    const QMap<QString, QString> &info = m_params.customInfo;
    const QString status = info.value(QStringLiteral("status"));
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *statusRow = new QWidget;
    auto *row = new QHBoxLayout(statusRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // This stretch and the one after the text share the free width, which centres the icon and the
    // status.
    row->addStretch();
    const bool authorised = status == vn::kAuthorised;
    m_statusIcon = new vn::PaintedIcon(
        authorised ? vn::PaintedIcon::Glyph::CheckCircle : vn::PaintedIcon::Glyph::Warning,
        vn::kStatusIconSide,
        authorised ? vn::currentTheme().colors.authorisedIcon
                   : vn::currentTheme().colors.statusWarningIcon,
        statusRow);
    row->addWidget(m_statusIcon);
    row->addWidget(
        new AppTextAtom({ .text = status, .fontWeight = QFont::Bold, .fontSize = 16 }, statusRow));
    row->addStretch();
    m_statusBox = new AppRoundedContainer(statusRow,
        { .color = statusBoxColor(status), .padding = QMargins(20, 10, 20, 10), .radius = 8 },
        block);
    column->addWidget(m_statusBox);
    column->addSpacing(vn::kGap);

    // Each row but the first comes after a gap of its own, also when the rows above are left out.
    const auto addRow = [&](const QString &key, InfoRowWithIcon::Icon icon, const QString &label,
                            bool selectable) {
        // A missing entry reads as an empty string, so absent and empty values both leave their
        // row out.
        const QString value = info.value(key);
        if (value.isEmpty())
            return;
        if (key != QStringLiteral("protocolo"))
            column->addSpacing(vn::kRowGap);
        auto *line = new InfoRowWithIcon(icon, label, value, selectable, block);
        m_rows.append(line);
        column->addWidget(line);
    };
    addRow(QStringLiteral("protocolo"), vn::Assets::icons::document, QStringLiteral("Protocolo"),
        false);
    addRow(QStringLiteral("protocoloDataHora"), vn::PaintedIcon::Glyph::Clock,
        QStringLiteral("Data/Hora"), false);
    // The only selectable row: the access key is meant to be copied, and it can break anywhere
    // when the dialog is narrow.
    addRow(QStringLiteral("chaveAcesso"), vn::Assets::icons::keys,
        QStringLiteral("Chave de Acesso"), true);
    return block;
}

void ReportDialogContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show takes the focus; showing the widget again after it was hidden leaves the
    // focus where it is.
    if (m_focusedOnce)
        return;
    m_focusedOnce = true;
    setFocus(Qt::OtherFocusReason);
    // With this as the timer's context, the call is dropped if the dialog is closed and the widget
    // destroyed within the delay.
    QTimer::singleShot(vn::kRefocusDelay, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void ReportDialogContent::preview()
{
    if (m_params.onPreview)
        m_params.onPreview();
}

void ReportDialogContent::print()
{
    // The task is started and left to run, so the button or key handler returns at once. Each call
    // starts another print; nothing here waits for an earlier one.
    if (m_params.onPrint)
        vn::detach(m_params.onPrint());
}

QCoro::Task<void> viewPdfDialog(QByteArray bytes, QString name, qreal heightRatio, qreal widthRatio,
    vn::ViewPdfDialogOptions options)
{
    // Empty bytes are accepted as long as a generator can produce the document at print time.
    if (bytes.isEmpty() && !options.onGenerate) {
        vn::invalidPdf(QStringLiteral("Nenhum PDF foi informado gerado."));
        co_return;
    }
    // The name is copied while the other parts are moved, because the title below still needs it.
    auto document = std::make_shared<vn::DialogDocument>(vn::DialogDocument {
        std::move(bytes), name, std::move(options.config), std::move(options.onGenerate) });
    // Awaited before the dialog is built, so with this option the dialog opens only after the
    // delay and the notice.
    if (options.printOnStart)
        co_await vn::printOnStart(document);

    ReportDialogContent::Params content;
    content.onPreview = [document] {
        vn::previewDocument(*document);
    };
    // The lambda is not a coroutine itself: it passes a copy of the shared pointer to
    // printDocument, whose frame then owns it. The print stays valid after the dialog and this
    // lambda are gone.
    content.onPrint = [document] {
        return vn::printDocument(document);
    };
    content.hidePreview = options.hidePreview;
    content.customInfo = std::move(options.customInfo);
    auto *widget = new ReportDialogContent(std::move(content));

    vn::ConfirmationDialogOptions<bool> dialog;
    dialog.widthRatio = widthRatio;
    dialog.heightRatio = heightRatio;
    dialog.hasCancelAction = false;
    dialog.hasConfirmAction = false;
    dialog.contentWidget = widget;
    // Underscores are replaced in the title only: "nota_12" is titled "Documento nota 12", while
    // the preview still receives "nota_12".
    vn::ConfirmationSetup setup = vn::confirmationSetup(
        QStringLiteral("Documento ") + name.replace(u'_', u' '), std::move(dialog));
    // Gives the opening focus to the content, the widget on which the hot keys are bound.
    setup.initialFocus = widget;
    vn::Route *route = vn::openConfirmationDialog(std::move(setup), "viewPdfDialog");
    // No route means no dialog was opened, so there is no result to wait for.
    if (!route)
        co_return;
    co_await vn::Navigator::resultOf<bool>(route);
}

} // namespace vn
