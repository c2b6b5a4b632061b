// The form fonts of the designed screens ("ＭＳ ゴシック", "ＭＳ 明朝",
// "ＭＳ Ｐゴシック") are not on Linux; the IPA fonts of the same metrics
// design stand in for them.
#pragma once

// Registers the substitutions with Qt's font database. Call once after the
// QApplication exists and before the first window; later calls do nothing.
void InstallFontSubstitutions();
