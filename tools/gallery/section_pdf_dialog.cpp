// The PDF dialog of reports and fiscal notes: without the information block, with an authorised
// note, with a note issued in contingency, and with the preview button hidden.

#include "gallery.h"

#include "app/data/global_notifier.h"
#include "app/global_widgets/view_pdf_dialog.h"

#include <utility>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kScene(640, 480);

// Enough of a PDF for the dialog to hold; nothing prints or previews here.
const QByteArray kPdf("%PDF-1.4\n%%EOF\n");

QMap<QString, QString> fiscalNote(const QString &status, const QString &protocol)
{
    return { { u"status"_s, status }, { u"protocolo"_s, protocol },
        { u"protocoloDataHora"_s, u"12/06/24 14:05"_s },
        { u"chaveAcesso"_s, u"35240612345678000190650010000000771000000770"_s },
        { u"message"_s, u"Autorizado o uso da NF-e"_s } };
}

QWidget *pdfDialogSection()
{
    // The captions name the default keys, as after a login.
    const QMap<Keyboard, QString> keys
        = std::exchange(globalNotifier().keyboardKeys, GlobalNotifier::keyboardKeysDefault());
    QList<vn::gallery::Scene> scenes;
    scenes.append({ u"viewPdfDialog (report)"_s, [](AppWidget &) {
                       viewPdfDialog(kPdf, u"pedido_1002"_s, 0.45, 0.5);
                   } });
    scenes.append({ u"viewPdfDialog (fiscal note, Autorizado)"_s, [](AppWidget &) {
                       viewPdfDialog(kPdf, u"nfce_77"_s, 0.15, 0.25,
                           { .customInfo = fiscalNote(u"Autorizado"_s, u"135240000000077"_s) });
                   } });
    scenes.append({ u"viewPdfDialog (fiscal note, Contingência, no protocol)"_s, [](AppWidget &) {
                       viewPdfDialog(kPdf, u"nfce_78"_s, 0.15, 0.45,
                           { .customInfo = fiscalNote(u"Contingência"_s, QString()) });
                   } });
    scenes.append({ u"viewPdfDialog (preview hidden)"_s, [](AppWidget &) {
                       viewPdfDialog(kPdf, u"pedido_1003"_s, 0.55, 0.5, { .hidePreview = true });
                   } });
    QWidget *grid = vn::gallery::sceneGrid(scenes, kScene);
    globalNotifier().keyboardKeys = keys;
    return grid;
}

const vn::gallery::Registration kRegistration(210, u"Diálogo de PDF"_s, pdfDialogSection);

} // namespace
