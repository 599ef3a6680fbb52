// Test hooks over HTTP, for a terminal driven from outside the test process.
//
// Control (never recorded, never needs a token, never overridden):
//   GET    /__test/requests    {"data": [{"method","path","query","headers","body","status"}]}
//   DELETE /__test/requests    forget them
//   POST   /__test/overrides   {"method"?, "path", "status"?, "body"? (JSON, or a text for a plain
//                               reply), "times"?, "close"? (drop the connection), "hold"? (take
//                               the request and never answer it), "cut"? (a 200 reply cut in
//                               the middle)}
//   DELETE /__test/overrides   forget them
//   POST   /__test/delays      {"method"?, "path", "milliseconds", "times"?}: hold the answers back
//   DELETE /__test/delays      forget them
//   POST   /__test/reset       back to seed data
//   POST   /__test/settings    {"tokenLifetime"?, "tokenRequired"?, "fiscalMode"? ("autorizar",
//                               "contingencia", "rejeitar", "recusar" (no error, situacao stays
//                               1), "processando" (situacao 4)), "authorizeReplyKey"?
//                               ("notaFiscal", "data", ""), "closingReport"? (false: table and
//                               card closes lock the order, then fail for want of the closing
//                               report)}
//   GET    /__test/state       {"data": every collection}
//   POST   /__test/faults      {"serverErrors"?, "cutReplies"?, "slowReplies"? (shares of the
//                               requests, 0 to 1), "slowMilliseconds"?, "seed"?, "spared"? (path
//                               prefixes)}: faults from now on; {} switches them off
//   GET    /__test/faults      {"data": {"serverErrors", "cutReplies", "slowReplies", "refusals"}}
//   POST   /__test/refuse      {"milliseconds"}: the port closed for that long
// Generic replies, served like any endpoint (recorded, token checked) for any method:
//   /__test/reply/object, list, empty, null (data null), nodata (no "data"), array (bare list),
//   text (plain 200), echo (data = the request body), status/{code} (2xx with data, 204 empty,
//   4xx {"Error"}, 5xx plain text)
#include "backoffice/routes.h"
#include "backoffice/server.h"

namespace backoffice {

namespace {

Json sampleObject(qint64 id)
{
    Json o = Json::object();
    o["id"] = id;
    o["descricao"] = "objeto de teste " + std::to_string(id);
    o["valor"] = 12.5;
    o["ativo"] = true;
    return o;
}

Json recordedToJson(const RecordedRequest &r)
{
    Json headers = Json::object();
    for (const auto &[key, value] : r.headers)
        headers[key.toStdString()] = value.toStdString();
    Json out = Json::object();
    out["method"] = r.method.toStdString();
    out["path"] = r.path.toStdString();
    out["query"] = r.query.toStdString();
    out["headers"] = headers;
    out["body"] = r.body.toStdString();
    out["status"] = r.status;
    return out;
}

Reply replyWithStatus(int code)
{
    if (code == 204)
        return Reply::noContent();
    if (code >= 200 && code < 300) {
        Reply r = Reply::data(sampleObject(1));
        r.status = code;
        return r;
    }
    if (code >= 500)
        return Reply::text(code, QStringLiteral("Erro interno do servidor"));
    return Reply::error(code, QStringLiteral("Erro de teste %1").arg(code));
}

} // namespace

void addTestReplyRoutes(Router &router)
{
    for (const char *method : { "GET", "POST", "PUT", "DELETE" }) {
        router.add(method, QStringLiteral("/__test/reply/object"),
            [](const Request &) { return Reply::data(sampleObject(1)); });
        router.add(method, QStringLiteral("/__test/reply/list"), [](const Request &) {
            return Reply::data(Json::array({ sampleObject(1), sampleObject(2) }));
        });
        router.add(method, QStringLiteral("/__test/reply/empty"),
            [](const Request &) { return Reply::data(Json::array()); });
        router.add(method, QStringLiteral("/__test/reply/null"),
            [](const Request &) { return Reply::data(Json()); });
        router.add(method, QStringLiteral("/__test/reply/nodata"), [](const Request &) {
            return Reply::json(Json { { "resultado", "sem data" } });
        });
        router.add(method, QStringLiteral("/__test/reply/array"), [](const Request &) {
            return Reply::json(Json::array({ sampleObject(1), sampleObject(2) }));
        });
        router.add(method, QStringLiteral("/__test/reply/text"),
            [](const Request &) { return Reply::text(200, QStringLiteral("texto simples")); });
        router.add(method, QStringLiteral("/__test/reply/echo"),
            [](const Request &r) { return Reply::data(r.json.is_discarded() ? Json() : r.json); });
        router.add(method, QStringLiteral("/__test/reply/status/{code}"), [](const Request &r) {
            const auto code = r.idParam(QStringLiteral("code"));
            if (!code || *code < 200 || *code > 599)
                return Reply::error(400, QStringLiteral("Status inválido"));
            return replyWithStatus(int(*code));
        });
    }
}

Reply Server::control(const Request &r)
{
    const QString what = r.path.mid(QStringLiteral("/__test/").size());
    if (what == u"requests" && r.method == u"GET") {
        Json list = Json::array();
        for (const RecordedRequest &recorded : std::as_const(m_requests))
            list.push_back(recordedToJson(recorded));
        return Reply::data(list);
    }
    if (what == u"requests" && r.method == u"DELETE") {
        clearRequests();
        return Reply::noContent();
    }
    if (what == u"overrides" && r.method == u"POST") {
        static const Shape shape
            = Shape::body("method:t* path:t! status:i* body:o* times:i* close:b* hold:b* cut:b*");
        if (auto bad = badBody(r, shape))
            return *bad;
        const QString method = textOf(r.json, "method");
        const QString path = textOf(r.json, "path");
        const int times = int(intOf(r.json, "times", -1));
        const int status = int(intOf(r.json, "status", 200));
        const Json body = r.json.value("body", Json());
        if (boolOf(r.json, "hold"))
            override(Override::hold(method, path, times));
        else if (boolOf(r.json, "cut"))
            override(Override::cut(method, path, times));
        else if (boolOf(r.json, "close"))
            override(Override::drop(method, path, times));
        else if (body.is_string())
            override(Override::text(
                method, path, status, QString::fromStdString(body.get<std::string>()), times));
        else if (body.is_null() && status == 204)
            override({ method, path, times, Reply::noContent() });
        else
            override(Override::json(method, path, status, body, times));
        return Reply::noContent();
    }
    if (what == u"overrides" && r.method == u"DELETE") {
        clearOverrides();
        return Reply::noContent();
    }
    if (what == u"delays" && r.method == u"POST") {
        static const Shape shape = Shape::body("method:t* path:t! milliseconds:i! times:i*");
        if (auto bad = badBody(r, shape))
            return *bad;
        delay({ textOf(r.json, "method"), textOf(r.json, "path"),
            int(intOf(r.json, "milliseconds")), int(intOf(r.json, "times", -1)) });
        return Reply::noContent();
    }
    if (what == u"delays" && r.method == u"DELETE") {
        clearDelays();
        return Reply::noContent();
    }
    if (what == u"reset" && r.method == u"POST") {
        reset();
        return Reply::noContent();
    }
    if (what == u"settings" && r.method == u"POST") {
        static const Shape shape = Shape::body("tokenLifetime:i* tokenRequired:b* fiscalMode:t* "
                                               "authorizeReplyKey:t* closingReport:b*");
        if (auto bad = badBody(r, shape))
            return *bad;
        if (r.json.contains("tokenLifetime"))
            setTokenLifetime(intOf(r.json, "tokenLifetime"));
        if (r.json.contains("tokenRequired"))
            setTokenRequired(boolOf(r.json, "tokenRequired"));
        if (r.json.contains("fiscalMode")) {
            const QString mode = textOf(r.json, "fiscalMode");
            if (mode == u"autorizar")
                setFiscalMode(FiscalMode::Authorize);
            else if (mode == u"contingencia")
                setFiscalMode(FiscalMode::Contingency);
            else if (mode == u"rejeitar")
                setFiscalMode(FiscalMode::Reject);
            else if (mode == u"recusar")
                setFiscalMode(FiscalMode::RejectQuietly);
            else if (mode == u"processando")
                setFiscalMode(FiscalMode::Processing);
            else
                return Reply::error(400, QStringLiteral("fiscalMode desconhecido: %1").arg(mode));
        }
        if (r.json.contains("authorizeReplyKey"))
            m_state.authorizeReplyKey = textOf(r.json, "authorizeReplyKey").toStdString();
        if (r.json.contains("closingReport"))
            m_state.closingReportConfigured = boolOf(r.json, "closingReport");
        return Reply::noContent();
    }
    if (what == u"faults" && r.method == u"POST") {
        static const Shape shape = Shape::body("serverErrors:r* cutReplies:r* slowReplies:r* "
                                               "slowMilliseconds:i* seed:i* spared:a*");
        if (auto bad = badBody(r, shape))
            return *bad;
        Faults faults;
        faults.serverErrors = r.json.value("serverErrors", 0.0);
        faults.cutReplies = r.json.value("cutReplies", 0.0);
        faults.slowReplies = r.json.value("slowReplies", 0.0);
        faults.slowMilliseconds = int(intOf(r.json, "slowMilliseconds", 3000));
        faults.seed = quint32(intOf(r.json, "seed", 1));
        for (const Json &prefix : r.json.value("spared", Json::array())) {
            if (prefix.is_string())
                faults.spared.append(QString::fromStdString(prefix.get<std::string>()));
        }
        setFaults(faults);
        return Reply::noContent();
    }
    if (what == u"faults" && r.method == u"GET") {
        Json counts = Json::object();
        counts["serverErrors"] = m_faultCounts.serverErrors;
        counts["cutReplies"] = m_faultCounts.cutReplies;
        counts["slowReplies"] = m_faultCounts.slowReplies;
        counts["refusals"] = m_faultCounts.refusals;
        return Reply::data(counts);
    }
    if (what == u"refuse" && r.method == u"POST") {
        static const Shape shape = Shape::body("milliseconds:i!");
        if (auto bad = badBody(r, shape))
            return *bad;
        refuseFor(int(intOf(r.json, "milliseconds")));
        return Reply::noContent();
    }
    if (what == u"state" && r.method == u"GET") {
        Json all = Json::object();
        all["empresas"] = m_state.empresas;
        Json pessoas = Json::array();
        for (const Json &p : m_state.pessoas)
            pessoas.push_back(State::publicPessoa(p));
        all["pessoas"] = pessoas;
        all["movimentos"] = m_state.movimentos;
        all["produtos"] = m_state.produtos;
        all["orcamentos"] = m_state.orcamentos;
        all["itens"] = m_state.itens;
        all["itensAdicionais"] = m_state.itensAdicionais;
        all["pagamentos"] = m_state.pagamentos;
        all["notasFiscais"] = m_state.notasFiscais;
        return Reply::data(all);
    }
    return Reply::error(
        404, QStringLiteral("Gancho de teste desconhecido: %1 %2").arg(r.method, r.path));
}

} // namespace backoffice
