#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

namespace vn {

// Names of an enumeration whose values are kept by name, in declaration order. Specialise it next
// to the enumeration:
//   template<> struct EnumInfo<Modules> {
//       static constexpr std::string_view kTypeName = "Modules";
//       static constexpr std::array kNames { std::string_view("fastCash"), ... };
//   };
// The enumeration's values must run from 0 in the order of `kNames`.
template<typename E> struct EnumInfo;

template<typename E>
concept NamedEnum = std::is_enum_v<E> && requires
{
    EnumInfo<E>::kTypeName;
    EnumInfo<E>::kNames;
};

template<NamedEnum E> constexpr int enumCount()
{
    return int(EnumInfo<E>::kNames.size());
}

// Every value, in declaration order.
template<NamedEnum E> QList<E> enumValues()
{
    QList<E> values;
    values.reserve(enumCount<E>());
    for (int i = 0; i < enumCount<E>(); ++i)
        values.append(E(i));
    return values;
}

// The value's own name ("kg", "cancelInvoice").
template<NamedEnum E> QString enumName(E value)
{
    const auto i = int(value);
    if (i < 0 || i >= enumCount<E>())
        return QString();
    const std::string_view n = EnumInfo<E>::kNames[i];
    return QString::fromLatin1(n.data(), qsizetype(n.size()));
}

// The text form: the enumeration's name, "." and the value's name ("UnidadeEnum.kg").
template<NamedEnum E> QString enumText(E value)
{
    const std::string_view t = EnumInfo<E>::kTypeName;
    return QString::fromLatin1(t.data(), qsizetype(t.size())) + u'.' + enumName(value);
}

// The value with this exact name (letter case counts), or none.
template<NamedEnum E> std::optional<E> enumFromName(QStringView name)
{
    for (int i = 0; i < enumCount<E>(); ++i) {
        const std::string_view n = EnumInfo<E>::kNames[i];
        if (name == QLatin1StringView(n.data(), qsizetype(n.size())))
            return E(i);
    }
    return std::nullopt;
}

// Record codes: code n stands for the value at position n - 1.
template<NamedEnum E> constexpr int enumCode(E value)
{
    return int(value) + 1;
}

template<NamedEnum E> std::optional<E> enumFromCode(int code)
{
    if (code < 1 || code > enumCount<E>())
        return std::nullopt;
    return E(code - 1);
}

// Declares `enum class Type` from an X-macro list of value names, with its EnumInfo:
//   #define VN_MODULES(X) X(fastCash) X(table) X(card) X(ticket)
//   VN_NAMED_ENUM(Modules, VN_MODULES)
#define VN_ENUM_VALUE_(v) v,
#define VN_ENUM_NAME_(v) std::string_view(#v),
#define VN_NAMED_ENUM(Type, LIST)                                                                  \
    enum class Type { LIST(VN_ENUM_VALUE_) };                                                      \
    template<> struct EnumInfo<Type>                                                               \
    {                                                                                              \
        static constexpr std::string_view kTypeName = #Type;                                       \
        static constexpr std::array kNames { LIST(VN_ENUM_NAME_) };                                \
    };

} // namespace vn
