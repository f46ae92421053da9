#include "common/program_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files.h"
#include "support/app_fixture.h"

namespace zol {
namespace {

TEST(ProgramFiles, ExtensionReplaced) {
  EXPECT_EQ(ChangeFileExt("/opt/zol/zolyab4", ".Ini"), "/opt/zol/zolyab4.Ini");
  EXPECT_EQ(ChangeFileExt("/opt/zol/zolyab4.exe", ".dat"), "/opt/zol/zolyab4.dat");
  EXPECT_EQ(ChangeFileExt("/opt/zol.d/zolyab4", ".lst"), "/opt/zol.d/zolyab4.lst");
  EXPECT_EQ(ChangeFileExt("zolyab4.bin.x", ".Ini"), "zolyab4.bin.Ini");
}

TEST(ProgramFiles, LookedUpWithoutRegardToCase) {
  TempDir dir;
  const std::string program = dir.File("zolyab4");
  EXPECT_EQ(ProgramFile(program, ".Ini"), dir.File("zolyab4.Ini"));  // none yet: own spelling
  std::string err;
  ASSERT_TRUE(WriteFileAtomic(dir.File("ZOLYAB4.DAT"), "", &err));
  ASSERT_TRUE(WriteFileAtomic(dir.File("zolyab4.ini"), "", &err));
  EXPECT_EQ(ProgramFile(program, ".dat"), dir.File("ZOLYAB4.DAT"));
  EXPECT_EQ(ProgramFile(program, ".Ini"), dir.File("zolyab4.ini"));
}

// What a save or restore cut short left beside the data files goes; names
// that only look alike, other files, folders and links stay.
TEST(ProgramFiles, LeftoversOfInterruptedSavesAreRemoved) {
  TempDir dir;
  const std::string program = dir.File("zolyab4");
  std::string err;
  ASSERT_TRUE(WriteFileAtomic(dir.File("zolyab4.ini"), "[LOG]\r\n", &err));  // the settings in another spelling
  struct Case {
    const char* name;
    bool removed;
  };
  const Case cases[] = {
      {"zolyab4.dat.tmpAb3dE9", true},   // a save of the device file
      {"zolyab4.lst.tmp000000", true},   // of the group list
      {"zolyab4.ini.tmpXyZ123", true},   // of the settings, as the file is spelt
      {"ZOLYAB4.LST.tmpq1w2e3", true},   // without regard to case
      {".zolyab4.dat.k9J8h7", true},     // a restore's copy
      {".zolyab4.ini.Q1q2Q3", true},
      {"zolyab4.dat.tmpAb3dE", false},   // five characters
      {"zolyab4.dat.tmpAb3dE90", false}, // seven
      {"zolyab4.dat.tmpAb-dE9", false},  // not a letter or digit
      {"other.dat.tmpAb3dE9", false},    // not the program's file
      {"zolyab4.dat_bak", false},        // a restore's kept file
      {".zolyab4.dat.k9J8h7.x", false},
      {"d00101261210.csv", false},
  };
  for (const Case& c : cases) ASSERT_TRUE(WriteFileAtomic(dir.File(c.name), "x", &err)) << c.name;
  ASSERT_EQ(mkdir(dir.File("zolyab4.lst.tmp123456").c_str(), 0755), 0);  // a folder
  ASSERT_EQ(symlink("zolyab4.ini", dir.File("zolyab4.dat.tmp654321").c_str()), 0);  // a link
  EXPECT_EQ(RemoveInterruptedSaves(program), 6);
  for (const Case& c : cases) EXPECT_EQ(FileExists(dir.File(c.name)), !c.removed) << c.name;
  struct stat st;
  EXPECT_EQ(lstat(dir.File("zolyab4.lst.tmp123456").c_str(), &st), 0);
  EXPECT_EQ(lstat(dir.File("zolyab4.dat.tmp654321").c_str(), &st), 0);
  EXPECT_TRUE(FileExists(dir.File("zolyab4.ini")));
}

}  // namespace
}  // namespace zol
