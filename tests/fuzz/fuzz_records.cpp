// The record readers: a reply body decoded as the HTTP client decodes it, then read as each record
// of the wire (the value itself, its "data" member and each element of a list). A record that
// reads writes JSON that reads back to the same JSON.
#include "fuzz_support.h"
#include "shared/core/vn_error.h"
#include "shared/data/http_client.h"
#include "shared/models/cidade.h"
#include "shared/models/conta_corrente.h"
#include "shared/models/empresa.h"
#include "shared/models/grupo_usuario_permissao.h"
#include "shared/models/nota_fiscal.h"
#include "shared/models/orcamento.h"
#include "shared/models/pagamento.h"
#include "shared/models/pessoa.h"
#include "shared/models/pessoa_conta_corrente.h"
#include "shared/models/produto.h"
#include "shared/models/produto_grupo.h"

using namespace vn;

namespace {

template<typename T> void readAs(const Json &json)
{
    Json written;
    try {
        written = T::fromJson(json).toJson();
    } catch (const Error &) {
        return;
    }
    fuzz::check(T::fromJson(written).toJson() == written, "a written record reads back the same");
}

void readRecords(const Json &json)
{
    readAs<Cidade>(json);
    readAs<ContaCorrente>(json);
    readAs<Empresa>(json);
    readAs<GrupoUsuarioPermissao>(json);
    readAs<NotaFiscal>(json);
    readAs<Orcamento>(json);
    readAs<OrcamentoItem>(json);
    readAs<Adicional>(json);
    readAs<OrcamentoPag>(json);
    readAs<Movimento>(json);
    readAs<Titulo>(json);
    readAs<ConfiguracaoRelatorioItem>(json);
    readAs<Pessoa>(json);
    readAs<PessoaContaCorrente>(json);
    readAs<Produto>(json);
    readAs<ProdutoGrupo>(json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Json body;
    try {
        body = HttpClient::decodeBody(fuzz::bytesOf(data, size));
    } catch (const Error &) {
        return 0;
    }
    const Json *payload = &body;
    if (body.is_object() && body.contains("data"))
        payload = &body["data"];
    readRecords(*payload);
    if (payload->is_array()) {
        for (const Json &element : *payload)
            readRecords(element);
    }
    return 0;
}
