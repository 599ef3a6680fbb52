/*
 * Keeps the open boxes in a hash under their lower-cased names, so that repeated openings share
 * one Box. A box enters the hash only after its own open() has returned, so a failed opening
 * leaves no entry and can be tried again.
 */
#include "shared/store/box_store.h"

#include "shared/store/owner_only.h"

#include <QDir>

namespace vn {

BoxStore::BoxStore() = default;

BoxStore::~BoxStore()
{
    // Callers may still hold a box after the store is gone, so each one is shut down here instead
    // of waiting for its last owner.
    for (const auto &box : std::as_const(m_open))
        box->shutDown(false);
}

void BoxStore::init(const QString &folder)
{
    if (!m_open.isEmpty())
        throw BoxError(
            QStringLiteral("The local store cannot change its folder while boxes are open."));
    QString path = QDir::fromNativeSeparators(folder);
    // The length test keeps a bare root: "/" stays "/", while "/data//" becomes "/data".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    m_folder = path;
}

void BoxStore::registerAdapter(std::shared_ptr<const BoxRecordAdapter> adapter)
{
    m_adapters.registerAdapter(std::move(adapter));
}

QCoro::Task<std::shared_ptr<Box>> BoxStore::openBox(QString name)
{
    const QString lower = name.toLower();
    if (const auto it = m_open.constFind(lower); it != m_open.cend())
        co_return it.value();
    if (!isInitialised())
        throw BoxError(QStringLiteral("The local store has not been initialised with a folder."));
    if (lower.isEmpty() || lower.contains(u'/') || lower.contains(u'\\'))
        throw BoxError(QStringLiteral("Invalid box name \"%1\".").arg(name));
    if (!makeOwnerOnlyFolder(m_folder))
        throw BoxError(QStringLiteral("Cannot create the store folder %1.").arg(m_folder));

    std::shared_ptr<Box> box(new Box(this, lower, m_folder));
    box->open();
    m_open.insert(lower, box);
    co_return box;
}

bool BoxStore::isBoxOpen(const QString &name) const
{
    return m_open.contains(name.toLower());
}

QCoro::Task<void> BoxStore::closeAll()
{
    // A copy with its own references: Box may call forget(), which would change m_open under a
    // running loop.
    const auto boxes = m_open.values();
    for (const auto &box : boxes)
        co_await box->close();
}

BoxStore &localStore()
{
    static BoxStore store;
    return store;
}

} // namespace vn
