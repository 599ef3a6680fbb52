#pragma once

// True while the order screen's NFC-e dialog is shown: the order screen sets it right before it
// shows the dialog and clears it once the dialog has closed; the window's close guard reads it on
// every close request and clears it after closing the dialog itself.
inline bool isNFCEDialogOpen = false;
