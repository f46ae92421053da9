/*
 * Sets the application-wide font and installs Qt's own Japanese translations, two independent
 * steps called at program start. Each leaves Qt's defaults in place when the machine lacks what it
 * looks for.
 */
#include "qt/app_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace zol {

void UseJapaneseFont() {
  const QStringList families = QFontDatabase::families();
  for (const QString& f : {QStringLiteral("IPAexGothic"), QStringLiteral("IPAGothic"),
                           QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL Gothic")}) {
    // The first listed family installed wins, at 9 points; with none of them, Qt's default font
    // stays.
    if (families.contains(f)) {
      QFont font(f);
      font.setPointSize(9);
      QApplication::setFont(font);
      return;
    }
  }
}

bool UseJapaneseQtTexts() {
  // qt_ja loads the catalogues of the modules (qtbase_ja, qtmultimedia_ja).
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The locale, the "qt" base name and the "_" prefix select the Japanese catalogue in Qt's
  // translations folder.
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                        folder)) {
    std::fprintf(stderr, "Qt's Japanese texts not found in %s\n", folder.toLocal8Bit().constData());
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace zol
