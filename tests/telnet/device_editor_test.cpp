// The device editor: the load and store of a device row, registering a
// device heard but not registered, the checks of "登録", the ways in and
// the small handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/scramble.h"
#include "common/text.h"
#include "console/app.h"
#include "console/device_tree.h"
#include "console/tree_operations.h"
#include "monitor/debug_window.h"
#include "monitor/device_table.h"
#include "monitor/icon_view.h"
#include "telnet/device_editor.h"
#include "telnet/telnet_fixture.h"

namespace zol {
namespace {

using Lines = std::vector<std::string>;

// The saved columns 0 to 20 of a row by column number, only those that hold
// a text.
using Row = std::map<int, std::string>;

// Adds a group selector with two groups and G000, the unregistered group, to TelnetFixture. The
// selector is enabled, which the editor takes to mean the data files are loaded. The helpers write
// and read table rows and inspect the device tree.
struct EditorFixture : TelnetFixture {
  EditorFixture() {
    ComboBox& selector = app->group_selector();
    selector.items.Assign({"G001 Floor", "G002 Lab", "G000 未登録グループ"});
    selector.SetText("G001 Floor");
    selector.SetEnabled(true);  // the data files are loaded
  }
  DeviceTree& tree() { return app->tree(); }
  // The tests below show that this rebuild also normalises each row it places in the tree.
  void Rebuild() { tree().ReStetingData(); }
  // Node texts in tree order, indented by level, category nodes left out.
  Lines Outline() {
    Lines out;
    for (const TreeNode* n : tree().TreeView1.Nodes()) {
      // Only levels 0 and 1 are kept, at two spaces per level, so each group line is followed by
      // its devices indented by two.
      if (n->Level() < 2) out.push_back(std::string(static_cast<size_t>(2 * n->Level()), ' ') + n->Text());
    }
    return out;
  }

  void PutRow(int r, const Row& cells) {
    // The first 70 columns are cleared first, so cells left by an earlier case cannot leak into
    // this one.
    for (int c = 0; c < 70; ++c) table().SetCell(c, r, "");
    for (const auto& [col, text] : cells) table().SetCell(col, r, text);
  }
  Row SavedRow(int r) {
    Row out;
    // Only columns 0 to 20, the saved ones, are compared; live-record columns are left out.
    for (int c = 0; c <= 20; ++c) {
      if (!table().Cell(c, r).empty()) out[c] = table().Cell(c, r);
    }
    return out;
  }
  // A registered device as the data file would give it.
  Row Device() {
    // Column 3 holds a text the editor does not touch, which the store must keep; the password
    // field holds Scramble("pw", 1), the form the data file keeps it in.
    return {{dtcol::MacAddress, "02:5A:3C:00:00:01"},
            {dtcol::LiveBase, "20"},
            {3, "kept"},
            {dtcol::OutletInfo, "4,2"},
            {dtcol::ConnectInfo, "telnet,192.168.0.9,80," + Scramble("pw", 1) + ",23,0,1,1"},
            {dtcol::IpAddress, "10.0.0.5"},
            {dtcol::LogFlags, "10000000"},
            {dtcol::IconFlags, "11110000"},
            {dtcol::ItemKinds, "01000000"},
            {dtcol::DeviceName, "Dev"},
            {dtcol::OutletNames, "A,B,C,D,Outlet5,Outlet6,Outlet7,Outlet8,"},
            {dtcol::GroupName, "G001 Floor"},
            {dtcol::DeviceMemo, "memo"},
            {dtcol::GroupSendResult, "2026/12/10 09:00:00 ○ 正常終了"},
            {dtcol::DeviceInfo, "ZOL RPC-4"},
            {dtcol::NotifyFlags, "11000000 01000000"},
            {dtcol::TmpActionCopy, "00 00 00 00"},
            {dtcol::ItemImages, "0007 0007 0006 0001 0009 0009 0009 0009 "},
            {dtcol::PrevRecv, "2026/12/10,08:59:00"},
            {dtcol::RecvTick, "12345"}};
  }
  // What a store of Device() writes back.
  Row Normalised(int r) {
    Row row = Device();
    // A store writes the row number into column 0 and resets all eight item images to 0009; every
    // other cell keeps Device()'s text.
    row[0] = std::to_string(r);
    row[dtcol::ItemImages] = "0009 0009 0009 0009 0009 0009 0009 0009 ";
    return row;
  }

  // An unregistered device in the list (live record fields as the parser
  // gives them), its node under G000.
  void HearUnregistered(const std::string& mac, const std::string& ip, const std::string& outlets,
                        const std::string& tmp_actions = "") {
    Grid& unreg = app->Form4().StringGrid2;
    // The list keeps one empty row at its end: the new device fills it, and a new empty row is
    // added after it.
    const int row = unreg.RowCount() - 1;
    unreg.SetRowCount(unreg.RowCount() + 1);
    unreg.SetCell(1, row, "2026/12/10");
    unreg.SetCell(2, row, "10:00:00");
    unreg.SetCell(3, row, ip);
    unreg.SetCell(4, row, "5000");
    unreg.SetCell(5, row, mac);
    unreg.SetCell(6, row, outlets);
    unreg.SetCell(10, row, outlets);  // PING watch: outlets, targets
    unreg.SetCell(11, row, "1");
    unreg.SetCell(28, row, tmp_actions);
    // This text is checked after registration, once it has moved into the device table at Live +
    // 43.
    unreg.SetCell(44, row, "last");
  }
  void SelectNode(const std::string& prefix) {
    for (TreeNode* n : tree().TreeView1.Nodes()) {
      // Unregistered nodes start with the bracketed MAC, so a prefix is enough; the first match is
      // selected.
      if (n->Text().rfind(prefix, 0) == 0) {
        tree().TreeView1.Select(n);
        return;
      }
    }
    ADD_FAILURE() << "no node " << prefix;
  }
};

// --- Load and store of a registered device ---

TEST_F(EditorFixture, LoadAndStoreRewritesEveryOddRowInItsNormalForm) {
  struct Case {
    std::string name;
    Row change;  // cells changed from Device()
    Row expect;  // cells that differ from Normalised()
  };
  const std::string pw = Scramble("pw", 1);
  // Each case changes Device(), and expect lists the cells where the stored row differs from
  // Normalised(). An empty expect means the odd value is rewritten to Device()'s own. So a telnet
  // port of "abc" or empty becomes 23, group change missing or 2 becomes 1, direct power "x"
  // becomes 0, and field 5 set to 1 swaps in the received IP 10.0.0.5. A damaged password becomes
  // the scramble of an empty one. Kinds other than 0 to 2 become 0, and short flags are padded
  // with 0 to eight.
  const Case cases[] = {
      {"unchanged", {}, {}},
      {"telnet port no number", {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",abc,0,1,1"}}, {}},
      {"telnet port empty", {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",,0,1,1"}}, {}},
      {"telnet port 2300",
       {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",2300,0,1,1"}},
       {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",2300,0,1,1"}}},
      {"direct power x", {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",23,0,x,1"}},
       {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",23,0,0,1"}}},
      {"group change missing", {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",23,0,1"}}, {}},
      {"group change 0", {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",23,0,1,0"}},
       {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",23,0,1,0"}}},
      {"group change 2", {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + pw + ",23,0,1,2"}}, {}},
      {"use received IP", {{dtcol::ConnectInfo, "http,192.168.0.9,8080," + pw + ",23,1,1,1"}},
       {{dtcol::ConnectInfo, "http,10.0.0.5,8080," + pw + ",23,1,1,1"}}},
      {"password damaged", {{dtcol::ConnectInfo, "telnet,192.168.0.9,80,ZZ,23,0,1,1"}},
       {{dtcol::ConnectInfo, "telnet,192.168.0.9,80," + Scramble("", 1) + ",23,0,1,1"}}},
      {"kinds", {{dtcol::ItemKinds, "12x30000"}}, {{dtcol::ItemKinds, "12000000"}}},
      {"short flags", {{dtcol::IconFlags, "1a1"}, {dtcol::LogFlags, "1a1"}},
       {{dtcol::IconFlags, "10100000"}, {dtcol::LogFlags, "10100000"}}},
      {"notify short", {{dtcol::NotifyFlags, "1"}}, {{dtcol::NotifyFlags, "10000000 00000000"}}},
      {"notify full", {{dtcol::NotifyFlags, "11111111 11111111"}}, {{dtcol::NotifyFlags, "11111000 11110000"}}},
      {"notify 20 characters", {{dtcol::NotifyFlags, "11111111111111111111"}},
       {{dtcol::NotifyFlags, "11111000 11110000"}}},
      {"outlet names short", {{dtcol::OutletNames, "A,B"}},
       {{dtcol::OutletNames, "A,B,,,,,,,"}}},
      {"empty row number and base", {{0, ""}, {dtcol::LiveBase, ""}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row row = Device();
    for (const auto& [col, text] : c.change) row[col] = text;
    // Row 5 is written fresh in every case, so the cases do not depend on each other.
    PutRow(5, row);
    // LastRow is set to 1 first, so the check below proves that the pass set it to the row it
    // stored.
    app->Form4().LastRow = 1;
    // Loads row 5 into the editor and stores it straight back without opening the window.
    form5().EditDataGetPut(5);
    Row expect = Normalised(5);
    for (const auto& [col, text] : c.expect) expect[col] = text;
    EXPECT_EQ(SavedRow(5), expect);
    EXPECT_EQ(app->Form4().LastRow, 5);
    // The store normalises: a second pass changes nothing.
    form5().EditDataGetPut(5);
    EXPECT_EQ(SavedRow(5), expect);
  }
}

TEST_F(EditorFixture, StoreRefreshesMacAndOutletInfoFromTheLiveRecordOnlyWhenItHasOne) {
  // With no live source MAC or PING counts yet, the stored MAC and outlet info stay as they are.
  PutRow(3, Device());
  form5().EditDataGetPut(3);
  EXPECT_EQ(table().Cell(dtcol::MacAddress, 3), "02:5A:3C:00:00:01");
  EXPECT_EQ(table().Cell(dtcol::OutletInfo, 3), "4,2");

  // Once the live record carries a source MAC, a PING outlet count and a target count, the store
  // copies them over. MacAddress gets the MAC, and OutletInfo gets "outlets,targets", so 8 and 3
  // give "8,3". The temperature actions go into TmpActionCopy.
  table().SetCell(dtcol::SrcMac, 3, "02:5A:3C:00:00:99");
  table().SetCell(dtcol::PngOutlets, 3, "8");
  table().SetCell(dtcol::PngTargets, 3, "3");
  table().SetCell(dtcol::TmpActions, 3, "00 05 00 00 00 00 00 00");
  form5().EditDataGetPut(3);
  EXPECT_EQ(table().Cell(dtcol::MacAddress, 3), "02:5A:3C:00:00:99");
  EXPECT_EQ(table().Cell(dtcol::OutletInfo, 3), "8,3");
  EXPECT_EQ(table().Cell(dtcol::TmpActionCopy, 3), "00 05 00 00 00 00 00 00");
}

TEST_F(EditorFixture, LoadShowsTheRowInTheControls) {
  Row row = Device();
  // Ten outlets, more than the editor's eight rows, stored kinds 2, 0 and 1, and an action list
  // whose third code is not a number.
  row[dtcol::OutletInfo] = "10,2";
  row[dtcol::ItemKinds] = "20100000";
  row[dtcol::TmpActionCopy] = "00 05 xx";
  row[dtcol::ConnectInfo] = "telnet,192.168.0.9,8080," + Scramble("secret", 1) + ",2323,0,1,0";
  PutRow(7, row);
  // The fixed clock sets the day that the log file names carry.
  sim.SetNow(DateTime{2026, 12, 10, 9, 30, 0});
  form5().OpenEdit(7);
  DeviceEditor& f = form5();
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(f.EditRow, 7);
  // Editing a registered device opens on the first page and hides the group chooser, which only a
  // registration shows.
  EXPECT_EQ(f.PageControl1.ActivePageIndex(), 0);
  EXPECT_FALSE(f.ComboBoxEx1.Visible());
  EXPECT_EQ(f.Panel44.Caption(), "G001 Floor");
  EXPECT_EQ(f.Panel18.Caption(), "02:5A:3C:00:00:01");
  EXPECT_EQ(f.Panel33.Caption(), "10.0.0.5");
  // The outlet count is shown as OutletInfo holds it, 10, not limited to eight.
  EXPECT_EQ(f.Panel20.Caption(), "10");
  EXPECT_EQ(f.Edit9.Text(), "Dev");
  EXPECT_EQ(f.MemoEdit.Text(), "memo");
  EXPECT_EQ(f.Label1.Caption(), "ZOL RPC-4");
  EXPECT_TRUE(f.BitBtn4.Enabled());
  EXPECT_EQ(f.ComboBox9.Text(), "telnet");
  EXPECT_EQ(f.Edit10.Text(), "192.168.0.9");
  EXPECT_EQ(f.Edit11.Text(), "8080");
  EXPECT_EQ(f.MaskEdit1.Text(), "secret");
  EXPECT_EQ(f.Edit12.Text(), "2323");
  // The three fields after the telnet port, 0,1,0 here, give this pattern of radio buttons.
  EXPECT_TRUE(f.RadioButton1.Checked());
  EXPECT_FALSE(f.RadioButton2.Checked());
  EXPECT_FALSE(f.RadioButton3.Checked());
  EXPECT_TRUE(f.RadioButton4.Checked());
  // The caption is the stored group command result with a fixed prefix.
  EXPECT_EQ(f.Panel51.Caption(), "最終時間 2026/12/10 09:00:00 ○ 正常終了");
  EXPECT_TRUE(f.BitBtn3.Enabled());
  // More than eight outlets: all eight rows shown.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_TRUE(f.OutletEdit(k).Visible() && f.KindBox(k).Visible() && f.FilePanel(k).Visible()) << k;
    // Each name is "d", the row ID padded to three digits, the outlet padded to two, then the day;
    // row 7 and outlet 3 give "d00703" followed by the day.
    EXPECT_EQ(f.FilePanel(k).Caption(), "d007" + ZeroPad(k, 2) + "261210.csv");
  }
  // Kind lists by temperature action code "00 05 xx": 0, 5, not a number.
  EXPECT_EQ(f.KindBox(1).items.All(), (Lines{"電源状態", "死活監視"}));
  EXPECT_EQ(f.KindBox(2).items.All(), (Lines{"電源状態", "温度監視"}));
  EXPECT_EQ(f.KindBox(3).items.All(), (Lines{"電源状態", "死活監視"}));
  EXPECT_EQ(f.KindBox(8).items.All(), (Lines{"電源状態", "死活監視"}));
  // A stored kind the list does not offer still shows its text.
  EXPECT_EQ(f.KindBox(1).Text(), "温度監視");
  // ItemIndex -1 shows that the text came from the stored kind and not from a list entry.
  EXPECT_EQ(f.KindBox(1).ItemIndex(), -1);
  EXPECT_EQ(f.KindBox(3).Text(), "死活監視");
  EXPECT_EQ(f.KindBox(3).ItemIndex(), 1);
  EXPECT_EQ(f.OutletEdit(1).Text(), "A");
  EXPECT_EQ(f.OutletEdit(5).Text(), "Outlet5");
  // IconFlags "11110000" checks outlets 1 to 4, and LogFlags "10000000" checks only outlet 1.
  EXPECT_TRUE(f.IconCheck(4).Checked());
  EXPECT_FALSE(f.IconCheck(5).Checked());
  EXPECT_TRUE(f.LogCheck(1).Checked());
  EXPECT_FALSE(f.LogCheck(2).Checked());
  const auto notify = f.NotifyChecks();
  // The nine boxes read five bits of the first group and four of the second. From "11000000
  // 01000000" that gives boxes 0 and 1, and box 5 + 1 = 6; this is also why a full "11111111
  // 11111111" is stored as "11111000 11110000".
  const bool expect_notify[9] = {true, true, false, false, false, false, true, false, false};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(notify[i]->Checked(), expect_notify[i]) << i;

  // A device without a group command result shows none, not the last one.
  row[dtcol::GroupSendResult] = "";
  PutRow(8, row);
  form5().OpenEdit(8);
  EXPECT_EQ(f.Panel51.Caption(), "");
}

TEST_F(EditorFixture, KindTextsStoreByName) {
  PutRow(2, Device());
  form5().OpenEdit(2);
  // Kinds are stored by the box text: the temperature text gives 2 and the ping text 1, while a
  // typed text not in the list and an empty box give 0, so the result is "21000000".
  form5().KindBox(1).SetText("温度監視");
  form5().KindBox(2).SetText("死活監視");
  form5().KindBox(3).SetText("電源");  // typed, not in the list
  form5().KindBox(4).SetText("");
  form5().EditDataPut(2);
  EXPECT_EQ(table().Cell(dtcol::ItemKinds, 2), "21000000");
}

TEST_F(EditorFixture, StoreResetsTheImagesAndRemakesOnlyTheFlaggedIconsEvaluatedAgainstUnknown) {
  IconView& icons = app->icons();
  Row row = Device();
  row[dtcol::OutletInfo] = "10,2";
  // Ten outlets with every icon flag on except outlet 2's; only the first eight have rows.
  row[dtcol::IconFlags] = "10111111";
  PutRow(4, row);
  table().SetCell(dtcol::OlCount, 4, "10");
  table().SetCell(dtcol::OlWordA, 4, "1111");
  // Before the store there are eight icons, one per outlet, whatever its flag.
  for (int k = 1; k <= 8; ++k) icons.ListDataNew(4, k);
  ASSERT_EQ(icons.ListView1.Count(), 8u);
  form5().EditDataGetPut(4);
  // All eight images go back to 0009, even with the 10-outlet count.
  EXPECT_EQ(table().Cell(dtcol::ItemImages, 4), "0009 0009 0009 0009 0009 0009 0009 0009 ");
  Lines keys;
  for (size_t i = 0; i < icons.ListView1.Count(); ++i) keys.push_back(icons.ListView1.Item(i).key);
  std::sort(keys.begin(), keys.end());
  // Keys are the row and the outlet in four digits each. Outlet 2's flag is off, so only outlets 1
  // and 3 to 8 get icons again.
  EXPECT_EQ(keys, (Lines{"0004 0001", "0004 0003", "0004 0004", "0004 0005", "0004 0006", "0004 0007", "0004 0008"}));
}

TEST_F(EditorFixture, StoreRenamesTheDeviceNodeAndClosesTheEditor) {
  PutRow(1, Device());
  Rebuild();
  form5().OpenEdit(1);
  form5().Edit9.SetText("Rack A");
  // BitBtn1 stores the row, renames the node and writes both data files, then hides the editor
  // without a message box.
  form5().BitBtn1Click();
  EXPECT_FALSE(form5().Visible());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(table().Cell(dtcol::DeviceName, 1), "Rack A");
  EXPECT_EQ(Outline(), (Lines{"G001 Floor (1)", "  ID001 Rack A", "G002 Lab (0)", "G000 未登録グループ (0)"}));
  // Both data files written, the device file holding the row's 20 lines.
  const std::string dat = ReadAll(dir.File("zolyab4.dat"));
  EXPECT_NE(dat.find("Rack A\r\n"), std::string::npos);
  // The group list file holds the selector's items in order, each ending in CRLF.
  EXPECT_EQ(ReadAll(dir.File("zolyab4.lst")), CrLf({"G001 Floor", "G002 Lab", "G000 未登録グループ"}));
}

TEST_F(EditorFixture, EveryRebuildNormalisesThePlacedRowsOnly) {
  Row odd = Device();
  odd[dtcol::ConnectInfo] = "telnet,192.168.0.9,80," + Scramble("pw", 1) + ",abc,0,x,2";
  odd[dtcol::ItemKinds] = "12x30000";
  odd[dtcol::NotifyFlags] = "1";
  PutRow(1, odd);
  Row gone = odd;
  gone[dtcol::MacAddress] = "02:5A:3C:00:00:02";
  gone[dtcol::GroupName] = "G007 Gone";  // its group is not in the list: not placed
  PutRow(2, gone);
  Row placed = odd;
  placed[dtcol::MacAddress] = "02:5A:3C:00:00:03";
  placed[dtcol::GroupName] = "G002 Lab";
  PutRow(3, placed);
  // Rows 1 and 3 land in the tree and are normalised; row 2 is not placed and keeps its odd cells.
  Rebuild();
  for (int r : {1, 3}) {
    SCOPED_TRACE(r);
    Row expect = Normalised(r);
    if (r == 3) {
      expect[dtcol::MacAddress] = "02:5A:3C:00:00:03";
      expect[dtcol::GroupName] = "G002 Lab";
    }
    // The odd connection fields fall back to their defaults: telnet port 23, direct power 0 and
    // group change 1.
    expect[dtcol::ConnectInfo] = "telnet,192.168.0.9,80," + Scramble("pw", 1) + ",23,0,0,1";
    expect[dtcol::ItemKinds] = "12000000";
    expect[dtcol::NotifyFlags] = "10000000 00000000";
    EXPECT_EQ(SavedRow(r), expect);
  }
  EXPECT_EQ(SavedRow(2), gone);
  EXPECT_EQ(Outline(), (Lines{"G001 Floor (1)", "  ID001 Dev", "G002 Lab (1)", "  ID003 Dev", "G000 未登録グループ (0)"}));
  // Icons made again for the flagged outlets of the placed devices.
  EXPECT_EQ(app->icons().ListView1.Count(), 8u);
}

// --- Registration ---

TEST_F(EditorFixture, RegistrationTakesTheFirstFreeRowAndMovesTheLiveRecord) {
  // Rows 1 and 3 are taken, so the first free row is 2 and the new device gets ID002.
  PutRow(1, Device());
  Row other = Device();
  other[dtcol::MacAddress] = "02:5A:3C:00:00:03";
  PutRow(3, other);  // row 2 was deleted: its ID is reused
  HearUnregistered("02:5A:3C:00:00:0A", "10.0.0.10", "2");
  // Two unregistered devices are heard; only the second, which carries temperature actions, is
  // registered below.
  HearUnregistered("02:5A:3C:00:00:0B", "10.0.0.11", "4", "00 07 00 00");
  Rebuild();
  SelectNode("[02:5A:3C:00:00:0B]");
  sim.SetNow(DateTime{2026, 12, 10, 9, 30, 0});

  app->tree_ops().TreeView1DblClick();  // the double-click on its node
  DeviceEditor& f = form5();
  EXPECT_TRUE(f.Visible());
  // The main window stays disabled while the editor is open; a store or a cancel enables it again.
  EXPECT_FALSE(app->MainForm().Enabled());
  // EditRow 0 marks a registration, as opposed to the edit of a stored row.
  EXPECT_EQ(f.EditRow, 0);
  EXPECT_TRUE(f.ComboBoxEx1.Visible());
  // The chooser offers the selector's groups without G000, and it starts on the main selector's
  // text.
  EXPECT_EQ(f.ComboBoxEx1.items.All(), (Lines{"G001 Floor", "G002 Lab"}));
  EXPECT_EQ(f.ComboBoxEx1.Text(), "G001 Floor");  // the main selector's text
  EXPECT_EQ(f.Panel18.Caption(), "02:5A:3C:00:00:0B");
  EXPECT_EQ(f.Panel33.Caption(), "10.0.0.11");
  EXPECT_EQ(f.Edit10.Text(), "10.0.0.11");
  EXPECT_EQ(f.Panel20.Caption(), "4");
  // A new device gets the default name, no device info, the none method and port 80.
  EXPECT_EQ(f.Edit9.Text(), "ゾルユニット");
  EXPECT_EQ(f.Label1.Caption(), "");
  EXPECT_FALSE(f.BitBtn4.Enabled());
  EXPECT_EQ(f.ComboBox9.Text(), "なし");
  EXPECT_EQ(f.Edit11.Text(), "80");
  EXPECT_EQ(f.Panel51.Caption(), "");
  // No row is chosen yet, so the log file name uses ID 000.
  EXPECT_EQ(f.FilePanel(1).Caption(), "d00001261210.csv");
  for (int k = 1; k <= 8; ++k) {
    // Every icon flag of a new device is on, shown row or not.
    EXPECT_TRUE(f.IconCheck(k).Checked()) << k;
    // Only the four outlets that were heard get a shown row, though all eight have default names.
    EXPECT_EQ(f.OutletEdit(k).Visible(), k <= 4) << k;
    EXPECT_EQ(f.OutletEdit(k).Text(), "Outlet" + std::to_string(k));
  }
  // The heard actions "00 07 00 00" have a code other than 0 for outlet 2, so its list offers the
  // temperature kind in place of the ping kind.
  EXPECT_EQ(f.KindBox(2).items.All(), (Lines{"電源状態", "温度監視"}));

  f.ComboBoxEx1.SetText("G002 Lab");
  f.MaskEdit1.SetText("secret");
  f.OutletEdit(1).SetText("Server");
  f.KindBox(2).SetText("温度監視");
  f.LogCheck(2).SetChecked(true);
  f.BitBtn1Click();

  EXPECT_FALSE(f.Visible());
  EXPECT_TRUE(app->MainForm().Enabled());
  EXPECT_TRUE(boxes.shown.empty());
  const std::string pw = Scramble("secret", 1);
  // Direct power and the notification boxes as the rebuild's last device
  // (row 3) left them in the editor.
  EXPECT_EQ(SavedRow(2), (Row{{0, "2"},
                              {dtcol::MacAddress, "02:5A:3C:00:00:0B"},
                              {dtcol::LiveBase, "20"},
                              {dtcol::OutletInfo, "4,1"},
                              {dtcol::ConnectInfo, "なし,10.0.0.11,80," + pw + ",23,0,1,1"},
                              {dtcol::IpAddress, "10.0.0.11"},
                              {dtcol::LogFlags, "01000000"},
                              {dtcol::IconFlags, "11111111"},
                              {dtcol::ItemKinds, "02000000"},
                              {dtcol::DeviceName, "ゾルユニット"},
                              {dtcol::OutletNames, "Server,Outlet2,Outlet3,Outlet4,Outlet5,Outlet6,Outlet7,Outlet8,"},
                              {dtcol::GroupName, "G002 Lab"},
                              {dtcol::NotifyFlags, "11000000 01000000"},
                              {dtcol::TmpActionCopy, "00 07 00 00"},
                              {dtcol::ItemImages, "0009 0009 0009 0009 0009 0009 0009 0009 "}}));
  // The live columns move from the list row into the device table: the date, source IP, outlet
  // count and actions, and list column 44 at Live + 43.
  EXPECT_EQ(table().Cell(dtcol::RecvDate, 2), "2026/12/10");
  EXPECT_EQ(table().Cell(dtcol::SrcIp, 2), "10.0.0.11");
  EXPECT_EQ(table().Cell(dtcol::OlCount, 2), "4");
  EXPECT_EQ(table().Cell(dtcol::TmpActions, 2), "00 07 00 00");
  EXPECT_EQ(table().Cell(dtcol::Live + 43, 2), "last");
  // The list row is gone, the other device stays.
  const Grid& unreg = app->Form4().StringGrid2;
  // The list went from four rows to three; the other device keeps row 1, ahead of the empty last
  // row.
  EXPECT_EQ(unreg.RowCount(), 3);
  EXPECT_EQ(unreg.Cell(5, 1), "02:5A:3C:00:00:0A");
  // Its node left G000 for the group; the files were written; the tree rebuilt.
  EXPECT_EQ(Outline(), (Lines{"G001 Floor (2)", "  ID001 Dev", "  ID003 Dev", "G002 Lab (1)", "  ID002 ゾルユニット",
                              "G000 未登録グループ (1)", "  [02:5A:3C:00:00:0A] 10.0.0.10 未登録"}));
  EXPECT_NE(ReadAll(dir.File("zolyab4.dat")).find("02:5A:3C:00:00:0B\r\n"), std::string::npos);
  // LastRow still names row 3 and not the new row 2.
  EXPECT_EQ(app->Form4().LastRow, 3);
  // Icons of the new device: its four outlets.
  int icons = 0;
  // Counts the icons keyed with row 2's ID, "0002 ", which should be the new device's four
  // outlets.
  for (size_t i = 0; i < app->icons().ListView1.Count(); ++i) icons += app->icons().ListView1.Item(i).key.rfind("0002 ", 0) == 0;
  EXPECT_EQ(icons, 4);
}

TEST_F(EditorFixture, ANewDeviceStartsWithWhatTheEditorLastHeld) {
  PutRow(1, Device());
  // Row 1's password, telnet port, flags and notification bits differ from Device(), so the test
  // can tell they were carried into the registration.
  table().SetCell(dtcol::ConnectInfo, 1, "telnet,1.2.3.4,80," + Scramble("last", 1) + ",2323,1,1,0");
  table().SetCell(dtcol::NotifyFlags, 1, "10000000 00010000");
  HearUnregistered("02:5A:3C:00:00:0A", "10.0.0.10", "2");
  Rebuild();  // row 1 the last device through the editor
  SelectNode("[02:5A:3C:00:00:0A]");
  form5().OpenRegistration();
  DeviceEditor& f = form5();
  // The password, the telnet port, the flags and the notification boxes stay as the load of row 1
  // left them.
  EXPECT_EQ(f.MaskEdit1.Text(), "last");
  EXPECT_EQ(f.Edit12.Text(), "2323");
  EXPECT_TRUE(f.CheckBox26.Checked());
  EXPECT_TRUE(f.RadioButton1.Checked());
  EXPECT_TRUE(f.RadioButton4.Checked());
  EXPECT_TRUE(f.CheckBox17.Checked());
  EXPECT_TRUE(f.CheckBox24.Checked());
  // The rest is a new device's.
  EXPECT_EQ(f.ComboBox9.Text(), "なし");
  EXPECT_EQ(f.Edit10.Text(), "10.0.0.10");
  EXPECT_EQ(f.Edit11.Text(), "80");
  EXPECT_EQ(f.Panel51.Caption(), "");
}

TEST_F(EditorFixture, RegistrationRefusedBeforeAnythingChanges) {
  struct Case {
    std::string name;
    std::function<void(EditorFixture&)> arrange;  // after the editor opened
    std::string text;
    BoxKind kind;
  };
  // Each case breaks one condition of the store after the editor has opened. The group text may
  // not be exactly one registered group, all 999 rows may be taken, the device may be gone from
  // the list, or the data files may not be loaded.
  const Case cases[] = {
      {"empty group", [](EditorFixture& t) { t.form5().ComboBoxEx1.SetText(""); },
       "登録するグループを選択してください。", BoxKind::Warning},
      {"mistyped group", [](EditorFixture& t) { t.form5().ComboBoxEx1.SetText("G002 La"); },
       "登録するグループを選択してください。", BoxKind::Warning},
      {"unregistered group", [](EditorFixture& t) { t.form5().ComboBoxEx1.SetText("G000 未登録グループ"); },
       "登録するグループを選択してください。", BoxKind::Warning},
      {"no free row",
       [](EditorFixture& t) {
         // Every one of the 999 rows gets a MAC, so no row is free.
         for (int r = 1; r <= 999; ++r) t.table().SetCell(dtcol::MacAddress, r, "02:5A:3C:00:01:00");
       },
       "登録できる機器は999台までです。", BoxKind::Error},
      {"gone from the list",
       [](EditorFixture& t) {
         Grid& unreg = t.app->Form4().StringGrid2;
         // Deleting list row 1 removes the very device the editor was opened for.
         t.app->Form4().StringGrid2ColDelete(1);
         ASSERT_EQ(unreg.RowCount(), 2);
       },
       "登録する機器が未登録リストにありません。", BoxKind::Error},
      {"data files not loaded", [](EditorFixture& t) { t.app->group_selector().SetEnabled(false); },
       "データファイルが読み込まれていないため保存できません。", BoxKind::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh fixture, since every case leaves the editor open with its state
    // changed; overriding TestBody makes the fixture constructible.
    struct Fresh : EditorFixture {
      void TestBody() override {}
    } t;
    t.HearUnregistered("02:5A:3C:00:00:0A", "10.0.0.10", "2");
    t.Rebuild();
    t.SelectNode("[02:5A:3C:00:00:0A]");
    t.form5().OpenRegistration();
    t.form5().Edit9.SetText("typed");
    c.arrange(t);
    // The tree, the list size and row 2's MAC are taken just before the click, so the checks below
    // can show that nothing changed.
    const Lines nodes = t.Outline();
    const int rows = t.app->Form4().StringGrid2.RowCount();
    const std::string mac2 = t.table().Cell(dtcol::MacAddress, 2);
    t.form5().BitBtn1Click();
    // Exactly one box, with the case's text and kind, comes before anything changes.
    ASSERT_EQ(t.boxes.shown.size(), 1u);
    EXPECT_EQ(t.boxes.shown[0].text, c.text);
    EXPECT_EQ(t.boxes.shown[0].kind, c.kind);
    // The editor stays open with the operator's entries; nothing written.
    EXPECT_TRUE(t.form5().Visible());
    EXPECT_FALSE(t.app->MainForm().Enabled());
    EXPECT_EQ(t.form5().Edit9.Text(), "typed");
    EXPECT_EQ(t.Outline(), nodes);
    EXPECT_EQ(t.app->Form4().StringGrid2.RowCount(), rows);
    // Row 1, the first free row, stays empty, and no data file exists.
    EXPECT_EQ(t.table().Cell(dtcol::DeviceName, 1), "");
    EXPECT_EQ(t.table().Cell(dtcol::MacAddress, 2), mac2);
    EXPECT_FALSE(FileExists(t.dir.File("zolyab4.dat")));
  }
}

// A field whose typing Shift-JIS cannot hold (it stands as "?") is refused
// by name: nothing is stored or written. Typed again, it is stored.
TEST_F(EditorFixture, TextShiftJisCannotHoldIsRefusedByName) {
  PutRow(1, Device());
  Rebuild();
  struct Case {
    // A pointer to member lets one loop type into each of the four fields.
    Edit DeviceEditor::*field;
    const char* message;
  };
  const Case cases[] = {
      {&DeviceEditor::Edit9, "機器名称に使用できない文字が含まれています。"},
      {&DeviceEditor::MemoEdit, "メモに使用できない文字が含まれています。"},
      {&DeviceEditor::Edit3, "アウトレット名称3に使用できない文字が含まれています。"},
      {&DeviceEditor::MaskEdit1, "パスワードに使用できない文字が含まれています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    boxes.shown.clear();
    // Each case reopens the editor and types into one field a text that Shift-JIS cannot hold, so
    // the store must refuse it and name that field.
    form5().OpenEdit(1);
    (form5().*c.field).SetTypedText("Rack?", false);
    form5().BitBtn1Click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, c.message);
    EXPECT_EQ(boxes.shown[0].kind, BoxKind::Warning);
    EXPECT_TRUE(form5().Visible());
    EXPECT_EQ(table().Cell(dtcol::DeviceName, 1), "Dev");
    EXPECT_FALSE(FileExists(dir.File("zolyab4.dat")));
    // Cancel closes the editor before the next case opens it again.
    form5().BitBtn2Click();
  }
  form5().OpenEdit(1);
  // The later typing replaces the refused one, so the store goes through with no box.
  form5().Edit9.SetTypedText("Rack?", false);
  form5().Edit9.SetTypedText("Rack A", true);
  boxes.shown.clear();
  form5().BitBtn1Click();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(table().Cell(dtcol::DeviceName, 1), "Rack A");
}

TEST_F(EditorFixture, ARegisteredDeviceWithoutANodeIsNotStored) {
  Row row = Device();
  row[dtcol::GroupName] = "G009 Gone";  // no such group: the rebuild places no node
  PutRow(9, row);
  Rebuild();
  form5().OpenEdit(9);
  form5().Edit9.SetText("changed");
  form5().BitBtn1Click();
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The message names the row as ID009, the row number padded to three digits.
  EXPECT_EQ(boxes.shown[0].text, "ID009はツリーにないため保存できません。");
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::Error);
  EXPECT_TRUE(form5().Visible());
  EXPECT_EQ(table().Cell(dtcol::DeviceName, 9), "Dev");
  EXPECT_FALSE(FileExists(dir.File("zolyab4.dat")));
}

TEST_F(EditorFixture, TheRebuildPassSkipsSilentlyWhileTheDataFilesAreNotLoaded) {
  app->group_selector().SetEnabled(false);
  Row row = Device();
  PutRow(1, row);
  // With the selector disabled, the pass returns without a box, and the row is not even
  // normalised.
  form5().EditDataGetPut(1);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(SavedRow(1), row);
}

TEST_F(EditorFixture, CancelAndTheFrameCloseWithoutStoringAndGiveTheMainWindowBack) {
  HearUnregistered("02:5A:3C:00:00:0A", "10.0.0.10", "2");
  Rebuild();
  SelectNode("[02:5A:3C:00:00:0A]");
  form5().OpenRegistration();
  ASSERT_FALSE(app->MainForm().Enabled());
  form5().BitBtn2Click();
  EXPECT_FALSE(form5().Visible());
  EXPECT_TRUE(app->MainForm().Enabled());
  EXPECT_EQ(table().Cell(dtcol::MacAddress, 1), "");
  // Nothing was registered: row 1 stays empty, and the list keeps its three rows.
  EXPECT_EQ(app->Form4().StringGrid2.RowCount(), 3);
}

// --- Small handlers ---

TEST_F(EditorFixture, CheckFlgShowsTheFirstNRows) {
  // Counts below 0 or above 8 are held to 0 or 8, so -1 hides every row and 12 shows all eight.
  for (int n : {-1, 0, 3, 8, 12}) {
    SCOPED_TRACE(n);
    form5().CheckFlg(n);
    const int m = std::clamp(n, 0, 8);
    for (int k = 1; k <= 8; ++k) {
      const bool shown = k <= m;
      DeviceEditor& f = form5();
      EXPECT_EQ(f.NamePanel(k).Visible(), shown);
      EXPECT_EQ(f.OutletEdit(k).Visible(), shown);
      EXPECT_EQ(f.IconPanel(k).Visible(), shown);
      EXPECT_EQ(f.IconCheck(k).Visible(), shown);
      // CheckFlg also checks the icon box of each shown row and unchecks the hidden ones.
      EXPECT_EQ(f.IconCheck(k).Checked(), shown);
      EXPECT_EQ(f.KindBox(k).Visible(), shown);
      EXPECT_EQ(f.LogPanel(k).Visible(), shown);
      EXPECT_EQ(f.FilePanel(k).Visible(), shown);
      EXPECT_EQ(f.LogCheck(k).Visible(), shown);
    }
  }
}

TEST_F(EditorFixture, ConnectionMethodSetsThePort) {
  // Only the exact text "telnet" gives 23. "http", the none entry and "Telnet" in other case give
  // 80, and either way the typed 9999 is overwritten.
  for (const auto& [method, port] : std::vector<std::pair<std::string, std::string>>{
           {"telnet", "23"}, {"http", "80"}, {"なし", "80"}, {"Telnet", "80"}}) {
    form5().Edit11.SetText("9999");
    form5().ComboBox9.SetText(method);
    form5().ComboBox9Change();
    EXPECT_EQ(form5().Edit11.Text(), port) << method;
  }
}

TEST_F(EditorFixture, IdentityReadNeedsAPasswordAndStoresNothingBeforeRegistering) {
  Row row = Device();
  // The password field is empty, so the read button stays disabled until a password is typed and
  // the change handler runs.
  row[dtcol::ConnectInfo] = "telnet,10.0.0.5,80,,23,0,1,1";
  PutRow(1, row);
  Rebuild();
  form5().OpenEdit(1);
  EXPECT_EQ(form5().MaskEdit1.Text(), "");
  EXPECT_FALSE(form5().BitBtn3.Enabled());
  form5().MaskEdit1.SetText("pw");
  form5().MaskEdit1Change();
  EXPECT_TRUE(form5().BitBtn3.Enabled());

  // Sets what the fake device answers; the confirmation is answered Yes.
  dev.outlet_names = "Web,Db,Mail,Spare";
  dev.descr = "ZOL RPC-4 unit";
  boxes.answers = {BoxResult::Yes};
  form5().BitBtn3Click();
  // Advancing the clock lets the simulated exchange run; one connection goes to the row's IP at
  // telnet port 23.
  sim.Advance(10000);
  ASSERT_EQ(telnet.attempts.size(), 1u);
  EXPECT_EQ(telnet.attempts[0], (std::pair<std::string, int>{"10.0.0.5", 23}));
  // The read fills the name, the device info and the outlet names in the editor only.
  EXPECT_EQ(form5().Edit9.Text(), "RPC1");
  EXPECT_EQ(form5().Label1.Caption(), "ZOL RPC-4 unit");
  EXPECT_EQ(form5().OutletEdit(4).Text(), "Spare");
  EXPECT_EQ(table().Cell(dtcol::DeviceName, 1), "Dev");  // nothing stored yet

  form5().BitBtn1Click();
  EXPECT_EQ(table().Cell(dtcol::DeviceName, 1), "RPC1");
  EXPECT_EQ(table().Cell(dtcol::DeviceInfo, 1), "ZOL RPC-4 unit");
  // The four names read fill outlets 1 to 4, and outlets 5 to 8 keep their defaults.
  EXPECT_EQ(table().Cell(dtcol::OutletNames, 1), "Web,Db,Mail,Spare,Outlet5,Outlet6,Outlet7,Outlet8,");
  // The typed password is stored scrambled as the fourth field of ConnectInfo.
  EXPECT_EQ(CsvField(table().Cell(dtcol::ConnectInfo, 1), 4), Scramble("pw", 1));

  // BitBtn4 clears the device info and disables itself.
  form5().BitBtn4Click();
  EXPECT_EQ(form5().Label1.Caption(), "");
  EXPECT_FALSE(form5().BitBtn4.Enabled());
}

// An identity read belongs to the editor and the device it held when it was
// asked: closing the editor or loading another device ends it, and a
// question still open then fills nothing. Device 3's block of the device
// file is the same after "登録" as before, but for its receive clock (line
// 20), which every store restarts.
TEST_F(EditorFixture, IdentityReadEndsWithTheEditorAndItsDevice) {
  struct Case {
    std::string name;
    bool cancel;          // "キャンセル" before another device is loaded
    bool while_question;  // ... while the confirmation is open, else 500 ms after the click
    bool slow_connect = false;  // the connection takes 3 s to come
  };
  const Case cases[] = {
      {"cancel, then another device's editor", true, false},
      {"another device loaded", false, false},
      {"cancel and another device while the question is open", true, true},
      {"another device while the question is open", false, true},
      {"cancel while the connection is pending", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows 2 and 3 differ in name and outlet names, so a read that leaked into the wrong device
    // would show.
    for (int r : {2, 3}) {
      Row row = Device();
      row[dtcol::MacAddress] = "02:5A:3C:00:00:0" + std::to_string(r);
      row[dtcol::DeviceName] = r == 2 ? "Two" : "Three";
      row[dtcol::OutletNames] = r == 2 ? "T1,T2,T3,T4,Outlet5,Outlet6,Outlet7,Outlet8," : "H1,H2,H3,H4,Outlet5,Outlet6,Outlet7,Outlet8,";
      PutRow(r, row);
    }
    Rebuild();
    // The device file is written first, so row 3's block can be compared before and after.
    ASSERT_TRUE(app->Form4().SettingDataSave());
    auto block3 = [&] {
      const Lines lines = SplitLines(ReadAll(dir.File("zolyab4.dat")));
      // Each device takes 20 lines, so indices 40 to 58 are row 3's block without its 20th line,
      // the receive clock.
      return Lines(lines.begin() + 40, lines.begin() + 59);
    };
    const Lines before = block3();
    boxes.shown.clear();
    telnet.written.clear();
    // The fake device answers with names beginning "Two", so any that reached row 3's editor would
    // fail the checks below.
    dev.outlet_names = "Two1,Two2,Two3,Two4";
    dev.reply_ms = 600;  // a slow link

    auto other_device = [&] {
      if (c.cancel) form5().BitBtn2Click();
      form5().OpenEdit(3);
    };
    form5().OpenEdit(2);
    ASSERT_TRUE(form5().BitBtn3.Enabled());
    if (c.while_question) {
      boxes.answers = {BoxResult::Yes};
      // The other device is loaded from inside the confirmation box, before the box returns Yes.
      boxes.while_open = [&](const FakeMessageBoxes::Shown&) { other_device(); };
      form5().BitBtn3Click();
      sim.Advance(15000);
      boxes.while_open = nullptr;
      ASSERT_EQ(boxes.shown.size(), 1u);  // the question came before the change
    } else if (c.slow_connect) {
      // The connect call itself moves the clock 3 s, so the change posted at 500 ms runs while the
      // connection is pending.
      telnet.accept = [this](const std::string&, int) {
        sim.Advance(3000);
        return true;
      };
      sim.Post(500, other_device);
      form5().BitBtn3Click();
      telnet.accept = nullptr;
      sim.Advance(15000);
      // No box should appear; if one does, its text is printed.
      EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
      EXPECT_TRUE(telnet.written.empty());
    } else {
      form5().BitBtn3Click();
      sim.Advance(500);
      other_device();
      sim.Advance(15000);
      EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
      // The read ended where it was: no further line went to device 2.
      EXPECT_EQ(std::count(telnet.written.begin(), telnet.written.end(), "?sysName"), 0);
    }
    // Every path ends with the connection closed and row 3 in the editor, untouched by the read.
    EXPECT_FALSE(telnet.Connected());
    EXPECT_EQ(form5().Edit9.Text(), "Three");
    EXPECT_EQ(form5().OutletEdit(1).Text(), "H1");
    form5().BitBtn1Click();
    // Storing row 3 leaves its block as it was, and row 2 keeps its name.
    EXPECT_EQ(block3(), before);
    EXPECT_EQ(table().Cell(dtcol::DeviceName, 2), "Two");
    // Restores the fast reply for the next case.
    dev.reply_ms = 20;
  }
}

TEST(EditorLimits, EntryBoxesCarryTheirLimits) {
  AppFixture fx;
  DeviceEditor& f = fx.app->Form5();
  // These four entries take at most 20 bytes.
  for (Edit* e : {&f.Edit9, &f.MemoEdit, &f.Edit1, &f.Edit8}) EXPECT_EQ(e->MaxBytes(), 20u);
  for (TextControl* c : std::initializer_list<TextControl*>{&f.ComboBox9, &f.Edit10, &f.Edit11, &f.Edit12, &f.Edit1,
                                                            &f.Edit8}) {
    // These controls refuse the comma, while the name and password entries refuse no character
    // (0).
    EXPECT_EQ(c->RefusedChar(), ',');
  }
  EXPECT_EQ(f.Edit9.RefusedChar(), 0);
  EXPECT_EQ(f.MaskEdit1.RefusedChar(), 0);
}

}  // namespace
}  // namespace zol
