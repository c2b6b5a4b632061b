// What a screen reader user hears after a macro, whose result arrives while
// the focus stays on the button that ran it: "結果 <value>". The line end the
// item's value carries (shown as blanks in the edit box) is not said.
#pragma once

#include <QString>

// The words for an item's value as the edit box shows it.
QString ResultAnnouncement(const QString& shown);
