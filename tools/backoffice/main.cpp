// vn-backoffice [--port N] [--seed FILE] [--token-lifetime SECONDS]
// The demo back-office for the terminal. Prints "listening 127.0.0.1:PORT" once it listens.
// VN_SUPERVISOR_USER and VN_SUPERVISOR_PASSWORD, when set, replace seed data's supervisor login.
#include "backoffice/server.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

// Installed, the data lies in ../share/vatro-nesto-demo; built, in the sources.
static QString defaultSeed()
{
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../share/vatro-nesto-demo/seed.json"));
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed)
                                        : QStringLiteral(VN_BACKOFFICE_SEED);
}

int main(int argc, char *argv[])
{
    // Reports and images are drawn with fonts, which need a GUI application; no window is shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vn-backoffice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Retaguarda de demonstração e testes"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Porta (0 = qualquer livre)."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("Arquivo de dados iniciais."), QStringLiteral("FILE"), defaultSeed());
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
        QStringLiteral("Validade dos tokens, em segundos."), QStringLiteral("SECONDS"),
        QStringLiteral("28800"));
    parser.addOptions({ portOption, seedOption, lifetimeOption });
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool lifetimeOk = false;
    const qint64 lifetime = parser.value(lifetimeOption).toLongLong(&lifetimeOk);
    if (!portOk || port > 65535 || !lifetimeOk) {
        std::fprintf(stderr, "vn-backoffice: invalid --port or --token-lifetime\n");
        return 2;
    }

    backoffice::Options options;
    options.seedFile = parser.value(seedOption);
    options.tokenLifetime = lifetime;
    options.logRequests = true;
    // The same variables that override the terminal's installation settings.
    if (const QString user = qEnvironmentVariable("VN_SUPERVISOR_USER"); !user.isEmpty())
        options.supervisorUser = user;
    if (const QString password = qEnvironmentVariable("VN_SUPERVISOR_PASSWORD");
        !password.isEmpty())
        options.supervisorPassword = password;
    backoffice::Server server(options);
    if (!server.loadError().isEmpty()) {
        std::fprintf(stderr, "vn-backoffice: seed: %s\n", qPrintable(server.loadError()));
        return 1;
    }
    const quint16 bound = server.listen(quint16(port));
    if (bound == 0) {
        std::fprintf(stderr, "vn-backoffice: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("listening 127.0.0.1:%u\n", unsigned(bound));
    std::fflush(stdout);
    return app.exec();
}
