#pragma once

#include "shared/store/box_key.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>

namespace vn {

class BoxValue;
using BoxList = QList<BoxValue>;
using BoxMapEntry = std::pair<BoxValue, BoxValue>;
// A map keeps its entries in insertion order: the store writes them in that order.
using BoxMap = QList<BoxMapEntry>;

// A list of references to entries of another box (type code 12).
struct BoxReferences
{
    QString boxName;
    QList<BoxKey> keys;
    friend bool operator==(const BoxReferences &, const BoxReferences &) = default;
};

// A date and time without zone (type code 16), read back as local time. A plain QDateTime is
// stored with type code 18, which keeps whether it was in UTC.
struct BoxLocalDateTime
{
    QDateTime value;
    static QString typeName() { return QStringLiteral("DateTimeWithoutTZ"); }
    friend bool operator==(const BoxLocalDateTime &, const BoxLocalDateTime &) = default;
};

// An integer of any size (type code 17), kept as its decimal text: ASCII digits with a leading
// "-" when negative, at most 255 characters.
struct BoxBigInt
{
    QByteArray digits;
    static QString typeName() { return QStringLiteral("BigInt"); }
    friend bool operator==(const BoxBigInt &, const BoxBigInt &) = default;
};

// The identity of a record type held in a BoxValue: used to find its adapter and in messages.
struct BoxRecordType
{
    std::type_index id;
    QString (*name)();
    bool (*equal)(const void *, const void *);
};

// A record type may name itself with a static typeName(); it is used in error messages and,
// by SyncRepository::boxByType, for the name of its offline box.
template<typename T>
concept NamedRecord = requires
{
    {
        T::typeName()
        } -> std::convertible_to<QString>;
};

template<typename T> const BoxRecordType &boxRecordType()
{
    static const BoxRecordType type {
        typeid(T),
        []() -> QString {
            if constexpr (NamedRecord<T>)
                return T::typeName();
            else if constexpr (std::same_as<T, QDateTime>)
                return QStringLiteral("DateTime");
            else
                return QString::fromLatin1(typeid(T).name());
        },
        [](const void *a, const void *b) -> bool {
            if constexpr (std::equality_comparable<T>)
                return *static_cast<const T *>(a) == *static_cast<const T *>(b);
            else
                return a == b;
        },
    };
    return type;
}

// One value of a box: what a frame's value bytes decode to and what a put encodes.
//
// The kind decides the type code written: Null 0, Integer 1, Real 2, Boolean 3, Text 4, Bytes 5,
// IntegerList 6, RealList 7, BooleanList 8, TextList 9, List 10, Map 11, References 12, Record
// its adapter's code (QDateTime 18, BoxLocalDateTime 16, BoxBigInt 17, registered records their
// typeId + 32). Integers are stored as doubles: exact up to 2^53 in magnitude, read back
// truncated toward zero (2^53 + 1 reads back as 2^53).
//
// Copies are cheap: texts and lists are implicitly shared, records and nested lists are shared.
class BoxValue
{
public:
    enum class Kind {
        Null,
        Integer,
        Real,
        Boolean,
        Text,
        Bytes,
        IntegerList,
        RealList,
        BooleanList,
        TextList,
        List,
        Map,
        References,
        Record,
    };

    BoxValue() = default;
    BoxValue(std::nullptr_t) { }
    template<std::integral T>
    requires(!std::same_as<T, bool>) BoxValue(T value)
        : m_data(std::in_place_type<qint64>, static_cast<qint64>(value))
    { }
    template<std::floating_point T>
    BoxValue(T value) : m_data(std::in_place_type<double>, static_cast<double>(value))
    { }
    BoxValue(bool value) : m_data(value) { }
    BoxValue(QString value) : m_data(std::move(value)) { }
    BoxValue(QByteArray value) : m_data(std::move(value)) { }
    BoxValue(QList<qint64> value) : m_data(std::move(value)) { }
    BoxValue(QList<double> value) : m_data(std::move(value)) { }
    BoxValue(QList<bool> value) : m_data(std::move(value)) { }
    BoxValue(QStringList value) : m_data(std::move(value)) { }
    BoxValue(BoxList value);
    BoxValue(BoxMap value);
    BoxValue(BoxReferences value);
    BoxValue(QDateTime value) : BoxValue(fromRecord(std::move(value))) { }
    BoxValue(BoxLocalDateTime value) : BoxValue(fromRecord(std::move(value))) { }
    BoxValue(BoxBigInt value) : BoxValue(fromRecord(std::move(value))) { }
    // An empty optional is null.
    template<typename T>
    BoxValue(const std::optional<T> &value) : BoxValue(value ? BoxValue(*value) : BoxValue())
    { }
    // No texts from char pointers (and no pointer silently read as a boolean).
    BoxValue(const char *) = delete;
    template<typename T> BoxValue(T *) = delete;

    // A record, written through the adapter registered for T.
    template<typename T> static BoxValue fromRecord(T record)
    {
        BoxValue v;
        v.m_data = Record { std::make_shared<const T>(std::move(record)), &boxRecordType<T>() };
        return v;
    }
    // A record whose payload is already built (used by the decoder).
    static BoxValue fromRecord(std::shared_ptr<const void> record, const BoxRecordType &type);

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    // "an integer", "a text", "a ProdutoGrupo record": for messages.
    QString kindName() const;
    static QString kindName(Kind kind);

    // The value as T: nothing when null; a BoxError when it holds another kind. T is one of
    // qint64, double (an integer is accepted too), bool, QString, QByteArray, QList<qint64>,
    // QList<double>, QList<bool>, QStringList, BoxList, BoxMap, BoxReferences, QDateTime (codes
    // 16 and 18), or a record type.
    template<typename T> std::optional<T> as() const;

    // The record of type T it holds, or null.
    template<typename T> const T *recordIf() const
    {
        const auto *r = std::get_if<Record>(&m_data);
        return r && r->type->id == typeid(T) ? static_cast<const T *>(r->data.get()) : nullptr;
    }
    const BoxRecordType *recordType() const;
    const void *recordData() const;

    // For a Map: the value of the first entry whose key is the text, or null.
    BoxValue value(const QString &key) const;

    friend bool operator==(const BoxValue &a, const BoxValue &b);

private:
    friend class BoxWriter;
    struct Record
    {
        std::shared_ptr<const void> data;
        const BoxRecordType *type;
    };
    [[noreturn]] void throwTypeError(const QString &expected) const;
    // The kind of the types held directly in the variant (Null for any other type).
    template<typename T> static constexpr Kind plainKind()
    {
        if constexpr (std::same_as<T, qint64>)
            return Kind::Integer;
        else if constexpr (std::same_as<T, bool>)
            return Kind::Boolean;
        else if constexpr (std::same_as<T, QString>)
            return Kind::Text;
        else if constexpr (std::same_as<T, QByteArray>)
            return Kind::Bytes;
        else if constexpr (std::same_as<T, QList<qint64>>)
            return Kind::IntegerList;
        else if constexpr (std::same_as<T, QList<double>>)
            return Kind::RealList;
        else if constexpr (std::same_as<T, QList<bool>>)
            return Kind::BooleanList;
        else if constexpr (std::same_as<T, QStringList>)
            return Kind::TextList;
        else
            return Kind::Null;
    }

    std::variant<std::monostate, qint64, double, bool, QString, QByteArray, QList<qint64>,
        QList<double>, QList<bool>, QStringList, std::shared_ptr<const BoxList>,
        std::shared_ptr<const BoxMap>, std::shared_ptr<const BoxReferences>, Record>
        m_data;
};

template<typename T> std::optional<T> BoxValue::as() const
{
    if (isNull())
        return std::nullopt;
    if constexpr (std::same_as<T, double>) {
        if (const auto *p = std::get_if<double>(&m_data))
            return *p;
        if (const auto *p = std::get_if<qint64>(&m_data))
            return static_cast<double>(*p);
        throwTypeError(QStringLiteral("a real number"));
    } else if constexpr (
        std::same_as<T, BoxList> || std::same_as<T, BoxMap> || std::same_as<T, BoxReferences>) {
        if (const auto *p = std::get_if<std::shared_ptr<const T>>(&m_data))
            return **p;
        throwTypeError(std::same_as<T, BoxList> ? QStringLiteral("a list")
                : std::same_as<T, BoxMap>       ? QStringLiteral("a map")
                                                : QStringLiteral("a list of references"));
    } else if constexpr (plainKind<T>() != Kind::Null) {
        if (const auto *p = std::get_if<T>(&m_data))
            return *p;
        throwTypeError(kindName(plainKind<T>()));
    } else if constexpr (std::same_as<T, QDateTime>) {
        if (const auto *p = recordIf<QDateTime>())
            return *p;
        if (const auto *p = recordIf<BoxLocalDateTime>())
            return p->value;
        throwTypeError(QStringLiteral("a date and time"));
    } else {
        if (const auto *p = recordIf<T>())
            return *p;
        throwTypeError(
            QStringLiteral("a ") + boxRecordType<T>().name() + QStringLiteral(" record"));
    }
}

} // namespace vn
