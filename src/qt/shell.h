// The desktop's programs for a device's own console: telnet in the user's
// terminal, and the handler of a web address. Programs are started detached
// with argument lists, never through a shell, so a device's texts reach
// them as plain arguments.
#pragma once

#include <QString>
#include <QStringList>

#include "common/platform.h"

namespace zol {

class QtShell : public Shell {
 public:
  // x-terminal-emulator -e telnet ARGS (xterm when the former is missing),
  // ARGS the parameters split at blanks. A missing telnet or terminal, or
  // one that could not be started, gives the operator's text of it (and a
  // line on standard error).
  std::string OpenTelnet(const std::string& params) override;
  // xdg-open ADDRESS; its failure as for OpenTelnet.
  std::string OpenAddress(const std::string& address) override;

 private:
  // Starts program (looked up on PATH) with arguments: empty when started,
  // else, after one line on standard error, the operator's text of why not.
  static QString Start(const QString& program, const QStringList& arguments);
};

}  // namespace zol
