// Renders each dialog and snackbar kind on its own application root and lays the pictures out on
// one sheet per theme.

#include "app/core/app_widget.h"
#include "app/core/navigator.h"
#include "app/core/portuguese_locale.h"
#include "app/core/theme_provider.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/global_widgets/app_button.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/global_widgets/dropdown_widget.h"
#include "app/global_widgets/error_dialog.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <functional>

namespace {

// Size of each root window and of its picture, so the sheet can work out its cells before anything
// is rendered.
constexpr QSize kScene(760, 470);

// The program never enters app.exec(), so timers, animations and coroutines advance only while
// this loop runs. One processEvents call returns as soon as nothing is pending, hence the repeat
// until the time has passed.
void settle(int ms = 60)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Scene
{
    QString caption;
    std::function<void(AppWidget &)> open;
    // How long the event loop runs between opening the scene and taking its picture. Scenes that
    // animate or wait for a coroutine need more than the default.
    int waitMs = 60;
};

// Each scene gets a new root, destroyed on return. The root is shown and settled before the scene
// opens, so that the scene starts from a finished window, and the second wait lets it reach the
// state to be pictured.
QImage render(const Scene &scene)
{
    AppWidget root(true);
    root.resize(kScene);
    root.show();
    settle();
    scene.open(root);
    settle(scene.waitMs);
    return root.grab().toImage();
}

// The page has no layout, so the geometry set here stays. In the 470-pixel scene, a top of 60
// leaves 378 pixels below the 32-pixel field and a top of 400 leaves only 38, which is what makes
// the list open upwards. The colour follows the theme in force when the page is built.
QWidget *pageWithDropDown(int top)
{
    auto *page = new QWidget;
    auto *dropdown = new AppDropDownWidget<QString>(
        { .items = { u"AC"_qs, u"AL"_qs, u"AM"_qs, u"AP"_qs, u"BA"_qs, u"CE"_qs, u"DF"_qs },
            .selectedItem = u"AM"_qs,
            .hint = u"UF"_qs,
            .color = vn::currentTheme().isDark() ? QColor(0x29, 0x29, 0x29) : QColor(0xEC, 0xEC, 0xEC) },
        page);
    dropdown->setObjectName(u"dropdown"_qs);
    dropdown->setGeometry(290, top, 180, 32);
    return page;
}

void openDropDown(AppWidget &root, int top)
{
    root.navigator()->openPage(pageWithDropDown(top));
    settle();
    auto *dropdown = root.findChild<vn::DropDownBase *>(u"dropdown"_qs);
    // The toggle is a coroutine that is not awaited here; it goes on while render() runs its
    // second wait.
    vn::detach(dropdown->host()->toggleDropdown());
}

// The text is taken by value so that it lives in the coroutine across the wait; a reference to the
// caller's temporary would dangle. The sleep puts the throw off to a later pass of the event loop,
// after the page has been built.
QCoro::Task<int> failing(QString text)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw vn::Error(text);
}

QWidget *buttonsPage()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->addStretch();
    row->addWidget(new AppButton({ .text = u"Confirmar"_qs }));
    row->addWidget(new AppButton({ .text = u"FECHAR"_qs, .color = QColor(0xFC, 0x2E, 0x2E) }));
    row->addWidget(new AppButton({ .text = u"COPIAR ERRO"_qs, .color = QColor(0xFF, 0xA1, 0x15) }));
    row->addWidget(new AppButton({}));
    row->addWidget(new AppAsyncBuilder<int>(failing(u"falha"_qs), {}), 0);
    row->addStretch();
    return page;
}

// Only describes the scenes; the functions run later, in render(), once for each theme. List order
// is sheet order, left to right and then down.
QList<Scene> scenes()
{
    QList<Scene> list;
    list.append({ u"kShowConfirmationDialogWithReturn (widthRatio 0,5)"_qs, [](AppWidget &) {
                     vn::ConfirmationDialogOptions<bool> o;
                     o.message = u"Deseja realmente cancelar o orçamento?"_qs;
                     o.widthRatio = 0.5;
                     kShowConfirmationDialogWithReturn<bool>(u"Cancelar orçamento"_qs, o);
                 } });
    list.append({ u"kShowPasswordDialog"_qs,
        [](AppWidget &) { kShowPasswordDialog(u"Informe a senha do gerente para liberar"_qs); } });
    list.append({ u"kShowLoadingDialog"_qs, [](AppWidget &) { vn::openLoadingDialog(); }, 400 });
    list.append({ u"showErrorDialog"_qs, [](AppWidget &) {
                     showErrorDialog(ErrorDetails(
                         u"{message: Pedido não encontrado, debugMessage: /vendas/orcamento/12 -- {\"Error\":\"Pedido não encontrado\"}, status: 404}"_qs,
                         u"#0 InvoiceRepository::getInvoice\n#1 InvoiceController::load"_qs));
                 } });
    list.append({ u"showErrorDialog (show-)"_qs, [](AppWidget &) {
                     showErrorDialog(ErrorDetails(u"show-Senha não informada"_qs));
                 } });
    const QList<std::pair<vn::SnackbarKind, QString>> kinds {
        { vn::SnackbarKind::Failure, u"failure"_qs }, { vn::SnackbarKind::Warning, u"warning"_qs },
        { vn::SnackbarKind::Success, u"success"_qs }, { vn::SnackbarKind::Help, u"help"_qs }
    };
    for (const auto &[kind, name] : kinds) {
        // The kind is captured by value because the function runs long after this loop and its
        // list are gone.
        list.append({ u"kDefaultSnackBar "_qs + name, [kind](AppWidget &) {
                         kDefaultSnackBar(kind, u"Título"_qs, u"Mensagem do aviso ao usuário"_qs);
                     } });
    }
    list.append({ u"plain snackbar over a dialog"_qs, [](AppWidget &) {
                     kShowConfirmationDialogWithReturn<bool>(u"Diálogo"_qs);
                     // The dialog is opened first so that the snackbar has something to lie over.
                     // Its four seconds far outlast the 60 ms wait, so it is still up when the
                     // picture is taken.
                     vn::showPlainSnackBar(u"Erro copiado para a área de transferência"_qs, std::chrono::seconds(4));
                 } });
    list.append({ u"kShowOverlaySnackBar over a dialog"_qs, [](AppWidget &root) {
                     vn::ConfirmationDialogOptions<bool> o;
                     o.widthRatio = 0.4;
                     o.message = u"Nome do cliente"_qs;
                     kShowConfirmationDialogWithReturn<bool>(u"Cadastro"_qs, o);
                     kShowOverlaySnackBar(&root, u"Informe o nome do cliente"_qs);
                 } });
    list.append({ u"AppDropDownWidget (downwards)"_qs, [](AppWidget &root) { openDropDown(root, 60); }, 700 });
    list.append({ u"AppDropDownWidget (upwards near the bottom)"_qs,
        [](AppWidget &root) { openDropDown(root, 400); }, 700 });
    list.append({ u"AppButton and the AppAsyncBuilder error button"_qs,
        [](AppWidget &root) { root.navigator()->openPage(buttonsPage()); }, 450 });
    return list;
}

// Rows are rounded up: 14 scenes in 3 columns give (14 + 2) / 3 = 5. A cell is 776 by 514 pixels,
// so the scene at index 4 falls in column 1, row 1, and starts at (792, 530). The theme must be
// set before the call, since the background, the captions and the scenes all read it.
QImage sheet(const QList<Scene> &all)
{
    constexpr int columns = 3;
    constexpr int caption = 28;
    constexpr int margin = 16;
    const int rows = int((all.size() + columns - 1) / columns);
    const QSize cell(kScene.width() + margin, kScene.height() + caption + margin);
    QImage out(columns * cell.width() + margin, rows * cell.height() + margin, QImage::Format_ARGB32);
    const bool dark = vn::currentTheme().isDark();
    out.fill(dark ? QColor(0x20, 0x20, 0x20) : QColor(0xFF, 0xFF, 0xFF));
    QPainter p(&out);
    p.setFont(vn::appFont(vn::kDmSans, 16, QFont::DemiBold));
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QPoint at(margin + int(i % columns) * cell.width(), margin + int(i / columns) * cell.height());
        p.setPen(dark ? Qt::white : Qt::black);
        p.drawText(QRect(at, QSize(kScene.width(), caption)), Qt::AlignLeft | Qt::AlignVCenter, all[i].caption);
        p.drawImage(at + QPoint(0, caption), render(all[i]));
        p.setPen(QColor(0x80, 0x80, 0x80));
        // A one-pixel outline covers one pixel more than its rectangle in each direction, so the
        // rectangle is shrunk by one to lie on the picture's own edge.
        p.drawRect(QRect(at + QPoint(0, caption), kScene).adjusted(0, 0, -1, -1));
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: dialog_gallery OUTDIR");
        return 2;
    }
    vn::installPortugueseLocale(app);
    // Must follow the QApplication, which Qt's font database needs, and come before the first
    // sheet, whose captions use one of the application fonts.
    vn::loadFonts();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const QList<Scene> all = scenes();
    for (const auto &[mode, name] : { std::pair { vn::ThemeMode::Light, u"light"_qs },
             std::pair { vn::ThemeMode::Dark, u"dark"_qs } }) {
        // Both the provider's value and the applied theme are switched before sheet() runs,
        // because the scenes are built and painted inside that call.
        ThemeProvider::themeMode().setValue(mode);
        vn::applyThemeMode(mode);
        // The result of mkpath is not looked at, so a folder that could not be made shows up here
        // as a failed save. A failure on the light sheet ends the run before the dark one.
        if (!sheet(all).save(out.filePath(u"dialogs-"_qs + name + u".png"_qs)))
            return 1;
    }
    return 0;
}
