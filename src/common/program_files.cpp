/*
 * Finds the settings, device and group files beside the program by swapping the program path's
 * extension and looking the name up without regard to case, and deletes the temporary files an
 * interrupted save or restore left next to them.
 */
#include "common/program_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/files.h"

namespace zol {

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder, so "/opt/a.b/zol" with ".Ini" becomes
  // "/opt/a.b/zol.Ini".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string ProgramFile(const std::string& program_path, const std::string& ext) {
  std::string own = ChangeFileExt(program_path, ext);
  return FindNoCase(DirName(own), BaseName(own));
}

namespace {

// Whether name is prefix (without regard to case) followed by exactly six
// letters or digits, as mkstemp makes them.
bool TempOf(const std::string& name, const std::string& prefix) {
  // With prefix "zol.Ini.tmp", "ZOL.ini.tmpAb12Cd" matches (11 + 6 characters); "zol.Ini.tmpAb12C"
  // fails on its length.
  if (name.size() != prefix.size() + 6 || ::strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

}  // namespace

int RemoveInterruptedSaves(const std::string& program_path) {
  int removed = 0;
  for (const char* ext : {".Ini", ".dat", ".lst"}) {
    const std::string target = LinkedFileName(FileSystemName(ProgramFile(program_path, ext)));
    const std::string folder = DirName(target);
    const std::string base = BaseName(target);
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) continue;
    std::vector<std::string> doomed;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      // Names are gathered first and unlinked only after the directory is closed, so reading never
      // sees its own deletions.
      if (TempOf(name, base + ".tmp") || TempOf(name, "." + base + ".")) doomed.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : doomed) {
      const std::string path = folder.empty() ? name : folder + "/" + name;
      struct stat st;
      // lstat does not follow links, so a link with a matching name is neither removed nor
      // counted.
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
  }
  return removed;
}

}  // namespace zol
