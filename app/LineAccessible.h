// The calculator's edit line as assistive technology sees it. Qt names an
// editable combo box by its text on Linux (where fields are named by their
// labels), so a screen reader would announce "5/6 editable combo box" once
// the line holds a result. Here the line keeps its own accessible name,
// whatever it holds, and its text is its value; the rest (its list and line,
// the pop-up action, its states) is as Qt has it.
#pragma once

class QComboBox;

// Gives line the interface above. Call before a screen reader can have
// asked for the line's interface; an interface Qt has made already is
// replaced.
void InstallLineAccessible(QComboBox* line);
