#include "backoffice/backoffice.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    backoffice::Server server;
    return app.exec();
}
