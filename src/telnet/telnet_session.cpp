// The telnet session engine: one telnet session at a time, driven by the
// client's notifications and the engine's timers, for the owner of the
// request that started it. Every test of the dialogue is a substring search
// in the last 255 or so received bytes.
#include "telnet/telnet_session.h"

#include <algorithm>

#include "common/text.h"
#include "console/app.h"
#include "console/console_settings.h"
#include "monitor/debug_window.h"
#include "monitor/device_row.h"
#include "monitor/device_table.h"
#include "telnet/group_tab.h"

namespace zol {

namespace {

constexpr uint32_t kConnectTimeOutMs = 5000;
constexpr int kBufferKeep = 255;
// What the bound of a session adds up: the login's own waits (a wrong
// password's 500 ms and the password split's 100 ms, three times), the
// script watchdog's limit per step, the closing command's 200 ms and the 3 s
// after it, and a second to spare.
constexpr uint64_t kLoginWaitsMs = 3 * (500 + 100);
constexpr uint64_t kWatchdogLimitMs = 8000;
constexpr uint64_t kClosingMs = 200 + 3000;
constexpr uint64_t kBoundSpareMs = 1000;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The pause of a script line that is a "wait" directive ("@" first, "wait"
// in the rest in any case, its digits the milliseconds); -1 for any other
// line.
int32_t DirectiveWait(const std::string& line) {
  if (line.empty() || line[0] != '@') return -1;
  const std::string rest = Lower(Copy(line, 2, 255));
  if (rest.find("wait") == std::string::npos) return -1;
  return DecimalOr(DigitsOnly(rest), 0);
}

}  // namespace

// The device of a request as the operator knows it: "ID" + three digits
// and its name, or the editor's address for the device being edited.
static std::string SessionSubject(App& app, const SessionRequest& r) {
  if (r.row <= 0) return r.host;
  return DeviceIdText(r.row) + " " + DeviceRow(app.Form4().StringGrid1, r.row).DeviceName();
}

TelnetSession::TelnetSession(App& a, Memo& transcript)
    : Timer1(a.timers(), 5000, false),
      Timer2(a.timers(), 1000, false),
      Timer3(a.timers(), 1000, false),
      SessionLimit(a.timers(), 0, false),
      app_(a),
      IdTelnet1(a.telnet()),
      transcript_(transcript) {
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.OnTimer = [this] { Timer2Timer(); };
  Timer3.OnTimer = [this] { Timer3Timer(); };
  SessionLimit.OnTimer = [this] { SessionLimitTimer(); };
  IdTelnet1.OnConnected = [this] { IdTelnet1Connected(); };
  IdTelnet1.OnDataAvailable = [this](const std::string& text) { IdTelnet1DataAvailable(text); };
  IdTelnet1.OnDisconnected = [this] { IdTelnet1Disconnected(); };
}

TelnetSession::~TelnetSession() {
  IdTelnet1.OnConnected = nullptr;
  IdTelnet1.OnDataAvailable = nullptr;
  IdTelnet1.OnDisconnected = nullptr;
}

uint32_t TelnetSession::SessionBound() const {
  uint64_t ms = kConnectTimeOutMs + static_cast<uint64_t>(std::max(0, app_.settings().GrpTimeOut)) + kLoginWaitsMs +
                kBoundSpareMs;
  if (request_.mode == 2) {
    // Lines 1 to the last and the empty line after them are the steps; a
    // step ends within the watchdog's limit after its pause.
    const std::vector<std::string>& script = request_.script;
    ms += script.size() * kWatchdogLimitMs + kClosingMs;
    for (size_t i = 1; i < script.size(); ++i) ms += static_cast<uint64_t>(std::max(0, DirectiveWait(script[i])));
  }
  return static_cast<uint32_t>(std::min<uint64_t>(ms, INT32_MAX));
}

void TelnetSession::SessionEnded() {
  SessionLimit.SetEnabled(false);
  running_ = false;
  // A handler still waiting in Delay for this session stops when it wakes.
  ++SessionNo;
}

bool TelnetSession::Refused(const SessionRequest& r) {
  if (r.mode == 2) {
    // A group device follows the one before it; only an identity read or
    // outlet command under way keeps a run from starting.
    if (!running_ || request_.mode == 2) return false;
  } else if (app_.group_tab().Sending()) {
    // An identity read or outlet command would take the run's session and
    // leave the run without end.
    if (r.owner) r.owner->SessionFailed(r, "グループ送信中のため実行できません。", BoxKind::Warning);
    return true;
  } else if (!running_) {
    return false;
  }
  // One session at a time: the one under way runs to its end, and the
  // operator learns that the new one was not sent, and why.
  if (r.owner) r.owner->SessionFailed(r, BusyText(), BoxKind::Warning);
  return true;
}

std::string TelnetSession::BusyText() const {
  return SessionSubject(app_, request_) + " と通信中のため実行できません。";
}

bool TelnetSession::Wait(uint32_t ms) {
  const unsigned mine = SessionNo;
  app_.Delay(ms);
  return SessionNo == mine;
}

void TelnetSession::EngineDisconnect() {
  const bool before = engine_disconnect_;
  engine_disconnect_ = true;
  IdTelnet1.Disconnect();
  engine_disconnect_ = before;
}

bool TelnetSession::Contains(const char* marker) const {
  return TelnetBuffer.find(marker) != std::string::npos;
}

std::string TelnetSession::ReplyValue() const {
  const size_t eq = TelnetBuffer.find('=');
  if (eq == std::string::npos) return std::string();
  // From the second character after "=", skipping the opening quote.
  const std::string rest = Copy(TelnetBuffer, static_cast<int>(eq) + 3, 255);
  const size_t quote = rest.find('"');
  if (quote == std::string::npos) return std::string();
  return rest.substr(0, quote);
}

// --- Starting and abandoning a session ---

bool TelnetSession::Start(const SessionRequest& request) {
  if (in_refusal_) {
    // Within the end of a device whose connection was refused: the next
    // device starts when that end has returned.
    next_pending_ = true;
    next_ = request;
    return true;
  }
  if (Refused(request)) return false;
  StartOne(request);
  while (next_pending_) {
    next_pending_ = false;
    const SessionRequest next = next_;
    if (!Refused(next)) StartOne(next);
  }
  return true;
}

bool TelnetSession::Abandon(SessionOwner* owner) {
  if (!running_ || request_.owner != owner) return false;
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  Timer3.SetEnabled(false);
  SessionState = 0;
  TelnetBuffer.clear();
  SessionEnded();
  // Also a connection attempt still pending is abandoned: it returns
  // false, and its start sees the session ended.
  EngineDisconnect();
  return true;
}

void TelnetSession::StartOne(const SessionRequest& r) {
  const unsigned mine = ++SessionNo;
  request_ = r;
  running_ = true;

  ScriptClosed = false;
  PasswordRetries = 0;
  SessionState = 0;
  Timer3.SetEnabled(false);
  SessionLimit.SetEnabled(false);
  // A busy device's text belongs to that device only.
  ScriptError.clear();

  if (IdTelnet1.Connected()) EngineDisconnect();
  if (OnInfoButton) OnInfoButton(false);

  std::string host;
  int32_t port = 23;
  if (r.row == 0) {
    host = r.host;
    if (!ParseDecimal(r.port, &port)) {
      // The read does not start; "情報取得" stays off until the editor
      // loads a device again.
      SessionEnded();
      app_.boxes().Show("'" + r.port + "' は有効な整数値ではありません。", BoxKind::Error, BoxButtons::Ok);
      return;
    }
  } else {
    const DeviceRow device(app_.Form4().StringGrid1, r.row);
    const ConnectInfo connect = device.Connect();
    port = connect.TelnetPortNumber();
    host = connect.SessionHost(device.IpAddress());
  }

  if (r.mode == 2 && Owner()) Owner()->GroupLog(DeviceIdText(r.row) + " 接続中[" + host + "]");

  TelnetBuffer.clear();
  Info.outlet_names.clear();
  Info.name.clear();
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  TimedOut = true;

  if (!host.empty()) {
    const bool connected = IdTelnet1.Connect(host, port);
    if (SessionNo != mine) return;  // the session ended meanwhile
    if (connected) return;
  }
  // No connection: the session ends as on the session time-out.
  in_refusal_ = true;
  Timer1Timer();
  in_refusal_ = false;
}

// --- Client notifications ---

void TelnetSession::IdTelnet1Connected() {
  if (!running_) {
    // A connection made for a session that has ended meanwhile.
    EngineDisconnect();
    return;
  }
  TimedOut = false;
  Timer1.SetInterval(kConnectTimeOutMs);
  Timer1.SetEnabled(true);
  SessionLimit.Restart(SessionBound());
  SessionLimit.SetEnabled(true);
  if (!Wait(500)) return;
  if (request_.mode == 2 && Owner()) Owner()->GroupLog(DeviceIdText(request_.row) + " 接続成功");
  SessionState = 1;
  TelnetBuffer.clear();
}

void TelnetSession::IdTelnet1DataAvailable(const std::string& text) {
  const long long n = static_cast<long long>(text.size());
  if (static_cast<long long>(TelnetBuffer.size()) > 254 - n) {
    const long long keep = kBufferKeep - n;
    TelnetBuffer = (keep > 0 ? Copy(TelnetBuffer, static_cast<int>(n) + 1, static_cast<int>(keep)) : std::string()) + text;
  } else {
    TelnetBuffer += text;
  }
  transcript_.Append(text);

  switch (SessionState) {
    case 1:  // banner
      if (Contains(".")) {
        // A new period from the banner, also when the interval stays.
        Timer1.Restart(static_cast<uint32_t>(std::max(0, app_.settings().GrpTimeOut)));
        TelnetBuffer.clear();
        IdTelnet1.WriteLn("");
        PromptNudges = 0;
        Timer2.SetEnabled(true);
        // The script type is the group script's: an identity read or an
        // outlet command always answers the password prompt.
        SessionState = request_.mode == 2 && request_.script_type == 1 ? 2 : 10;
      } else if (Contains("Too")) {
        ScriptError = "多重接続切断";
        TelnetDisConnect();
      }
      return;
    case 10:  // password prompt
      if (Contains(":")) {
        Timer2.SetEnabled(false);
        SendPassword(true);
      }
      return;
    case 2: {  // login answer
      const unsigned mine = SessionNo;
      if (Contains("Inco")) {
        WrongPassword();
        if (SessionNo != mine) return;
      }
      if (!Contains(">")) return;
      TelnetBuffer.clear();
      if (request_.mode == 0) {
        IdTelnet1.WriteLn("?debOlName");
        SessionState = 3;
      } else if (request_.mode == 1) {
        IdTelnet1.WriteLn(request_.command);
        SessionState = 8;
      } else {
        Timer1.SetEnabled(false);
        CpuResetPending = false;
        if (Owner()) Owner()->GroupLog(DeviceIdText(request_.row) + " 送信中");
        SessionState = 9;
        ScriptLine = 2;
        if (!sendtext(1)) return;
        WatchdogCount = 0;
        Timer3.SetEnabled(true);
      }
      return;
    }
    case 3:  // outlet names
      if (Contains("=")) {
        Info.outlet_names = ReplyValue();
        TelnetBuffer.clear();
        IdTelnet1.WriteLn("?sysDescr");
        SessionState = 4;
      }
      return;
    case 4:  // description
      if (Contains("=")) {
        Info.descr = ReplyValue();
        TelnetBuffer.clear();
        IdTelnet1.WriteLn("?sysName");
        SessionState = 5;
      }
      if (Contains("found.")) {
        TelnetBuffer.clear();
        IdTelnet1.WriteLn("?model");
      }
      return;
    case 5:  // name
      if (Contains("=")) {
        SessionState = 0;
        EngineDisconnect();
        Info.name = ReplyValue();
        TelnetBuffer.clear();
        Timer1.SetEnabled(false);
        SessionEnded();
        const SessionRequest done = request_;
        const IdentityValues values = Info;
        if (done.owner) done.owner->IdentityRead(done, values);
        if (OnInfoButton) OnInfoButton(true);
      }
      return;
    case 8:  // command answer
      if (Contains(".")) {
        SessionState = 0;
        EngineDisconnect();
        TelnetBuffer.clear();
        Timer1.SetEnabled(false);
        SessionEnded();
        if (Owner()) Owner()->CommandAnswered(request_);
      }
      return;
    case 9:  // script
      if (Contains("bye.") || Contains("set.")) {
        Timer3.SetEnabled(false);
        Timer2.SetEnabled(false);
        EngineDisconnect();
        SessionState = 0;
        TelnetBuffer.clear();
        Timer1.SetEnabled(false);
        sendend();
      } else if (Contains(">")) {
        TelnetBuffer.clear();
        // The closing command goes once: a prompt after it changes nothing,
        // and the watchdog ends the device 3 s after it.
        if (ScriptClosed) return;
        Timer3.SetEnabled(false);
        const int n = ScriptLine++;
        if (!sendtext(n)) return;
        WatchdogCount = 0;
        Timer3.SetEnabled(true);
      }
      // Output without a prompt answers no line: the watchdog goes on
      // counting from the line sent, so a device that talks without end
      // still fails 8 s after it.
      return;
    default:  // 0 idle, 11 password split: text is only collected
      return;
  }
}

void TelnetSession::IdTelnet1Disconnected() {
  if (engine_disconnect_ || !running_) return;
  if (in_password_wait_ && request_.mode != 2) {
    // The device hung up on a wrong password: the wait's end reports it.
    peer_closed_ = true;
    return;
  }
  if (request_.mode != 2) {
    // The device or the network closed the connection of an identity read
    // or outlet command: the operator learns it now, not at the time-out.
    TelnetDisConnect();
    return;
  }
  if (ScriptClosed) return;
  Timer3.SetEnabled(false);
  Timer2.SetEnabled(false);
  Timer1.SetEnabled(false);
  sendend();
}

// --- Password ---

bool TelnetSession::SendPassword(bool use_state11) {
  const std::string& password = request_.password;
  const size_t at = password.find('@');
  if (at != std::string::npos) {
    if (use_state11) SessionState = 11;
    IdTelnet1.WriteLn(password.substr(at + 1, 20));
    if (!Wait(100)) return false;
  }
  SessionState = 2;
  IdTelnet1.WriteLn(password.substr(0, at));
  TelnetBuffer.clear();
  return true;
}

void TelnetSession::WrongPassword() {
  SessionState = 0;
  TelnetBuffer.clear();
  in_password_wait_ = true;
  peer_closed_ = false;
  const bool waited = Wait(500);
  in_password_wait_ = false;
  if (!waited) return;
  if (peer_closed_ && PasswordRetries < 2) {
    // Closed before the last resend: nothing more can be sent.
    TelnetDisConnect();
    return;
  }
  if (PasswordRetries < 2) {
    SessionState = 2;
    TelnetBuffer.clear();
    if (!SendPassword(false)) return;
    ++PasswordRetries;
    return;
  }
  if (request_.mode == 2) return;  // the session time-out ends the device
  // The session time-out must not add its own box while this one is open.
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  SessionEnded();
  const unsigned ended = SessionNo;
  const SessionRequest done = request_;
  if (OnInfoButton) OnInfoButton(true);
  if (done.owner) done.owner->SessionFailed(done, "パスワードが違います", BoxKind::Error);
  // A session started while the box was open is not this one's to close.
  if (SessionNo != ended) return;
  TelnetDisConnect();
}

// --- Script lines ---

bool TelnetSession::sendtext(int n) {
  const std::vector<std::string>& script = request_.script;
  const int count = static_cast<int>(script.size());
  if (n > count) {
    if (ScriptClosed) return true;  // sent once per session
    WatchdogCount = 0;
    Timer3.SetEnabled(true);
    ScriptClosed = true;
    TimedOut = false;
    if (!Wait(200)) return false;
    IdTelnet1.WriteLn(request_.script_type == 1 ? "bye." : CpuResetPending ? "cpureset" : "q");
    return true;
  }
  // Line n = count lies past the last line: an empty line.
  const std::string line = n == count ? std::string() : script[static_cast<size_t>(n)];
  if (!line.empty() && line[0] == '@') {
    const int32_t pause = DirectiveWait(line);
    return pause < 0 || Wait(static_cast<uint32_t>(pause));
  }
  if (!line.empty() && line[0] == '/') return true;
  if (Lower(line).find("cpureset") != std::string::npos) {
    CpuResetPending = true;
  } else {
    IdTelnet1.WriteLn(line);
  }
  if (Owner()) Owner()->GroupLineSent(n);
  return true;
}

// --- Timers ---

void TelnetSession::Timer1Timer() {
  TimedOut = true;
  Timer1.SetEnabled(false);
  if (request_.mode == 2) {
    sendend();
    return;
  }
  if (IdTelnet1.Connected()) EngineDisconnect();
  Fail("接続が出来ませんでした");
}

void TelnetSession::SessionLimitTimer() {
  SessionLimit.SetEnabled(false);
  Timer2.SetEnabled(false);
  Timer3.SetEnabled(false);
  // A device still in its session at the bound has failed, whatever it was
  // sent.
  ScriptClosed = false;
  Timer1Timer();
}

void TelnetSession::Timer2Timer() {
  IdTelnet1.WriteLn("");
  if (++PromptNudges >= 3) Timer2.SetEnabled(false);
}

void TelnetSession::Timer3Timer() {
  if (WatchdogCount < 9) ++WatchdogCount;
  switch (WatchdogCount) {
    case 3:
      if (ScriptClosed) {
        // The device did not end the session itself within 3 s of the
        // closing command: it counts as successful.
        Timer3.SetEnabled(false);
        sendend();
      }
      return;
    case 4:
    case 6:
      IdTelnet1.WriteLn("");
      return;
    case 8:
      TimedOut = true;
      Timer1.SetEnabled(false);
      Timer2.SetEnabled(false);
      Timer3.SetEnabled(false);
      sendend();
      return;
    default:
      return;
  }
}

// --- Ends ---

void TelnetSession::Fail(const std::string& text) {
  // The session time-out and the prompt nudges end with the session, so no
  // further box follows this one.
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  SessionEnded();
  const SessionRequest done = request_;
  if (OnInfoButton) OnInfoButton(true);
  if (done.owner) done.owner->SessionFailed(done, text, BoxKind::Error);
}

void TelnetSession::TelnetDisConnect() {
  if (request_.mode == 2) return;  // the session time-out ends the device
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  if (IdTelnet1.Connected()) EngineDisconnect();
  Fail("接続が切断されました。");
}

void TelnetSession::sendend() {
  if (request_.mode != 2) return;
  SessionEnded();
  SessionState = 0;
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  Timer3.SetEnabled(false);
  std::string reason;
  if (!ScriptClosed) {
    FailReason = 1;
    if (TimedOut) FailReason = 2;
    if (PasswordRetries > 1) FailReason = 3;
    if (request_.script_type == 1 && !ScriptError.empty()) FailReason = 9;
    reason = FailReason == 1   ? std::string("切断")
             : FailReason == 2 ? std::string("タイムアウト")
             : FailReason == 3 ? std::string("Password Error")
                               : ScriptError;
  }
  const bool ok = ScriptClosed;
  ScriptClosed = true;
  // The run goes on with the next device until this one's connection is
  // closed.
  running_ = true;
  if (Owner()) Owner()->GroupDeviceEnded(request_, ok, reason);
  nextconnect();
}

void TelnetSession::nextconnect() {
  if (request_.mode != 2) return;
  Timer1.SetEnabled(false);
  Timer2.SetEnabled(false);
  const unsigned mine = SessionNo;
  if (IdTelnet1.Connected()) {
    if (!Wait(2000)) return;
    EngineDisconnect();
  }
  if (SessionNo != mine) return;
  running_ = false;
  const SessionRequest done = request_;
  if (done.owner) done.owner->GroupDeviceDone(done);
}

}  // namespace zol
