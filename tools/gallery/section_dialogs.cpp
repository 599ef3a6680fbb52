// The dialogs, snackbars and drop-downs of the application, each opened on an application root of
// its own and shown as a picture.

#include "gallery.h"

#include "app/bootstrap/app_widget.h"
#include "app/core/navigation/navigator.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dropdown_widget.h"
#include "app/global_widgets/error_dialog.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>

#include <functional>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {

// Passed by dialogsSection() to sceneGrid() for all the scenes in this list.
constexpr QSize kScene(640, 400);

using vn::gallery::Scene;
using vn::gallery::settle;

// Places the field by hand because the page has no layout: it starts at x 290, is 180 by 32
// pixels, and top is the only thing a scene varies.
QWidget *pageWithDropDown(int top)
{
    auto *page = new QWidget;
    auto *dropdown = new AppDropDownWidget<QString>(
        { .items = { u"AC"_s, u"AL"_s, u"AM"_s, u"AP"_s, u"BA"_s, u"CE"_s, u"DF"_s },
            .selectedItem = u"AM"_s,
            .hint = u"UF"_s,
            .color
            = vn::currentTheme().isDark() ? QColor(0x29, 0x29, 0x29) : QColor(0xEC, 0xEC, 0xEC) },
        page);
    // openDropDown() finds the field by this object name, so both strings must change together.
    dropdown->setObjectName(u"dropdown"_s);
    dropdown->setGeometry(290, top, 180, 32);
    return page;
}

// Opens the page and lets it settle before searching, since findChild() sees only descendants of
// root and the page must be among them by then.
void openDropDown(AppWidget &root, int top)
{
    root.navigator()->openPage(pageWithDropDown(top));
    settle();
    auto *dropdown = root.findChild<vn::DropDownBase *>(u"dropdown"_s);
    // This function is no coroutine and cannot await the toggle, so the result goes to detach()
    // and the call returns at once.
    vn::detach(dropdown->host()->toggleDropdown());
}

// Takes the text by value because the coroutine suspends before using it; a reference to the
// caller's temporary would dangle by the time of the throw.
QCoro::Task<int> failing(QString text)
{
    // A QCoro task starts running when called. This pause hands the caller a task still pending,
    // so the error arrives later instead of being there from the start.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw vn::Error(text);
}

// The stretches at both ends keep the buttons together in the middle of the row.
QWidget *buttonsPage()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->addStretch();
    row->addWidget(new AppButton({ .text = u"Confirmar"_s }));
    row->addWidget(new AppButton({ .text = u"FECHAR"_s, .color = QColor(0xFC, 0x2E, 0x2E) }));
    row->addWidget(new AppButton({ .text = u"COPIAR ERRO"_s, .color = QColor(0xFF, 0xA1, 0x15) }));
    row->addWidget(new AppButton({}));
    // The task ends in an error and yields no int, which brings up the builder's error button.
    row->addWidget(new AppAsyncBuilder<int>(failing(u"falha"_s), {}), 0);
    row->addStretch();
    return page;
}

// Building the list opens nothing: each scene holds a function that runs later with its own root.
// The drop-down's fill colour is therefore chosen from the theme in force at that later moment.
QList<Scene> scenes()
{
    QList<Scene> list;
    list.append({ u"kShowConfirmationDialogWithReturn (widthRatio 0,5)"_s, [](AppWidget &) {
                     vn::ConfirmationDialogOptions<bool> o;
                     o.message = u"Deseja realmente cancelar o orçamento?"_s;
                     o.widthRatio = 0.5;
                     kShowConfirmationDialogWithReturn<bool>(u"Cancelar orçamento"_s, o);
                 } });
    list.append({ u"kShowPasswordDialog"_s, [](AppWidget &) {
                     kShowPasswordDialog(u"Informe a senha do gerente para liberar"_s);
                 } });
    list.append({ u"kShowLoadingDialog"_s, [](AppWidget &) { vn::openLoadingDialog(); }, 400 });
    list.append({ u"showErrorDialog"_s,
        [](AppWidget &) {
            showErrorDialog(ErrorDetails(
                u"{message: Pedido não encontrado, debugMessage: /vendas/orcamento/12 -- {\"Error\":\"Pedido não encontrado\"}, status: 404}"_s,
                u"#0 InvoiceRepository::getInvoice\n#1 InvoiceController::load"_s));
        } });
    list.append({ u"showErrorDialog (show-)"_s, [](AppWidget &) {
                     showErrorDialog(ErrorDetails(u"show-Senha não informada"_s));
                 } });
    const QList<std::pair<vn::SnackbarKind, QString>> kinds {
        { vn::SnackbarKind::Failure, u"failure"_s }, { vn::SnackbarKind::Warning, u"warning"_s },
        { vn::SnackbarKind::Success, u"success"_s }, { vn::SnackbarKind::Help, u"help"_s }
    };
    for (const auto &[kind, name] : kinds) {
        // The kind is copied into the lambda, which outlives both the loop and the local list. The
        // first title reads "kDefaultSnackBar failure".
        list.append({ u"kDefaultSnackBar "_s + name, [kind = kind](AppWidget &) {
                         kDefaultSnackBar(kind, u"Título"_s, u"Mensagem do aviso ao usuário"_s);
                     } });
    }
    // The dialog has to be opened first, so that the snackbar appears while it is already up.
    list.append({ u"plain snackbar over a dialog"_s, [](AppWidget &) {
                     kShowConfirmationDialogWithReturn<bool>(u"Diálogo"_s);
                     vn::showPlainSnackBar(
                         u"Erro copiado para a área de transferência"_s, std::chrono::seconds(4));
                 } });
    list.append({ u"kShowOverlaySnackBar over a dialog"_s, [](AppWidget &root) {
                     vn::ConfirmationDialogOptions<bool> o;
                     o.widthRatio = 0.4;
                     o.message = u"Nome do cliente"_s;
                     kShowConfirmationDialogWithReturn<bool>(u"Cadastro"_s, o);
                     kShowOverlaySnackBar(&root, u"Informe o nome do cliente"_s);
                 } });
    // The field covers y 60 to 92 here and 400 to 432 in the next scene; only the position differs
    // between the two.
    list.append({ u"AppDropDownWidget (downwards)"_s,
        [](AppWidget &root) { openDropDown(root, 60); }, 700 });
    list.append({ u"AppDropDownWidget (upwards near the bottom)"_s,
        [](AppWidget &root) { openDropDown(root, 400); }, 700 });
    list.append({ u"AppButton and the AppAsyncBuilder error button"_s,
        [](AppWidget &root) { root.navigator()->openPage(buttonsPage()); }, 450 });
    return list;
}

QWidget *dialogsSection()
{
    return vn::gallery::sceneGrid(scenes(), kScene);
}

// Constructed during static initialisation, before main() runs. It is given the function and not a
// widget, because no QWidget may be created before the QApplication exists.
const vn::gallery::Registration kRegistration(200, u"Diálogos e avisos"_s, dialogsSection);

} // namespace
