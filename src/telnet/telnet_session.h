// The telnet session engine: one telnet session at a time, against one
// device's console, as an identity read (mode 0), an outlet command (mode 1)
// or one device of a group script (mode 2). A session is started by an
// explicit request that names its owner; everything the session produces (a
// result, a question, an error, a send-log line) goes to that owner only,
// through the SessionOwner interface. The device editor owns its identity
// reads, the device window its outlet commands and the group tab the devices
// of its run.
//
// While an identity read or outlet command is under way, another one is
// refused with a box naming the device in session, and nothing is dropped:
// a session runs until its own end. A group run refuses both while it runs.
// An owner may end its own interactive session early (Abandon): nothing more
// reaches it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/controls.h"
#include "common/platform.h"
#include "telnet/transcript.h"

namespace zol {

class App;
class SessionOwner;

// What a session is asked to do, for whom.
struct SessionRequest {
  int mode = 0;              // 0 identity read, 1 outlet command, 2 group device
  int row = 0;               // device row 1..999; 0 the device in the editor (mode 0)
  std::string command;       // mode 1: "PON1" and the like
  std::string password;      // plain password
  std::string host;          // row 0 only: the editor's address
  std::string port;          // row 0 only: the editor's telnet port as typed
  // Mode 2: the script (line 0 its header) and its type (1 for "@qm").
  std::vector<std::string> script;
  int script_type = 0;
  SessionOwner* owner = nullptr;
};

// The values of an identity read.
struct IdentityValues {
  std::string name, descr, outlet_names;
};

// The receiver of a session's outcome: the window or tab that asked.
class SessionOwner {
 public:
  virtual ~SessionOwner() = default;
  // An error end of an identity read or outlet command, or a request
  // refused (a warning), with the text of its box. The owner shows it and
  // gives its buttons back. A wrong password reports twice: "パスワードが
  // 違います", then "接続が切断されました。". A group device is refused only
  // when an identity read or outlet command is under way as its run starts.
  virtual void SessionFailed(const SessionRequest& request, const std::string& text, BoxKind kind) = 0;
  // Mode 0: the values read; the connection is closed already.
  virtual void IdentityRead(const SessionRequest&, const IdentityValues&) {}
  // Mode 1: the device answered the command.
  virtual void CommandAnswered(const SessionRequest&) {}
  // Mode 2: a send-log line of the device in session.
  virtual void GroupLog(const std::string&) {}
  // Mode 2: script line n went out (the send log's last line shows it).
  virtual void GroupLineSent(int) {}
  // Mode 2: the device's end: "○ 正常終了" or "× " + reason, with the
  // reason alone (empty on success).
  virtual void GroupDeviceEnded(const SessionRequest&, bool, const std::string&) {}
  // Mode 2: the device's connection is closed; the owner goes on with its
  // next device or ends its run.
  virtual void GroupDeviceDone(const SessionRequest&) {}
};

class TelnetSession {
 public:
  // transcript: the memo every received text is appended to.
  TelnetSession(App& app, Memo& transcript);
  ~TelnetSession();
  TelnetSession(const TelnetSession&) = delete;
  TelnetSession& operator=(const TelnetSession&) = delete;

  // Starts a session for the request; returns when the connection attempt
  // has been made. An identity read or outlet command is refused (with its
  // box, through the owner's SessionFailed giving its buttons back) while a
  // session or a group run is under way; false then.
  bool Start(const SessionRequest& request);
  // Ends owner's session, when one runs, without any result: no box, no
  // question, nothing filled. The connection is closed. False when owner
  // had no session under way.
  bool Abandon(SessionOwner* owner);
  // Whether a session is under way (from its start to its end).
  bool Busy() const { return running_; }
  // Why another session cannot start now: the device in session.
  std::string BusyText() const;
  const SessionRequest& Current() const { return request_; }

  // The editor's "情報取得" button: off at every session start, back at the
  // end of an identity read and at the error ends of the interactive modes.
  std::function<void(bool enabled)> OnInfoButton;

  // The dialogue (public for the tests).
  int SessionState = 0;          // 0 idle
  std::string TelnetBuffer;      // received text, about the last 255 bytes
  int PasswordRetries = 0;
  IdentityValues Info;
  std::string ScriptError;       // "多重接続切断"
  int ScriptLine = 0;
  bool CpuResetPending = false;
  bool ScriptClosed = false;
  bool TimedOut = false;
  int FailReason = 0;
  int WatchdogCount = 0;
  int PromptNudges = 0;          // empty lines sent by Timer2 in this session

  Timer Timer1;  // session time-out: 5000 ms, then GrpTimeOut
  Timer Timer2;  // prompt nudge, 1000 ms
  Timer Timer3;  // script watchdog, 1000 ms
  // The overall bound of a session, from its connection: whatever the
  // device does, the session ends when it passes (SessionBound).
  Timer SessionLimit;

  // Milliseconds from the connection within which a session of the current
  // request ends whatever the device does: the time-out to the banner and
  // GrpTimeOut after it, the engine's own waits of the login and, for a
  // group device, the watchdog's 8 s and the pause of every "wait"
  // directive for each step of the script, and the 3 s after the closing
  // command; one second to spare.
  uint32_t SessionBound() const;

  // Raised at every session start and end; a handler that waited and finds
  // another number has lost its session and stops.
  unsigned SessionNo = 0;

  // The client's notifications and the timers.
  void IdTelnet1Connected();
  void IdTelnet1DataAvailable(const std::string& text);
  void IdTelnet1Disconnected();
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void SessionLimitTimer();

 private:
  void StartOne(const SessionRequest& request);
  bool Refused(const SessionRequest& request);
  bool Contains(const char* marker) const;
  std::string ReplyValue() const;
  bool SendPassword(bool use_state11);
  void WrongPassword();
  bool Wait(uint32_t ms);
  void EngineDisconnect();
  void SessionEnded();
  // Script line n (mode 2), or the closing command past the script. False
  // when the session ended while it waited.
  bool sendtext(int n);
  void sendend();
  void nextconnect();
  // The error end of an interactive session, with its box text.
  void Fail(const std::string& text);
  void TelnetDisConnect();
  SessionOwner* Owner() const { return request_.owner; }

  App& app_;
  TelnetClient& IdTelnet1;
  Transcript transcript_;
  SessionRequest request_;
  bool running_ = false;
  bool engine_disconnect_ = false;
  // The wait after a wrong password, and whether the device closed the
  // connection during it.
  bool in_password_wait_ = false;
  bool peer_closed_ = false;
  // A refused connection ends its device and starts the next one; inside
  // that end the next start is queued here and run by the outer start, so a
  // long queue of refused devices does not nest.
  bool in_refusal_ = false;
  bool next_pending_ = false;
  SessionRequest next_;
};

}  // namespace zol
