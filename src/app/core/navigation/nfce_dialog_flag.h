#pragma once

namespace vn {

// True while the order screen's NFC-e dialog is shown: the order screen sets it right before it
// shows the dialog and clears it once the dialog has closed; the window's close guard reads it on
// every close request and clears it after closing the dialog itself.
inline bool isNFCEDialogOpen = false;

class Route;

// The route of the NFC-e dialog while it is shown. The order screen registers the route it opened
// together with isNFCEDialogOpen, so that the close guard closes that dialog (and what was opened
// over it), never whatever happens to be on top:
//     isNFCEDialogOpen = true;
//     vn::setNfceDialogRoute(navigator->openDialog(panel, options));
// Null when none was registered or the registered route has closed.
void setNfceDialogRoute(Route *route);
Route *nfceDialogRoute();

} // namespace vn
