/*
 * Declares a QObject subclass with only a constructor; a given parent deletes it.
 */
#pragma once

#include <QObject>

namespace backoffice {

class Server : public QObject
{
    Q_OBJECT
public:
    explicit Server(QObject *parent = nullptr);
};

} // namespace backoffice
