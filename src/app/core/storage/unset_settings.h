#pragma once

// What the terminal uses for a local setting that was never stored. The settings screen shows the
// same values, so what it shows before the first save is what is in force.
namespace vn::unset {

inline constexpr int kTotalTables = 30; // Keys::totalTables: the table slots
inline constexpr int kUpdateDelaySeconds = 45; // Keys::updateDelay: the refresh of the grids
inline constexpr int kTotalCards = 100; // Keys::totalCards: the cards listed

} // namespace vn::unset
