#pragma once

// A product group, shown as the group buttons of the order screen. The local store keeps groups
// in the box "produtoGrupo-offline" (see ProdutoGrupoAdapter).

#include "shared/json/json.h"
#include "shared/store/box_adapter.h"

#include <QList>
#include <QString>

#include <optional>

namespace vn {

struct ProdutoGrupo
{
    std::optional<qint64> id {};
    std::optional<QString> descricao {};
    std::optional<bool> inativo {};
    std::optional<bool> naoExibirAplicativosExternos {};

    static QString typeName() { return QStringLiteral("ProdutoGrupo"); }
    static ProdutoGrupo fromJson(const vn::Json &json);
    vn::Json toJson() const;
};

// The store's adapter for product groups: type id 130, so a group value carries the type byte
// 162 (0xA2) in a box file. Start-up registers one before any box is opened:
//     vn::localStore().registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
//
// Payload after the type byte: the field count 4, then for each field its index byte and its
// store value, nulls included: 0 id, 1 descricao, 2 inativo, 3 naoExibirAplicativosExternos.
// The group {7, "ABC", false, null} is A2 04 00 01 <7.0 as a little-endian double> 01 04
// 03 00 00 00 41 42 43 02 03 00 03 00.
// Reading takes any count of pairs in any order: a later pair replaces an earlier one with the
// same index, other indexes are read and ignored, a missing index gives null. Running out of
// bytes fails with "Not enough bytes available."; a value of the wrong kind at index 0 to 3
// (a text as the id) fails with a BoxError.
class ProdutoGrupoAdapter : public vn::BoxRecordAdapterOf<ProdutoGrupo>
{
public:
    static constexpr int kTypeId = 130;

    int typeId() const override { return kTypeId; }
    void write(vn::BoxWriter &writer, const ProdutoGrupo &group) const override;
    ProdutoGrupo read(vn::BoxReader &reader) const override;

    // Two product-group adapters are equal when their type ids are; the hash is the type id's.
    friend bool operator==(const ProdutoGrupoAdapter &a, const ProdutoGrupoAdapter &b)
    {
        return a.typeId() == b.typeId();
    }
};

size_t qHash(const ProdutoGrupoAdapter &adapter, size_t seed = 0) noexcept;

} // namespace vn
