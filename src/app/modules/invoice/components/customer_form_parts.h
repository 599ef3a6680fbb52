#pragma once

#include <QList>
#include <utility>

class QVBoxLayout;
class QWidget;

namespace vn {

// The customer's address forms of the order ("Infos Cliente") and of the NFC-e recipient.
namespace customer_form {

inline constexpr int kRowGap = 20;
inline constexpr int kSideGap = 10;

// One line of the form below the last: each widget takes its share of the width, whatever its own
// size hint.
void addRow(QVBoxLayout *column, const QList<std::pair<QWidget *, int>> &cells);

} // namespace customer_form

} // namespace vn
