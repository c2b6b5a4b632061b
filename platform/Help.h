// The application's help file, shown with the desktop's viewer for its type.
#pragma once

#include <QString>

// The help file the program block names: a bare file name is looked up beside
// the program file, then in the program's installed data folder; an absolute
// path is taken as it is.
void SetApplicationHelpFile(const QString& name);
QString ApplicationHelpFile();

// The installed data folder as seen from the folder of the installed program
// (bin/ -> share/quotio/, set by the build from the install layout).
QString InstalledDataFolderFromProgram();

// The help file `name` for a program in programFolder: the file beside the
// program when it exists (the build tree, a portable copy), else the one in
// the installed data folder when that exists, else the path beside the
// program, which the "not found" message then names.
QString HelpPathFor(const QString& programFolder, const QString& name);

// The help file of the user's language for the page `name` ("quotio.html",
// written in Japanese): `name` itself in Japanese, else "quotio.<lang>.html"
// when the program finds that page, else the English "quotio.en.html".
QString HelpFileInUsersLanguage(const QString& name);

// HelpPathFor the running program and the application's help file.
QString ApplicationHelpPath();

// The program that opens a file with the desktop's viewer for its type; it is
// given the file's path and ends with status 0 only when a viewer took it.
// xdg-open unless a test sets another.
void SetHelpOpener(const QString& program);

// Opens the help file's contents with the desktop's viewer. Throws Exception
// "ヘルプファイル %s が見つかりません" when there is no such file, and
// msg::kHelpNoViewer ("ヘルプファイル %s を開くビューアがありません" and the
// package that gives one) when the opener cannot be started. The opener runs on without blocking the window; when it ends with
// a failure (it found no viewer, or the viewer failed), the same "no viewer"
// message is shown in the error box then.
void ShowHelpContents();
