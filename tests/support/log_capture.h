#pragma once

#include <QString>
#include <QStringList>
#include <QtMessageHandler>

namespace vn::test {

// Collects the log lines that start with `prefix` while it lives; every line still goes on to the
// handler that was installed before (QtTest's own).
class LogCapture
{
public:
    explicit LogCapture(QString prefix);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QString m_prefix;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

} // namespace vn::test
