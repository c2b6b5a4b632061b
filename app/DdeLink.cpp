/*
 * Leaves the copying to the item's own CopyToClipboard.
 */
#include "DdeLink.h"

#include "DdeServer.h"

void CopyDdeLink(const TDdeServerItem& item) { item.CopyToClipboard(); }
