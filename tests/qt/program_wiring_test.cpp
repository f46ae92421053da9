// The program's own services (ProgramServices), as RunConsole wires them:
// "接続(&C)" of the device window and of the tree's menu reach the desktop's
// terminal and browser, here stand-ins on PATH that write down the
// arguments they were given; one that cannot start is told in a box and
// the run goes on.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <string>
#include <vector>

#include "common/scramble.h"
#include "console/app.h"
#include "console/device_tree.h"
#include "console/device_window.h"
#include "console/main_window.h"
#include "monitor/debug_window.h"
#include "monitor/device_table.h"
#include "qt/console_ui.h"
#include "qt/device_tree_view.h"
#include "qt/mirror.h"
#include "qt/program.h"
#include "qt/main_view.h"
#include "support/app_fixture.h"
#include "stand_in_programs.h"
#include "wait_for.h"

namespace zol {
namespace {

class ProgramWiring : public ::testing::Test {
 protected:
  ProgramWiring() {
    // Device 1 answers on telnet port 2323, device 2 on http port 8080.
    Grid& t = app.Form4().StringGrid1;
    const char* connect[2] = {"telnet,127.0.0.1,2323,", "http,127.0.0.1,8080,"};
    for (int r = 1; r <= 2; ++r) {
      t.SetCell(dtcol::MacAddress, r, "02:5A:3C:00:00:0" + std::to_string(r));
      t.SetCell(dtcol::ConnectInfo, r, connect[r - 1] + Scramble("pw", 1) + ",23,0,1,0");
      t.SetCell(dtcol::IpAddress, r, "127.0.0.1");
      t.SetCell(dtcol::DeviceName, r, "ラック" + std::to_string(r));
      t.SetCell(dtcol::GroupName, r, "G001 一階");
      t.SetCell(dtcol::ItemImages, r, "0009 0009 0009 0009 0009 0009 0009 0009 ");
    }
    app.Form4().LastDataCnt();
    // Poll follows every change on the core side and every click, so the Qt widgets match the core
    // before the next check.
    ui.mirror().Poll();
  }
  // All tests share one QApplication, so a box left open here would still be a top-level widget
  // and would show in the next test's Boxes().
  ~ProgramWiring() override { CloseBoxes(); }

  void Stubs(const std::vector<std::string>& names) { programs.Put(names); }
  std::string Args(const std::string& name, int limit_ms = 5000) { return programs.Args(name, limit_ms); }
  // Clicks the device window's "接続(&C)" for outlet 3 of the device.
  void ConnectFromTheDeviceWindow(int device) {
    // Prepending "000" gives a four-digit device id only for devices 1 to 9, e.g. device 2 becomes
    // "0002 0003 7".
    app.Form7().listicondata("000" + std::to_string(device) + " 0003 7", 0);
    ui.mirror().Poll();
    ASSERT_TRUE(ui.device().isVisible());
    QTest::mouseClick(ui.device().connect_button, Qt::LeftButton);
    ui.mirror().Poll();
    // The click both starts the connect and hides the device window, so each call opens it afresh.
    EXPECT_FALSE(ui.device().isVisible());
  }
  static void CloseBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(w)) w->close();
    }
    // Processing events here lets the closes take effect before Boxes() is read again.
    QApplication::processEvents();
  }
  // The visible message boxes' texts.
  static QStringList Boxes() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Only visible boxes count, so a box that is closed but not yet deleted is left out.
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) texts << box->text();
    }
    return texts;
  }

  TempDir dir;
  ProgramServices real{dir.File("zolyab4")};
  App app{real.services};
  ConsoleUi ui{app};
  StandInPrograms programs{dir};
};

TEST_F(ProgramWiring, EveryServiceIsWired) {
  const Services& s = real.services;
  for (const void* service : {static_cast<const void*>(s.clock), static_cast<const void*>(s.pump),
                              static_cast<const void*>(s.timers), static_cast<const void*>(s.boxes),
                              static_cast<const void*>(s.sound), static_cast<const void*>(s.udp),
                              static_cast<const void*>(s.telnet), static_cast<const void*>(s.shell),
                              static_cast<const void*>(s.open_dialog), static_cast<const void*>(s.smtp)}) {
    EXPECT_NE(service, nullptr);
  }
  EXPECT_EQ(s.shell, &real.shell);
}

TEST_F(ProgramWiring, ConnectOpensTheTerminalOrTheBrowser) {
  Stubs({"x-terminal-emulator", "telnet", "xdg-open"});
  ConnectFromTheDeviceWindow(1);
  EXPECT_EQ(Args("x-terminal-emulator"), "-e\ntelnet\n127.0.0.1\n2323\n");
  ConnectFromTheDeviceWindow(2);
  EXPECT_EQ(Args("xdg-open"), "http://127.0.0.1:8080\n");
  EXPECT_EQ(Boxes(), QStringList());

  // The tree's menu on device 1: its "接続(&C)".
  app.Form2().Show();
  app.group_selector().items.Assign({"G001 一階", "G000 未登録グループ"});
  app.tree().ReStetingData();
  ui.mirror().Poll();
  DeviceTreeView& tab = *ui.main().device_tree;
  QTreeView* tree = tab.tree;
  QModelIndex device;
  for (const TreeNode* n : app.tree().TreeView1.Nodes()) {
    // rfind at position 0 tests for the prefix "ID001", which finds device 1's node.
    if (n->Text().rfind("ID001", 0) == 0) device = tab.tree_mirror->IndexOf(n);
  }
  ASSERT_TRUE(device.isValid());
  // Scrolling first keeps the item's rectangle inside the viewport, so the menu event lands on it.
  tree->scrollTo(device);
  const QPoint at = tree->visualRect(device).center();
  QContextMenuEvent ev(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &ev);
  ASSERT_TRUE(WaitFor([&] { return tab.menu->isVisible(); }));
  QAction* connect = nullptr;
  for (QAction* a : tab.menu->actions()) {
    if (a->objectName() == QStringLiteral("PopBtn9")) connect = a;
  }
  ASSERT_NE(connect, nullptr);
  ASSERT_TRUE(connect->isVisible() && connect->isEnabled());
  // The test triggers PopBtn9 directly instead of clicking it; the menu is then hidden so it does
  // not stay open into teardown.
  connect->trigger();
  tab.menu->hide();
  EXPECT_EQ(Args("x-terminal-emulator"), "-e\ntelnet\n127.0.0.1\n2323\n");
}

TEST_F(ProgramWiring, AProgramThatCannotStartIsToldInABox) {
  // Without x-terminal-emulator or xterm, the box names xterm, the last terminal tried.
  Stubs({"telnet"});  // neither terminal nor browser
  ConnectFromTheDeviceWindow(1);
  ASSERT_TRUE(WaitFor([] { return !Boxes().isEmpty(); }));
  EXPECT_EQ(Boxes(), QStringList{QStringLiteral(u"telnet で接続できません: xterm が見つかりません。")});
  CloseBoxes();
  ConnectFromTheDeviceWindow(2);
  ASSERT_TRUE(WaitFor([] { return !Boxes().isEmpty(); }));
  EXPECT_EQ(Boxes(), QStringList{QStringLiteral(u"http://127.0.0.1:8080 を開けません: xdg-open が見つかりません。")});
  // The run goes on: the window opens again.
  CloseBoxes();
  ConnectFromTheDeviceWindow(1);
  // A third failed connect still shows a box, so the window and shell keep working after earlier
  // failures.
  EXPECT_TRUE(WaitFor([] { return !Boxes().isEmpty(); }));
}

}  // namespace
}  // namespace zol
