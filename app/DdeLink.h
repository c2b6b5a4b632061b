// The hidden command of the AC button: the line "DDE" copies the link of the
// evaluation service's item to the clipboard.
#pragma once

// Puts the service item's text and its link (service, topic "DDE", item
// "QTIO") on the clipboard. This is the one place the window reaches the link
// copy; until the evaluation service exists it does nothing.
void CopyDdeLink();
