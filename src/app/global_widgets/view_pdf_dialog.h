#pragma once

#include "app_design_system/modules/global/atoms/focus_holder.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"
#include "shared/models/pagamento.h"

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

namespace vn {

class AppRoundedContainer;
class AppTextAtom;
class AppTextButtonIconAtom;

// Produces a document when printing; nothing (or an empty array) when it has none. The shape of
// ReportRepository::generateReport.
using PdfGenerator = std::function<QCoro::Task<std::optional<QByteArray>>()>;

// Options of viewPdfDialog, all optional.
struct ViewPdfDialogOptions
{
    // Gives the report code (per-report printer) and the report's own printer.
    std::optional<ConfiguracaoRelatorioItem> config {};
    // Fiscal-note information: "status", "protocolo", "protocoloDataHora", "chaveAcesso". The block
    // shows only with a "status" entry; other entries are not shown.
    QMap<QString, QString> customInfo {};
    bool hidePreview = false; // the preview key still previews
    // Runs under the spinner at every print; its document replaces the dialog's.
    PdfGenerator onGenerate {};
    // Prints 200 ms after the call, under the notice "Impressão enviada".
    bool printOnStart = false;
};

// An icon drawn in one colour, for the glyphs that have no asset.
class PaintedIcon : public QWidget
{
    Q_OBJECT
public:
    enum class Glyph {
        CheckCircle, // a filled disc with the tick cut out
        Warning, // a filled triangle with the exclamation mark cut out
        Clock, // a clock face with its hands
    };

    PaintedIcon(Glyph glyph, int side, QColor color, QWidget *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override { return { m_side, m_side }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
    int m_side;
    QColor m_color;
};

// The content of the PDF dialog: the fiscal-note information block when customInfo has a status,
// the preview button (unless hidePreview) and the print button, with every hot-key action bound on
// it (exit closes the top route, pdfViewer previews, print prints, the others do nothing). It
// takes the focus when first shown and again 300 ms later.
class ReportDialogContent : public FocusHolder
{
    Q_OBJECT
public:
    struct Params
    {
        std::function<void()> onPreview {};
        // Started without waiting; yields true when the job was handed over.
        std::function<QCoro::Task<bool>()> onPrint {};
        bool hidePreview = false;
        QMap<QString, QString> customInfo {};
    };

    // One line of the information block: icon, "label : " and the value. The value moves to a
    // line of its own when the row is too narrow for it, and a selectable value breaks anywhere.
    class InfoRowWithIcon : public QWidget
    {
    public:
        using Icon = std::variant<SvgGenImage, vn::PaintedIcon::Glyph>;
        InfoRowWithIcon(
            Icon icon, QString label, QString value, bool selectable, QWidget *parent = nullptr);

        QString label() const { return m_label; }
        QString value() const { return m_value; }
        bool selectable() const { return m_selectable; }
        QWidget *iconWidget() const { return m_icon; }
        QWidget *valueWidget() const { return m_valueText; } // a QTextEdit when selectable

        QSize sizeHint() const override;
        QSize minimumSizeHint() const override;
        bool hasHeightForWidth() const override { return true; }
        int heightForWidth(int width) const override;

    protected:
        void resizeEvent(QResizeEvent *event) override;

    private:
        void applyTheme();
        int leadWidth() const;
        int leadHeight() const;
        bool fitsOneLine(int width) const;
        int valueHeight(int width) const;

        QString m_label;
        QString m_value;
        bool m_selectable;
        QWidget *m_icon;
        QWidget *m_labelText;
        QWidget *m_valueText;
    };

    explicit ReportDialogContent(Params params, QWidget *parent = nullptr);

    AppTextButtonIconAtom *previewButton() const { return m_preview; } // null when hidden
    AppTextButtonIconAtom *printButton() const { return m_print; }
    AppRoundedContainer *statusBox() const { return m_statusBox; } // null without a status
    vn::PaintedIcon *statusIcon() const { return m_statusIcon; }
    const QList<InfoRowWithIcon *> &infoRows() const { return m_rows; }

    // The status box's fill: green behind "Autorizado", #A13900 behind any other status.
    static QColor statusBoxColor(const QString &status);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_buildNfceInfo();
    void preview();
    void print();

    Params m_params;
    QList<InfoRowWithIcon *> m_rows;
    AppTextButtonIconAtom *m_preview = nullptr;
    AppTextButtonIconAtom *m_print = nullptr;
    AppRoundedContainer *m_statusBox = nullptr;
    vn::PaintedIcon *m_statusIcon = nullptr;
    bool m_focusedOnce = false;
};

// Shows a PDF document in a dialog titled "Documento " + name (each "_" a space), sized by the
// ratios, with its preview and print actions; completes once the dialog has closed. Without a
// document and without a generator it only shows the failure snackbar "PDF inválido". Printing
// reads the printer settings at every print, generates the document first when there is a
// generator, and goes on after the dialog has closed. Preview writes the document to a new file
// in the temporary folder (name, "-", a UUID, ".pdf") and opens it; it never generates one.
QCoro::Task<void> viewPdfDialog(QByteArray bytes, QString name, qreal heightRatio, qreal widthRatio,
    vn::ViewPdfDialogOptions options = {});

} // namespace vn
