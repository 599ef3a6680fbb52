/*
 * Draws the first-start server form and turns what is typed into stored connection settings.
 * ConfigurationDialog owns the text controllers and flags, ValidatedField wraps each input with
 * its refusal line, and CheckRow paints the two toggles, whose taps flip a flag in the dialog and
 * call redraw(). On the first show the fields are filled from the store or, failing that, from the
 * installation settings. A confirmation validates, writes the settings, rebuilds the server access
 * and only then tests the connection, because the test reads the address and database name back
 * from the store. Success replaces the navigation stack with the login page; failure leaves the
 * form open with an error line.
 */
#include "app/modules/initial/components/configuration_dialog.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/vpages.h"
#include "app/core/storage/memory.h"
#include "app/core/utils/app_binds.h"
#include "app/data/image_repository.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/initial/repository/initial_repository.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "shared/data/client_memory.h"
#include "shared/store/box_error.h"
#include "shared/store/box_store.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

// Pixels between the fields of the server row and between the rows of the form.
constexpr int kFieldGap = 16;
// Side of the square check box in pixels; CheckRow derives its left margin, its size hint and its
// painting from it, so they move together.
constexpr int kCheckSize = 18;
// Prefilled port, and also the value _onLoadKeys() compares with to decide whether the advanced
// part must open.
const QString kDefaultPort = QStringLiteral("5000");
const QString kConnectionFailed = QStringLiteral("Não foi possivel conectar, verifique os campos");

// The error line for a failure of the confirmation: the store could not take what was typed (a
// full disk, a folder that cannot be written), or else the connection.
QString failureLine(const std::exception_ptr &failure)
{
    // Rethrowing is how the type inside an exception_ptr is found out. A null pointer must not be
    // rethrown, so it skips to the connection text; that is the case when testConnection() simply
    // answered false.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const BoxError &) {
        return QStringLiteral("Não foi possível gravar as configurações em %1. Verifique o espaço "
                              "em disco e as permissões da pasta.")
            .arg(QDir::toNativeSeparators(localStore().folder()));
    } catch (...) { }
    return kConnectionFailed;
}

// A validator returns the refusal to show, or nullopt when the text is accepted. Only the empty
// string is refused here; a single space passes.
std::optional<QString> required(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Preencha o campo");
    return std::nullopt;
}

// The scheme comes from the HTTPS check and is put before the host by _onConfirm(), so a typed one
// would appear twice. The test is a plain, case-sensitive prefix: any text beginning with "http"
// is refused, even without a colon after it.
std::optional<QString> serverAddress(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Preencha o campo");
    if (text.startsWith(QLatin1String("http")))
        return QStringLiteral("Inclua apenas o endereço do servidor");
    return std::nullopt;
}

} // namespace

CheckRow::CheckRow(const QString &label, std::function<void()> onTap, QWidget *parent)
    : Tappable(parent)
{
    setOnTap(std::move(onTap));
    setInkRadius(6);
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    // The box is painted, not laid out, so the left margin reserves its room: 18 + 14 = 32 pixels.
    // The box covers 6 to 24, which leaves 8 pixels before the label.
    row->setContentsMargins(kCheckSize + 14, 6, 8, 6);
    m_label = new AppTextAtom({ .text = label, .style = currentTheme().textTheme.bodyLarge }, this);
    row->addWidget(m_label);
}

// Changes only the picture and never calls the tap action, so the owner can call it from redraw()
// after each toggle without a loop.
void CheckRow::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    update();
}

QString CheckRow::label() const
{
    return m_label->text();
}

QSize CheckRow::sizeHint() const
{
    const QSize text = m_label->sizeHint();
    // Adds the layout margins by hand: 32 on the left and 8 on the right make kCheckSize + 22, and
    // 6 above and below make 12. A change to the margins in the constructor has to be repeated
    // here.
    return { text.width() + kCheckSize + 22, qMax(text.height(), kCheckSize) + 12 };
}

void CheckRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintInk(p);
    const AppTheme &theme = currentTheme();
    // Centred vertically, so the box stays level with the label when the row is taller than its
    // hint.
    const QRectF box(6, (height() - kCheckSize) / 2.0, kCheckSize, kCheckSize);
    if (m_checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.colors.primary);
        p.drawRoundedRect(box, 3, 3);
        QPen tick(theme.colors.onPrimary, 2.2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        // The tick runs through three points measured from the box edges; in the 18 pixel box they
        // lie at (4, 9), (7.5, 13.5) and (14, 4.5).
        const QPointF a(box.left() + 4, box.center().y());
        const QPointF b(box.left() + 7.5, box.bottom() - 4.5);
        const QPointF c(box.right() - 4, box.top() + 4.5);
        p.drawPolyline(QList<QPointF> { a, b, c });
    } else {
        p.setPen(QPen(theme.colors.text, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and drawn centred on its path, so the path moves in by 1 to keep the
        // outline inside the same square as the filled box.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    }
}

ValidatedField::ValidatedField(
    const QString &label, TextEditingController *controller, Validator validator, QWidget *parent)
    : QWidget(parent), m_validator(std::move(validator))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_field
        = new AppTextfieldAtom({ .controller = controller, .label = label, .fontSize = 16 }, this);
    m_field->setAccessibleName(label);
    column->addWidget(m_field);
    m_error = new AppTextAtom({ .text = QString(),
                                  .style = currentTheme().textTheme.bodySmall,
                                  .color = currentTheme().colors.error },
        this);
    // Hidden until validate() refuses a text, so an accepted field takes no room for the line.
    m_error->hide();
    column->addWidget(m_error);
}

bool ValidatedField::validate()
{
    // A field built with an empty validator accepts everything; calling an empty std::function
    // would throw.
    const std::optional<QString> refusal
        = m_validator ? m_validator(m_field->text()) : std::nullopt;
    m_error->setText(refusal.value_or(QString()));
    m_error->setVisible(refusal.has_value());
    return !refusal;
}

QString ValidatedField::errorText() const
{
    // isVisible() is also false while a parent is hidden, so a refusal reads as empty until the
    // form itself is on screen.
    return m_error->isVisible() ? m_error->text() : QString();
}

ConfigurationDialog::ConfigurationDialog(QWidget *parent)
    : QWidget(parent),
      m_host(new TextEditingController(this)),
      m_image(new TextEditingController(this)),
      m_port(new TextEditingController(kDefaultPort, this)),
      m_database(new TextEditingController(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kFieldGap);

    auto *serverRow = new QHBoxLayout;
    serverRow->setSpacing(kFieldGap);
    m_hostField
        = new ValidatedField(QStringLiteral("Endereço Servidor"), m_host, serverAddress, this);
    m_databaseField
        = new ValidatedField(QStringLiteral("Banco de dados"), m_database, required, this);
    m_portField = new ValidatedField(QStringLiteral("Porta"), m_port, required, this);
    // Top alignment keeps the three inputs level when only one of them grows by a refusal line.
    // The host gets twice the stretch of the other two.
    serverRow->addWidget(m_hostField, 2, Qt::AlignTop);
    serverRow->addWidget(m_databaseField, 1, Qt::AlignTop);
    serverRow->addWidget(m_portField, 1, Qt::AlignTop);
    column->addLayout(serverRow);

    m_imageField = new ValidatedField(QStringLiteral("Endereço imagens"), m_image, {}, this);
    column->addWidget(m_imageField);

    auto *checks = new QHBoxLayout;
    m_advancedRow = new CheckRow(
        QStringLiteral("Configurações avançadas"),
        [this] {
            m_advanced = !m_advanced;
            redraw();
        },
        this);
    m_httpsRow = new CheckRow(
        QStringLiteral("Conexão segura (HTTPS)"),
        [this] {
            m_https = !m_https;
            redraw();
        },
        this);
    checks->addWidget(m_advancedRow);
    checks->addStretch(1);
    checks->addWidget(m_httpsRow);
    column->addLayout(checks);

    m_errorLine = new AppTextAtom({ .text = kConnectionFailed,
                                      .style = currentTheme().textTheme.bodyMedium,
                                      .color = currentTheme().colors.error },
        this);
    column->addWidget(m_errorLine);

    m_confirm = new AppElevatedButtonAtom(
        { .onPressed = [this] { detach(_onConfirm()); }, .text = QStringLiteral("Confirmar") },
        this);
    m_confirm->setAccessibleName(QStringLiteral("Confirmar"));
    column->addWidget(m_confirm);

    // Each call places the second widget after the first, so the pairs must stay in this chained
    // order. The port and HTTPS entries are hidden while the advanced part is closed, and Qt
    // passes over hidden widgets.
    setTabOrder(m_hostField->field(), m_databaseField->field());
    setTabOrder(m_databaseField->field(), m_portField->field());
    setTabOrder(m_portField->field(), m_imageField->field());
    setTabOrder(m_imageField->field(), m_advancedRow);
    setTabOrder(m_advancedRow, m_httpsRow);
    setTabOrder(m_httpsRow, m_confirm);
    redraw();
}

ConfigurationDialog::~ConfigurationDialog() = default;

// Brings the widgets in line with m_advanced, m_https and m_error. Code that changes one of these
// flags has to call it afterwards, since nothing else updates the view.
void ConfigurationDialog::redraw()
{
    m_portField->setVisible(m_advanced);
    m_httpsRow->setVisible(m_advanced);
    m_advancedRow->setChecked(m_advanced);
    m_httpsRow->setChecked(m_https);
    m_errorLine->setVisible(m_error);
}

void ConfigurationDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    // Loading happens once per dialog; a later show, for example after the window was hidden,
    // would otherwise overwrite what the user has typed.
    m_loaded = true;
    QPointer<ConfigurationDialog> self(this);
    // A zero timer lets the show event finish before the load starts from the event loop.
    QTimer::singleShot(0, this, [self] {
        if (self)
            detach(self->_onLoadKeys());
    });
}

QCoro::Task<void> ConfigurationDialog::_onLoadKeys()
{
    QPointer<ConfigurationDialog> self(this);
    const std::optional<QString> storedUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    const vn::BoxValue image = co_await Memory1::read(Keys::imageRoute);
    const std::optional<QString> storedConta = co_await ClientMemory::read(ClientKeys::conta);
    // The dialog may be destroyed while the reads are suspended, so no member is touched before
    // this check.
    if (!self)
        co_return;
    // Nothing stored yet: the installation may propose its server.
    const InstallationSettings &settings = InstallationSettings::current();
    const QString baseUrl = storedUrl.value_or(settings.serverAddress);
    // The proposed database name is used only when neither an address nor a name is stored. With a
    // stored address but no name the field stays empty, so the proposal is not mixed with another
    // server.
    const QString conta = storedConta ? *storedConta : (storedUrl ? QString() : settings.database);
    if (!baseUrl.isEmpty()) {
        // A stored address splits at its colons into three parts: "http", "//caixa" and "5000"
        // give the host "caixa" and the port "5000".
        const QStringList parts = baseUrl.split(QLatin1Char(':'));
        QString host = parts.value(1);
        if (host.startsWith(QLatin1String("//")))
            host = host.mid(2);
        m_host->setText(host);
        m_port->setText(parts.last());
    }
    m_image->setText(image.as<QString>().value_or(QString()));
    m_database->setText(conta);
    // Opens the advanced part so that an unusual port is not hidden from the user.
    if (m_port->text() != kDefaultPort)
        m_advanced = true;
    if (baseUrl.startsWith(QLatin1String("https")))
        m_https = true;
    redraw();
}

QString ConfigurationDialog::completeImageRoute(const QString &typed, const QString &scheme)
{
    if (typed.isEmpty() || typed.startsWith(QLatin1String("http")) || vn::isLocalImageRoute(typed))
        return typed;
    return scheme + typed;
}

QCoro::Task<bool> ConfigurationDialog::_testConnectionDialog()
{
    co_return co_await InitialRepository::testConnection();
}

QCoro::Task<void> ConfigurationDialog::_onConfirm()
{
    // The coroutine gives control back at each co_await, so a second press could enter while the
    // first is still running; the flag makes it return at once.
    if (m_confirming)
        co_return;
    // Every field shows its refusal, not only the first one.
    bool valid = m_hostField->validate();
    // validate() stands on the left of && so that it runs even when an earlier field was refused.
    valid = m_databaseField->validate() && valid;
    // The port is checked only while its field is shown, since a refusal under a hidden field
    // could not be seen.
    if (m_advanced)
        valid = m_portField->validate() && valid;
    if (!valid)
        co_return;

    QPointer<ConfigurationDialog> self(this);
    m_confirming = true;
    const QPointer<Route> spinner = openLoadingDialog();
    // Clears the error line of an earlier attempt before the new one runs.
    m_error = false;
    redraw();

    const QString scheme = m_https ? QStringLiteral("https://") : QStringLiteral("http://");
    const QString baseUrl = scheme + m_host->text() + QLatin1Char(':') + m_port->text();
    const QString imageRoute = completeImageRoute(m_image->text(), scheme);
    const QString conta = m_database->text();

    bool connected = false;
    std::exception_ptr failure;
    try {
        // The old token goes first, before the address and database name it may not belong to are
        // replaced.
        co_await ClientMemory::remove(ClientKeys::token);
        co_await Memory1::write(Keys::imageRoute, imageRoute);
        co_await ClientMemory::write(ClientKeys::baseUrl, baseUrl);
        co_await ClientMemory::write(ClientKeys::conta, conta);
        // Has to follow the writes above and precede the test, so that the server access is
        // rebuilt for the new address.
        co_await AppBinds::initialize();
        connected = co_await InitialRepository::testConnection();
        // The supervisor's login and the configured mark are written only after a successful test;
        // the address, database name and image route written above remain stored after a failed
        // one.
        if (connected) {
            const InstallationSettings &settings = InstallationSettings::current();
            co_await ClientMemory::write(ClientKeys::usuario, settings.supervisorUser.toUpper());
            co_await ClientMemory::write(ClientKeys::senha, settings.supervisorPassword);
            co_await Memory1::write(Keys::configured, true);
        }
    } catch (...) {
        connected = false;
        // Keeps the exception so that the spinner can be closed and the form updated before it is
        // thrown on.
        failure = std::current_exception();
    }

    if (connected) {
        // Replacing the stack closes the spinner and this dialog.
        if (vn::Navigator *navigator = kGlobalKeyNavigator())
            navigator->replaceAllNamed(Router::route(Vpages::login));
        co_return;
    }
    closeLoadingDialog(spinner);
    // Closing the spinner does not depend on the dialog, but the members do, so they are touched
    // only if it still exists. Clearing m_confirming allows another attempt.
    if (self) {
        m_confirming = false;
        m_error = true;
        m_errorLine->setText(failureLine(failure));
        redraw();
    }
    // Passes the failure to the caller once the form is usable again; a test that only answered
    // false ends here quietly.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vn
