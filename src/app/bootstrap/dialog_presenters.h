#pragma once

namespace vn {

// Hands the dialog kit to the layers below it, which draw nothing themselves: the loading
// wrapper's spinner, error dialog and snackbar; the close guard's confirmation; the manager
// password of the access checks. The start-up calls it before the root exists (so do the tests'
// root window and the tools); calling it again changes nothing.
void installDialogPresenters();

} // namespace vn
