#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vn {

// The filters of a history query, as the history dialog hands them over: the period and the
// number typed.
struct HistoryFilters
{
    std::optional<QDateTime> dataInicial {};
    std::optional<QDateTime> dataFinal {};
    std::optional<QString> id {}; // present once the number field was typed in, also when emptied
};

} // namespace vn
