/*
 * Converts a city between its struct and JSON through one compile-time table of key and member
 * pairs, so that reading and writing cannot drift apart in the keys they use.
 */
#include "shared/models/cidade.h"

#include "shared/json/record.h"

namespace vn {

using vn::json::field;

namespace {

// clang-format off
constexpr auto kCidade = vn::json::table(
        field("id", &Cidade::id),
        field("nome", &Cidade::nome),
        field("uf", &Cidade::uf),
        field("codigoIbge", &Cidade::codigoIbge),
        field("codigoGeral", &Cidade::codigoGeral));
static_assert(kCidade.kSize == 5);
// clang-format on

} // namespace

Cidade Cidade::fromJson(const vn::Json &json)
{
    return kCidade.read(json);
}

vn::Json Cidade::toJson() const
{
    return kCidade.write(*this);
}

} // namespace vn
