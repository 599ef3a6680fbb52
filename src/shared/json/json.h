#pragma once

#include "shared/core/vn_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vn {

// The wire JSON: keeps key order, tells 2 from 2.0 and writes reals as reals (2.0, 59.7).
using Json = nlohmann::ordered_json;

// A JSON text that does not parse (bad syntax, bad UTF-8, a number beyond a double). The text
// names the byte offset where one is known, never the content.
class JsonParseError : public TechnicalError
{
public:
    explicit JsonParseError(std::size_t byteOffset);
    explicit JsonParseError(QString text);
};

// The deepest nesting of objects and lists read in any JSON (replies, tokens, the hot-key file):
// far above any real document, far below what copying a value (which recurses) can take.
inline constexpr int kMaxJsonDepth = 256;

// The most elements read in one JSON list. The lists of a reply become records and widgets (a
// tile per company, a card per open order, a button per group, a product per tile): 100,000 is
// far beyond the companies, groups, open orders or a period's orders of any establishment, and
// five times the largest product catalogue the terminal is measured with (20,000). A longer list
// is refused as it is read, before its records are made: a few MB of empty objects would
// otherwise take GBs once made into records and widgets.
inline constexpr std::size_t kMaxJsonListLength = 100'000;

// A JSON text beyond what the reader takes: refused, never taken for a plain text.
class JsonLimitError : public JsonParseError
{
public:
    using JsonParseError::JsonParseError;
};

// A JSON text nested deeper than kMaxJsonDepth.
class JsonDepthError : public JsonLimitError
{
public:
    JsonDepthError();
};

// A JSON list of more than kMaxJsonListLength elements.
class JsonListLengthError : public JsonLimitError
{
public:
    JsonListLengthError();
};

// A record reader met a value of the wrong kind (or no value where one is required).
// Text form: "Tipo inválido em Orcamento.numeroMesa: esperado texto, recebido número".
// The value itself is never part of the text: records carry passwords and personal data.
class JsonTypeError : public TechnicalError
{
public:
    JsonTypeError(QString record, QString location, QString expected, QString found);

    const QString &record() const noexcept { return m_record; }
    // The field's key, with list positions and nested keys: "itens[1].valorIcms".
    const QString &location() const noexcept { return m_location; }
    const QString &expected() const noexcept { return m_expected; }
    const QString &found() const noexcept { return m_found; }

    // The same error seen from the record that holds the failing one under `location`.
    JsonTypeError nestedIn(QString record, QString location) const;

private:
    QString m_record;
    QString m_location;
    QString m_expected;
    QString m_found;
};

namespace json {

// Parses a JSON text; throws JsonParseError (a JsonLimitError beyond kMaxJsonDepth or
// kMaxJsonListLength). Objects keep
// their key order; a repeated key keeps its first place and takes its last value. The time grows
// as n log n with the keys of an object, not as n^2.
Json parse(QByteArrayView text);
// The same, but a text that is not JSON gives nullopt. One beyond the limits still throws
// JsonLimitError: it is refused, not taken for a text.
std::optional<Json> parseIfJson(QByteArrayView text);
// Compact JSON text (UTF-8), reals in their shortest round-trip form.
QByteArray dump(const Json &json);

// The kind of a JSON value in the words of the type errors: "número", "texto", "objeto"...
QString kindName(const Json &json);

inline QString toQString(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline std::string toStdString(QStringView text)
{
    return text.toUtf8().toStdString();
}

} // namespace json
} // namespace vn

// Lets a QString be put into a Json directly (`vn::Json j = text;`), as a UTF-8 string.
inline void to_json(vn::Json &json, const QString &text)
{
    json = vn::json::toStdString(text);
}
