// Products, groups, additionals, barcodes and product pictures.
#include "backoffice/images.h"
#include "backoffice/routes.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>

namespace backoffice {

namespace {

// A missing parameter filters nothing. When present, "true" in any case asks for records whose
// field is set, and any other text, "1" included, for those whose field is not.
bool matchesBool(const Request &r, QStringView key, const Json &record, const char *field)
{
    const auto value = r.queryValue(key);
    if (!value)
        return true;
    return boolOf(record, field) == (value->compare(u"true", Qt::CaseInsensitive) == 0);
}

// The page the query asks for (Skip, Top) of the records that match, copied alone: a catalogue of
// many thousand products is scanned, not copied.
Json pageOf(const Json &list, const Request &r, const std::function<bool(const Json &)> &matches)
{
    // A negative or unreadable Skip counts as 0. For Top, a missing, unreadable or negative value
    // means no limit.
    const qint64 skip = std::max<qint64>(0, r.queryNumber(u"Skip").value_or(0));
    const qint64 top = r.queryNumber(u"Top").value_or(-1);
    Json out = Json::array();
    qint64 skipped = 0;
    for (const Json &record : list) {
        // Tested before matching, so the scan ends as soon as the page is full.
        if (top >= 0 && qint64(out.size()) >= top)
            break;
        if (!matches(record))
            continue;
        // Skip counts matching records, not positions in the list: with matches A, B, C, D and E,
        // Skip=2 and Top=2 give C and D.
        if (skipped < skip)
            ++skipped;
        else
            out.push_back(record);
    }
    return out;
}

} // namespace

void addProductRoutes(Router &router, State &state)
{
    // P1, P2: the server sends every goods type and hidden products; the terminal filters them.
    router.add("GET", QStringLiteral("/v2/estoque/produto"), [&state](const Request &r) {
        const auto id = r.queryNumber(u"Id");
        const auto group = r.queryNumber(u"GrupoId");
        const auto barcode = r.queryValue(u"CodigoBarra");
        const auto filter = r.queryValue(u"Filtro");
        // A number that cannot be read is refused, because treating it as absent would drop the
        // filter and send the whole catalogue.
        if ((r.queryValue(u"Id") && !id) || (r.queryValue(u"GrupoId") && !group))
            return Reply::error(400, QStringLiteral("Parâmetro numérico inválido"));
        // Worked out once here and not inside the test below, which runs for each product scanned.
        const QString key = filter ? searchKey(*filter) : QString();
        // The test captures local variables by reference, which holds because pageOf calls it only
        // before returning. A barcode must be equal in full, while the description only has to
        // contain the search key.
        return Reply::data(pageOf(state.produtos, r, [&](const Json &p) {
            return matchesBool(r, u"inativo", p, "inativo") && (!id || intOf(p, "id") == *id)
                && (!group || intOf(p, "grupoId") == *group)
                && (!barcode || textOf(p, "codigoBarra") == *barcode)
                && (!filter || searchKey(textOf(p, "descricao")).contains(key));
        }));
    });

    // P3: a barcode, or a weighed barcode with its reference quantity and price.
    router.add(
        "GET", QStringLiteral("/estoque/produto/localizarProduto"), [&state](const Request &r) {
            const auto code = r.queryValue(u"filtro");
            if (!code)
                return Reply::error(400, QStringLiteral("Informe o código do produto"));
            // Gives an array with one item, or an empty one when the product id is unknown, so a
            // barcode entry pointing to a missing product looks the same as a code not found.
            const auto lookup = [&state](
                                    qint64 productId, const Json &quantity, const Json &price) {
                const Json *p = state.produto(productId);
                if (!p)
                    return Json::array();
                Json item = Json::object();
                item["produto"] = *p;
                item["quantidadeReferencia"] = quantity;
                item["valorUnitarioReferencia"] = price;
                item["inativo"] = boolOf(*p, "inativo");
                item["naoExibirAplicativosExternos"] = boolOf(*p, "naoExibirAplicativosExternos");
                return Json::array({ item });
            };
            // This list is searched first, so an entry here wins over a product carrying the same
            // code itself. The first entry found decides: if its product is missing, the reply is
            // empty and the search does not go on.
            for (const Json &entry : state.codigosBarra) {
                if (textOf(entry, "codigo") == *code)
                    return Reply::data(lookup(intOf(entry, "produtoId"),
                        Amount::fromJson(entry.value("quantidadeReferencia", Json())).toJson(),
                        Amount::fromJson(entry.value("valorUnitarioReferencia", Json())).toJson()));
            }
            // A product's own barcode has no reference quantity or price, so both are sent as 0.
            // The empty check keeps an empty filtro from matching the first product that has no
            // barcode.
            for (const Json &p : state.produtos) {
                if (!textOf(p, "codigoBarra").isEmpty() && textOf(p, "codigoBarra") == *code)
                    return Reply::data(lookup(intOf(p, "id"), 0.0, 0.0));
            }
            return Reply::data(Json::array());
        });

    // P4: hidden groups included; the terminal drops them.
    router.add("GET", QStringLiteral("/estoque/grupoproduto"),
        [&state](const Request &) { return Reply::data(state.gruposProduto); });

    // P5: only the active additionals.
    router.add("GET",
        QStringLiteral("/estoque/produto/{produto}/produtoadicional/getAdicionaisProduto"),
        [&state](const Request &r) {
            // The message below quotes the text from the path, since the id may not have been a
            // number at all.
            const auto id = r.idParam(QStringLiteral("produto"));
            if (!id || !state.produto(*id))
                return Reply::error(404,
                    QStringLiteral("Produto %1 não encontrado")
                        .arg(r.params.value(QStringLiteral("produto"))));
            Json list = Json::array();
            for (const Json &a : state.adicionais) {
                if (intOf(a, "produtoId") == *id && !boolOf(a, "inativo"))
                    list.push_back(adicionalShape().fill(a));
            }
            return Reply::data(list);
        });

    // IMG: plain bytes, no token.
    auto drawn = std::make_shared<QHash<QString, Reply>>();
    // The handler owns a share of the cache, which therefore lives on after this function returns.
    // A drawn picture is answered from there for as long as the handler exists, so later changes
    // to its image record do not show.
    const Handler picture = [&state, drawn](const Request &r) {
        QString file = r.params.value(QStringLiteral("arquivo"));
        if (!file.endsWith(QStringLiteral(".jpg")))
            return Reply::text(404, QStringLiteral("Imagem não encontrada"));
        // Drops the four characters of ".jpg", so "abc.jpg" is looked up as "abc". The extension
        // test above is case-sensitive.
        const QString guid = file.chopped(4);
        if (const auto it = drawn->constFind(guid); it != drawn->constEnd())
            return *it;
        // Only guids found in state.imagens are drawn and cached; unknown ones get the 404 each
        // time and add nothing to the cache. The content type comes from drawProductImage, not
        // from the name in the path.
        for (const Json &image : state.imagens) {
            if (textOf(image, "guid") == guid) {
                QByteArray type;
                const QByteArray bytes = drawProductImage(image, &type);
                return *drawn->insert(guid, Reply::bytes(bytes, type));
            }
        }
        return Reply::text(404, QStringLiteral("Imagem não encontrada"));
    };
    // Access::Open is what lets this route answer without a token; the other routes registered
    // here do not pass it.
    router.add("GET", QStringLiteral("/Imagens/Produto/{arquivo}"), picture, Access::Open);
}

} // namespace backoffice
