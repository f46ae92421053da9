// The application font and the language of Qt's own texts, in both
// programs.
#pragma once

namespace zol {

// A Japanese-capable face when the machine has one.
void UseJapaneseFont();

// Qt's own texts (the standard file dialog, the context menus of the entry
// fields) in Japanese, from the translations Qt ships; false, after one
// line on standard error, when they are not installed (the texts stay in
// English).
bool UseJapaneseQtTexts();

}  // namespace zol
