#pragma once

#include "shared/core/vn_error.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace vn {

// A failed server request as the request layer reports it: an ordered map of "message",
// "debugMessage" and "status" (or only the last two). Its text is the map's text form,
// "{message: …, debugMessage: …, status: …}".
class ErrorMapError : public TechnicalError
{
public:
    explicit ErrorMapError(nlohmann::ordered_json map);

    const nlohmann::ordered_json &map() const { return m_map; }
    // The status the server answered with; none when no reply came (refused, cut, timed out).
    std::optional<int> status() const;
    // The server's "message", when it gave a text.
    std::optional<QString> message() const;
    // What a person is shown for it: the server's message; without one "Erro no servidor (N)" for
    // an error status N, else "Sem resposta do servidor".
    QString readableText() const;
    static QString textForm(const nlohmann::ordered_json &map);

private:
    nlohmann::ordered_json m_map;
};

} // namespace vn
