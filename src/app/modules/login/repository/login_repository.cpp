/*
 * Carries the login's server requests and turns one server configuration into application state. A
 * configuration passes through two stages: readConfiguration checks the map and returns typed
 * values, then syncConfigurations writes the values as sent to the default store and puts the
 * typed ones into globalNotifier(). getConfigurations looks at the notifier's selectedCompany, so
 * the company has to be chosen before the call for its own map to be picked. Refusals are thrown
 * as errors whose text starts with "ignore-".
 */
#include "app/modules/login/repository/login_repository.h"

#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/data/global_notifier.h"
#include "app/data/image_repository.h"

#include <QCoreApplication>
#include <QDebug>

namespace vn {

namespace {

// The value of a configuration key as the default store keeps it: JSON null, booleans, numbers
// and texts as they are; anything else as its JSON text.
vn::BoxValue storedValue(const vn::Json &config, const char *key)
{
    // A missing key, a map that is not an object and a JSON null all give the same empty value, so
    // a reader of the store cannot tell them apart.
    if (!config.is_object() || !config.contains(key))
        return {};
    const vn::Json &v = config.at(key);
    if (v.is_null())
        return {};
    if (v.is_boolean())
        return v.get<bool>();
    // Integers must be tested before is_number(), which is true for them too; the other way round,
    // 2 would be stored as the double 2.0.
    if (v.is_number_integer())
        return qint64(v.get<qint64>());
    if (v.is_number())
        return v.get<double>();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

// Being [[noreturn]], it lets callers use a checked pointer right after the test, with no else
// branch.
[[noreturn]] void refuse(const QString &text)
{
    throw vn::Error(QStringLiteral("ignore-") + text);
}

// Gives null both for an absent key and for a JSON null, so callers need one test. The pointer
// leads into config and holds only while that map lives unchanged.
const vn::Json *member(const vn::Json &config, const char *key)
{
    if (!config.is_object() || !config.contains(key) || config.at(key).is_null())
        return nullptr;
    return &config.at(key);
}

// There is no default: an absent flag is refused, and so is 1 or the text "true".
bool requiredFlag(const vn::Json &config, const char *key)
{
    const vn::Json *v = member(config, key);
    if (!v || !v->is_boolean())
        refuse(QStringLiteral("Configuração do servidor sem o valor \"%1\" (verdadeiro ou falso)")
                   .arg(QLatin1String(key)));
    return v->get<bool>();
}

// The kind is strict but the content is lenient: the number 3 is refused, the text "3" gives 3,
// and a text that is no integer, such as "abc", gives 2.
int requiredDecimals(const vn::Json &config, const char *key)
{
    const vn::Json *v = member(config, key);
    if (!v || !v->is_string())
        refuse(
            QStringLiteral("Configuração do servidor sem o texto \"%1\"").arg(QLatin1String(key)));
    bool ok = false;
    const int n = QString::fromStdString(v->get<std::string>()).toInt(&ok);
    return ok ? n : 2;
}

} // namespace

QCoro::Task<QList<AccountPair>> LoginRepository::getUserAccount(qint64 employeeId)
{
    const QString path = QStringLiteral("/pessoas/pessoa/") + QString::number(employeeId)
        + QStringLiteral("/contacorrente");
    const VRequestOptions<vn::Json> options;
    const QList<vn::Json> items = co_await EndPoint(path).get(options);
    QList<AccountPair> pairs;
    pairs.reserve(items.size());
    for (const vn::Json &item : items) {
        // An item without "contaCorrente" still yields a pair, its account built from a JSON null,
        // so the result has one pair for each item received.
        const vn::Json account = item.is_object() && item.contains("contaCorrente")
            ? item.at("contaCorrente")
            : vn::Json();
        pairs.append({ PessoaContaCorrente::fromJson(item), ContaCorrente::fromJson(account) });
    }
    co_return pairs;
}

QCoro::Task<QList<Empresa>> LoginRepository::getCompanies()
{
    // The co_await has to stay inside the try, since the request's exception surfaces there. The
    // fallback stands after the block because a catch handler cannot hold a co_await and success
    // has already returned; an empty list from the server is returned as it is.
    try {
        static const VRequestOptions<Empresa> options { .fromJson = &Empresa::fromJson };
        co_return co_await EndPoint(QStringLiteral("/sistema/empresa")).get<Empresa>(options);
    } catch (...) { }
    co_return QList<Empresa> { Empresa { .id = 1,
        .nomeFantasia = QStringLiteral("Padrão"),
        .razaoSocial = QStringLiteral("Padrão") } };
}

QCoro::Task<std::optional<QString>> LoginRepository::getAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    co_return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
}

QCoro::Task<std::optional<vn::Json>> LoginRepository::getConfigurations()
{
    const VRequestOptions<vn::Json> options;
    const QList<vn::Json> configs
        = co_await EndPoint(QStringLiteral("/sistema/configuracao")).get(options);
    if (configs.isEmpty())
        co_return std::nullopt;
    // With company 3 selected and maps for 1 and 3, the second map is returned; with company 9, or
    // none selected, the loop finds nothing and the first map is used. The integer test keeps
    // get<qint64>() away from values of another kind.
    const std::optional<Empresa> &company = globalNotifier().selectedCompany;
    if (company && company->id) {
        for (const vn::Json &config : configs) {
            if (config.is_object() && config.contains("empresaId")
                && config.at("empresaId").is_number_integer()
                && config.at("empresaId").get<qint64>() == *company->id)
                co_return config;
        }
    }
    co_return configs.first();
}

ServerConfiguration LoginRepository::readConfiguration(const vn::Json &config)
{
    // An absent or null flag counts as order control being off; a value of another kind gets its
    // own message. This check comes first, so a server without order control gets that answer
    // whatever else is missing.
    const vn::Json *control = member(config, "habilitarControlePedido");
    if (control && !control->is_boolean())
        refuse(QStringLiteral("Configuração do servidor sem o valor \"habilitarControlePedido\" "
                              "(verdadeiro ou falso)"));
    if (!control || !control->get<bool>())
        refuse(QStringLiteral("Controle de Pedidos não habilitado"));

    ServerConfiguration read;
    read.raw = config;
    // fastCash depends on no flag. With tables and tickets on and cards off, the list is fastCash,
    // table, ticket.
    read.modules.append(Modules::fastCash);
    if (requiredFlag(config, "vendaHabilitarMesa"))
        read.modules.append(Modules::table);
    if (requiredFlag(config, "vendaHabilitarComanda"))
        read.modules.append(Modules::card);
    if (requiredFlag(config, "vendaHabilitarFicha"))
        read.modules.append(Modules::ticket);
    // Optional, unlike the flags: absent or null keeps the struct's 500. The conversion to int
    // drops the fraction, so 750.9 gives 750.
    if (const vn::Json *wait = member(config, "tempoEsperaPesquisaProduto")) {
        if (!wait->is_number())
            refuse(QStringLiteral(
                "Configuração do servidor com \"tempoEsperaPesquisaProduto\" que não é número"));
        read.tempoEsperaPesquisaProduto = int(wait->get<double>());
    }
    read.casasDecimaisValor = requiredDecimals(config, "casasDecimaisValor");
    read.casasDecimaisQuantidade = requiredDecimals(config, "casasDecimaisQuantidade");
    const vn::Json *customer = member(config, "clientePadrao");
    if (!customer || !customer->is_object())
        refuse(QStringLiteral("Configuração do servidor sem \"clientePadrao\""));
    return read;
}

// The map is taken by value because the coroutine suspends at each write, and customer refers into
// it until the second one.
QCoro::Task<void> LoginRepository::syncConfigurations(vn::Json config)
{
    // This has to precede the first write, and it also guarantees that "clientePadrao" is present
    // and an object for the at() below.
    const ServerConfiguration read = readConfiguration(config);
    const vn::Json &customer = config.at("clientePadrao");
    co_await Memory1::write(Keys::clientePadraoId, storedValue(customer, "id"));
    co_await Memory1::write(Keys::clientePadraoRazaoSocial, storedValue(customer, "razaoSocial"));
    const std::pair<Keys, const char *> copied[] = {
        { Keys::habilitarControlePedido, "habilitarControlePedido" },
        { Keys::vendaHabilitarMesa, "vendaHabilitarMesa" },
        { Keys::vendaHabilitarComanda, "vendaHabilitarComanda" },
        { Keys::vendaHabilitarFicha, "vendaHabilitarFicha" },
        { Keys::impressoraMargemDireita, "mobileMargemDireita" },
        { Keys::impressoraMargemEsquerda, "mobileMargemEsquerda" },
        { Keys::habilitarEmissaoNFCe, "habilitarEmissaoNFCe" },
        { Keys::exigirEmissaoNFCe, "exigirEmissaoNFCe" },
    };
    for (const auto &[key, name] : copied)
        co_await Memory1::write(key, storedValue(config, name));

    GlobalNotifier &notifier = globalNotifier();
    notifier.modules = read.modules;

    // The store gets the text as sent while the notifier gets the parsed number: for "abc" the
    // store keeps "abc" and the notifier gets 2.
    co_await Memory1::write(Keys::casasDecimaisValor, storedValue(config, "casasDecimaisValor"));
    co_await Memory1::write(
        Keys::casasDecimaisQuantidade, storedValue(config, "casasDecimaisQuantidade"));
    co_await Memory1::write(
        Keys::tempoEsperaPesquisaProduto, storedValue(config, "tempoEsperaPesquisaProduto"));
    notifier.tempoEsperaPesquisaProduto = read.tempoEsperaPesquisaProduto;
    notifier.casasDecimaisValor = read.casasDecimaisValor;
    notifier.casasDecimaisQuantidade = read.casasDecimaisQuantidade;

    co_await Memory1::write(
        Keys::tipoControlePedidoPadrao, storedValue(config, "tipoControlePedido"));
    co_await Memory1::write(Keys::pedidoTaxaServico, storedValue(config, "pedidoTaxaServico"));

    // The route comes from the store, not from the configuration; an absent one is judged as an
    // empty text.
    const vn::BoxValue route = co_await Memory1::read(Keys::imageRoute);
    notifier.updateIsLocalImages(isLocalImageRoute(route.as<QString>().value_or(QString())));
}

} // namespace vn
