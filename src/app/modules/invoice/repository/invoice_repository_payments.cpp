// The order service's payments, billing, discount and surcharge, and fiscal notes.
#include "app/modules/invoice/repository/invoice_repository.h"

#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/error_map.h"
#include "app/data/report_repository.h"
#include "shared/store/box_json.h"

#include <QDate>
#include <QDebug>
#include <QSet>

namespace vn {

namespace {

// An order without an id reaches this as 0 from the callers that use value_or(0), so the request
// then names order 0 instead of stopping here.
QString orderPath(qint64 orderId)
{
    return QStringLiteral("/vendas/venda/") + QString::number(orderId);
}

// Only the note's id goes into the path, so a changed copy of the note still addresses the same
// server record. A note without an id addresses note 0.
QString notePath(const NotaFiscal &note)
{
    return QStringLiteral("/fiscal/notafiscal/") + QString::number(note.id.value_or(0));
}

// A stored setting as it goes into a body (null when unset).
QCoro::Task<vn::Json> storedJson(Keys key)
{
    co_return vn::boxValueToJson(co_await Memory1::read(key));
}

// The integer a text spells ("000123" is 123), none when it spells none.
std::optional<qint64> integerOf(const QString &text)
{
    // Spaces around the number are dropped first. Empty text, text with other characters such as
    // "12a", and a value too large for 64 bits all clear `ok` and give none, so each caller picks
    // its own fallback.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A reply value that must be an object.
const vn::Json &objectOf(const vn::Json &value, const char *what)
{
    // Returns the same reference it was given, so the checked value must outlive its use. The
    // callers pass elements of a reply list or locals held in their own coroutine frame.
    if (!value.is_object())
        throw vn::Error(QStringLiteral("type '") + vn::detail::payloadKindName(value)
            + QStringLiteral("' is not a subtype of type 'Map<String, dynamic>' in ")
            + QLatin1StringView(what));
    return value;
}

// A failed fiscal request: the server's message as a "show-" text; other failures unchanged.
template<typename T> QCoro::Task<T> withServerMessage(QCoro::Task<T> request)
{
    try {
        // The await has to stay inside the try: a QCoro task keeps its exception and rethrows it
        // when awaited, so returning the task itself would let the failure pass this handler.
        co_return co_await std::move(request);
    } catch (const ErrorMapError &failure) {
        // A message that is absent or not a string falls back to the error's own text, so the
        // thrown text has something after "show-" to draw on in either case.
        const auto message = failure.map().find("message");
        throw vn::Error(QStringLiteral("show-")
            + (message != failure.map().end() && message->is_string()
                    ? QString::fromStdString(message->get<std::string>())
                    : failure.text()));
    }
}

// Does the work of generateNfce, which awaits it through withServerMessage. The "show-" error for
// an empty reply is a plain vn::Error and not the error map, so it goes through that wrapper as it
// stands.
QCoro::Task<std::pair<NotaFiscal, vn::Json>> requestNfce(Orcamento order)
{
    vn::Json body = vn::Json::object();
    body["orcamentoId"] = order.id.value_or(0);
    body["modelo"] = 2;
    body["operacaoPresencial"] = true;
    const VRequestOptions<vn::Json> options { .body = std::move(body), .ignoreResponse = false };
    const QList<vn::Json> reply
        = co_await EndPoint(orderPath(order.id.value_or(0)) + QStringLiteral("/gerarNFe"))
              .post(options);
    if (reply.isEmpty())
        throw vn::Error(
            QStringLiteral("show-Não foi possível gerar a nota fiscal [generateNfce empty]"));
    // `first` refers into `reply`, which lives in the coroutine frame until the return. A missing
    // "notaFiscal" becomes null below and is then refused by objectOf, while a missing "registro"
    // is handed on as null.
    const vn::Json &first = objectOf(reply.first(), "generateNfce");
    const vn::Json note = first.value("notaFiscal", vn::Json());
    co_return std::pair { NotaFiscal::fromJson(objectOf(note, "generateNfce")),
        first.value("registro", vn::Json()) };
}

// Does the work of authorizeNfce. The post can succeed and still carry a rejection in its body, so
// the reply is searched for an error before it is searched for a note.
QCoro::Task<std::optional<NotaFiscal>> requestAuthorization(NotaFiscal note)
{
    const VRequestOptions<vn::Json> options { .ignoreResponse = false };
    const QList<vn::Json> reply
        = co_await EndPoint(notePath(note) + QStringLiteral("/autorizar")).post(options);
    // An empty reply is treated as an empty object: it holds no error and no note, so it ends in
    // the second read of the order's note below.
    const vn::Json first = reply.isEmpty() ? vn::Json::object() : reply.first();
    // The contains test must come first, because operator[] on a const JSON object may not be used
    // with an absent key. An "error" that is present but null counts as success.
    if (first.is_object() && first.contains("error") && !first["error"].is_null()) {
        const vn::Json &error = first["error"];
        throw vn::Error(QStringLiteral("show-")
            + (error.is_string() ? QString::fromStdString(error.get<std::string>())
                                 : QString::fromStdString(error.dump())));
    }
    qDebug().noquote() << QStringLiteral("[authorizeNfce]>> ")
            + QString::number(note.id.value_or(0)) + QStringLiteral(" authorized");
    vn::Json authorized;
    if (first.is_object()) {
        // "notaFiscal" wins over "data". When both are absent or null, `authorized` stays null,
        // which selects the fallback.
        if (first.contains("notaFiscal") && !first["notaFiscal"].is_null())
            authorized = first["notaFiscal"];
        else if (first.contains("data") && !first["data"].is_null())
            authorized = first["data"];
    }
    if (authorized.is_null())
        co_return co_await InvoiceRepository::getNoteByInvoice(note.orcamentoId.value_or(0));
    objectOf(authorized, "authorizeNfce");
    // A numero sent as text is turned into an integer before parsing, "000123" into 123. Text that
    // spells no integer is left as it came, unlike in getNoteByInvoice, which puts 0 there.
    if (authorized.contains("numero") && authorized["numero"].is_string()) {
        if (const auto n
            = integerOf(QString::fromStdString(authorized["numero"].get<std::string>())))
            authorized["numero"] = *n;
    }
    co_return NotaFiscal::fromJson(authorized);
}

// The order's note that is not cancelled, or a new one.
QCoro::Task<NotaFiscal> noteOrNew(Orcamento order)
{
    if (std::optional<NotaFiscal> note
        = co_await InvoiceRepository::getNoteByInvoice(order.id.value_or(0))) {
        qDebug().noquote() << QStringLiteral("[generateNfceReport]>>already generated invoice");
        co_return *note;
    }
    // Only the note is kept; the `registro` map that comes with it is dropped.
    co_return (co_await InvoiceRepository::generateNfce(order)).first;
}

// Shared by updateDiscount and updateIncrease: the body is the same for both, and only the path
// tells the server which one is meant. The strings are taken by value so that the coroutine owns
// them across its awaits.
QCoro::Task<void> postAdjustment(QString path, QString amount)
{
    vn::Json body = vn::Json::object();
    body["empresaId"] = co_await storedJson(Keys::companyId);
    body["funcionarioId"] = co_await storedJson(Keys::employeeId);
    // The amount is sent as the text given, with no parsing or range check here.
    body["descontoAcrescimo"] = amount.toStdString();
    const VRequestOptions<vn::Json> options { .body = std::move(body) };
    co_await EndPoint(path).post(options);
}

} // namespace

QCoro::Task<void> InvoiceRepository::addPayment(qint64 orderId, Titulo title, Decimal value)
{
    vn::Json body = vn::Json::object();
    // The date comes from this machine's local clock, in the form yyyy-MM-dd.
    body["vencimento"] = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // The paid and the informed value are the same amount, so no change due is expressed in this
    // body.
    body["valorPago"] = value.toJson();
    body["valorInformado"] = value.toJson();
    // A title without an id is sent as an explicit null; the key is still present.
    body["tituloId"] = title.id ? vn::Json(*title.id) : vn::Json();
    body["funcionarioId"] = co_await storedJson(Keys::employeeId);
    body["orcamentoId"] = orderId;
    body["planoPagamentoId"] = 1;
    const VRequestOptions<vn::Json> options { .body = std::move(body), .ignoreResponse = false };
    co_await EndPoint(orderPath(orderId) + QStringLiteral("/pagamento")).post(options);
}

QCoro::Task<QList<OrcamentoPag>> InvoiceRepository::getInvoicePayments(Orcamento order)
{
    const VRequestOptions<OrcamentoPag> options { .fromJson = &OrcamentoPag::fromJson };
    co_return co_await EndPoint(orderPath(order.id.value_or(0)) + QStringLiteral("/pagamento"))
        .get<OrcamentoPag>(options);
}

QCoro::Task<void> InvoiceRepository::removePayment(OrcamentoPag payment)
{
    co_await EndPoint(orderPath(payment.orcamentoId.value_or(0)) + QStringLiteral("/pagamento/")
        + QString::number(payment.id.value_or(0)))
        .delete_();
}

QCoro::Task<void> InvoiceRepository::finishInvoice(qint64 orderId)
{
    vn::Json body = vn::Json::object();
    body["orcamentoId"] = orderId;
    body["faturadorId"] = co_await storedJson(Keys::employeeId);
    body["empresaId"] = co_await storedJson(Keys::companyId);
    const VRequestOptions<vn::Json> options { .body = std::move(body), .ignoreResponse = false };
    const QList<vn::Json> reply
        = co_await EndPoint(orderPath(orderId) + QStringLiteral("/faturar")).post(options);
    // The billed order's id and state only: the reply carries the customer's name.
    const vn::Json first = reply.isEmpty() ? vn::Json() : reply.first();
    // The reply serves this log line only. Success means that the post did not throw, and an empty
    // reply is logged as null.
    qDebug().noquote() << QStringLiteral("[]>>")
            + (first.is_object()
                    ? QStringLiteral("id %1 situacao %2")
                          .arg(QString::fromStdString(first.value("id", vn::Json()).dump()),
                              QString::fromStdString(first.value("situacao", vn::Json()).dump()))
                    : QString::fromStdString(first.dump()));
}

QCoro::Task<void> InvoiceRepository::updateDiscount(qint64 orderId, QString amount)
{
    co_await postAdjustment(orderPath(orderId) + QStringLiteral("/atualizarDesconto"), amount);
}

QCoro::Task<void> InvoiceRepository::updateIncrease(qint64 orderId, QString amount)
{
    co_await postAdjustment(orderPath(orderId) + QStringLiteral("/atualizarAcrescimo"), amount);
}

QCoro::Task<void> InvoiceRepository::cancelInvoice(qint64 orderId)
{
    const VRequestOptions<vn::Json> options;
    co_await EndPoint(orderPath(orderId) + QStringLiteral("/cancelar")).post(options);
}

QCoro::Task<void> InvoiceRepository::deleteInvoice(qint64 orderId)
{
    // Orders whose removal got no reply: the server may have removed them all the same, and then
    // answers the removal done again 404.
    static QSet<qint64> unanswered;
    // Example with order 42: the first removal gets no reply, so 42 is remembered and the failure
    // still reaches the caller. When the caller tries again and the server answers 404, the order
    // is taken as removed and the call succeeds.
    try {
        co_await EndPoint(QStringLiteral("/v2/vendas/venda/") + QString::number(orderId)).delete_();
    } catch (const ErrorMapError &error) {
        // No status means that no reply arrived. The id must be stored before the test below,
        // which rethrows this same failure.
        if (!error.status())
            unanswered.insert(orderId);
        // A 404 is accepted only for an id remembered from an earlier call. For any other order it
        // stays an error, as does every other status.
        if (error.status() != 404 || !unanswered.contains(orderId))
            throw;
        qDebug().noquote() << QStringLiteral("[deleteInvoice]>> order ") + QString::number(orderId)
                + QStringLiteral(" was removed before its reply was lost");
    }
    // Reached after a normal removal or an accepted 404. Forgetting the id makes a later 404 for
    // it an error again.
    unanswered.remove(orderId);
}

QCoro::Task<std::optional<NotaFiscal>> InvoiceRepository::getNoteByInvoice(qint64 orderId)
{
    const QList<vn::Json> reply = co_await EndPoint(
        QStringLiteral("/fiscal/notafiscal?OrcamentoId=") + QString::number(orderId))
                                      .get();
    // The first note that is not skipped wins, in reply order; later ones are not looked at.
    for (const vn::Json &element : reply) {
        const vn::Json &map = objectOf(element, "getNoteByInvoice");
        const auto situacao = map.find("situacao");
        // Compared as a double so that 5 and 5.0 both match. A note whose situacao is missing or
        // not a number is not skipped.
        if (situacao != map.end() && situacao->is_number() && situacao->get<double>() == 5)
            continue;
        vn::Json note = map;
        // A missing numero reads as empty text. Text and null are accepted, while a value already
        // numeric is refused with the type error below.
        const vn::Json numero = note.value("numero", vn::Json(""));
        if (!numero.is_string() && !numero.is_null())
            throw vn::Error(QStringLiteral("type '") + vn::detail::payloadKindName(numero)
                + QStringLiteral("' is not a subtype of type 'String' in getNoteByInvoice"));
        // "000123" becomes 123; null, empty text and text that spells no integer become 0.
        note["numero"] = integerOf(
            numero.is_string() ? QString::fromStdString(numero.get<std::string>()) : QString())
                             .value_or(0);
        co_return NotaFiscal::fromJson(note);
    }
    co_return std::nullopt;
}

QCoro::Task<std::pair<NotaFiscal, vn::Json>> InvoiceRepository::generateNfce(Orcamento order)
{
    // The task starts running here, outside the wrapper's try, but its failure is stored in it and
    // surfaces only at the wrapper's await, where it is translated.
    QCoro::Task<std::pair<NotaFiscal, vn::Json>> request = requestNfce(std::move(order));
    co_return co_await withServerMessage(std::move(request));
}

QCoro::Task<std::optional<vn::Json>> InvoiceRepository::getNfceSerie()
{
    const QList<vn::Json> reply
        = co_await EndPoint(QStringLiteral("/fiscal/seriefiscal?Modelo=2&Padrao=true")).get();
    if (reply.isEmpty())
        co_return std::nullopt;
    co_return objectOf(reply.first(), "getNfceSerie");
}

QCoro::Task<void> InvoiceRepository::updateNfceData(NotaFiscal note, Pessoa customer)
{
    // A note that already has a series keeps it. Without a default series on the server the note
    // goes on with none.
    if (!note.dFeSerieId) {
        if (const std::optional<vn::Json> serie = co_await getNfceSerie()) {
            const vn::Json id = serie->value("id", vn::Json());
            const vn::Json number = serie->value("serieNFe", vn::Json());
            NotaFiscal::Changes series;
            // Only an integer id is taken over. The series number may arrive as text or as a
            // number, and a number such as 1 is stored as "1".
            if (id.is_number_integer())
                series.dFeSerieId = id.get<qint64>();
            if (number.is_string())
                series.serieNFe = QString::fromStdString(number.get<std::string>());
            else if (number.is_number())
                series.serieNFe = QString::fromStdString(number.dump());
            note = note.copyWith(series);
        }
    }
    const std::optional<qint64> company = (co_await Memory1::read(Keys::companyId)).as<qint64>();
    // "ISENTO" stands in only when ieRg is none. An ieRg that is present but empty is kept here
    // and sent as null after the loop below.
    note = note.copyWith({
        .empresaId = company,
        .tipoImpressao = 5,
        .destinatarioId = customer.id,
        .destinatarioNome = customer.razaoSocial,
        .destinatarioCNPJCPF = customer.cnpjCpf,
        .destinatarioIE = customer.ieRg.value_or(QStringLiteral("ISENTO")),
        .destinatarioLogradouro = customer.logradouro,
        .destinatarioNumero = customer.numero,
        .destinatarioBairro = customer.bairro,
        .destinatarioUF = customer.uf,
        .destinatarioCidadeId = customer.cidadeId,
        .destinatarioTelefone = customer.telefone,
        .destinatarioNaoContribuinte = customer.naoContribuinteIcms,
    });
    vn::Json body = note.toJson();
    // `value` refers into the body, so the assignment changes it in place. Only top-level fields
    // are visited; empty texts inside nested objects stay.
    for (auto &[key, value] : body.items()) {
        if (value.is_string() && value.get<std::string>().empty())
            value = nullptr;
    }
    // A numero holding the four-letter text "null" is sent as a real null.
    if (body.contains("numero") && body["numero"] == vn::Json("null"))
        body["numero"] = nullptr;
    // The body holds the recipient's name, document and address: only the note is named here.
    qDebug().noquote() << QStringLiteral("[updateNfceData]>> note ")
            + QString::number(note.id.value_or(0));
    const VRequestOptions<vn::Json> options { .body = std::move(body), .ignoreResponse = false };
    co_await EndPoint(notePath(note)).put(options);
}

QCoro::Task<std::optional<NotaFiscal>> InvoiceRepository::authorizeNfce(NotaFiscal note)
{
    QCoro::Task<std::optional<NotaFiscal>> request = requestAuthorization(std::move(note));
    co_return co_await withServerMessage(std::move(request));
}

QCoro::Task<std::pair<QByteArray, NotaFiscal>> InvoiceRepository::printNfce(NotaFiscal note)
{
    vn::Json body = vn::Json::object();
    body["empresaId"] = co_await storedJson(Keys::companyId);
    body["tipoGeracaoRelatorio"] = 1;
    // Each inner pair starts with a string, so the JSON library builds an object from this list
    // and not an array of arrays.
    body["configuracao"] = vn::Json { { "id", 1 }, { "tipoGeracaoRelatorio", 1 } };
    body["impressoraMargemDireita"] = co_await printMargin(Keys::impressoraMargemDireita);
    body["impressoraMargemEsquerda"] = co_await printMargin(Keys::impressoraMargemEsquerda);
    body["impressoraMargemTopo"] = co_await printMargin(Keys::impressoraMargemTopo);
    const VRequestOptions<vn::Json> options { .body = std::move(body), .ignoreResponse = false };
    const QList<vn::Json> reply
        = co_await EndPoint(notePath(note) + QStringLiteral("/imprimirNFeNFCe")).post(options);
    // Must precede reply.first(), which requires a list that is not empty.
    if (reply.isEmpty())
        throw vn::Error(QStringLiteral("FormatError: the reply carries no document"));
    // The note comes back as the caller passed it; it is not read again after printing.
    co_return std::pair { ReportRepository::documentOf(reply.first()), std::move(note) };
}

QCoro::Task<void> InvoiceRepository::generateAuthNfce(
    Orcamento order, std::optional<Pessoa> customer)
{
    const NotaFiscal note = co_await noteOrNew(order);
    // Read once, before any write, and used for both steps. With any other state the note is
    // neither changed nor authorised, and the call ends without error.
    const bool open = note.situacao == 1;
    // The recipient must be on the server before authorisation. Without a customer document this
    // step is skipped, and an open note is still authorised with the recipient it has.
    if (customer && customer->cnpjCpf && !customer->cnpjCpf->isEmpty() && open)
        co_await updateNfceData(note, *customer);
    // The local note does not hold the recipient just written, which does no harm: authorisation
    // sends no body and uses only the note's id and order id.
    if (open)
        co_await authorizeNfce(note);
}

QCoro::Task<std::pair<QByteArray, NotaFiscal>> InvoiceRepository::generateNfceReport(
    Orcamento order)
{
    // Unlike generateAuthNfce, this does not authorise: the note is printed in whatever state it
    // is found or generated.
    const NotaFiscal note = co_await noteOrNew(std::move(order));
    co_return co_await printNfce(note);
}

} // namespace vn
