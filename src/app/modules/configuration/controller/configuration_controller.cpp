/*
 * Holds the working copy of the settings between storage and the screen. loadKeys and
 * initializeHotKeys fill it, the sections edit it, and save checks it and writes it back, hot keys
 * first and the other settings after. Edits made through the update methods raise both a
 * per-section flag and the global unsaved flag, which a successful save lowers again. Reports and
 * the printers paired with them are loaded separately. Most work is in coroutines, so members are
 * touched after a wait only once a guarded pointer shows that the controller still exists.
 */
#include "app/modules/configuration/controller/configuration_controller.h"

#include "app/core/hub/scale_link.h"
#include "app/core/navigation/v_navigator.h"
#include "app/core/printing/printer_choice.h"
#include "app/core/storage/memory.h"
#include "app/core/storage/unset_settings.h"
#include "app/core/streams/update_stream.h"
#include "app/data/global_notifier.h"
#include "app/data/report_repository.h"
#include "app/global_widgets/default_dialogs.h"
#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/core/detach.h"
#include "shared/core/vn_error.h"
#include "shared/models/produto_grupo.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

namespace vn {

namespace {

// The text a stored setting is shown with: a number in its decimal form, a text as it is.
QString displayText(const BoxValue &value, const QString &unset)
{
    // A missing value, or one of a kind not listed such as a bool, gives the unset text. A stored
    // integer 30 becomes "30".
    switch (value.kind()) {
    case BoxValue::Kind::Integer:
        return QString::number(*value.as<qint64>());
    case BoxValue::Kind::Real:
        return QString::number(*value.as<double>());
    case BoxValue::Kind::Text:
        return *value.as<QString>();
    default:
        return unset;
    }
}

// Surrounding spaces are allowed: " 12 " gives 12, while "", "12a" and a number too large for int
// give no value.
std::optional<int> integerOf(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The field's number when it lies in [min, max]; otherwise the refusal.
std::optional<QString> rangeProblem(const QString &label, const QString &text, int min, int max)
{
    // Both ends are included. With 0 as the minimum, "0" passes and "-1" is refused, as is text
    // that is no number.
    const auto n = integerOf(text);
    if (n && *n >= min && *n <= max)
        return std::nullopt;
    return label + QStringLiteral(" deve ser um número de %1 a %2").arg(min).arg(max);
}

const QString kSaveFailedTitle = QStringLiteral("Não foi possível salvar as configurações");
const QString kSaveFailedMessage
    = QStringLiteral("As alterações continuam na tela. Tente salvar novamente.");
const QString kWriteFailedMessage
    = QStringLiteral("A escolha não ficou gravada neste terminal. Tente novamente.");

// A field the range check has passed.
qint64 checkedInteger(const TextEditingController *field)
{
    // The 0 matters for the card amount, the one checked field that may be empty: empty is then
    // written the same way as "0".
    return integerOf(field->text()).value_or(0);
}

} // namespace

// Gives the name under which save stores a key, so its form has to stay readable to whatever loads
// the names. A key that is neither F1 to F24 nor in the name map gives an empty string.
QString hotKeyLabel(Qt::Key key)
{
    // Qt numbers the function keys consecutively, so the distance from F1 gives the number: Key_F5
    // is 4 past Key_F1, and 4 + 1 makes "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return u'F' + QString::number(key - Qt::Key_F1 + 1);
    // The map runs from name to key, so it is searched backwards by value, and the first name
    // found is returned with a capital first letter.
    for (const auto &[name, named] : stringToLogicalKeyboardKey()) {
        if (named == key)
            return name.left(1).toUpper() + name.mid(1);
    }
    return QString();
}

// Stands in twice: on loading, when no address is stored as text, and on saving, when the field
// was left empty.
QString defaultBalanceConnectionUrl()
{
    return ScaleLink::defaultAddress();
}

// The text controllers are children of this object and go with it. They start without stored
// values; until loadKeys has filled them, save refuses to run.
ConfigurationController::ConfigurationController(QObject *parent)
    : QObject(parent),
      tableAmountController(new TextEditingController(this)),
      delayController(new TextEditingController(this)),
      rightMarginController(new TextEditingController(this)),
      cardAmountController(new TextEditingController(this)),
      leftMarginController(new TextEditingController(this)),
      topMarginController(new TextEditingController(this)),
      balanceConnectionUrlController(new TextEditingController(this)),
      balanceBrandController(new TextEditingController(this)),
      balanceTimeoutController(new TextEditingController(this))
{ }

ConfigurationController::~ConfigurationController() = default;

// Reads everything into locals first and assigns the members in one stretch without a wait, so
// nobody sees a half-loaded state. A value that is missing or of another type falls back to the
// default given beside it.
QCoro::Task<void> ConfigurationController::loadKeys()
{
    QPointer<ConfigurationController> self(this);
    const BoxValue confirmClose = co_await Memory1::read(Keys::confirmCloseInvoice);
    const BoxValue customerName = co_await Memory1::read(Keys::displayCustomerNameOnTable);
    const BoxValue nfceInfo = co_await Memory1::read(Keys::mostrarDialogoInfoNfce);
    const BoxValue tables = co_await Memory1::read(Keys::totalTables);
    const BoxValue delay = co_await Memory1::read(Keys::updateDelay);
    const BoxValue cards = co_await Memory1::read(Keys::totalCards);
    const BoxValue right = co_await Memory1::read(Keys::impressoraMargemDireita);
    const BoxValue left = co_await Memory1::read(Keys::impressoraMargemEsquerda);
    const BoxValue top = co_await Memory1::read(Keys::impressoraMargemTopo);
    const BoxValue conversion = co_await Memory1::read(Keys::hasPriceConversion);
    const BoxValue model = co_await Memory1::read(Keys::balanceModel);
    const BoxValue brand = co_await Memory1::read(Keys::balanceBrand);
    const BoxValue url = co_await Memory1::read(Keys::balanceConnectionUrl);
    const BoxValue port = co_await Memory1::read(Keys::balancePort);
    const BoxValue speed = co_await Memory1::read(Keys::balanceSpeed);
    const BoxValue timeout = co_await Memory1::read(Keys::balanceTimeout);
    const BoxValue autoCapture = co_await Memory1::read(Keys::balanceAutoCapture);
    const BoxValue amountFocus = co_await Memory1::read(Keys::hasPriceConversionAmountFocus);
    // The drawer may have closed during the reads, in which case there is nothing left to fill.
    if (!self)
        co_return;

    confirmCloseInvoice = confirmClose.as<bool>().value_or(true);
    displayCustomerNameOnTable = customerName.as<bool>().value_or(false);
    mostrarDialogoInfoNfce = nfceInfo.as<bool>().value_or(false);
    tableAmountController->setText(displayText(tables, QString::number(unset::kTotalTables)));
    delayController->setText(displayText(delay, QString::number(unset::kUpdateDelaySeconds)));
    cardAmountController->setText(displayText(cards, QString()));
    rightMarginController->setText(displayText(right, QStringLiteral("0")));
    leftMarginController->setText(displayText(left, QStringLiteral("0")));
    topMarginController->setText(displayText(top, QStringLiteral("0")));
    hasPriceConversion = conversion.as<bool>().value_or(true);
    balanceModel = model.as<QString>();
    balanceBrandController->setText(brand.as<QString>().value_or(QString()));
    balanceConnectionUrlController->setText(
        url.as<QString>().value_or(defaultBalanceConnectionUrl()));
    balancePort = port.as<QString>();
    balanceSpeed = speed.as<qint64>();
    balanceTimeoutController->setText(timeout.as<QString>().value_or(QString()));
    balanceAutoCapture = autoCapture.as<bool>();
    hasPriceConversionAmountFocus = amountFocus.as<bool>().value_or(true);
    // Opens the way for save, which would otherwise overwrite the stored settings with the initial
    // values.
    m_loaded = true;

    qDebug().noquote() << QStringLiteral("[]>>")
            + (hasPriceConversionAmountFocus ? QStringLiteral("true") : QStringLiteral("false"));
    emit changed();
}

// Builds the editable groups from the keys now in use. It may run once per controller; a second
// call throws, since it would append every action again.
void ConfigurationController::initializeHotKeys()
{
    if (m_hotKeysSet)
        throw vn::Error(QStringLiteral("As teclas de atalho já foram carregadas"));
    m_hotKeysSet = true;
    QList<Keyboard> actions = enumValues<Keyboard>();
    // These two actions are left out of the groups, so they cannot be edited, are not checked for
    // duplicates and are not written by save.
    actions.removeAll(Keyboard::exit);
    actions.removeAll(Keyboard::enter);
    for (const Keyboard action : std::as_const(actions)) {
        // The text before the first hyphen names the group: a label "A-B" goes to group "A", and
        // one without a hyphen forms a group under its whole text.
        const QString group = label(action).section(u'-', 0, 0);
        // The group found, or the one appended, takes the action's key.
        auto it = std::find_if(m_hotKeys.begin(), m_hotKeys.end(), // clazy:exclude=detaching-member
            [&](const HotKeyGroup &g) { return g.name == group; });
        if (it == m_hotKeys.end()) {
            m_hotKeys.append({ group, {} });
            // Appending may move the list's storage and invalidate the old iterator, so it is
            // taken anew from the end.
            it = std::prev(m_hotKeys.end());
        }
        it->keys.append({ action, globalNotifier().getKeyboardKey(action) });
    }
}

// Changes the working copy only: it raises no flag, emits nothing and accepts a key already in
// use. Duplicates are counted by sameKeyCount and refused in save.
void ConfigurationController::setHotKey(Keyboard action, Qt::Key key)
{
    for (HotKeyGroup &group : m_hotKeys) {
        for (auto &pair : group.keys) {
            if (pair.first == action)
                pair.second = key;
        }
    }
}

// Counts within the action's own group, the action included, so 1 means the key is unique there.
// With F1, F2, F1 in a group, either F1 action gives 2. An action in no group gives 0. The same
// key in another group is not counted.
int ConfigurationController::sameKeyCount(Keyboard action) const
{
    for (const HotKeyGroup &group : m_hotKeys) {
        const auto own = std::find_if(group.keys.cbegin(), group.keys.cend(),
            [action](const auto &pair) { return pair.first == action; });
        if (own == group.keys.cend())
            continue;
        return int(std::count_if(group.keys.cbegin(), group.keys.cend(),
            [own](const auto &pair) { return pair.second == own->second; }));
    }
    return 0;
}

// Pairs each report with a printer: all start with the default one, then the remembered choices
// replace it by report code. With reports A and B, default P and a remembered B to Q, the result
// is A with P and B with Q.
QCoro::Task<void> ConfigurationController::loadReportConfigs()
{
    QPointer<ConfigurationController> self(this);
    const QString orcamento = QStringLiteral("orcamento");
    const QString notafiscal = QStringLiteral("notafiscal");
    QList<ConfiguracaoRelatorioItem> configs
        = co_await ReportRepository::getReportConfigs(orcamento);
    configs += co_await ReportRepository::getReportConfigs(notafiscal);

    std::optional<QString> defaultPrinter
        = (co_await Memory1::read(Keys::defaultPrinter)).as<QString>();
    // On first use the default is also stored, so later loads find it.
    if (!defaultPrinter) {
        const BoxValue ownPrinter = QString::fromUtf16(kReportOwnPrinter);
        co_await Memory1::write(Keys::defaultPrinter, ownPrinter);
        defaultPrinter = QString::fromUtf16(kReportOwnPrinter);
    }
    const BoxMap memory
        = (co_await Memory1::read(Keys::memoryPrinter)).as<BoxMap>().value_or(BoxMap());
    if (!self)
        co_return;

    QList<ReportPrinter> paired;
    for (const ConfiguracaoRelatorioItem &config : std::as_const(configs))
        paired.append({ config, defaultPrinter });
    for (const auto &[code, printer] : memory) {
        // Entries whose key is not text, or whose code matches no loaded report, are passed over.
        if (code.kind() != BoxValue::Kind::Text)
            continue;
        const std::optional<QString> wanted = code.as<QString>();
        const auto report = std::find_if(paired.begin(), paired.end(),
            [&wanted](const ReportPrinter &r) { return r.first.codigoRelatorio == wanted; });
        if (report != paired.end())
            report->second = displayText(printer, QString());
    }
    // Replaced as a whole after the last wait. No changed signal is emitted here, so a caller has
    // to await the task before showing the reports.
    reports = paired;
}

// Picks the range by comparing pointers, so it must be given one of this controller's own fields.
// For a field without a numeric rule, such as the scale's address, it reports no problem.
std::optional<QString> ConfigurationController::numberProblem(
    const TextEditingController *field) const
{
    const QString text = field->text();
    if (field == tableAmountController)
        return rangeProblem(QStringLiteral("N. de Mesas"), text, 1, kMaxTables);
    if (field == delayController)
        return rangeProblem(
            QStringLiteral("Atualização (seg)"), text, kMinDelaySeconds, kMaxDelaySeconds);
    if (field == topMarginController)
        return rangeProblem(QStringLiteral("Margem Topo"), text, 0, kMaxMargin);
    if (field == leftMarginController)
        return rangeProblem(QStringLiteral("Margem Esquerda"), text, 0, kMaxMargin);
    if (field == rightMarginController)
        return rangeProblem(QStringLiteral("Margem Direita"), text, 0, kMaxMargin);
    // An empty "N. de Comandas" (or 0) means no fixed set of cards.
    if (field == cardAmountController && !text.trimmed().isEmpty()
        && rangeProblem(QString(), text, 0, kMaxCards))
        return QStringLiteral("N. de Comandas deve ficar vazio ou ser um número de 0 a %1")
            .arg(kMaxCards);
    return std::nullopt;
}

// Returns only the first problem, in the order of the list, so the user sees one message per
// attempt to save.
std::optional<QString> ConfigurationController::invalidNumberMessage() const
{
    for (const TextEditingController *field :
        { tableAmountController, delayController, topMarginController, leftMarginController,
            rightMarginController, cardAmountController }) {
        if (auto problem = numberProblem(field))
            return problem;
    }
    return std::nullopt;
}

// Runs the checks first and writes nothing if one fails. The context widget is used only for those
// early messages, before the first wait; later notices go through kDefaultSnackBar, as the widget
// may be gone by then.
QCoro::Task<bool> ConfigurationController::save(QWidget *context)
{
    // Loading runs detached, so a quick save could come before it has finished.
    if (!m_loaded)
        throw vn::Error(QStringLiteral("As configurações ainda não foram carregadas"));
    for (const HotKeyGroup &group : std::as_const(m_hotKeys)) {
        // A set keeps each key once, so a smaller set means a repeat: F1, F2, F1 gives 2 distinct
        // keys for 3 actions. Groups are checked one by one, so two groups may share a key.
        QSet<int> distinct;
        for (const auto &pair : group.keys)
            distinct.insert(pair.second);
        if (distinct.size() < group.keys.size()) {
            vn::detach(kShowOverlaySnackBar(
                context, QStringLiteral("Não é possível salvar as atalhos duplicados")));
            co_return false;
        }
    }
    if (const auto problem = invalidNumberMessage()) {
        vn::detach(kShowOverlaySnackBar(context, *problem));
        co_return false;
    }

    QPointer<ConfigurationController> self(this);
    // A copy: the writes below suspend, and the working copy may change meanwhile.
    const QList<HotKeyGroup> hotKeys = m_hotKeys;
    std::exception_ptr failure;
    // The first failing write skips the rest. A new attempt goes through the whole set again, so
    // it does not need to know how far this one came.
    try {
        for (const HotKeyGroup &group : hotKeys) {
            for (const auto &[action, key] : group.keys) {
                // Keys are stored by label, not by number: Qt::Key_F5 is written as "F5".
                const QString keyName = hotKeyLabel(key);
                co_await Memory2::write(action, keyName);
            }
        }
        co_await globalNotifier().initializeKeyboardKeys();
        if (self)
            co_await writeKeys();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The edits stay on screen, still unsaved, for another try.
        kDefaultSnackBar(SnackbarKind::Failure, kSaveFailedTitle, kSaveFailedMessage);
        reportDetachedFailure(failure);
        co_return false;
    }
    if (!self)
        co_return true;

    // The flags fall only after all writes have gone through, and the update stream is notified
    // last of all, when listeners can already read the new values.
    globalNotifier().setHasChangesOnConfig(false);
    for (bool &flag : hasChange)
        flag = false;
    updateStream().notify();
    emit changed();
    kDefaultSnackBar(SnackbarKind::Success, QStringLiteral("Configurações Salvas"), QString(), 2);
    co_return true;
}

// Expects fields that save has already checked. After the first write it uses only its locals and
// the global notifier, so it does not touch the controller again even if that is destroyed
// meanwhile.
QCoro::Task<void> ConfigurationController::writeKeys()
{
    // Every value is taken before the first write: the fields may change while a write waits.
    const QString url = balanceConnectionUrlController->text();
    const QList<std::pair<Keys, BoxValue>> settings {
        { Keys::confirmCloseInvoice, confirmCloseInvoice },
        { Keys::displayCustomerNameOnTable, displayCustomerNameOnTable },
        { Keys::mostrarDialogoInfoNfce, mostrarDialogoInfoNfce },
        { Keys::totalTables, checkedInteger(tableAmountController) },
        { Keys::updateDelay, checkedInteger(delayController) },
        { Keys::impressoraMargemDireita, checkedInteger(rightMarginController) },
        { Keys::impressoraMargemEsquerda, checkedInteger(leftMarginController) },
        { Keys::impressoraMargemTopo, checkedInteger(topMarginController) },
        { Keys::hasPriceConversion, hasPriceConversion },
        { Keys::balanceModel, balanceModel },
        { Keys::balanceBrand, balanceBrandController->text() },
        { Keys::balanceConnectionUrl, url.isEmpty() ? defaultBalanceConnectionUrl() : url },
        { Keys::balancePort, balancePort },
        { Keys::balanceSpeed, balanceSpeed },
        { Keys::balanceTimeout, balanceTimeoutController->text() },
        { Keys::balanceAutoCapture, balanceAutoCapture.value_or(false) },
    };
    const BoxValue amountFocus = hasPriceConversionAmountFocus;
    const qint64 cards = checkedInteger(cardAmountController);
    const BoxValue fixedCards = cards != 0;
    const BoxValue totalCards = cards;

    for (const auto &[key, value] : settings)
        co_await Memory1::write(key, value);
    // Comes after the loop because the scale settings have to be in storage before the scale is
    // set up again.
    co_await globalNotifier().initializeBalance();
    co_await Memory1::write(Keys::hasPriceConversionAmountFocus, amountFocus);
    co_await Memory1::write(Keys::isFixedCardAmount, fixedCards);
    // An empty field or "0" stores isFixedCardAmount as false and removes the total, so the next
    // load shows an empty field. "5" stores true and 5.
    if (cards != 0)
        co_await Memory1::write(Keys::totalCards, totalCards);
    else
        co_await Memory1::remove(Keys::totalCards);
}

// For choices stored outside save, such as the theme. The caller does not wait: a failure shows a
// notice with the given title and is then thrown on, so the detached task still ends as failed.
void ConfigurationController::writeAtOnce(QCoro::Task<void> write, QString failureTitle)
{
    // The lambda captures nothing and takes the task and title as parameters, which are moved into
    // the coroutine's frame. Captures would die with the temporary lambda while the write is still
    // waiting.
    vn::detach([](QCoro::Task<void> task, QString title) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return;
        kDefaultSnackBar(SnackbarKind::Failure, title, kWriteFailedMessage);
        std::rethrow_exception(failure);
    }(std::move(write), std::move(failureTitle)));
}

// Drops unsaved edits without asking. Clearing the product groups and going to the login page are
// both started without waiting, so neither is sure to be finished on return.
void ConfigurationController::logout()
{
    globalNotifier().keyboardKeys = {};
    globalNotifier().updateCompletedSync();
    vn::detach(SyncRepository::boxByType<ProdutoGrupo>().clear());
    globalNotifier().setHasChangesOnConfig(false);
    vn::detach(VNavigator<>().removeAllAndPush(Vpages::login));
}

// True while no value is stored for tipoControlePedido.
QCoro::Task<bool> ConfigurationController::checkDefaultTabStart()
{
    co_return (co_await Memory1::read(Keys::tipoControlePedido)).isNull();
}

// Marks unsaved edits. Without a section, or with one beyond the end of the flag list, only the
// global flag is raised.
void ConfigurationController::updateHasChange(std::optional<Section> section)
{
    if (section && *section < hasChange.size())
        hasChange[*section] = true;
    globalNotifier().setHasChangesOnConfig(true);
    emit changed();
}

// Replaces the section flags alone; the global unsaved flag stays as it was.
void ConfigurationController::setHasChange(QList<bool> flags)
{
    hasChange = std::move(flags);
    emit changed();
}

// Like the setters below, it changes the working copy and marks the general section; storage is
// not touched until save.
void ConfigurationController::updateMostrarDialogoInfoNfce(bool value)
{
    mostrarDialogoInfoNfce = value;
    updateHasChange(General);
}

void ConfigurationController::updateDisplayCustomerNameOnTable(bool value)
{
    displayCustomerNameOnTable = value;
    updateHasChange(General);
}

void ConfigurationController::updateConfirmCloseInvoice(bool value)
{
    confirmCloseInvoice = value;
    updateHasChange(General);
}

void ConfigurationController::updateHasPriceConversion(bool value)
{
    hasPriceConversion = value;
    updateHasChange(General);
}

} // namespace vn
