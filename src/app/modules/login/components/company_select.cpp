/*
 * Shows the companies at login and lets one of them be picked. The panel starts two independent
 * loads in its constructor: the company list, which an async builder turns into a scrolling column
 * of tiles, and the version, written to its label when it arrives. The choice lives in
 * globalNotifier(), not in the tiles: a tap hands the tile's company over, and each tile reads the
 * choice again when the notifier or the theme reports a change. Drawing a list that is not empty
 * also chooses its first company, one turn of the event loop later.
 */
#include "app/modules/login/components/company_select.h"

#include "app/data/global_notifier.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/modules/login/repository/login_repository.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/tokens/app_palette.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vn {

namespace {
constexpr qreal kTileRadius = 10;
constexpr qreal kPanelRadius = 16;
} // namespace

CompanyTile::CompanyTile(Empresa company, QWidget *parent)
    : Tappable(parent), m_company(std::move(company))
{
    setInkRadius(kTileRadius);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(16, 12, 16, 12);
    // A copy of the theme's style, so the heavier weight stays with this tile.
    TextStyle style = currentTheme().textTheme.titleSmall;
    style.weight = QFont::DemiBold;
    m_name = new AppTextAtom({ .text = name(), .style = style, .maxLines = 1 }, this);
    box->addWidget(m_name);
    setAccessibleName(name());
    setOnTap([this] { globalNotifier().selectCompany(m_company); });
    connect(&globalNotifier(), &GlobalNotifier::changed, this, &CompanyTile::refresh);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, &CompanyTile::refresh);
    refresh();
}

QString CompanyTile::name() const
{
    return m_company.nomeFantasia.value_or(QStringLiteral("N/A"));
}

bool CompanyTile::isChosen() const
{
    const std::optional<Empresa> &chosen = globalNotifier().selectedCompany;
    // Compared by id and not by the whole record, so a freshly loaded copy of the chosen company
    // still counts as chosen.
    return chosen && chosen->id == m_company.id;
}

QSize CompanyTile::sizeHint() const
{
    // The 32 and 24 are the layout's margins, 16 on both sides and 12 above and below: a name of
    // 80 x 20 gives 112 x 44. They must change together with setContentsMargins in the
    // constructor.
    return QSize(m_name->sizeHint().width() + 32, m_name->sizeHint().height() + 24);
}

void CompanyTile::refresh()
{
    const AppTheme &theme = currentTheme();
    m_name->setColor(isChosen() ? theme.colors.onPrimary : theme.colors.muted);
    setInkColor(isChosen() ? theme.colors.onPrimary : theme.colors.text);
    // The fill and the outline are chosen in paintEvent, so a new choice shows only after a
    // repaint.
    update();
}

void CompanyTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isChosen())
        paintSurface(p, currentTheme().colors.primary);
    else
        paintSurface(p, Qt::transparent, currentTheme().colors.muted, 1);
}

CompanySelect::CompanySelect(Source firstLoad, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CompanySelect"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(10);
    TextStyle title = currentTheme().textTheme.titleMedium;
    title.weight = QFont::DemiBold;
    column->addWidget(
        new AppTextAtom({ .text = QStringLiteral("Empresa(s)"), .style = title }, this));

    m_list = new AppAsyncBuilder<QList<Empresa>>(
        firstLoad ? firstLoad() : LoginRepository::getCompanies(),
        { .builder =
                [this](const QList<Empresa> &companies) {
                    return buildCompanyList(companies);
                } },
        this);
    column->addWidget(m_list, 1);

    m_version = new AppTextAtom({ .text = QStringLiteral("ads"),
                                    .style = currentTheme().textTheme.bodySmall,
                                    .textAlign = Qt::AlignRight },
        this);
    column->addWidget(m_version);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] { update(); });
    // The constructor does not wait for the version; the label keeps its first text until the
    // answer comes.
    detach(loadVersion());
}

void CompanySelect::reload()
{
    // Always asks the repository: a firstLoad given to the constructor serves the first list only.
    m_list->setFuture(LoginRepository::getCompanies());
}

QCoro::Task<void> CompanySelect::loadVersion()
{
    // The panel may be destroyed while the answer is awaited, so m_version is touched only if the
    // pointer still holds. A version "1.2" shows as "V. 1.2", a missing one as "V. null".
    QPointer<CompanySelect> self(this);
    const std::optional<QString> version = co_await LoginRepository::getAppVersion();
    if (self)
        m_version->setText(QStringLiteral("V. ") + version.value_or(QStringLiteral("null")));
}

QWidget *CompanySelect::buildCompanyList(const QList<Empresa> &companies)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const Empresa &company : companies)
        column->addWidget(new CompanyTile(company, inner));
    // The stretch takes the height left over, so a few tiles stay together at the top.
    column->addStretch(1);
    scroll->setWidget(inner);
    // The scroll area is the timer's context, so a list destroyed before the timer fires chooses
    // nothing. The lambda keeps its own copy of the first company because the list is only
    // borrowed for this call. An empty list leaves the earlier choice as it is.
    if (!companies.isEmpty()) {
        // Chosen right after the list is drawn.
        QTimer::singleShot(
            0, scroll, [first = companies.first()] { globalNotifier().selectCompany(first); });
    }
    return scroll;
}

QList<CompanyTile *> CompanySelect::tiles() const
{
    return findChildren<CompanyTile *>();
}

QString CompanySelect::versionText() const
{
    return m_version->text();
}

void CompanySelect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().colors.pageBackground);
    p.drawRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
}

} // namespace vn
