// Where the calculator keeps its window bounds: a settings file beside the
// program file.
#pragma once

#include <QString>

// The settings file for a program file: the program's path up to and
// including the last "." of its file name, followed by "ini"; a file name
// without "." (a leading "." does not count: it marks a hidden file, not an
// extension) gets ".ini" appended. So /usr/bin/quotio gives /usr/bin/quotio.ini,
// C:/tools/quotio.exe gives C:/tools/quotio.ini, and a "." in a directory name
// such as ~/.local/bin/quotio is never taken for the extension's.
QString SettingsFileNameFor(const QString& programPath);

// The settings file beside the running program.
QString DefaultSettingsFileName();
