#pragma once

#include <QObject>

namespace vn {

// The selected tab of a set of tabs, shared by the tab bar, the pages and any control that follows
// them. Emits changed() after each change of the index.
class TabController : public QObject
{
    Q_OBJECT
public:
    explicit TabController(int length, int initialIndex = 0, QObject *parent = nullptr);

    int length() const { return m_length; }
    int index() const { return m_index; }
    // Selects tab `index` (clamped to the tabs); views that show the change may animate it.
    void animateTo(int index);
    void setIndex(int index) { animateTo(index); }

signals:
    void changed();

private:
    int m_length;
    int m_index;
};

} // namespace vn
