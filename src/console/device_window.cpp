/*
 * Fills a window for one outlet of one device row and sends outlet commands. listicondata decodes
 * a key, fills the panels and decides which buttons work. The detail, edit and console buttons
 * reread the row from the ID field. The three switch buttons start a telnet session, whose answer
 * or failure comes back through CommandAnswered or SessionFailed. CurrentRow and ControlEnabled
 * carry the last fill into those later calls.
 */
#include "console/device_window.h"

#include "common/scramble.h"
#include "common/text.h"
#include "console/console_settings.h"
#include "console/detail_window.h"
#include "console/password_dialog.h"
#include "monitor/debug_window.h"
#include "monitor/device_row.h"
#include "monitor/device_table.h"
#include "monitor/monitoring.h"
#include "telnet/device_editor.h"

namespace zol {

DeviceWindow::DeviceWindow(App& a) : app(a) {
  SetCaption("個別情報");
  BitBtn7.SetCaption("ON");
  BitBtn8.SetCaption("OFF");
  BitBtn9.SetCaption("REBOOT");
  BitBtn4.SetCaption("接続(&C)");
  BitBtn1.SetCaption("詳細(&S)");
  BitBtn2.SetCaption("編集(&E)");
  BitBtn3.SetCaption("閉じる(&X)");
  BitBtn4.SetGlyph(kGlyphTelnet);
  // No device yet: nothing to switch.
  for (Button* b : {&BitBtn7, &BitBtn8, &BitBtn9}) b->SetEnabled(false);
  OlImage1.SetVisible(false);
}

void DeviceWindow::FormCreate() {
  // The panel Panel5 that holds every visible control.
  ClientWidth = 345;
  ClientHeight = 289;
}

std::string DeviceWindow::StateText(int image, const std::string& cur_temp) {
  switch (image) {
    case 0: return "PING 正常";
    case 1: return "PING 注意";
    case 2: return "PING 異常";
    case 3: return "温度 正常 (" + cur_temp + "℃)";
    case 4: return "温度 注意 (" + cur_temp + "℃)";
    case 5: return "温度 警報 (" + cur_temp + "℃)";
    case 6: return "電源 OFF";
    case 7: return "電源 ON";
    case 8: return "TimeOut";
    case 9: return "不明";
    default: return std::string();
  }
}

void DeviceWindow::listicondata(const std::string& key, int flag) {
  // Editing from here only while monitoring is stopped.
  BitBtn2.SetEnabled(app.monitoring().ToolButton1.Enabled());

  // Key fields sit at fixed positions: row at 1-4, outlet at 6-9, image at 11-12. For example,
  // "0012 0003 2" gives row 12, outlet 3 and image 2 (PING 異常). A bare "dddd" leaves outlet and
  // image at 0.
  const int row = DecimalOr(CopyView(key, 1, 4), 0);
  const int outlet = DecimalOr(CopyView(key, 6, 4), 0);
  const int image = DecimalOr(CopyView(key, 11, 2), 0);
  CurrentRow = row;

  const DeviceRow device(app.Form4().StringGrid1, row);
  const ConnectInfo connect = device.Connect();

  const std::string& method = connect.ConnectMethod;
  // The connect button works unless the method is なし. Telnet gets the terminal glyph; any other
  // method gets the browser glyph.
  BitBtn4.SetEnabled(method != "なし");
  BitBtn4.SetGlyph(method == "telnet" ? kGlyphTelnet : kGlyphBrowser);

  const bool direct = connect.DirectPower == "1";
  // The switches work only when DirectPower is "1". ControlEnabled keeps this state so btnmask(2)
  // can restore it after a command.
  for (Button* b : {&BitBtn7, &BitBtn8, &BitBtn9}) b->SetEnabled(direct);
  ControlEnabled = BitBtn7.Enabled();

  Panel0.SetCaption(device.RecvDate() + " " + device.RecvTime());
  Panel1.SetCaption(std::string(device.OutletName(outlet)));
  Panel2.SetCaption(device.DeviceName());
  Panel6.SetCaption(std::to_string(outlet));
  Panel7.SetCaption(device.IpAddress());

  std::string state = StateText(image, device.CurTemp());
  // A whole-device key shows no outlet number and no state.
  if (outlet == 0) {
    Panel6.SetCaption(std::string());
    state.clear();
  }
  Panel3.SetCaption(state);

  // The outlet's power word; the whole device shows its first outlet.
  OlImage1.SetVisible(false);
  // Outlet o's word starts at 5(o - 1) + 1, so outlet 3 reads characters 11 to 14. When the word
  // is empty, the picture stays hidden.
  const std::string word = Copy(device.Cell(dtcol::OlWordA), outlet < 1 ? 1 : (outlet - 1) * 5 + 1, 4);
  if (!word.empty()) {
    // Only 1 (ON) and 0 (OFF) have a picture; any other value shows none.
    const int32_t v = HexToInt(word);
    OlImage1.SetBand(v == 1 ? kBandOn : v == 0 ? kBandOff : StripImage::kNone);
    OlImage1.SetVisible(true);
  }

  // The row is zero-padded to four digits so that IdFieldRow can read characters 3 to 6 back.
  Panel4.SetCaption("ID" + ZeroPad(row, 4));
  // A device that has never reported shows " " as its update time.
  BitBtn1.SetEnabled(Panel0.Caption() != " ");

  // Any other flag refreshes the content without showing the window.
  if (flag == 0) {
    Show();
    BringToFront();
  }
}

void DeviceWindow::btnmask(int mode) {
  bool on;
  switch (mode) {
    case 0: on = false; break;
    case 1: on = true; break;
    case 2: on = ControlEnabled; break;
    default: return;
  }
  for (Button* b : {&BitBtn7, &BitBtn8, &BitBtn9}) b->SetEnabled(on);
}

int DeviceWindow::IdFieldRow() const { return DecimalOr(CopyView(Panel4.Caption(), 3, 4), 0); }

// Hides this window, then opens the detail window for the row in the ID field.
void DeviceWindow::BitBtn1Click() {
  Hide();
  const int row = IdFieldRow();
  app.receive_view().DetailDevice = row;
  app.Form6().OpenDevice(row);
}

void DeviceWindow::BitBtn2Click() {
  // While editing is locked, this opens the password dialog and leaves this window open; the
  // operator repeats the click after unlocking.
  if (!app.settings().EditUnlocked) {
    app.Form14().password_check();
    return;
  }
  Hide();
  const int row = IdFieldRow();
  app.receive_view().DetailDevice = row;
  app.Form5().OpenEdit(row);
}

void DeviceWindow::BitBtn3Click() { Close(); }

void DeviceWindow::BitBtn4Click() {
  Hide();
  const int row = IdFieldRow();
  app.receive_view().DetailDevice = row;

  const DeviceRow device(app.Form4().StringGrid1, row);
  const ConnectInfo connect = device.Connect();
  const std::string host = connect.SessionHost(device.IpAddress());
  std::string port = connect.ConnectPort;
  // Nothing to open without a host; the window reports nothing. A terminal
  // or browser that could not be started is reported in a box.
  std::string failure;
  if (connect.ConnectMethod == "telnet") {
    // Port 23 is left out of the telnet parameters; any other port follows the host after a blank.
    const std::string params = port == "23" ? host : host + " " + port;
    if (!host.empty()) failure = app.shell().OpenTelnet(params);
  } else {
    // Port "80" is emptied before the address is built.
    if (port == "80") port.clear();
    const std::string address = "http://" + host + ":" + port;
    if (!host.empty()) failure = app.shell().OpenAddress(address);
  }
  // Only a non-empty failure text from the shell opens an error box.
  if (!failure.empty()) app.boxes().Open(failure, BoxKind::Error, nullptr);
}

// Hides the window and disables the switches until the session answers. The command is the word
// plus the shown outlet number, so POF with outlet 3 gives POF3. Setting the owner routes the
// answer to CommandAnswered or SessionFailed, and both restore the switches through btnmask(2).
void DeviceWindow::Switch(const char* word) {
  Close();
  btnmask(0);
  const ConnectInfo connect = DeviceRow(app.Form4().StringGrid1, CurrentRow).Connect();
  SessionRequest r;
  r.mode = 1;
  r.row = CurrentRow;
  r.command = word + Panel6.Caption();
  r.password = Scramble(connect.TelnetPassword, 0);
  r.owner = this;
  app.telnet_session().Start(r);
}

void DeviceWindow::CommandAnswered(const SessionRequest&) { btnmask(2); }

void DeviceWindow::SessionFailed(const SessionRequest& r, const std::string& text, BoxKind kind) {
  const std::string name = DeviceRow(app.Form4().StringGrid1, r.row).DeviceName();
  app.boxes().Show(text + "\r\r" + DeviceIdText(r.row) + " " + name + " : " + r.command, kind, BoxButtons::Ok);
  btnmask(2);
}

void DeviceWindow::BitBtn7Click() { Switch("PON"); }
void DeviceWindow::BitBtn8Click() { Switch("POF"); }
void DeviceWindow::BitBtn9Click() { Switch("POR"); }

}  // namespace zol
