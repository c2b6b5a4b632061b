// The form fonts of the designed screens ("ＭＳ ゴシック", "ＭＳ 明朝",
// "ＭＳ Ｐゴシック") are not on Linux; the IPA fonts of the same metrics
// design stand in for them.
#pragma once

#include <QString>

// Starts loading the system's font configuration (fontconfig's, some
// milliseconds of parsing) on a thread of its own, so that it overlaps the
// start-up's other steps; InstalledFamily, the window's first use of a font,
// waits for it. Call it after the standard streams are secured (it opens
// files), once the QApplication exists: run during QApplication's
// construction, the loading slows the platform plug-in's loading there (both
// map files) by more than it gains. Later calls do nothing.
void StartLoadingFontConfiguration();

// Registers the substitutions with Qt's font database. Call once after the
// QApplication exists and before the first window; later calls do nothing.
void InstallFontSubstitutions();

// The family to ask for in place of a designed face: the face itself when it
// is installed (under any of its names), else the first of its substitutes
// that is, else the face. Qt gives the same font for either request, but for
// a face that is not installed it first asks the system for fallbacks of it,
// once for every script of every text laid out (some milliseconds at the
// window's creation), before it turns to the substitutes.
// Waits for StartLoadingFontConfiguration's work when it was started.
QString InstalledFamily(const QString& face);
