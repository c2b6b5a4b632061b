// Where the calculator keeps its window bounds: a settings file beside the
// program file (the build tree, a portable copy), or in the user's
// configuration folder (an installed copy, or a program whose folder cannot
// be written).
#pragma once

#include <QString>

// The settings file for a program file: the program's path up to and
// including the last "." of its file name, followed by "ini"; a file name
// without "." (a leading "." does not count: it marks a hidden file, not an
// extension) gets ".ini" appended. So /usr/bin/quotio gives /usr/bin/quotio.ini,
// C:/tools/quotio.exe gives C:/tools/quotio.ini, and a "." in a directory name
// such as ~/.local/bin/quotio is never taken for the extension's.
QString SettingsFileNameFor(const QString& programPath);

// The user's configuration folder: $XDG_CONFIG_HOME when it holds an absolute
// path (a relative one is invalid there and ignored), else ~/.config.
QString UserConfigHome();

// Whether the program at programPath is an installed copy: its installed
// data folder (InstalledDataFolderFromProgram, share/quotio beside bin/)
// exists. A build tree or a portable copy has none.
bool IsInstalledProgram(const QString& programPath);

// The settings file a program at programPath reads and writes:
// - for a program that is not installed, the file beside it
//   (SettingsFileNameFor) when it can be written there: the file exists and
//   is writable, or there is none yet and the program's folder is writable.
//   A portable copy keeps its settings with it.
// - otherwise (always for an installed program: its bin/ is shared by every
//   program of the prefix, even when the user may write it) the file of the
//   same name in <configHome>/quotio/, a folder made here if missing. When
//   that file does not exist yet but one beside the program does, it starts
//   as a copy of it, so a settings file found beside an installed or
//   read-only program is still what the first start reads.
// A folder that cannot be made is left to the write at exit to report.
QString SettingsFileLocation(const QString& programPath, const QString& configHome);

// SettingsFileLocation for the running program and the user's folder.
QString DefaultSettingsFileName();
