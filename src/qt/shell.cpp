/*
 * Starts desktop programs for a device's console, each looked up on PATH and started detached.
 * Start returns an empty text on success, or a Japanese text for the operator after a line on
 * standard error; OpenTelnet and OpenAddress put their own lead before that text and return it in
 * Shift JIS.
 */
#include "qt/shell.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

#include "qt/sjis.h"

namespace zol {

namespace {

void Complain(const QString& text) {
  std::fprintf(stderr, "zolyab4: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

QString QtShell::Start(const QString& program, const QStringList& arguments) {
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) {
    Complain(QStringLiteral("%1 not found, nothing started").arg(program));
    return QStringLiteral(u"%1 が見つかりません。").arg(program);
  }
  // startDetached leaves the program running on its own; only its start is checked, not how it
  // ends.
  if (!QProcess::startDetached(path, arguments)) {
    Complain(QStringLiteral("%1 could not be started").arg(path));
    return QStringLiteral(u"%1 を起動できませんでした。").arg(path);
  }
  return QString();
}

std::string QtShell::OpenTelnet(const std::string& params) {
  const QString failed = QStringLiteral(u"telnet で接続できません: ");
  if (QStandardPaths::findExecutable(QStringLiteral("telnet")).isEmpty()) {
    Complain(QStringLiteral("telnet not found, nothing started"));
    return ToSjis(failed + QStringLiteral(u"telnet が見つかりません。"));
  }
  QString terminal = QStringLiteral("x-terminal-emulator");
  // xterm is taken unchecked; if it is missing too, Start reports that.
  if (QStandardPaths::findExecutable(terminal).isEmpty()) terminal = QStringLiteral("xterm");
  QStringList arguments{QStringLiteral("-e"), QStringLiteral("telnet")};
  // Splitting at blanks with empty parts skipped turns "host  23" into the two arguments "host"
  // and "23".
  arguments += FromSjis(params).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QString why = Start(terminal, arguments);
  return why.isEmpty() ? std::string() : ToSjis(failed + why);
}

std::string QtShell::OpenAddress(const std::string& address) {
  const QString why = Start(QStringLiteral("xdg-open"), {FromSjis(address)});
  return why.isEmpty() ? std::string() : ToSjis(QStringLiteral(u"%1 を開けません: ").arg(FromSjis(address)) + why);
}

}  // namespace zol
