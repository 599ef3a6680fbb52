#pragma once

// Field tables: a record declares its fields once, in wire order, and gets its reader and writer
// from that table.
//
//     // orcamento.cpp
//     constexpr auto kTable = vn::json::table(
//         field("id", &Orcamento::id),
//         field("entregaUF", &Orcamento::entregaUf),     // key differs from the member
//         field<StrictIntegerCodec>("id", &X::id),       // a per-field quirk is a codec
//         ...);
//     Orcamento Orcamento::fromJson(const vn::Json &json) { return kTable.read(json); }
//     vn::Json Orcamento::toJson() const { return kTable.write(*this); }
//
// The member's type picks the codec and the presence rule:
//   std::optional<V>  missing key or null -> nullopt; written as null
//   V (not optional)  required: missing key or null is a type error
//   vn::Json          open value: held and written back as it came, never fails
// Default codecs by value type: qint64 (any number, truncated toward zero), Decimal (any number,
// exact; no field holds a double), bool, QString, QList<Record> (array of objects), Record
// (object), read with Record::fromJson.
//
// Reading makes one pass over the object's entries (keys arriving in table order cost one
// comparison each; others a binary search), then reads the fields in table order, so the first
// field in table order with a wrong kind is the one reported. Unknown keys are ignored.
// `table()` refuses, at compile time, a table that misses a member of the struct or repeats a key.

#include "shared/json/json.h"
#include "shared/money/decimal.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vn::json {

// ---- codecs: read() gets a non-null value and returns false when its kind is wrong ----

struct IntegerCodec
{
    static constexpr const char *kExpected = "inteiro";
    static bool read(const Json &json, qint64 &out)
    {
        switch (json.type()) {
        case Json::value_t::number_integer:
            out = json.get<qint64>();
            return true;
        case Json::value_t::number_unsigned: {
            const auto value = json.get<std::uint64_t>();
            if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
                return false;
            out = qint64(value);
            return true;
        }
        case Json::value_t::number_float: {
            // Truncated toward zero: 7.9 -> 7, -2.5 -> -2. Outside the 64-bit range is refused.
            const double value = std::trunc(json.get<double>());
            if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
                return false;
            out = qint64(value);
            return true;
        }
        default:
            return false;
        }
    }
    static QString found(const Json &json)
    {
        return json.is_number() ? QStringLiteral("número fora do intervalo") : kindName(json);
    }
    static Json write(qint64 value) { return Json(value); }
};

// Only a JSON integer (5, not 5.0).
struct StrictIntegerCodec
{
    static constexpr const char *kExpected = "inteiro";
    static bool read(const Json &json, qint64 &out)
    {
        return (json.is_number_integer() || json.is_number_unsigned())
            && IntegerCodec::read(json, out);
    }
    static QString found(const Json &json)
    {
        return json.is_number_float() ? QStringLiteral("número real") : IntegerCodec::found(json);
    }
    static Json write(qint64 value) { return Json(value); }
};

// A JSON number as an exact Decimal: an integer by its digits, a real by the shortest text that
// reads back as its double (the parser's own text for any number of up to 15 significant digits),
// rounded half-up to the millionth: 92.37 is 92,370000, 0.30000000000000004 is 0,300000 and 1e-7
// is 0. Written as a JSON real in its shortest form (92.37, 10.0), so a number of up to six
// decimals goes back as it came. A number beyond the Decimal range (about 9.2 trillion) is
// refused.
struct DecimalCodec
{
    static constexpr const char *kExpected = "real";
    static bool read(const Json &json, Decimal &out)
    {
        if (!json.is_number())
            return false;
        try {
            out = Decimal::fromJson(json);
        } catch (const DecimalError &) {
            return false;
        }
        return true;
    }
    static QString found(const Json &json)
    {
        return json.is_number() ? QStringLiteral("número fora do intervalo") : kindName(json);
    }
    static Json write(Decimal value) { return value.toJson(); }
};

struct BooleanCodec
{
    static constexpr const char *kExpected = "booleano";
    static bool read(const Json &json, bool &out)
    {
        if (!json.is_boolean())
            return false;
        out = json.get<bool>();
        return true;
    }
    static Json write(bool value) { return Json(value); }
};

struct TextCodec
{
    static constexpr const char *kExpected = "texto";
    static bool read(const Json &json, QString &out)
    {
        if (!json.is_string())
            return false;
        out = toQString(json.get_ref<const std::string &>());
        return true;
    }
    static Json write(const QString &value) { return Json(toStdString(value)); }
};

// A nested record, read with its own reader.
template<class R> struct RecordCodec
{
    static constexpr const char *kExpected = "objeto";
    static bool read(const Json &json, R &out)
    {
        if (!json.is_object())
            return false;
        out = R::fromJson(json);
        return true;
    }
    static Json write(const R &value) { return value.toJson(); }
};

// A list of records: an array whose every element is an object, read in array order.
template<class R> struct ListCodec
{
    static constexpr const char *kExpected = "lista";
    static bool read(const Json &json, QList<R> &out)
    {
        if (!json.is_array())
            return false;
        const auto &array = json.get_ref<const Json::array_t &>();
        out.reserve(qsizetype(array.size()));
        for (std::size_t i = 0; i < array.size(); ++i) {
            const auto position = [i] {
                return QStringLiteral("[%1]").arg(i);
            };
            if (!array[i].is_object())
                throw JsonTypeError(
                    QString(), position(), QStringLiteral("objeto"), kindName(array[i]));
            try {
                out.append(R::fromJson(array[i]));
            } catch (const JsonTypeError &e) {
                throw e.nestedIn(QString(), position());
            }
        }
        return true;
    }
    static Json write(const QList<R> &list)
    {
        Json json(Json::value_t::array);
        auto &array = json.get_ref<Json::array_t &>();
        array.reserve(std::size_t(list.size()));
        for (const R &element : list)
            array.push_back(element.toJson());
        return json;
    }
};

// ---- default codec by value type ----

template<class V> struct DefaultCodec; // no default: the field names its codec

template<> struct DefaultCodec<qint64>
{
    using type = IntegerCodec;
};
template<> struct DefaultCodec<Decimal>
{
    using type = DecimalCodec;
};
template<> struct DefaultCodec<bool>
{
    using type = BooleanCodec;
};
template<> struct DefaultCodec<QString>
{
    using type = TextCodec;
};
template<class R> struct DefaultCodec<QList<R>>
{
    using type = ListCodec<R>;
};
template<class R>
concept JsonReadable = requires(const Json &json)
{
    R::fromJson(json);
};

template<JsonReadable R> struct DefaultCodec<R>
{
    using type = RecordCodec<R>;
};

template<class T> struct IsOptional : std::false_type
{
};
template<class T> struct IsOptional<std::optional<T>> : std::true_type
{
    using value_type = T;
};

template<class M> struct FieldValue
{
    using type = M;
};
template<class T> struct FieldValue<std::optional<T>>
{
    using type = T;
};

// ---- one field: key, member and codec ----

template<class R, class M, class Codec> struct Field
{
    using Record = R;

    std::string_view key;
    M R::*member;

    void read(R &record, const Json *value) const
    {
        M &target = record.*member;
        if constexpr (std::is_same_v<M, Json>) {
            if (value)
                target = *value;
        } else if constexpr (IsOptional<M>::value) {
            if (value && !value->is_null())
                readValue(target.emplace(), *value);
        } else {
            if (!value || value->is_null())
                throw error(value ? QStringLiteral("nulo") : QStringLiteral("ausente"));
            readValue(target, *value);
        }
    }

    Json write(const R &record) const
    {
        const M &source = record.*member;
        if constexpr (std::is_same_v<M, Json>)
            return source;
        else if constexpr (IsOptional<M>::value)
            return source ? Json(Codec::write(*source)) : Json();
        else
            return Codec::write(source);
    }

private:
    template<class V> void readValue(V &out, const Json &value) const
    {
        bool ok;
        try {
            ok = Codec::read(value, out);
        } catch (const JsonTypeError &e) {
            throw e.nestedIn(R::typeName(), QString::fromUtf8(key.data(), qsizetype(key.size())));
        }
        if (!ok) {
            if constexpr (requires { Codec::found(value); })
                throw error(Codec::found(value));
            else
                throw error(kindName(value));
        }
    }

    JsonTypeError error(QString found) const
    {
        return JsonTypeError(R::typeName(), QString::fromUtf8(key.data(), qsizetype(key.size())),
            QString::fromUtf8(Codec::kExpected), std::move(found));
    }
};

// A field whose codec follows from the member's type.
template<class R, class M> constexpr auto field(std::string_view key, M R::*member)
{
    if constexpr (std::is_same_v<M, Json>)
        return Field<R, M, void> { key, member };
    else
        return Field<R, M, typename DefaultCodec<typename FieldValue<M>::type>::type> { key,
            member };
}

// A field with a codec of its own (a per-field quirk).
template<class Codec, class R, class M> constexpr auto field(std::string_view key, M R::*member)
{
    return Field<R, M, Codec> { key, member };
}

// ---- member count of an aggregate (to check that a table covers every member) ----

namespace detail {
struct AnyMember
{
    template<class T> operator T &() const;
};
template<class R, std::size_t... I> constexpr bool bracesWith(std::index_sequence<I...>)
{
    return requires
    {
        R { (void(I), AnyMember {})... };
    };
}
} // namespace detail

template<class R, std::size_t N = 0> constexpr std::size_t memberCount()
{
    if constexpr (detail::bracesWith<R>(std::make_index_sequence<N + 1> {}))
        return memberCount<R, N + 1>();
    else
        return N;
}

// ---- the table ----

template<class R, class... Fs> class Table
{
public:
    static constexpr std::size_t kSize = sizeof...(Fs);

    constexpr explicit Table(Fs... fields) : m_fields(fields...)
    {
        std::size_t i = 0;
        ((m_keys[i] = fields.key, m_sorted[i] = { fields.key, i }, ++i), ...);
        std::sort(m_sorted.begin(), m_sorted.end(),
            [](const Entry &a, const Entry &b) { return a.key < b.key; });
        for (std::size_t k = 1; k < kSize; ++k)
            if (m_sorted[k - 1].key == m_sorted[k].key)
                throw "a key appears twice in a record table"; // stops constant evaluation
    }

    R read(const Json &json) const
    {
        if (!json.is_object())
            throw JsonTypeError(R::typeName(), QString(), QStringLiteral("objeto"), kindName(json));
        std::array<const Json *, kSize> values {};
        std::size_t hint = 0;
        for (const auto &entry : json.get_ref<const Json::object_t &>()) {
            const std::size_t i = indexOf(entry.first, hint);
            if (i < kSize) {
                values[i] = &entry.second;
                hint = i + 1;
            }
        }
        R record {};
        readFields(record, values, std::make_index_sequence<kSize> {});
        return record;
    }

    Json write(const R &record) const
    {
        using Container = typename Json::object_t::Container;
        Json json(Json::value_t::object);
        // Appended straight to the entry vector: the keys are known to be distinct.
        auto &entries = static_cast<Container &>(json.get_ref<Json::object_t &>());
        entries.reserve(kSize);
        std::apply(
            [&](const Fs &...fields) {
                (entries.emplace_back(std::string(fields.key), fields.write(record)), ...);
            },
            m_fields);
        return json;
    }

    constexpr std::string_view key(std::size_t index) const { return m_keys[index]; }

private:
    struct Entry
    {
        std::string_view key;
        std::size_t index = 0;
    };

    std::size_t indexOf(std::string_view key, std::size_t hint) const
    {
        if (hint < kSize && m_keys[hint] == key)
            return hint;
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), key,
            [](const Entry &e, std::string_view k) { return e.key < k; });
        return it != m_sorted.end() && it->key == key ? it->index : kSize;
    }

    template<std::size_t... I>
    void readFields(
        R &record, const std::array<const Json *, kSize> &values, std::index_sequence<I...>) const
    {
        (std::get<I>(m_fields).read(record, values[I]), ...);
    }

    std::tuple<Fs...> m_fields;
    std::array<std::string_view, kSize> m_keys {};
    std::array<Entry, kSize> m_sorted {};
};

template<class F, class... Fs> constexpr auto table(F first, Fs... rest)
{
    using R = typename F::Record;
    static_assert((std::is_same_v<R, typename Fs::Record> && ...),
        "every field of a table belongs to the same record");
    static_assert(memberCount<R>() == 1 + sizeof...(Fs),
        "the table must list every member of the record, once");
    return Table<R, F, Fs...>(first, rest...);
}

// copyWith's rule: a given value replaces the field, an absent one keeps it.
template<class T> void replaceIfGiven(std::optional<T> &field, const std::optional<T> &given)
{
    if (given)
        field = *given;
}

// A record with a field table (reader `fromJson`, writer `toJson`).
template<class R>
concept TableRecord = requires(const R &record, const Json &json)
{
    {
        R::fromJson(json)
        } -> std::same_as<R>;
    {
        record.toJson()
        } -> std::same_as<Json>;
    {
        R::typeName()
        } -> std::same_as<QString>;
};

} // namespace vn::json

namespace vn {

// Lets a record, or a list of records, be put into a Json directly: `vn::Json body = orcamento;`.
template<vn::json::TableRecord R> void to_json(vn::Json &json, const R &record)
{
    json = record.toJson();
}

} // namespace vn
