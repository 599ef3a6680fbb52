/*
 * Builds, names, searches and compares the dynamically typed values of a box. It all rests on one
 * variant: nested lists, maps and reference lists sit in it behind shared pointers to const data,
 * and a record is an untyped pointer paired with a descriptor of its type. The descriptor supplies
 * the name for type errors and the comparison for operator==, because the pointer alone no longer
 * tells what it points to.
 */
#include "shared/store/box_value.h"

#include "shared/store/box_error.h"

namespace vn {

BoxValue::BoxValue(BoxList value) : m_data(std::make_shared<const BoxList>(std::move(value))) { }

BoxValue::BoxValue(BoxMap value) : m_data(std::make_shared<const BoxMap>(std::move(value))) { }

BoxValue::BoxValue(BoxReferences value)
    : m_data(std::make_shared<const BoxReferences>(std::move(value)))
{ }

BoxValue BoxValue::fromRecord(std::shared_ptr<const void> record, const BoxRecordType &type)
{
    // Only the address of type is kept, so the descriptor must outlive the value. Those from
    // boxRecordType() are static and do.
    BoxValue v;
    v.m_data = Record { std::move(record), &type };
    return v;
}

const BoxRecordType *BoxValue::recordType() const
{
    const auto *r = std::get_if<Record>(&m_data);
    return r ? r->type : nullptr;
}

const void *BoxValue::recordData() const
{
    const auto *r = std::get_if<Record>(&m_data);
    return r ? r->data.get() : nullptr;
}

QString BoxValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Integer:
        return QStringLiteral("an integer");
    case Kind::Real:
        return QStringLiteral("a real number");
    case Kind::Boolean:
        return QStringLiteral("a boolean");
    case Kind::Text:
        return QStringLiteral("a text");
    case Kind::Bytes:
        return QStringLiteral("a byte array");
    case Kind::IntegerList:
        return QStringLiteral("a list of integers");
    case Kind::RealList:
        return QStringLiteral("a list of real numbers");
    case Kind::BooleanList:
        return QStringLiteral("a list of booleans");
    case Kind::TextList:
        return QStringLiteral("a list of texts");
    case Kind::List:
        return QStringLiteral("a list");
    case Kind::Map:
        return QStringLiteral("a map");
    case Kind::References:
        return QStringLiteral("a list of references");
    case Kind::Record:
        return QStringLiteral("a record");
    }
    // Reached only by a number outside the enum, since each kind has its case above.
    return {};
}

QString BoxValue::kindName() const
{
    if (const auto *type = recordType())
        return QStringLiteral("a ") + type->name() + QStringLiteral(" record");
    return kindName(kind());
}

void BoxValue::throwTypeError(const QString &expected) const
{
    throw BoxError(QStringLiteral("Expected %1, found %2.").arg(expected, kindName()));
}

BoxValue BoxValue::value(const QString &key) const
{
    if (const auto *map = std::get_if<std::shared_ptr<const BoxMap>>(&m_data)) {
        // A linear scan in insertion order, so the first of several equal text keys wins. Only
        // text keys can match: the integer key 5 is not found as "5".
        for (const auto &[k, v] : **map) {
            if (const auto *text = std::get_if<QString>(&k.m_data); text && *text == key)
                return v;
        }
    }
    // Also the answer for a value that is not a map. A missing key looks the same as a key stored
    // with null.
    return {};
}

bool operator==(const BoxValue &a, const BoxValue &b)
{
    // Kinds must match before contents are compared, so the integer 1 and the real 1.0 differ. The
    // std::get below relies on this check.
    if (a.m_data.index() != b.m_data.index())
        return false;
    return std::visit(
        [&b](const auto &x) -> bool {
            using T = std::decay_t<decltype(x)>;
            const T &y = std::get<T>(b.m_data);
            // A shared payload counts as equal without a deep comparison. Records of a type
            // without operator== are equal only in this way.
            if constexpr (std::same_as<T, BoxValue::Record>)
                return x.type->id == y.type->id
                    && (x.data == y.data || x.type->equal(x.data.get(), y.data.get()));
            else if constexpr (
                std::same_as<T,
                    std::shared_ptr<
                        const BoxList>> || std::same_as<T, std::shared_ptr<const BoxMap>> || std::same_as<T, std::shared_ptr<const BoxReferences>>)
                return x == y || *x == *y;
            else
                return x == y;
        },
        a.m_data);
}

} // namespace vn
