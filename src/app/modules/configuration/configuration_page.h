#pragma once

#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/tokens/gen/svg_gen_image.h"

#include <QList>
#include <QWidget>

class QStackedWidget;

namespace vn {

class AppTextAtom;
class AppTextButtonIconAtom;
class ConfigurationController;
class SvgIconView;

// One destination of the settings page's rail: its icon with a badge over a label. The icon is
// drawn faint while the destination is not selected; the badge is red while its section has edits
// that were not saved, and transparent otherwise.
class RailDestination : public Tappable
{
    Q_OBJECT
public:
    // `icon` drawn outlined, shown while the destination is not chosen; `chosenIcon` filled.
    RailDestination(
        const QString &label, SvgGenImage icon, SvgGenImage chosenIcon, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    SvgIconView *icon() const { return m_icon; }
    bool hasBadge() const { return m_badge; }
    void set(bool selected, bool badge);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    bool m_selected = false;
    bool m_badge = false;
    SvgGenImage m_outlined;
    SvgGenImage m_filled;
    SvgIconView *m_icon;
    AppTextAtom *m_label;
};

// The settings as a page of their own: a navigation rail with "Gerais", "Atalhos" and "Balança",
// the chosen section beside it, and the floating "Salvar" and "Trocar usuário".
class ConfigurationPage : public QWidget
{
    Q_OBJECT
public:
    explicit ConfigurationPage(QWidget *parent = nullptr);
    ~ConfigurationPage() override;

    ConfigurationController *controller() const { return m_controller; }
    // The section views, in the rail's order.
    const QList<QWidget *> &tabs() const { return m_tabs; }
    int selectedIndex() const { return m_selected; }
    void select(int index);
    const QList<RailDestination *> &destinations() const { return m_destinations; }
    AppTextButtonIconAtom *saveButton() const { return m_save; }
    AppTextButtonIconAtom *logoutButton() const { return m_logout; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _onSave();
    void _onLoggout();
    void refresh();
    void placeButtons();

    ConfigurationController *m_controller;
    QList<QWidget *> m_tabs;
    int m_selected = 0;
    QList<RailDestination *> m_destinations;
    QStackedWidget *m_stack;
    AppTextButtonIconAtom *m_save;
    AppTextButtonIconAtom *m_logout;
};

} // namespace vn
