// The customer search and registration dialogs, each opened on an application root of its own and
// shown as a picture. The search lists a fixed set of people instead of asking a server.

#include "gallery.h"

#include "app/bootstrap/app_widget.h"
#include "app/global_widgets/new_customer_dialog.h"
#include "app/global_widgets/select_customer_dialog.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/text_editing.h"

#include <QVBoxLayout>

using namespace vn;

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<QList<Pessoa>> samplePeople(QString, SearchType)
{
    QList<Pessoa> people;
    for (const QString &name : { u"MARIANA COSTA"_s, u"JOSÉ RIBAMAR SILVA"_s,
             u"PADARIA PÃO DOURADO LTDA"_s, u"ANA SOUZA"_s, u"CARLOS LIMA"_s })
        people.append(Pessoa { .razaoSocial = name });
    co_return people;
}

QCoro::Task<QList<Pessoa>> nobody(QString, SearchType)
{
    co_return QList<Pessoa>();
}

void fillForm(AppWidget &root)
{
    auto *form = root.findChild<NewCustomerDialogContent *>();
    if (!form)
        return;
    const auto set = [form](NewCustomerDialogContent::Field field, const QString &text) {
        form->field(field)->controller()->setText(text);
    };
    set(NewCustomerDialogContent::Nome, u"Maria da Glória"_s);
    set(NewCustomerDialogContent::CpfCnpj, u"529.982.247-25"_s);
    set(NewCustomerDialogContent::Telefone, u"(69) 9.9221-1234"_s);
    set(NewCustomerDialogContent::Logradouro, u"Rua das Flores"_s);
    set(NewCustomerDialogContent::Numero, u"10"_s);
    set(NewCustomerDialogContent::Bairro, u"Centro"_s);
}

QWidget *customerDialogsSection()
{
    // The dialogs take shares of the window: a window of a usual size, one picture a row.
    const QSize window(1280, 800);
    const QList<vn::gallery::Scene> scenes {
        { u"customerSelectionDialog (widthRatio 0,4)"_s,
            [](AppWidget &) { customerSelectionDialog(nullptr, 0.4, &samplePeople); }, 700 },
        { u"customerSelectionDialog, nobody found"_s,
            [](AppWidget &) { customerSelectionDialog(nullptr, 0.4, &nobody); }, 700 },
        { u"newCustomerDialog"_s, [](AppWidget &) { newCustomerDialog(nullptr); }, 700 },
        { u"newCustomerDialog, filled in"_s,
            [](AppWidget &root) {
                newCustomerDialog(nullptr);
                vn::gallery::settle();
                fillForm(root);
            },
            700 },
    };
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const vn::gallery::Scene &scene : scenes)
        rows->addWidget(vn::gallery::sceneGrid({ scene }, window));
    return column;
}

const vn::gallery::Registration kRegistration(
    220, u"Diálogos de cliente"_s, customerDialogsSection);

} // namespace
