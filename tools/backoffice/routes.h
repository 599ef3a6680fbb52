#pragma once

#include "backoffice/http.h"
#include "backoffice/state.h"
#include "backoffice/tokens.h"

#include <optional>

// The endpoints, one function per module.
namespace backoffice {

struct AuthSettings
{
    const qint64 *tokenLifetime;
};

void addAuthRoutes(Router &router, State &state, Tokens &tokens, AuthSettings settings);
void addProductRoutes(Router &router, State &state);
void addPersonRoutes(Router &router, State &state);
void addOrderRoutes(Router &router, State &state);
void addTableRoutes(Router &router, State &state);
void addCardRoutes(Router &router, State &state);
void addPaymentRoutes(Router &router, State &state);
void addFiscalRoutes(Router &router, State &state);
void addReportRoutes(Router &router, State &state);
void addTestReplyRoutes(Router &router);

// Identity of a login, for a token; none when the login is refused.
std::optional<Identity> identify(State &state, const QString &usuario, const QString &senha);

// Shared between modules.
// A card order (POST /vendas/venda without a number from CD4, PUT /vendas/venda/{number} with one).
Reply createCard(State &state, const Request &request, std::optional<qint64> reservedNumber);
bool isCardBody(const Json &body);
// An open order of that kind and number ("7" and "007" are the same), newest first; or null.
Json *openOrderByNumber(State &state, qint64 tipoPedido, qint64 number);
// A new open order for a table or card number, as the terminal would create it.
Json &openOrderFor(State &state, qint64 tipoPedido, qint64 number, std::optional<qint64> empresaId,
    std::optional<qint64> vendedorId);
// Moves an item, or part of its quantity, onto another order; the caller recomputes both orders.
void moveItem(State &state, qint64 itemId, qint64 destinationOrderId, Amount quantity,
    const Json &observacao);
// The reply "Orçamento N não encontrado".
Reply orderNotFound(const QString &id);
// The order named by the path's "{id}" and, when bodyKey is given, by that key of the body too,
// after the body was checked against its shape (when one is given); null, with the reply to send
// in failure, when the body does not fit, there is no such order or the ids differ.
Json *pathOrder(State &state, const Request &request, Reply *failure, const char *bodyKey = nullptr,
    const Shape *body = nullptr);
// Copies of the records, as a JSON list.
Json listOf(const std::vector<Json *> &records);

} // namespace backoffice
