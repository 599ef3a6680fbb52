/*
 * Runs a command-line receiver that turns posted reports into JSON lines on standard output.
 * Options are checked first, then the Receiver is built and its signal connected before listening
 * starts, and the event loop delivers reports from there. Exit code 2 means a bad port, 1 a failed
 * listen.
 */
#include "tracking_receiver/tracking_receiver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Receives error-tracking reports on 127.0.0.1 and prints each one "
                       "as a JSON line on standard output."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port to listen on (0: any free one)."), QStringLiteral("port"),
        QStringLiteral("0"));
    const QCommandLineOption outOption(QStringLiteral("out"),
        QStringLiteral("Also append each report to this file."), QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("key"),
        QStringLiteral("Refuse reports without this key."), QStringLiteral("key"));
    parser.addOptions({ portOption, outOption, keyOption });
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The upper bound matters because the later cast to quint16 would wrap: 70000 would become
    // 4464.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    tracking_receiver::Receiver receiver(parser.value(keyOption).toUtf8(), parser.value(outOption));
    QObject::connect(
        &receiver, &tracking_receiver::Receiver::reportReceived, &app, [](const QByteArray &line) {
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fputc('\n', stdout);
            // Flushed per report, since piped output is block-buffered and a reader would
            // otherwise wait.
            std::fflush(stdout);
        });
    const quint16 bound = receiver.listen(quint16(port));
    if (bound == 0) {
        std::fprintf(stderr, "[TrackingReceiver]>> cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Status goes to stderr so stdout holds only reports; with port 0, this shows the port really
    // chosen.
    std::fprintf(stderr, "[TrackingReceiver]>> listening on 127.0.0.1:%u\n", unsigned(bound));
    std::fflush(stderr);
    return app.exec();
}
