#pragma once

#include "shared/data/client_keys.h"
#include "shared/store/box_service.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace vn {

// Reads and writes of the client box "client", each through a new ClientBoxService.
//   std::optional<QString> url = co_await ClientMemory::read(ClientKeys::baseUrl);
struct ClientMemory
{
    // The stored text, or null when absent. A protected value that cannot be opened is null.
    static QCoro::Task<std::optional<QString>> read(ClientKeys key);
    // Stores the text (protected for senha and token), or null; completes when it is in the file.
    static QCoro::Task<void> write(ClientKeys key, std::optional<QString> value);
    // Deletes the stored token, whichever key it is called on: the client store's only deletion.
    static QCoro::Task<void> remove(ClientKeys key = ClientKeys::token);
};

// The service object of the client box: boxName() is always "client".
//
// senha and token are written sealed ("vn-sealed:1:" + base64); such a value reads back as the
// plain text, and one that cannot be opened reads as null. A plain value found under those keys
// (written before protection existed) reads as it is and is stored protected at its next write.
class ClientBoxService : public vn::BoxService
{
public:
    ClientBoxService();
    QCoro::Task<std::optional<QString>> readMethod(ClientKeys key) const;
    QCoro::Task<void> writeMethod(ClientKeys key, std::optional<QString> value) const;
    // Deletes ClientKeys::token.
    QCoro::Task<void> deleteMethod() const;

private:
    static QCoro::Task<std::optional<QString>> read(ClientBoxService self, ClientKeys key);
    static QCoro::Task<void> write(
        ClientBoxService self, ClientKeys key, std::optional<QString> value);
    static QCoro::Task<void> removeToken(ClientBoxService self);
};

} // namespace vn
