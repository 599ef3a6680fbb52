#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"
#include "shared/models/empresa.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vn {

class AppTextAtom;
template<typename T> class AppAsyncBuilder;

// One company of the login's list: its trade name ("N/A" when it has none) in a rounded box,
// filled with the theme's primary colour when it is the chosen company (globalNotifier()), grey
// outlined otherwise. A tap chooses it.
class CompanyTile : public vn::Tappable
{
    Q_OBJECT
public:
    explicit CompanyTile(Empresa company, QWidget *parent = nullptr);

    const Empresa &company() const { return m_company; }
    bool isChosen() const;
    QString name() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    Empresa m_company;
    AppTextAtom *m_name;
};

// The login's company panel: "Empresa(s)", the companies of the server (the first one is chosen
// when a list arrives) and, in the bottom-right corner, "V. " and the application's version ("ads"
// until it is known).
class CompanySelect : public QWidget
{
    Q_OBJECT
public:
    using Source = std::function<QCoro::Task<QList<Empresa>>()>;

    // `firstLoad` gives the first list (LoginRepository::getCompanies when empty).
    explicit CompanySelect(Source firstLoad = {}, QWidget *parent = nullptr);

    // Asks for the companies anew.
    void reload();

    QList<CompanyTile *> tiles() const;
    QString versionText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildCompanyList(const QList<Empresa> &companies);
    QCoro::Task<void> loadVersion();

    AppAsyncBuilder<QList<Empresa>> *m_list;
    AppTextAtom *m_version;
};

} // namespace vn
