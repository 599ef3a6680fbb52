/*
 * Converts a product group to JSON through a key table and to the local store's bytes through the
 * adapter. The two forms are independent: the table names fields by key, the adapter numbers them
 * 0 to 3, so a new field needs a place in both. The adapter's write and read must agree on those
 * numbers.
 */
#include "shared/models/produto_grupo.h"

#include "shared/json/record.h"
#include "shared/store/box_codec.h"

#include <QHashFunctions>

#include <array>

namespace vn {

using vn::json::field;

namespace {

// clang-format off
constexpr auto kProdutoGrupo = vn::json::table(
        field("id", &ProdutoGrupo::id),
        field("descricao", &ProdutoGrupo::descricao),
        field("inativo", &ProdutoGrupo::inativo),
        field("naoExibirAplicativosExternos", &ProdutoGrupo::naoExibirAplicativosExternos));
static_assert(kProdutoGrupo.kSize == 4);
// clang-format on

} // namespace

ProdutoGrupo ProdutoGrupo::fromJson(const vn::Json &json)
{
    return kProdutoGrupo.read(json);
}

vn::Json ProdutoGrupo::toJson() const
{
    return kProdutoGrupo.write(*this);
}

void ProdutoGrupoAdapter::write(vn::BoxWriter &writer, const ProdutoGrupo &group) const
{
    // Reading loops this many times, so the count must equal the pairs written below.
    writer.writeByte(4);
    writer.writeByte(0);
    writer.writeValue(group.id);
    writer.writeByte(1);
    writer.writeValue(group.descricao);
    writer.writeByte(2);
    writer.writeValue(group.inativo);
    writer.writeByte(3);
    writer.writeValue(group.naoExibirAplicativosExternos);
}

ProdutoGrupo ProdutoGrupoAdapter::read(vn::BoxReader &reader) const
{
    std::array<vn::BoxValue, 4> fields;
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        const quint8 index = reader.readByte();
        // Taken before the index check, so an unknown field's bytes are consumed and the next
        // index byte lines up.
        vn::BoxValue value = reader.readValue();
        if (index < fields.size())
            fields[index] = std::move(value);
    }
    return ProdutoGrupo {
        .id = fields[0].as<qint64>(),
        .descricao = fields[1].as<QString>(),
        .inativo = fields[2].as<bool>(),
        .naoExibirAplicativosExternos = fields[3].as<bool>(),
    };
}

size_t qHash(const ProdutoGrupoAdapter &adapter, size_t seed) noexcept
{
    return qHash(adapter.typeId(), seed);
}

} // namespace vn
