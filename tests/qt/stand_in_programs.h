// Stand-ins of the desktop's programs (terminal, telnet, browser) in a folder
// of a test's own that becomes the whole PATH: each writes the arguments it
// was given, one a line, into NAME.args beside it. PATH is restored when the
// stand-ins go.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QFile>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "wait_for.h"

namespace zol {

class StandInPrograms {
 public:
  explicit StandInPrograms(const TempDir& dir) : dir_(dir), old_path_(getenv("PATH") ? getenv("PATH") : "") {}
  ~StandInPrograms() { setenv("PATH", old_path_.c_str(), 1); }
  StandInPrograms(const StandInPrograms&) = delete;
  StandInPrograms& operator=(const StandInPrograms&) = delete;

  // Puts stand-ins of the named programs into a new folder and makes that
  // folder the whole PATH.
  void Put(const std::vector<std::string>& names) {
    const std::string bin = dir_.File("bin" + std::to_string(++folders_));
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    for (const std::string& n : names) {
      const std::string path = bin + "/" + n;
      const std::string out = dir_.File(n);
      QFile f(QString::fromStdString(path));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".tmp'\n/bin/mv '" + out + ".tmp' '" + out + ".args'\n")
                  .c_str());
      f.close();
      chmod(path.c_str(), 0755);
    }
    setenv("PATH", bin.c_str(), 1);
  }

  // The arguments the stand-in received (and forgets them, so that the next
  // call waits for its next run); empty when it did not run within the limit.
  std::string Args(const std::string& name, int limit_ms = 5000) {
    const QString path = QString::fromStdString(dir_.File(name + ".args"));
    if (!WaitFor([&] { return QFile::exists(path); }, limit_ms)) return std::string();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const std::string args = f.readAll().toStdString();
    f.remove();
    return args;
  }

 private:
  const TempDir& dir_;
  std::string old_path_;
  int folders_ = 0;
};

}  // namespace zol
