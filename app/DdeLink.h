// The hidden command of the AC button: the line "DDE" copies the link of the
// evaluation service's item to the clipboard.
#pragma once

class TDdeServerItem;

// Puts the item's text and its link (service, topic "DDE", item "QTIO") on
// the clipboard in one change. Throws Exception
// "クリップボードを開くことができません" when there is no clipboard.
void CopyDdeLink(const TDdeServerItem& item);
