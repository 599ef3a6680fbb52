// vn-scalehub [--port N] [--weight KG]
// The demo scale service: answers every "CapturaPeso" with the weight given (changeable through
// POST /__test/weight). Prints "listening 127.0.0.1:PORT" once it listens.
#include "scalehub/scale_hub.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cmath>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vn-scalehub"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Balança de demonstração e testes"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Porta (0 = qualquer livre)."), QStringLiteral("N"), QStringLiteral("5050"));
    const QCommandLineOption weightOption(QStringLiteral("weight"),
        QStringLiteral("Peso devolvido, em kg."), QStringLiteral("KG"), QStringLiteral("0.735"));
    parser.addOptions({ portOption, weightOption });
    // Prints the help or an error and exits by itself for --help and unknown options.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool weightOk = false;
    const double weight = parser.value(weightOption).toDouble(&weightOk);
    if (!portOk || port > 65535 || !weightOk || !std::isfinite(weight)) {
        std::fprintf(stderr, "vn-scalehub: invalid --port or --weight\n");
        return 2;
    }

    scalehub::ScaleHub hub;
    hub.setWeight(weight);
    // With port 0 the system picks the port, so the line below prints the bound one, not the
    // requested one.
    const quint16 bound = hub.listen(quint16(port));
    if (bound == 0) {
        std::fprintf(stderr, "vn-scalehub: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("listening 127.0.0.1:%u\n", unsigned(bound));
    // Output to a pipe is buffered, so without the flush a waiting program would not see the line
    // while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
