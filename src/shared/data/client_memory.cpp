/*
 * Turns client keys into stored names and moves their values in and out of the box. ClientMemory
 * makes a service for each call and awaits it; the service's public methods pass a copy of
 * themselves to static coroutines, which open the box and do the work. Protected values are sealed
 * before the put and opened after the get, so callers handle plain text.
 */
#include "shared/data/client_memory.h"

#include "shared/data/secret_protection.h"

namespace vn {

QString keyName(ClientKeys key)
{
    switch (key) {
    case ClientKeys::baseUrl:
        return QStringLiteral("baseUrl");
    case ClientKeys::token:
        return QStringLiteral("token");
    case ClientKeys::usuario:
        return QStringLiteral("usuario");
    case ClientKeys::senha:
        return QStringLiteral("senha");
    case ClientKeys::conta:
        return QStringLiteral("conta");
    }
    return {};
}

QString storedKey(ClientKeys key)
{
    return QStringLiteral("ClientKeys.") + keyName(key);
}

bool isProtected(ClientKeys key)
{
    return key == ClientKeys::senha || key == ClientKeys::token;
}

QCoro::Task<std::optional<QString>> ClientMemory::read(ClientKeys key)
{
    ClientBoxService service;
    co_return co_await service.readMethod(key);
}

QCoro::Task<void> ClientMemory::write(ClientKeys key, std::optional<QString> value)
{
    ClientBoxService service;
    co_await service.writeMethod(key, std::move(value));
}

QCoro::Task<void> ClientMemory::remove(ClientKeys)
{
    ClientBoxService service;
    co_await service.deleteMethod();
}

ClientBoxService::ClientBoxService() : vn::BoxService(QStringLiteral("client")) { }

QCoro::Task<std::optional<QString>> ClientBoxService::readMethod(ClientKeys key) const
{
    // The copy lives in the coroutine's frame, so the task stays valid even if this service is
    // gone before it finishes.
    return read(*this, key);
}

QCoro::Task<void> ClientBoxService::writeMethod(ClientKeys key, std::optional<QString> value) const
{
    return write(*this, key, std::move(value));
}

QCoro::Task<void> ClientBoxService::deleteMethod() const
{
    return removeToken(*this);
}

QCoro::Task<std::optional<QString>> ClientBoxService::read(ClientBoxService self, ClientKeys key)
{
    const auto box = co_await self.openedBox();
    std::optional<QString> text = box->get(vn::storedKey(key)).as<QString>();
    // Only a sealed value is opened: a token stored as plain "abc" skips this and is returned
    // unchanged.
    if (text && vn::isProtected(key) && vn::isSealedSecret(*text))
        co_return vn::openSealedSecret(*text);
    co_return text;
}

QCoro::Task<void> ClientBoxService::write(
    ClientBoxService self, ClientKeys key, std::optional<QString> value)
{
    // Null is not sealed: it is put as null, which overwrites the key's value instead of removing
    // the key.
    if (value && vn::isProtected(key))
        value = vn::sealSecret(*value);
    const auto box = co_await self.openedBox();
    co_await box->put(vn::storedKey(key), value);
}

QCoro::Task<void> ClientBoxService::removeToken(ClientBoxService self)
{
    const auto box = co_await self.openedBox();
    co_await box->remove(vn::storedKey(ClientKeys::token));
}

} // namespace vn
