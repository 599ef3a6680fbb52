#pragma once

#include <chrono>

class QWidget;

namespace vn {

class AppTextfieldAtom;

// Gives `editor` the focus `delay` after its dialog opened, its whole text selected when
// `selectAll` is set and it is a line of text. With `keep`, a click on the dialog beside the
// editor, or on the barrier, leaves the focus in it.
void focusEditorLater(
    QWidget *editor, std::chrono::milliseconds delay, bool selectAll, bool keep = false);

// The keys of a note typed in a field of several lines: Enter passes on to the dialog, which
// confirms; Shift+Enter breaks the line. A field of one line is left as it is.
void enterConfirmsNote(AppTextfieldAtom *field);

} // namespace vn
