/*
 * Renders box keys and values as JSON for display. boxValueToJson picks a form by the value's kind
 * and calls itself for the elements of lists and maps, while the local helpers deal with what JSON
 * cannot express directly, such as NaN, non-text map keys and records. Kinds without a JSON
 * counterpart become small objects whose member names tell what they hold.
 */
#include "shared/store/box_json.h"

#include <QSet>

#include <cmath>

namespace vn {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no number for NaN or the infinities, and the library would print them as null, so they
// become texts.
Json real(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    return d;
}

template<typename List, typename Convert> Json array(const List &list, Convert convert)
{
    // Starts as an explicit array, so that an empty list gives [] and not null.
    Json result = Json::array();
    for (const auto &item : list)
        result.push_back(convert(item));
    return result;
}

// Two passes: the first looks for a key that is not a text or is repeated, the second builds the
// result. Keys "a" and "b" give an object, as does an empty map; "a" twice, or an integer key,
// gives the list of pairs, which loses no entry.
Json map(const BoxMap &entries)
{
    QSet<QString> seen;
    bool plain = true;
    for (const auto &[key, value] : entries) {
        const auto text = key.kind() == BoxValue::Kind::Text ? key.as<QString>() : std::nullopt;
        if (!text || seen.contains(*text)) {
            plain = false;
            break;
        }
        seen.insert(*text);
    }
    if (plain) {
        // The keys are known to be distinct: appended in order, without the ordered map's linear
        // search for each one.
        Json object = Json::object();
        auto &members
            = static_cast<Json::object_t::Container &>(object.get_ref<Json::object_t &>());
        members.reserve(std::size_t(entries.size()));
        for (const auto &[key, value] : entries)
            members.emplace_back(key.as<QString>()->toStdString(), boxValueToJson(value));
        return object;
    }
    return { { "map", array(entries, [](const BoxMapEntry &e) {
                  // Json::array is spelled out because a plain braced list turns into an object
                  // when its elements are all two-element arrays starting with a text, as a key
                  // and value that are both lists might be.
                  return Json::array({ boxValueToJson(e.first), boxValueToJson(e.second) });
              }) } };
}

Json dateTime(const QDateTime &value)
{
    return value.toString(Qt::ISODateWithMs).toStdString();
}

// Tries the known record types in turn; any other record shows its type name but not its contents.
Json record(const BoxValue &value)
{
    if (const auto *d = value.recordIf<QDateTime>())
        return { { "dateTime", dateTime(*d) } };
    if (const auto *d = value.recordIf<BoxLocalDateTime>())
        return { { "localDateTime", dateTime(d->value) } };
    if (const auto *b = value.recordIf<BoxBigInt>())
        return { { "bigInt", b->digits.toStdString() } };
    return { { "record", value.recordType()->name().toStdString() } };
}

} // namespace

std::string toHex(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex().toStdString();
}

Json boxKeyToJson(const BoxKey &key)
{
    if (key.isText())
        return key.text().toStdString();
    // Stays a number, so the integer key 5 and the text key "5" look different.
    return key.integer();
}

// Each as call is dereferenced without a check because the case has already established the kind.
Json boxValueToJson(const BoxValue &value)
{
    using Kind = BoxValue::Kind;
    switch (value.kind()) {
    case Kind::Null:
        return nullptr;
    case Kind::Integer:
        return *value.as<qint64>();
    case Kind::Real:
        return real(*value.as<double>());
    case Kind::Boolean:
        return *value.as<bool>();
    case Kind::Text:
        return value.as<QString>()->toStdString();
    case Kind::Bytes:
        return { { "bytes", toHex(*value.as<QByteArray>()) } };
    case Kind::IntegerList:
        return array(*value.as<QList<qint64>>(), [](qint64 v) { return Json(v); });
    case Kind::RealList:
        return array(*value.as<QList<double>>(), real);
    case Kind::BooleanList:
        return array(*value.as<QList<bool>>(), [](bool v) { return Json(v); });
    case Kind::TextList:
        return array(
            *value.as<QStringList>(), [](const QString &v) { return Json(v.toStdString()); });
    case Kind::List:
        return array(*value.as<BoxList>(), boxValueToJson);
    case Kind::Map:
        return map(*value.as<BoxMap>());
    case Kind::References: {
        // Held in a local because both members below are built from it.
        const auto refs = *value.as<BoxReferences>();
        return { { "box", refs.boxName.toStdString() },
            { "keys", array(refs.keys, boxKeyToJson) } };
    }
    case Kind::Record:
        return record(value);
    }
    // Reached only if kind() returns something outside the cases above.
    return nullptr;
}

} // namespace vn
