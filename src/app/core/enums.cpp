/*
 * Turns unit codes into display text, so that code 2 finds kg and gives "KG", and looks up labels
 * by code.
 */
#include "app/core/enums.h"

namespace vn {

QString displayText(UnidadeEnum unit)
{
    return vn::enumName(unit).toUpper();
}

template<> std::optional<QString> fromId<UnidadeEnum>(std::optional<int> code)
{
    if (!code)
        return std::nullopt;
    const auto unit = vn::enumFromCode<UnidadeEnum>(*code);
    if (!unit)
        return std::nullopt;
    return displayText(*unit);
}

std::optional<QString> CodeLabels::value(int code) const
{
    // Linear search: with a repeated code, the first entry wins.
    for (const auto &[c, label] : m_entries) {
        if (c == code)
            return label;
    }
    return std::nullopt;
}

} // namespace vn
