#pragma once

#include <QString>

namespace vn {

// The keys of the client box "client": what the terminal needs to reach the back-office. Each is
// stored under "ClientKeys." followed by its name; every value is a text or null.
enum class ClientKeys {
    baseUrl, // scheme "://" host ":" port
    token, // the bearer token
    usuario, // user name of the token requests
    senha, // password of the token requests (stored protected)
    conta, // account of the token requests
};

// "baseUrl"
QString keyName(ClientKeys key);
// "ClientKeys.baseUrl": the key in the box.
QString storedKey(ClientKeys key);
// senha and token are stored protected (see secret_protection.h).
bool isProtected(ClientKeys key);

} // namespace vn
