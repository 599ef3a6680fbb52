/*
 * Reads JSON text into a value under limits on nesting and list length, writes it back, and words
 * the errors for both parsing and typed reading. The library's event parser drives Builder, which
 * grows one value in place and stops the parse by returning false from an event. build then throws
 * for a broken limit and leaves other failures to its caller, so parse and parseIfJson differ only
 * in how they treat text that is not valid JSON.
 */
#include "shared/json/json.h"

#include <unordered_map>
#include <vector>

namespace vn {

JsonParseError::JsonParseError(std::size_t byteOffset)
    : TechnicalError(QStringLiteral("JSON inválido na posição %1").arg(byteOffset))
{ }

JsonParseError::JsonParseError(QString text) : TechnicalError(std::move(text)) { }

JsonDepthError::JsonDepthError()
    : JsonLimitError(
        QStringLiteral("JSON inválido: mais de %1 níveis de objetos e listas").arg(kMaxJsonDepth))
{ }

JsonListLengthError::JsonListLengthError()
    : JsonLimitError(
        QStringLiteral("JSON inválido: lista com mais de %1 elementos").arg(kMaxJsonListLength))
{ }

static QString typeErrorText(
    const QString &record, const QString &location, const QString &expected, const QString &found)
{
    // An empty location means the record itself was of the wrong kind, so its name stands alone.
    const QString where = location.isEmpty() ? record : record + u'.' + location;
    // One arg call with three texts fills the places in a single pass, so a "%2" inside a name is
    // not expanded again.
    return QStringLiteral("Tipo inválido em %1: esperado %2, recebido %3")
        .arg(where, expected, found);
}

// The base class is built first, so typeErrorText sees the parameters before they are moved into
// the members.
JsonTypeError::JsonTypeError(QString record, QString location, QString expected, QString found)
    : TechnicalError(typeErrorText(record, location, expected, found)),
      m_record(std::move(record)),
      m_location(std::move(location)),
      m_expected(std::move(expected)),
      m_found(std::move(found))
{ }

// Called as an error climbs out of nested readers. Each step puts its own location in front and
// replaces the record name, so the final text names the outermost record and the full path;
// expected and found stay those of the innermost failure.
JsonTypeError JsonTypeError::nestedIn(QString record, QString location) const
{
    // "itens" + "[1].valorIcms" -> "itens[1].valorIcms"; "[1]" + "valorIcms" -> "[1].valorIcms"
    if (!m_location.isEmpty())
        location += (m_location.startsWith(u'[') ? QString() : QStringLiteral(".")) + m_location;
    return JsonTypeError(std::move(record), std::move(location), m_expected, m_found);
}

namespace json {

namespace {

// Builds the value from the parser's events. Unlike the library's own builder it refuses nesting
// beyond kMaxJsonDepth and lists beyond kMaxJsonListLength, and it finds the keys of a large object
// through a hash index instead of the ordered map's linear search (which makes 100,000 keys take
// seconds).
class Builder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Syntax and Range come from the parser through parse_error; Depth and Length are set by the
    // builder itself.
    enum class Failure { None, Syntax, Range, Depth, Length };

    bool null() { return put(Json()); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return put(Json(value)); }
    bool string(string_t &value) { return put(Json(std::move(value))); }
    bool binary(binary_t &) { return false; } // not part of a JSON text

    // The size argument is ignored because a text parser cannot know the count in advance.
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Chooses the slot that the next value fills. For {"a":1,"b":2,"a":3} the third key finds
    // entry 0 again, so the result is a=3, b=2. The slot pointer stays good because this object
    // gains no entry until its next key, when the slot is chosen anew.
    bool key(string_t &name)
    {
        Level &level = m_levels.back();
        // The ordered map is a vector of pairs underneath; appending to that vector directly
        // avoids the map's own search for duplicates.
        auto &entries
            = static_cast<Json::object_t::Container &>(level.value->get_ref<Json::object_t &>());
        if (const auto found = level.find(name, entries)) {
            m_slot = &entries[*found].second;
            return true;
        }
        // Must come before the append: the position is the current entry count, and the append
        // moves the name away.
        level.add(name, entries);
        entries.emplace_back(std::move(name), Json());
        m_slot = &entries.back().second;
        return true;
    }

    bool parse_error(
        std::size_t position, const std::string &, const nlohmann::detail::exception &e)
    {
        // 406 is the library's id for a number too large for a double, such as 1e999.
        m_failure = e.id == 406 ? Failure::Range : Failure::Syntax;
        m_position = position;
        return false;
    }

    Json take() { return std::move(m_root); }
    Failure failure() const { return m_failure; }
    std::size_t position() const { return m_position; }

private:
    // An open object or list. An object past kIndexFrom keys also keeps them in a hash index.
    struct Level
    {
        static constexpr std::size_t kIndexFrom = 32;

        // Points into the parent's storage. This holds because a parent gains no element or member
        // while one of its children is open.
        Json *value;
        std::unordered_map<std::string, std::size_t> index {};

        std::optional<std::size_t> find(
            const std::string &name, const Json::object_t::Container &entries) const
        {
            // Once filled, the index holds all the object's keys, so a miss here is final and
            // needs no scan.
            if (!index.empty()) {
                const auto it = index.find(name);
                return it == index.end() ? std::nullopt : std::optional(it->second);
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].first == name)
                    return i;
            }
            return std::nullopt;
        }

        // Called before the new key joins `entries`.
        void add(const std::string &name, const Json::object_t::Container &entries)
        {
            const std::size_t position = entries.size();
            if (!index.empty()) {
                index.emplace(name, position);
                return;
            }
            // The 32nd key (position 31) triggers the index: the 31 keys already stored are
            // entered first, then the new one. Smaller objects stay with the short scan.
            if (position + 1 < kIndexFrom)
                return;
            index.reserve(2 * kIndexFrom);
            for (std::size_t i = 0; i < entries.size(); ++i)
                index.emplace(entries[i].first, i);
            index.emplace(name, position);
        }
    };

    // Places a value where the parser is: the root, the next element of a list, or the member
    // whose key came last. Yields where it went; null for an element past the list's limit.
    Json *place(Json &&value)
    {
        if (m_levels.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json *top = m_levels.back().value;
        if (top->is_array()) {
            auto &elements = top->get_ref<Json::array_t &>();
            // Checked before the append, so element 100,001 is the first one refused. Nested
            // objects and lists count too, since open also places them through here.
            if (elements.size() >= kMaxJsonListLength) {
                m_failure = Failure::Length;
                return nullptr;
            }
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }

    bool put(Json &&value) { return place(std::move(value)) != nullptr; }

    bool open(Json &&empty)
    {
        // With 256 levels open, the next opening bracket is refused before anything is stored for
        // it.
        if (m_levels.size() >= std::size_t(kMaxJsonDepth)) {
            m_failure = Failure::Depth;
            return false;
        }
        Json *placed = place(std::move(empty));
        if (!placed)
            return false;
        m_levels.push_back(Level { placed });
        return true;
    }

    bool close()
    {
        // m_slot may still point into the closed level, but an enclosing object receives a key
        // before its next value, and that resets it.
        m_levels.pop_back();
        return true;
    }

    Json m_root;
    std::vector<Level> m_levels;
    Json *m_slot = nullptr;
    Failure m_failure = Failure::None;
    std::size_t m_position = 0;
};

// The parsed value, or the builder that failed.
std::optional<Json> build(QByteArrayView text, Builder &builder)
{
    // The library's strict mode is the default, so text left over after the first value is a
    // syntax error.
    if (Json::sax_parse(text.begin(), text.end(), &builder))
        return builder.take();
    // Thrown here rather than in parse, so that parseIfJson refuses such a text too instead of
    // reporting it as not JSON.
    if (builder.failure() == Builder::Failure::Depth)
        throw JsonDepthError();
    if (builder.failure() == Builder::Failure::Length)
        throw JsonListLengthError();
    return std::nullopt;
}

} // namespace

Json parse(QByteArrayView text)
{
    Builder builder;
    if (auto value = build(text, builder))
        return std::move(*value);
    // The builder lives in this function so that its failure and position can still be read after
    // build has returned.
    if (builder.failure() == Builder::Failure::Range)
        throw JsonParseError(QStringLiteral("JSON inválido: número fora do intervalo"));
    throw JsonParseError(builder.position());
}

// A number out of range gives nullopt just like bad syntax. A bare value such as 123 is valid JSON
// and is returned.
std::optional<Json> parseIfJson(QByteArrayView text)
{
    Builder builder;
    return build(text, builder);
}

QByteArray dump(const Json &json)
{
    // Strings must hold valid UTF-8: the library's default is to throw its own type_error on other
    // bytes.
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
    // The three number types share one word; codecs that must tell a real from an integer word
    // that themselves.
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
    // Not kinds a JSON text can produce; they fall to the last return.
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return QStringLiteral("valor desconhecido");
}

} // namespace json
} // namespace vn
