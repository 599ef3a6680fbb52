#pragma once

#include "support/backoffice_fixture.h"

#include <QStringList>
#include <QTemporaryDir>

namespace vn::test {

// What a test of the server access needs: the demo back-office on 127.0.0.1, a local store on a
// temporary folder (its secret key file there too), the demo supervisor account as installation
// settings, and the client store pointing at the back-office with the supervisor's login.
// One per test program: the store of the process is initialised once.
class ServerAccessFixture
{
public:
    ServerAccessFixture();

    BackofficeFixture &backoffice() { return m_backoffice; }
    backoffice::Server &server() { return m_backoffice.server(); }
    QString storeFolder() const { return m_dir.path(); }

    // Resets the back-office and the client store (supervisor login, no token), then runs
    // AppBinds::initialize so a fresh AppClientProvider is registered.
    void reset();

private:
    QTemporaryDir &m_dir; // see folderUntilExit()
    BackofficeFixture m_backoffice;
};

// Collects the debug lines written while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString &line) const { return lines().contains(line); }
    int count(const QString &line) const { return int(lines().count(line)); }
    void clear();
};

} // namespace vn::test
