// The SMTP client: one connection per mail, the dialogue written out over a
// plain socket (greeting, EHLO, AUTH LOGIN when asked, MAIL, RCPT, DATA, the
// message, QUIT). Every reply of the server has a bound of its own, and so
// has the whole mail, so that a dead or stalling server cannot hold the
// sender longer than one mail's bound while a slow but working one (each
// reply a little under its bound) still gets its mail.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/platform.h"

namespace zol {

// Each step of the dialogue: the name lookup and the TCP connect together,
// each reply of the server (the greeting, EHLO, each AUTH LOGIN step, MAIL,
// each RCPT, DATA, the final "."), the writing of a command or of the
// message.
constexpr long kSmtpReplyTimeoutMs = 10000;
// After the server has taken the message, the goodbye (QUIT) is waited for
// this long at most: the mail is sent whatever it answers.
constexpr long kSmtpQuitWaitMs = 2000;
// At the end of the run, the mails not yet sent get this long together to
// go out.
constexpr long kSmtpDrainMs = 30000;

// The bound of a whole mail with the given reply bound: one step for the
// connect, one per reply up to the message's acceptance, one for writing
// the message, and the wait for QUIT's reply. A server that takes most of
// each reply's bound still finishes within it.
long SmtpMailBoundMs(const SmtpMail& mail, long reply_timeout_ms = kSmtpReplyTimeoutMs);

class SocketSmtpClient {
 public:
  explicit SocketSmtpClient(long reply_timeout_ms = kSmtpReplyTimeoutMs, long quit_wait_ms = kSmtpQuitWaitMs)
      : reply_timeout_ms_(reply_timeout_ms), quit_wait_ms_(quit_wait_ms) {}

  // Sends one mail and returns how it ended, blocking the calling thread
  // for at most SmtpMailBoundMs. A cancel flag that becomes true ends the
  // mail within 100 ms, unsent unless the server had already taken it.
  // The error text says which step failed ("接続", "認証", "送信") and
  // carries the server's own reply when there was one.
  SmtpResult Deliver(const SmtpMail& mail, const std::atomic<bool>* cancel = nullptr) const;

 private:
  long reply_timeout_ms_;
  long quit_wait_ms_;
};

}  // namespace zol
