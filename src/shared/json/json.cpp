#include "shared/json/json.h"

namespace vn {

JsonParseError::JsonParseError(std::size_t byteOffset)
    : Error(QStringLiteral("JSON inválido na posição %1").arg(byteOffset))
{ }

JsonParseError::JsonParseError(QString text) : Error(std::move(text)) { }

static QString typeErrorText(
    const QString &record, const QString &location, const QString &expected, const QString &found)
{
    const QString where = location.isEmpty() ? record : record + u'.' + location;
    return QStringLiteral("Tipo inválido em %1: esperado %2, recebido %3")
        .arg(where, expected, found);
}

JsonTypeError::JsonTypeError(QString record, QString location, QString expected, QString found)
    : Error(typeErrorText(record, location, expected, found)),
      m_record(std::move(record)),
      m_location(std::move(location)),
      m_expected(std::move(expected)),
      m_found(std::move(found))
{ }

JsonTypeError JsonTypeError::nestedIn(QString record, QString location) const
{
    // "itens" + "[1].valorIcms" -> "itens[1].valorIcms"; "[1]" + "valorIcms" -> "[1].valorIcms"
    if (!m_location.isEmpty())
        location += (m_location.startsWith(u'[') ? QString() : QStringLiteral(".")) + m_location;
    return JsonTypeError(std::move(record), std::move(location), m_expected, m_found);
}

namespace json {

Json parse(QByteArrayView text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error &e) {
        throw JsonParseError(e.byte);
    } catch (const Json::out_of_range &) {
        throw JsonParseError(QStringLiteral("JSON inválido: número fora do intervalo"));
    }
}

QByteArray dump(const Json &json)
{
    const std::string text = json.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString kindName(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return QStringLiteral("nulo");
    case Json::value_t::boolean:
        return QStringLiteral("booleano");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return QStringLiteral("número");
    case Json::value_t::string:
        return QStringLiteral("texto");
    case Json::value_t::array:
        return QStringLiteral("lista");
    case Json::value_t::object:
        return QStringLiteral("objeto");
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return QStringLiteral("valor desconhecido");
}

} // namespace json
} // namespace vn
