// The files that lie beside the program under its own name: the settings
// file (".Ini"), the device file (".dat") and the group list (".lst").
#pragma once

#include <string>

namespace zol {

// path with the extension of its file name replaced by ext (ext includes
// the dot); a name without an extension gets ext added.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// The program's file with its extension replaced by ext, in the program's
// folder, looked up there without regard to case: an existing file of that
// name in any spelling is taken; when none exists, the console's own
// spelling (program name + ext).
std::string ProgramFile(const std::string& program_path, const std::string& ext);

// Removes what an interrupted save or restore of the settings, device and
// group files left beside them: the save's temporary files (the file's name
// + ".tmp" + six letters or digits) and the restore's copies ("." + the
// file's name + "." + six letters or digits), the name matched without
// regard to case, in the folder of each file (of the file a link points
// to). Only plain files are removed. The number removed.
int RemoveInterruptedSaves(const std::string& program_path);

}  // namespace zol
