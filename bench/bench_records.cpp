// Decoding a reply of 1,000 orders with 10 lines each (bytes -> records), beside the floor of
// parsing the same bytes with QJsonDocument. Target: records within 3x of the floor.
//
// Decoding a reply whose object holds 100,000 keys (a hostile or broken server), beside the
// library's unordered parse of the same bytes. Target: under 100 ms.
//
// The reply is {"data": [order, ...]}; each order object carries its lines under "itens"
// (a key the order record does not know), read with the line reader.

#include "shared/json/json.h"
#include "shared/models/orcamento.h"

#include <QByteArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace vn;

namespace {

// Builds two JSON replies in memory, times different parsers over them and prints the ratios once
// the run ends. Both replies are built on first use and then shared read-only, outside the timed
// loops. RatioReporter stores each time under its benchmark's name and main looks those names up
// after the run, so a benchmark function, its registration and the string in main have to change
// together.
constexpr int kOrders = 1000;
constexpr int kItemsPerOrder = 10;

vn::Json sampleItem(int order, int line)
{
    return {
        { "id", order * 100 + line },
        { "orcamentoId", order },
        { "sequencia", line },
        { "produtoId", 40 + line },
        { "unidadeId", 1 },
        { "descricao", "X-BURGUER DA CASA" },
        { "valorUnitario", 19.9 },
        { "valorDesconto", 0.0 },
        { "descontoVenda", 0.0 },
        { "valorAcrescimo", 0.0 },
        { "quantidade", 2.0 },
        { "valorBruto", 39.8 },
        { "valorLiquido", 39.8 },
        { "precoCusto", 8.35 },
        { "precoCompra", 7.1 },
        { "precoVenda", 19.9 },
        { "impresso", true },
        { "cancelado", false },
        { "tipoPreco", "V" },
        { "valorIcmsSt", 0.0 },
        { "qtdeDevolvida", 0.0 },
        { "funcionarioId", 12 },
        { "data", "2024-05-17T20:41:07" },
        { "hora", "20:41" },
        { "observacao", "sem cebola" },
        { "valorPago", 0.0 },
        { "qtdePago", 0.0 },
        { "qtdeTransferido", 0.0 },
        { "percentualTaxaServico", 10.0 },
        { "valorTaxaServico", 3.98 },
        { "quantidadeSecundaria", nullptr },
        { "unidadeSecundariaId", nullptr },
        { "produtoGradeId", nullptr },
        { "percentualComissao", 0.0 },
        { "orcamentoGuid", "6f1c2a4e-8a1b-4f7e-9a55-0d3c2b1a9e77" },
        { "orcamentoOrigemId", nullptr },
        { "valorAdicionais", 0.0 },
        { "percentualComissaoProduto", 0.0 },
        { "funcionarioCancelamentoId", nullptr },
        { "quantidadeDevolvida", 0.0 },
        { "quantidadeReservada", 0.0 },
        { "valorInformado", 0.0 },
    };
}

vn::Json sampleOrder(int order)
{
    vn::Json items = vn::Json::array();
    for (int line = 1; line <= kItemsPerOrder; ++line)
        items.push_back(sampleItem(order, line));
    // The totals are literals that agree with the lines: 10 lines x 39.8 = 398.0, plus the 10%
    // service charge of 39.8 = 437.8. They don't follow kItemsPerOrder, so changing that constant
    // leaves them behind.
    return {
        { "id", order },
        { "empresaId", 1 },
        { "clienteId", 3 },
        { "vendedorId", 12 },
        { "faturadorId", nullptr },
        { "dataEmissao", "2024-05-17T20:40:00" },
        { "horaEmissao", "20:40" },
        { "dataFaturamento", nullptr },
        { "horaFaturamento", nullptr },
        { "valorProdutos", 398.0 },
        { "valorServicos", 0.0 },
        { "percentualDesconto", 0.0 },
        { "valorDesconto", 0.0 },
        { "descontoItens", 0.0 },
        { "percentualAcrescimo", 0.0 },
        { "valorAcrescimo", 0.0 },
        { "valorBruto", 398.0 },
        { "valorLiquido", 437.8 },
        { "valorPago", 0.0 },
        { "valorIcmsSt", 0.0 },
        { "entregaLogradouro", nullptr },
        { "entregaNumero", nullptr },
        { "entregaBairro", nullptr },
        { "entregaComplemento", nullptr },
        { "entregaUF", "RO" },
        { "entregaCidadeId", nullptr },
        { "situacao", 1 },
        { "clienteSemCadastro", false },
        { "clienteNome", "CONSUMIDOR FINAL" },
        { "clienteCnpjCpf", nullptr },
        { "impresso", false },
        { "numeroMesa", "007" },
        { "tipoPedido", 5 },
        { "observacoes", nullptr },
        { "numeroDocFiscal", nullptr },
        { "planoPagamentoId", nullptr },
        { "planoPagamento", nullptr },
        { "movimentoId", 88 },
        { "tipoMovimentacaoId", 1 },
        { "vendaEntrega", false },
        { "entregaObservacao", nullptr },
        { "entregaTelefoneCliente", nullptr },
        { "situacaoBloqueio", 1 },
        { "taxaServico", 39.8 },
        { "percentualTaxaServico", 10.0 },
        { "conferido", false },
        { "usuarioFechamentoId", nullptr },
        { "valorInformado", 0.0 },
        { "guid", "6f1c2a4e-8a1b-4f7e-9a55-0d3c2b1a9e77" },
        { "clienteGuid", nullptr },
        { "cancelado", false },
        { "removerTaxaServico", false },
        { "entregaBairroId", nullptr },
        { "valorTaxaEntrega", 0.0 },
        { "romaneioId", nullptr },
        { "valorTroco", 0.0 },
        { "itens", items },
    };
}

const QByteArray &reply()
{
    // A function-local static: the lambda runs on the first call only, and later calls return a
    // reference to the same bytes.
    static const QByteArray bytes = [] {
        vn::Json data = vn::Json::array();
        for (int order = 1; order <= kOrders; ++order)
            data.push_back(sampleOrder(order));
        return vn::json::dump(vn::Json { { "data", data } });
    }();
    return bytes;
}

struct OrderWithItems
{
    Orcamento order;
    QList<OrcamentoItem> items;
};

void parseWithQJsonDocument(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    for (auto _ : state) {
        // The document lives inside the loop body, so freeing it is timed along with the parse.
        // The other benchmarks here do the same with their results, which keeps the comparison
        // even.
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        // Without this the compiler could treat the unused result as dead and drop work that is
        // meant to be timed.
        benchmark::DoNotOptimize(document);
    }
    // Total bytes over all iterations, from which the library derives a throughput.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Shows the parsing share of decodeRecords: the difference between the two times is what building
// the records costs. No ratio in main uses it.
void parseWithNlohmann(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    for (auto _ : state) {
        vn::Json json = vn::json::parse(bytes);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void decodeRecords(benchmark::State &state)
{
    const QByteArray &bytes = reply();
    for (auto _ : state) {
        const vn::Json json = vn::json::parse(bytes);
        QList<OrderWithItems> orders;
        orders.reserve(kOrders);
        // at() throws on a missing key, so a reply of another shape stops the run instead of being
        // timed as an empty decode.
        for (const vn::Json &element : json.at("data")) {
            OrderWithItems entry { Orcamento::fromJson(element), {} };
            for (const vn::Json &item : element.at("itens"))
                entry.items.append(OrcamentoItem::fromJson(item));
            orders.append(std::move(entry));
        }
        // Keeps a fast but wrong decode from passing as a result. The size is compared first, so
        // back() is not reached on an empty list. Only the last order's line count is checked.
        if (orders.size() != kOrders || orders.back().items.size() != kItemsPerOrder)
            state.SkipWithError("wrong decode");
        benchmark::DoNotOptimize(orders);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

constexpr int kManyKeys = 100'000;

const QByteArray &manyKeysReply()
{
    // The lambda returns a QByteArray, not a string builder over its own local.
    static const QByteArray bytes = []() -> QByteArray {
        QByteArray text = "{\"data\":{";
        // Yields {"data":{"chave0":0,"chave1":1,...}}, with a comma before every key but the
        // first. The parentheses around the conditional matter: + binds tighter than ?:, so
        // without them the number would join only the first key.
        for (int i = 0; i < kManyKeys; ++i)
            text += (i ? ",\"chave" : "\"chave") + QByteArray::number(i)
                + "\":" + QByteArray::number(i);
        return text + "}}";
    }();
    return bytes;
}

void manyKeysUnordered(benchmark::State &state)
{
    const QByteArray &bytes = manyKeysReply();
    for (auto _ : state) {
        // nlohmann::json keeps its objects in a std::map by default, sorted by key, so the order
        // in which the keys arrived is lost.
        nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end());
        benchmark::DoNotOptimize(json);
    }
}

void manyKeysDecoded(benchmark::State &state)
{
    const QByteArray &bytes = manyKeysReply();
    for (auto _ : state) {
        vn::Json json = vn::json::parse(bytes);
        // The generated keys are all distinct, so any other count means that keys were lost or
        // merged.
        if (json.at("data").size() != std::size_t(kManyKeys))
            state.SkipWithError("wrong decode");
        benchmark::DoNotOptimize(json);
    }
}

// Keeps each benchmark's time so that the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Times are in the unit each benchmark is registered with. A name reported more than once
    // keeps its last time.
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        // The base class prints the usual console table; without this call the run would show only
        // the lines main prints.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(parseWithQJsonDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(parseWithNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(manyKeysUnordered)->Unit(benchmark::kMillisecond);
// main prints this time as milliseconds without converting it, so the unit here must stay
// kMillisecond. Options that add a suffix to the reported name, such as a fixed iteration count,
// would make main's lookup miss.
BENCHMARK(manyKeysDecoded)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Takes the library's own flags out of argv, and has to come before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    std::printf("reply: %d orders x %d lines, %lld bytes\n", kOrders, kItemsPerOrder,
        static_cast<long long>(reply().size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a benchmark that did not run, for example one left out by a filter.
    // The checks below then skip the ratio instead of dividing by zero. With 10 ms here and 25 ms
    // for the records, the line reads 2.50x.
    const double floor = reporter.times["parseWithQJsonDocument"];
    const double records = reporter.times["decodeRecords"];
    if (floor > 0 && records > 0)
        std::printf("records / QJsonDocument: %.2fx (target 3x or less)\n", records / floor);
    const double unordered = reporter.times["manyKeysUnordered"];
    const double manyKeys = reporter.times["manyKeysDecoded"];
    if (unordered > 0 && manyKeys > 0)
        std::printf("100,000 keys: %.1f ms, %.2fx the unordered parse (target under 100 ms)\n",
            manyKeys, manyKeys / unordered);
    benchmark::Shutdown();
    return 0;
}
