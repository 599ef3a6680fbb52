/*
 * Wraps a request's error map as an exception and derives its texts from it. The readable text
 * tries the message first, then the status, then a fixed sentence.
 */
#include "app/core/utils/error_map.h"

namespace vn {

namespace {

QString valueText(const nlohmann::ordered_json &value)
{
    // Strings go in without quotes and nested objects recurse into textForm. Other values are
    // dumped as JSON, so strings inside an array keep their quotes.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_object()) {
        return ErrorMapError::textForm(value);
    }
    return QString::fromStdString(value.dump());
}

} // namespace

// The base class is initialised before m_map, so textForm reads the map before it is moved from.
ErrorMapError::ErrorMapError(nlohmann::ordered_json map)
    : TechnicalError(textForm(map)), m_map(std::move(map))
{ }

std::optional<int> ErrorMapError::status() const
{
    const auto it = m_map.find("status");
    // A missing, null or non-integer status counts as none.
    if (it == m_map.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int>();
}

std::optional<QString> ErrorMapError::message() const
{
    const auto it = m_map.find("message");
    if (it == m_map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString ErrorMapError::readableText() const
{
    if (const std::optional<QString> text = message(); text && !text->trimmed().isEmpty())
        return *text;
    // A status below 400 falls through to the sentence for no reply.
    if (const std::optional<int> code = status(); code && *code >= 400)
        return QStringLiteral("Erro no servidor (%1)").arg(*code);
    return QStringLiteral("Sem resposta do servidor");
}

QString ErrorMapError::textForm(const nlohmann::ordered_json &map)
{
    // A map with message "Falha" and status 404 becomes "{message: Falha, status: 404}", in the
    // map's own order.
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto &[key, value] : map.items()) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += QString::fromStdString(key) + QStringLiteral(": ") + valueText(value);
    }
    return out + QLatin1Char('}');
}

} // namespace vn
