// The editor's identity read over the program's own telnet client against
// the simulator's consoles answering 1 s late, as over a slow link: the
// operator asks device 2's identity, cancels half a second later and opens
// device 3's editor. Nothing is asked and nothing filled, and after "登録"
// device 3's block of the device file is the same, byte for byte.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/scramble.h"
#include "console/app.h"
#include "console/console_settings.h"
#include "console/device_tree.h"
#include "monitor/debug_window.h"
#include "monitor/device_table.h"
#include "qt/wait_for.h"
#include "real_services.h"
#include "support/app_fixture.h"
#include "support/loopback.h"
#include "support/zolsim_peer.h"
#include "telnet/device_editor.h"
#include "telnet/telnet_session.h"

namespace zol {
namespace {

TEST(EditorOverlapPeer, IdentityReadCancelledThenAnotherDeviceLeavesItsBlockAlone) {
  RealServices real;
  AppFixture f(real.Real());
  f.boxes.default_answer = BoxResult::Yes;  // were a question asked, it would fill
  App& app = *f.app;
  ComboBox& selector = app.group_selector();
  selector.items.Assign({"G001 グループ1", "G000 未登録グループ"});
  selector.SetText("G001 グループ1");
  selector.SetEnabled(true);  // as after the data files' load

  const int udp_port = FreePort();
  ASSERT_GT(udp_port, 0);
  ZolSim sim(ZolSimPath(), {"--port", std::to_string(udp_port), "--rate", "0.01", "--duration", "120", "--devices", "3",
                            "--telnet-base", "0", "--event", "0 2 olnames Two1,Two2", "--event", "0 2 fault slow 1000",
                            "--event", "0 3 fault slow 1000"});
  Grid& table = app.Form4().StringGrid1;
  for (int r : {2, 3}) {
    const int port = sim.TelnetPort(r);
    ASSERT_GT(port, 0);
    table.SetCell(dtcol::MacAddress, r, "02:5A:3C:00:00:0" + std::to_string(r));
    table.SetCell(dtcol::OutletInfo, r, "2,2");
    table.SetCell(dtcol::ConnectInfo, r,
                  "telnet,127.0.0.1,80," + Scramble("kelpo", 1) + "," + std::to_string(port) + ",0,1,1");
    table.SetCell(dtcol::IpAddress, r, "127.0.0.1");
    table.SetCell(dtcol::DeviceName, r, r == 2 ? "Device-TWO" : "Device-THREE");
    table.SetCell(dtcol::OutletNames, r, r == 2 ? "Two-A,Two-B" : "Three-A,Three-B");
    table.SetCell(dtcol::GroupName, r, "G001 グループ1");
  }
  app.tree().ReStetingData();  // the rows in their normal form, with their nodes
  ASSERT_TRUE(app.Form4().SettingDataSave());
  auto block3 = [&] {
    const std::string dat = ReadAll(f.dir.File("zolyab4.dat"));
    size_t from = 0;
    for (int line = 0; line < 40 && from != std::string::npos; ++line) from = dat.find("\r\n", from) + 2;
    size_t to = from;
    for (int line = 0; line < 20 && to != std::string::npos; ++line) to = dat.find("\r\n", to) + 2;
    return dat.substr(from, to - from);
  };
  const std::string before = block3();
  ASSERT_NE(before.find("Device-THREE\r\n"), std::string::npos);

  DeviceEditor& editor = app.Form5();
  editor.OpenEdit(2);
  ASSERT_TRUE(editor.BitBtn3.Enabled());
  editor.BitBtn3Click();
  QTest::qWait(500);
  ASSERT_TRUE(app.telnet_session().Busy());
  editor.BitBtn2Click();  // "キャンセル"
  EXPECT_FALSE(app.telnet_session().Busy());
  editor.OpenEdit(3);
  QTest::qWait(8000);  // longer than device 2's slow answers and the time-out
  EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.shown[0].text;
  EXPECT_EQ(editor.Edit9.Text(), "Device-THREE");
  EXPECT_EQ(editor.Edit1.Text(), "Three-A");

  editor.BitBtn1Click();  // "登録"
  EXPECT_EQ(block3(), before);
  EXPECT_EQ(table.Cell(dtcol::DeviceName, 2), "Device-TWO");
  real.telnet.SetEnding();
  real.pump.SetEnding();
}

}  // namespace
}  // namespace zol
