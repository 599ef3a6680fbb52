/*
 * Shows the employee's cash movements as a read-only table whose texts are made once and not
 * updated afterwards. The page starts the request while it is being built and hands the task to
 * the async builder, which calls _defaultGrid() with the list that arrives. That method wraps the
 * list in a CashDeskDataGridSource owned by the table view. Two name lists hold the model
 * together: cellNames() gives the order of the stored cells, columnNames() the shown ones, and
 * data() goes from a column to its name and from the name to the cell.
 */
#include "app/modules/cashdesk/cashdesk_page.h"

#include "app/core/text/formats.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/app_async_builder.h"
#include "app/modules/cashdesk/repository/cashdesk_repository.h"
#include "app_design_system/modules/global/atoms/svg_icon_view.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace vn {

namespace {

constexpr int kRowHeight = 30;
const QString kNull = QStringLiteral("null");

QString text(const std::optional<QString> &value)
{
    return value.value_or(kNull);
}

QString number(const std::optional<Decimal> &value)
{
    return value ? plainDecimalText(*value) : kNull;
}

QString integer(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : kNull;
}

// Takes the first account of the global notifier that matches the id. Unlike the helpers above it
// gives an empty string, not "null", when the account list or the id is missing, nothing matches,
// or the account has no description.
QString accountName(const std::optional<qint64> &accountId)
{
    const auto &accounts = globalNotifier().userAccounts;
    if (!accounts || !accountId)
        return {};
    for (const auto &[link, account] : *accounts) {
        if (link.contaCorrenteId == accountId)
            return account.descricao.value_or(QString());
    }
    return {};
}

} // namespace

CashDeskDataGridSource::CashDeskDataGridSource(const QList<Movimento> &movements, QObject *parent)
    : QAbstractTableModel(parent)
{
    // The order here must follow cellNames(), since cell() finds a value by the position of its
    // name. Account names are resolved now, so accounts loaded later do not reach rows already
    // built.
    for (const Movimento &m : movements) {
        m_rows.append({ integer(m.id), text(m.dataAbertura), accountName(m.contaCorrenteId),
            text(m.dataFechamento), text(m.horaFechamento), number(m.valorAbertura),
            number(m.totalEntrada), number(m.totalSaida), number(m.saldo), integer(m.situacao) });
    }
}

const QStringList &CashDeskDataGridSource::cellNames()
{
    static const QStringList names { QStringLiteral("Codigo"), QStringLiteral("Abertura"),
        QStringLiteral("Conta-corrente"), QStringLiteral("Data fechamento"),
        QStringLiteral("Hora fechamento"), QStringLiteral("Valor abertura"),
        QStringLiteral("Total entrada"), QStringLiteral("Total saida"), QStringLiteral("Saldo"),
        QStringLiteral("Situação") };
    return names;
}

const QStringList &CashDeskDataGridSource::columnNames()
{
    // Dropping the first name hides "Codigo" but leaves it readable through cell(). Shown column 0
    // is therefore "Abertura", stored at index 1.
    static const QStringList names = cellNames().mid(1);
    return names;
}

QString CashDeskDataGridSource::cell(int row, const QString &name) const
{
    // An unknown name makes indexOf give -1 and, like a row out of range, ends in an empty string.
    const int column = int(cellNames().indexOf(name));
    return row >= 0 && row < m_rows.size() && column >= 0 ? m_rows.at(row).at(column) : QString();
}

int CashDeskDataGridSource::rowCount(const QModelIndex &parent) const
{
    // A flat table has no child rows, so a valid parent must report 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CashDeskDataGridSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnNames().size());
}

QVariant CashDeskDataGridSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), columnNames().at(index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    // The theme is read at each call, so a repaint after a theme change gets the new font.
    if (role == Qt::FontRole) {
        TextStyle style = currentTheme().textTheme.bodyMedium;
        style.weight = QFont::Bold;
        return style.font();
    }
    return {};
}

QVariant CashDeskDataGridSource::headerData(
    int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnNames().size())
        return {};
    if (role == Qt::DisplayRole)
        return columnNames().at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::FontRole) {
        TextStyle style = currentTheme().textTheme.titleSmall;
        style.weight = QFont::Bold;
        return style.font();
    }
    return {};
}

CashDeskPage::CashDeskPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CashDeskPage"));
    setWindowTitle(QStringLiteral("CashDeskPage"));
    markAsPage(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *row = new QHBoxLayout;
    auto *add = new Tappable(this);
    add->setAccessibleName(QStringLiteral("Adicionar"));
    add->setInkRadius(8);
    add->setOnTap([] {});
    auto *addLayout = new QVBoxLayout(add);
    addLayout->setContentsMargins(8, 8, 8, 8);
    auto *plus = new SvgIconView(Assets::icons::add, 24, 24, add);
    plus->setObjectName(QStringLiteral("addIcon"));
    addLayout->addWidget(plus);
    // In the theme's text colour, as the page's other texts.
    auto tint = [plus] {
        plus->setTint(currentTheme().colors.text);
    };
    // The signal reports only later changes, so the first colour is set by a direct call. With
    // plus as the context object, the connection ends when the icon is destroyed.
    tint();
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, plus, tint);
    row->addWidget(add);
    row->addStretch(1);
    column->addLayout(row);

    m_builder = new AppAsyncBuilder<QList<Movimento>>(CashdeskRepository::getEmployeeCashdesks(),
        { .builder =
                [this](const QList<Movimento> &movements) {
                    return _defaultGrid(movements);
                } },
        this);
    column->addWidget(m_builder, 1);
}

QWidget *CashDeskPage::grid() const
{
    // The cast gives null while the builder shows something other than a table, such as the
    // spinner or the error button.
    return qobject_cast<QTableView *>(m_builder->current());
}

QWidget *CashDeskPage::_defaultGrid(const QList<Movimento> &movements)
{
    auto *view = new QTableView;
    view->setObjectName(QStringLiteral("cashDeskGrid"));
    // setModel() does not take ownership, so the view is made the model's parent and deletes it
    // with itself.
    auto *source = new CashDeskDataGridSource(movements, view);
    view->setModel(source);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->horizontalHeader()->setFixedHeight(kRowHeight);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return view;
}

} // namespace vn
