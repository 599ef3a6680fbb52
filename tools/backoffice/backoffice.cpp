/*
 * Passes the parent to QObject, whose ownership then governs the server's lifetime.
 */
#include "backoffice/backoffice.h"

namespace backoffice {

Server::Server(QObject *parent) : QObject(parent) { }

} // namespace backoffice
