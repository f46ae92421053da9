// The SMTP client and the mail form against a real SMTP peer on
// 127.0.0.1 (an aiosmtpd sink or a scripted server), started and stopped by
// each test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/smtp_client.h"
#include "common/charset.h"
#include "common/files.h"
#include "console/app.h"
#include "console/console_settings.h"
#include "settings/jconvert.h"
#include "settings/message_editor.h"
#include "settings/settings_dialog.h"
#include "support/app_fixture.h"
#include "support/smtp_peer.h"

namespace zol {
namespace {

using Sink = SmtpPeer;

// A TCP socket bound to a free port of 127.0.0.1, its address in a.
int BoundLoopbackSocket(sockaddr_in* a) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  *a = sockaddr_in{};
  a->sin_family = AF_INET;
  a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof *a;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(a), sizeof *a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(a), &len) != 0)
    ADD_FAILURE() << "no loopback socket";
  return s;
}

SmtpMail Mail(int port) {
  SmtpMail m;
  m.host = "127.0.0.1";
  m.port = port;
  m.sender = "zol@example.com";
  m.recipients = {"ops@example.com"};
  m.message = "From: zol@example.com\r\nTo: ops@example.com\r\nSubject: t\r\n\r\nhello\r\n";
  return m;
}

// A reply that did not come within its bound, or a mail over its whole bound.
bool IsTimeOut(const std::string& error) {
  return error.find("秒待っても応答がありません") != std::string::npos || error.find("制限時間") != std::string::npos;
}

// One mail's outcome and how long it took.
struct Delivery {
  SmtpResult result;
  double seconds = 0;
};

// Delivers the mails at once, each on a thread of its own, so that slow
// servers cost the test their longest wait, not the sum.
std::vector<Delivery> DeliverAtOnce(const SocketSmtpClient& client, const std::vector<SmtpMail>& mails) {
  std::vector<Delivery> done(mails.size());
  std::vector<std::thread> runs;
  for (size_t k = 0; k < mails.size(); ++k) {
    runs.emplace_back([&, k] {
      const auto start = std::chrono::steady_clock::now();
      done[k].result = client.Deliver(mails[k]);
      done[k].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
  }
  for (std::thread& t : runs) t.join();
  return done;
}

// The outcome of one mail through the client.
SmtpResult SendVia(const SocketSmtpClient& client, const SmtpMail& mail) { return client.Deliver(mail); }

// The mail form's sender for these tests: each mail goes through the real
// client at once, on the test's thread, and its end is reported from the
// simulated pump; a copy of every mail is kept.
class InlineClient : public SmtpClient {
 public:
  InlineClient(const SocketSmtpClient& real, SimPlatform& sim) : real_(real), sim_(sim) {}
  void Send(const SmtpMail& mail, SmtpDone done) override {
    sent.push_back(mail);
    const SmtpResult result = real_.Deliver(mail);
    sim_.Post(0, [done, result] { done(result); });
  }
  std::vector<SmtpMail> sent;

 private:
  const SocketSmtpClient& real_;
  SimPlatform& sim_;
};

TEST(SmtpPeer, MailFormMessageArrivesByteForByte) {
  REQUIRE_SMTP_PEER();
  Sink sink;
  ASSERT_GT(sink.port(), 0);
  AppFixture f;
  SocketSmtpClient real;
  InlineClient client(real, f.sim);
  f.app->services.smtp = &client;
  ConsoleSettings& s = f.app->settings();
  s.MailFrom = "監視システム <zol@example.com>";
  s.MailTo = "ops@example.com, \"夜間, 当番\" <night@example.org>";
  s.MailSubject = "ID001監視 ｱﾗｰﾑ";
  s.MailServer = "127.0.0.1";
  s.MailPort = sink.port();
  MessageEditor& form = f.app->frmMessageEditor();
  form.Memo1.Assign({"2026/12/10 09:05:07", "ID001 ラック1 (G001 グループ1)", ".", "..", ".end", "", "Outlet1 ｶﾞ"});
  ASSERT_TRUE(form.MailSend());
  f.sim.Advance(0);
  EXPECT_TRUE(f.boxes.shown.empty());

  ASSERT_EQ(client.sent.size(), 1u);
  const std::string eml = sink.File("1.eml");
  EXPECT_EQ(eml, client.sent[0].message);
  EXPECT_EQ(sink.File("1.env"), "zol@example.com\nops@example.com\nnight@example.org\n");
  // The parts that must be exact, spelled out.
  EXPECT_NE(eml.find("\r\nSubject: ID001=?ISO-2022-JP?B?GyRCNEY7axsoSg==?= ｱﾗｰﾑ\r\n"), std::string::npos);
  EXPECT_EQ(eml.rfind("From: =?ISO-2022-JP?B?" + Base64Encode(SjisToJis("監視システム")) + "?= <zol@example.com>\r\n", 0),
            0u);
  EXPECT_NE(eml.find("\r\nTo: ops@example.com, \"夜間, 当番\" <night@example.org>\r\n"), std::string::npos);
  const std::string body = eml.substr(eml.find("\r\n\r\n") + 4);
  EXPECT_EQ(body, "2026/12/10 09:05:07\r\nID001 " + SjisToJis("ラック") + "1 (G001 " + SjisToJis("グループ") +
                      "1)\r\n.\r\n..\r\n.end\r\n\r\nOutlet1 \x1B$B%,\x1B(J\r\n");
}

TEST(SmtpPeer, LoginWithValuesAndWithEmptyOnes) {
  REQUIRE_SMTP_PEER();
  Sink sink;
  ASSERT_GT(sink.port(), 0);
  SocketSmtpClient client;
  SmtpMail m = Mail(sink.port());
  m.login = true;
  m.user = "zol-user";
  m.password = "p@ss word";
  EXPECT_TRUE(SendVia(client, m).sent);
  m.user.clear();
  m.password.clear();
  EXPECT_TRUE(SendVia(client, m).sent);
  m.login = false;  // no AUTH at all although the server offers it
  EXPECT_TRUE(SendVia(client, m).sent);
  EXPECT_EQ(sink.File("auth.log"), "zol-user\tp@ss word\n\t\n");
  EXPECT_EQ(sink.File("3.env"), "zol@example.com\nops@example.com\n");
}

TEST(SmtpPeer, Failures) {
  REQUIRE_SMTP_PEER();
  SocketSmtpClient client;
  {
    SCOPED_TRACE("535 refused");
    Sink sink("sink", "zol:right");
    ASSERT_GT(sink.port(), 0);
    SmtpMail m = Mail(sink.port());
    m.login = true;
    m.user = "zol";
    m.password = "wrong";
    const SmtpResult o = SendVia(client, m);
    EXPECT_FALSE(o.sent);
    EXPECT_NE(o.error.find("535"), std::string::npos) << o.error;
    EXPECT_EQ(sink.File("1.eml"), "");
  }
  {
    SCOPED_TRACE("recipient refused");
    Sink sink("refuse-rcpt");
    ASSERT_GT(sink.port(), 0);
    const SmtpResult o = SendVia(client, Mail(sink.port()));
    EXPECT_FALSE(o.sent);
    EXPECT_NE(o.error.find("550"), std::string::npos) << o.error;
  }
  {
    SCOPED_TRACE("connection dropped during DATA");
    Sink sink("drop-data");
    ASSERT_GT(sink.port(), 0);
    const SmtpResult o = SendVia(client, Mail(sink.port()));
    EXPECT_FALSE(o.sent);
    EXPECT_FALSE(o.error.empty());
  }
  {
    SCOPED_TRACE("connection refused");
    // A port that was free a moment ago and has no listener.
    sockaddr_in a;
    ::close(BoundLoopbackSocket(&a));
    const SmtpResult o = SendVia(client, Mail(ntohs(a.sin_port)));
    EXPECT_FALSE(o.sent);
    EXPECT_NE(o.error.find("onnect"), std::string::npos) << o.error;
  }
  {
    SCOPED_TRACE("server that cannot go into a URL");
    SmtpMail m = Mail(25);
    m.host = "127.0.0.1/evil";
    const SmtpResult o = SendVia(client, m);
    EXPECT_FALSE(o.sent);
  }
}

// Servers that never answer end in the client's time-out (small limits here),
// reported like any other mail error.
TEST(SmtpPeer, SilentServersEndInTheTimeOut) {
  REQUIRE_SMTP_PEER();
  SocketSmtpClient quick(300);
  {
    SCOPED_TRACE("no greeting");
    Sink sink("stall");
    ASSERT_GT(sink.port(), 0);
    const SmtpResult o = SendVia(quick, Mail(sink.port()));
    EXPECT_FALSE(o.sent);
    EXPECT_TRUE(IsTimeOut(o.error)) << o.error;
    EXPECT_NE(o.error.find("接続"), std::string::npos) << o.error;
  }
  {
    SCOPED_TRACE("a reply that never ends, a byte at a time");
    Sink sink("trickle");
    ASSERT_GT(sink.port(), 0);
    SocketSmtpClient client(1000);
    const SmtpResult o = SendVia(client, Mail(sink.port()));
    EXPECT_FALSE(o.sent);
    EXPECT_TRUE(IsTimeOut(o.error)) << o.error;
    EXPECT_NE(o.error.find("EHLO"), std::string::npos) << o.error;
  }
  {
    SCOPED_TRACE("connection never accepted");
    // A listener with backlog 0 whose queue two connections fill: the next
    // handshake gets no answer.
    sockaddr_in a;
    const int l = BoundLoopbackSocket(&a);
    ASSERT_EQ(::listen(l, 0), 0);
    std::vector<int> fillers;
    for (int k = 0; k < 2; ++k) {
      int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers.push_back(c);
    }
    const SmtpResult o = SendVia(quick, Mail(ntohs(a.sin_port)));
    EXPECT_FALSE(o.sent);
    EXPECT_NE(o.error.find("接続"), std::string::npos) << o.error;
    for (int c : fillers) ::close(c);
    ::close(l);
  }
}

// Every reply of the server has its own bound, and so has the whole mail; a
// mail counts as sent exactly when the server accepted its data. After a
// stalled step the connection is closed at once, without a QUIT to wait
// for; a refused step is told goodbye without a wait. The error names the
// phase that failed: 接続, 認証 or 送信. One scripted peer per case, all at
// once, with small bounds: 2 s for each reply, 0.5 s for the goodbye. Where
// an outcome rests on a server's pace, its answers are far from the bounds
// either way, so that a loaded machine cannot turn it.
TEST(SmtpPeer, EveryStepIsBounded) {
  REQUIRE_SMTP_PEER();
  const long kStep = 2000, kQuit = 500;
  const SocketSmtpClient client(kStep, kQuit);
  struct Case {
    const char* mode;
    bool login;
    bool sent;
    const char* phase;  // the phase word of the error
    const char* error;  // a part of the error text, or "time-out"
    SmtpResult result;
    double seconds = 0;
  };
  std::vector<Case> cases = {
      {"no-greeting", false, false, "接続", "time-out", {}},
      {"stall:EHLO", false, false, "接続", "time-out", {}},
      {"stall:AUTH", true, false, "認証", "time-out", {}},
      {"stall:MAIL", false, false, "送信", "time-out", {}},
      {"stall:RCPT", false, false, "送信", "time-out", {}},
      {"stall:DATA", false, false, "送信", "time-out", {}},
      {"stall:DOT", false, false, "送信", "time-out", {}},
      // QUIT unanswered: the mail is sent all the same.
      {"stall:QUIT", false, true, "", "", {}},
      {"refuse-rcpt", false, false, "送信", "550 5.1.1 No such user", {}},
      {"refuse-greeting:1", false, false, "接続", "554 5.3.2 not now", {}},
      {"drop-data", false, false, "送信", "", {}},
      // Each of the nine replies 1 s late: every one within its bound.
      {"slow:1", true, true, "", "", {}},
      // The greeting 3.5 s late.
      {"slow:3.5", false, false, "接続", "time-out", {}},
  };
  std::vector<std::unique_ptr<Sink>> sinks;
  for (const Case& c : cases) {
    sinks.push_back(std::make_unique<Sink>(c.mode));
    ASSERT_GT(sinks.back()->port(), 0) << c.mode;
  }
  std::vector<SmtpMail> mails;
  for (size_t k = 0; k < cases.size(); ++k) {
    mails.push_back(Mail(sinks[k]->port()));
    mails.back().login = cases[k].login;
    mails.back().user = "zol";
  }
  const std::vector<Delivery> done = DeliverAtOnce(client, mails);
  for (size_t k = 0; k < cases.size(); ++k) std::tie(cases[k].result, cases[k].seconds) = std::tie(done[k].result, done[k].seconds);
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.mode);
    std::printf("%-18s %5.2f s  %s\n", c.mode, c.seconds, c.result.sent ? "sent" : SjisToUtf8(c.result.error).c_str());
    EXPECT_EQ(c.result.sent, c.sent) << c.result.error;
    if (std::string(c.error) == "time-out") {
      EXPECT_TRUE(IsTimeOut(c.result.error)) << c.result.error;
    } else {
      EXPECT_NE(c.result.error.find(c.error), std::string::npos) << c.result.error;
    }
    EXPECT_NE(c.result.error.find(c.phase), std::string::npos) << c.result.error;
    if (!c.sent) {
      EXPECT_FALSE(c.result.error.empty());
    }
    const std::string log = sinks[k]->File("dialogue.log");
    if (std::string(c.mode).rfind("stall:", 0) == 0 && !c.sent) {
      // One bound, then closed: no QUIT, no second wait.
      EXPECT_GE(c.seconds, kStep / 1000.0 - 0.1);
      EXPECT_LT(c.seconds, 2 * kStep / 1000.0);
      EXPECT_EQ(log.find("C QUIT"), std::string::npos) << log;
      EXPECT_NE(log.find(" CLOSED"), std::string::npos) << log;
    }
    if (std::string(c.mode) == "refuse-rcpt") {
      EXPECT_LT(c.seconds, 1.0);  // goodbye without a wait
    }
    if (c.sent) {
      EXPECT_EQ(sinks[k]->File("1.eml"), Mail(0).message);
    }
    if (std::string(c.mode) == "stall:QUIT") {
      EXPECT_LT(c.seconds, (kQuit + 700) / 1000.0);  // the short goodbye wait
    }
  }
}

// A server that uses most of each reply's bound (9 of 10 s) still gets its
// mail, AUTH LOGIN included: nine replies of 9 s, well past any single
// bound. The one slow test of this folder (a ctest entry of its own, so that
// it runs beside the others); both mails go at once.
TEST(SmtpPeerSlow, SlowButWorkingServerGetsTheMail) {
  REQUIRE_SMTP_PEER();
  const SocketSmtpClient client;  // the program's bounds
  struct Case {
    bool login;
    SmtpResult result;
    double seconds = 0;
  };
  std::vector<Case> cases = {{false, {}}, {true, {}}};
  std::vector<std::unique_ptr<Sink>> sinks;
  for (size_t k = 0; k < cases.size(); ++k) {
    sinks.push_back(std::make_unique<Sink>("slow:9"));
    ASSERT_GT(sinks.back()->port(), 0);
  }
  std::vector<SmtpMail> mails;
  for (size_t k = 0; k < cases.size(); ++k) {
    mails.push_back(Mail(sinks[k]->port()));
    mails.back().login = cases[k].login;
    mails.back().user = "zol-user";
    mails.back().password = "secret";
  }
  const std::vector<Delivery> done = DeliverAtOnce(client, mails);
  for (size_t k = 0; k < cases.size(); ++k) std::tie(cases[k].result, cases[k].seconds) = std::tie(done[k].result, done[k].seconds);
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.login ? "login" : "no login");
    std::printf("slow:9 %-8s %6.2f s  %s\n", c.login ? "login" : "no login", c.seconds,
                c.result.sent ? "sent" : SjisToUtf8(c.result.error).c_str());
    EXPECT_TRUE(c.result.sent) << c.result.error;
    EXPECT_EQ(sinks[k]->File("1.eml"), Mail(0).message);
    const std::string log = sinks[k]->File("dialogue.log");
    if (c.login) {
      EXPECT_NE(log.find("C " + Base64Encode("zol-user") + "\n"), std::string::npos) << log;
      EXPECT_NE(log.find("C " + Base64Encode("secret") + "\n"), std::string::npos) << log;
    }
    EXPECT_LT(c.seconds, SmtpMailBoundMs(SmtpMail{}) / 1000.0 + 30);
  }
}

// The settings dialog's "送信テスト" through the real client: the entered
// settings are stored and the test line arrives; a refused recipient ends in
// the error box with the server's reply instead of "送信しました。".
TEST(SmtpPeer, SettingsDialogTestMail) {
  REQUIRE_SMTP_PEER();
  SocketSmtpClient real;
  for (const std::string mode : {"sink", "refuse-rcpt"}) {
    SCOPED_TRACE(mode);
    Sink sink(mode);
    ASSERT_GT(sink.port(), 0);
    AppFixture f;
    InlineClient client(real, f.sim);
    f.app->services.smtp = &client;
    f.app->Start();
    f.sim.Advance(3001);
    f.sim.SetNow(DateTime{2026, 12, 10, 9, 5, 7});
    f.boxes.shown.clear();
    SettingsDialog& d = f.app->Form8();
    d.EditShow();
    d.edtToMail.SetText("ops@example.com");
    d.UserEmail.SetText("zol@example.com");
    d.SMTPServer.SetText("127.0.0.1");
    d.SMTPPort.SetText(std::to_string(sink.port()));
    d.edtToMailChange();
    ASSERT_TRUE(d.BitBtn10.Enabled());
    d.BitBtn10Click();
    EXPECT_FALSE(d.Visible());
    EXPECT_EQ(f.app->settings().MailPort, sink.port());
    f.sim.Advance(0);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    if (mode == "sink") {
      const std::string eml = sink.File("1.eml");
      EXPECT_EQ(eml.substr(eml.find("\r\n\r\n") + 4), "2026/12/10 09:05:07 Test mail\r\n");
      EXPECT_EQ(sink.File("1.env"), "zol@example.com\nops@example.com\n");
      EXPECT_EQ(f.boxes.shown[0].text, "送信しました。");
    } else {
      EXPECT_EQ(f.boxes.shown[0].kind, BoxKind::Error);
      EXPECT_NE(f.boxes.shown[0].text.find("550"), std::string::npos) << f.boxes.shown[0].text;
    }
  }
}

}  // namespace
}  // namespace zol
