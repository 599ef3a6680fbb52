#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace vn {

// A change notifier carrying an optional badge text (no badge when absent). Implementations emit
// changed() whenever the text may have changed.
class BadgeListenable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> badgeText() const = 0;

signals:
    void changed();
};

// A badge whose text is set from outside.
class SettableBadge : public BadgeListenable
{
    Q_OBJECT
public:
    explicit SettableBadge(std::optional<QString> text = std::nullopt, QObject *parent = nullptr)
        : BadgeListenable(parent), m_text(std::move(text))
    { }

    std::optional<QString> badgeText() const override { return m_text; }

    void setBadgeText(std::optional<QString> text)
    {
        m_text = std::move(text);
        emit changed();
    }

private:
    std::optional<QString> m_text;
};

} // namespace vn
