/*
 * Builds the login page: a picture with the company panel over its corner on the left half, the
 * code entry form on the right. The field and the on-screen keypad edit one text controller owned
 * by LoginController, and login() reads the code from there; errors come back through the
 * controller's changed signal. prefetch() can start the company request before a page exists, and
 * the next page built takes that answer over. Five taps on the logo lead through a password dialog
 * to the server set-up.
 */
#include "app/modules/login/login_page.h"

#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/navigation/vpages.h"
#include "app/core/utils/frame_log.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/login/components/company_select.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/login/repository/login_repository.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_image_render_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "shared/core/shared_task.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kLogoTapsToServerSetup = 5;

// The logo in a rounded white box; taps count towards the server set-up.
class LogoButton : public Tappable
{
public:
    explicit LogoButton(QWidget *parent) : Tappable(parent)
    {
        setInkEnabled(false);
        setAccessibleName(QStringLiteral("Logo"));
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(12, 12, 12, 12);
        box->addWidget(new AppImageRenderAtom({ .image = Assets::icons::vatroLogo }, this));
        setFixedSize(96, 96);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

// The companies, once the previous session has been ended: the list is asked for with the
// supervisor's login, never a logged-out employee's.
QCoro::Task<QList<Empresa>> companiesAfterSessionEnd()
{
    co_await LoginController::endSession();
    co_return co_await LoginRepository::getCompanies();
}

std::optional<SharedTask<QList<Empresa>>> &prefetchedCompanies()
{
    // Holds at most one pending request. prefetch() fills it and the page's constructor empties
    // it, so a second page does not get the answer of the first again.
    static std::optional<SharedTask<QList<Empresa>>> companies;
    return companies;
}

// The companies asked for by prefetch(), taken by the one page built next; otherwise asked now.
QCoro::Task<QList<Empresa>> firstCompanies(std::optional<SharedTask<QList<Empresa>>> prefetched)
{
    // The parameter is a copy kept in the coroutine's own frame, so the shared task stays alive
    // until its answer has been taken, even if the panel's source function is gone by then.
    if (prefetched) {
        QCoro::Task<QList<Empresa>> answer = prefetched->result();
        co_return co_await std::move(answer);
    }
    co_return co_await companiesAfterSessionEnd();
}

} // namespace

void LoginPage::prefetch()
{
    // QCoro tasks start running at once, so this call already ends the current session; it must
    // not be made while an employee is still working. A second call before a page is built
    // replaces the stored request.
    prefetchedCompanies().emplace(companiesAfterSessionEnd());
}

LoginPage::LoginPage(QWidget *parent) : QWidget(parent), m_controller(new LoginController(this))
{
    setObjectName(QStringLiteral("LoginPage"));
    setWindowTitle(QStringLiteral("LoginPage"));
    markAsPage(this);

    // Created before the company panel because Qt stacks later siblings above earlier ones; in the
    // other order the picture would cover the panel.
    m_picture = new AppImageRenderAtom(
        { .image = Assets::images::login1, .fit = BoxFit::Cover, .decodeInBackground = true },
        this);
    // Over the picture's corner; the picture itself lets clicks through.
    m_companies = new CompanySelect([prefetched = std::exchange(prefetchedCompanies(),
                                         std::nullopt)] { return firstCompanies(prefetched); },
        this);

    // The page itself has no layout. The form, the picture and the company panel get their places
    // from layoutHalves, and only the form's contents are laid out by a column.
    m_form = new QWidget(this);
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_logo = new LogoButton(m_form);
    m_logo->setOnTap([this] { onLogoTap(); });
    column->addWidget(m_logo, 0, Qt::AlignLeft);
    column->addSpacing(8);

    const AppTheme &theme = currentTheme();
    column->addWidget(new AppTextAtom(
        { .text = QStringLiteral("Bem vindo!"), .style = theme.textTheme.headlineLarge }, m_form));
    column->addWidget(
        new AppTextAtom({ .text = QStringLiteral(
                              "Insira a identificação a seguir\npara prosseguir com o seu acesso."),
                            .style = theme.textTheme.bodyLarge },
            m_form));
    column->addSpacing(8);

    // Submitting the field ignores the text it passes and calls login(), which reads the shared
    // text controller. The Entrar button takes the same way, so both send the same code.
    m_field = new AppTextfieldAtom({ .controller = m_controller->textController(),
                                       .fontSize = 21,
                                       .obscureText = true,
                                       .keyboardType = KeyboardType::Number,
                                       .onFieldSubmitted =
                                           [this](const QString &) {
                                               login();
                                           } },
        m_form);
    m_field->setAccessibleName(QStringLiteral("Identificação"));
    column->addWidget(m_field);

    m_error = new AppTextAtom(
        { .text = QString(), .style = theme.textTheme.bodyMedium, .color = theme.colors.error },
        m_form);
    // Keeps a row of at least 20 pixels while there is no error, so the keypad below does not jump
    // when a short message comes or goes.
    m_error->setMinimumHeight(20);
    column->addWidget(m_error);
    // A cleared error arrives as no value and is shown as an empty text.
    connect(m_controller, &LoginController::changed, this,
        [this] { m_error->setText(m_controller->errorMessage().value_or(QString())); });

    m_keypad = new AppKeyboard(
        { .controller = m_controller->textController(), .showEnterKey = true }, m_form);
    m_keypad->setObjectName(QStringLiteral("AppKeyboard"));
    m_keypad->setMinimumHeight(240);
    column->addWidget(m_keypad, 1);

    m_enter = new AppElevatedButtonAtom(
        { .onPressed = [this] { login(); }, .text = QStringLiteral("Entrar") }, m_form);
    m_enter->setAccessibleName(QStringLiteral("Entrar"));
    column->addWidget(m_enter);

    // The watch is created only when its log line would be written, so a normal run does not pay
    // for it.
    if (framesLog().isInfoEnabled())
        logFirstWholeFrame();
}

LoginPage::~LoginPage() = default;

void LoginPage::logFirstWholeFrame()
{
    // tilesDrawn lives in the mutable lambda and survives from call to call: if a tile is painted
    // in the first call and the picture is ready in the third, the line is logged in the third.
    // All three conditions must hold: a tile painted, the picture drawn and the window filling the
    // screen. An empty company list paints no tile, so nothing is logged for it.
    new FrameWatch(
        this, [this, tilesDrawn = false](const QList<QPointer<QWidget>> &painted) mutable {
            // A painted widget may already be destroyed; its pointer is then null and the cast
            // simply gives null.
            for (const QPointer<QWidget> &widget : painted)
                tilesDrawn = tilesDrawn || qobject_cast<CompanyTile *>(widget.data());
            if (!tilesDrawn || !m_picture->isDrawn() || !fillsScreen(window()))
                return false;
            qCInfo(framesLog).noquote()
                << QStringLiteral("[frames]>> login drawn %1x%2, %3 companies")
                       .arg(window()->width())
                       .arg(window()->height())
                       .arg(m_companies->tiles().size());
            return true;
        });
}

QString LoginPage::errorText() const
{
    return m_error->text();
}

void LoginPage::login()
{
    // The click handler does not wait for the login; results come back through the controller's
    // signal or as a change of page.
    detach(m_controller->doLogin(m_controller->textController()->text()));
}

void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only while this page is the top route: a page being replaced never takes the focus back.
    QPointer<LoginPage> self(this);
    // Waits one turn of the event loop, so the route and the visibility are judged after the show
    // event has been dealt with. The page may be hidden or destroyed by then, hence the checks
    // inside.
    QTimer::singleShot(0, this, [self] {
        const Route *route = self ? Route::of(self) : nullptr;
        if (route && route->isCurrent() && self->isVisible())
            self->m_field->setFocus(Qt::OtherFocusReason);
    });
}

void LoginPage::mousePressEvent(QMouseEvent *event)
{
    // A press on an empty part of the page gives the focus back to the field, so a physical
    // keyboard keeps typing the code.
    m_field->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void LoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutHalves();
}

void LoginPage::layoutHalves()
{
    // Integer arithmetic based on half the width. At 1920 x 1080 half is 960, the company panel is
    // 640 x 480 at (0, 600), and the form has a side margin of 192 and a top margin of 96, so it
    // is 576 x 888 at (1152, 96). The panel's height and the form's top margin follow the width,
    // not the height. With an odd width the spare pixel goes to the form.
    const int half = width() / 2;
    m_picture->setGeometry(0, 0, half, height());
    const int panelWidth = half * 2 / 3;
    const int panelHeight = half / 2;
    m_companies->setGeometry(0, height() - panelHeight, panelWidth, panelHeight);
    const int side = half * 20 / 100;
    const int top = half * 10 / 100;
    const QRect right(half + side, top, width() - half - 2 * side, height() - 2 * top);
    m_form->setGeometry(right);
}

void LoginPage::onLogoTap()
{
    ++m_logoTaps;
    // Compared with == so that further taps while the dialog is open do not open a second one. The
    // taps have no time limit: the count goes back to 0 only after the dialog has closed.
    if (m_logoTaps == kLogoTapsToServerSetup && !m_asking)
        detach(askSupervisorPassword());
}

// Changing the server is the supervisor's: the fifth tap asks for the supervisor password and
// only the installation's password opens the first-start page. Another five taps ask again.
QCoro::Task<void> LoginPage::askSupervisorPassword()
{
    // The page can be destroyed while the dialog is open, so no member is touched after the wait
    // until this pointer has been checked.
    QPointer<LoginPage> self(this);
    m_asking = true;
    const std::optional<QString> typed
        = co_await kShowPasswordDialog(QStringLiteral("Alterar servidor"));
    if (!self)
        co_return;
    m_asking = false;
    m_logoTaps = 0;
    const QString &expected = InstallationSettings::current().supervisorPassword;
    // An installation without a supervisor password never matches, so an empty entry cannot open
    // the set-up. A dialog that returns no text, or a wrong one, leaves the page as it is, with
    // the tap count back at 0.
    if (typed && !expected.isEmpty() && *typed == expected) {
        if (vn::Navigator *navigator = kGlobalKeyNavigator())
            navigator->replaceAllNamed(Router::route(Vpages::initial));
    }
}

} // namespace vn
