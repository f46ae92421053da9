/*
 * Builds a plain-text mail from the console settings and the memo's lines and hands it to the SMTP
 * sender, turning each failure into an error box. MailSend converts the body to ISO-2022-JP,
 * writes the headers itself and splits the To list into envelope recipients; it then either
 * reports a rejected server target at once or queues the mail. Callbacks do nothing once alive_
 * has expired. MailError keeps at most one error box open, counting later errors and showing one
 * summary when that box is answered.
 */
#include "settings/message_editor.h"

#include <time.h>
#include <unistd.h>

#include "common/files.h"
#include "common/posix_clock.h"
#include "common/smtp_sender.h"
#include "common/text.h"
#include "console/app.h"
#include "console/console_settings.h"
#include "settings/jconvert.h"

namespace zol {

namespace {

// A header value or an address list cannot start a header or a command of
// its own: CR and LF are dropped.
std::string DropLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != '\r' && ch != '\n') out += ch;
  return out;
}

std::string Trim(const std::string& text) {
  // Any byte up to 0x20 counts as blank, control characters included.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  return text.substr(b, e - b);
}

// The offset of the local time t from UTC, in minutes.
int UtcOffsetMinutes(const DateTime& t) {
  struct tm tm = TmOfDateTime(t);
  // mktime fills tm_gmtoff for the zone in force at that time; a time it cannot convert counts as
  // UTC.
  if (mktime(&tm) == static_cast<time_t>(-1)) return 0;
  return static_cast<int>(tm.tm_gmtoff / 60);
}

// Day of the week of a Gregorian date, 0 = Sunday.
int Weekday(int y, int m, int d) {
  // January and February count in the year before, e.g. 1 March 2024: 2024 + 506 - 20 + 5 + 2 + 1
  // = 2518, remainder 5, a Friday.
  static const int kT[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // A month outside 1 to 12 gives Sunday instead of reading outside the table.
  if (m < 1 || m > 12) return 0;
  if (m < 3) y -= 1;
  return ((y + y / 4 - y / 100 + y / 400 + kT[m - 1] + d) % 7 + 7) % 7;
}

}  // namespace

bool MailAddressRule(const std::string& from, const std::string& server, const std::string& to) {
  auto has = [](const std::string& s, char c) { return s.find(c) != std::string::npos; };
  return has(from, '.') && has(from, '@') && has(server, '.') && has(to, '.') && has(to, '@');
}

std::vector<std::string> SplitAddressList(const std::string& list) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  auto flush = [&] {
    std::string a = Trim(cur);
    if (!a.empty()) out.push_back(a);
    cur.clear();
  };
  for (char ch : list) {
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) {
      flush();
      continue;
    }
    cur += ch;
  }
  flush();
  return out;
}

std::string EnvelopeAddress(const std::string& address) {
  // The last '<' is taken; without a '>' after it, the whole trimmed text is the address.
  const size_t open = address.rfind('<');
  if (open != std::string::npos) {
    const size_t close = address.find('>', open);
    if (close != std::string::npos) return Trim(address.substr(open + 1, close - open - 1));
  }
  return Trim(address);
}

std::string MailDate(const DateTime& t, int utc_offset_minutes) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // An invalid month falls back to January, so neither table is read outside its bounds.
  const int m = t.month >= 1 && t.month <= 12 ? t.month : 1;
  const int off = utc_offset_minutes < 0 ? -utc_offset_minutes : utc_offset_minutes;
  // E.g. 1 March 2024 13:05:09 at +540 minutes gives "Fri, 1 Mar 2024 13:05:09 +0900".
  return std::string(kDays[Weekday(t.year, m, t.day)]) + ", " + std::to_string(t.day) + " " + kMonths[m - 1] +
         " " + ZeroPad(t.year, 4) + " " + ZeroPad(t.hour, 2) + ":" + ZeroPad(t.minute, 2) + ":" +
         ZeroPad(t.second, 2) + " " + (utc_offset_minutes < 0 ? "-" : "+") + ZeroPad(off / 60, 2) +
         ZeroPad(off % 60, 2);
}

MessageEditor::MessageEditor(App& a) : app(a) {}

std::string MessageEditor::MessageId(const std::string& sender) {
  // The domain of the sender, kept to the characters of a host name.
  std::string domain;
  const size_t at = sender.rfind('@');
  if (at != std::string::npos) {
    for (char ch : sender.substr(at + 1))
      if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' ||
          ch == '-')
        domain += ch;
  }
  // A sender without '@' or without any host name character after it gets localhost.
  if (domain.empty()) domain = "localhost";
  const DateTime now = app.clock().Now();
  // Time, process id, milliseconds since boot and a counter raised on each call keep the
  // identifiers of mails and runs apart.
  return "<" + Yyyymmdd(now) + Hhnnss(now) + "." + std::to_string(getpid()) + "." +
         std::to_string(app.clock().BootMillis()) + "." + std::to_string(++sent_) + "@" + domain + ">";
}

void MessageEditor::MailError(const std::string& text) {
  // While a box is open, further errors are only counted, and the last one's text is kept for the
  // summary.
  if (error_box_open_) {
    ++unshown_errors_;
    last_unshown_error_ = text;
    return;
  }
  OpenErrorBox(text);
}

void MessageEditor::OpenErrorBox(const std::string& text) {
  error_box_open_ = true;
  // The weak pointer makes a box answered after this editor is gone do nothing.
  std::weak_ptr<int> alive = alive_;
  app.boxes().Open(text, BoxKind::Error, [this, alive] {
    if (alive.expired()) return;
    error_box_open_ = false;
    if (unshown_errors_ == 0) return;
    const std::string summary = "このほかに " + std::to_string(unshown_errors_) +
                                " 通のメールを送信できませんでした。\r\n最後のエラー: " + last_unshown_error_;
    unshown_errors_ = 0;
    last_unshown_error_.clear();
    // The summary opens through the same path, so errors arriving while it is shown are counted
    // again.
    OpenErrorBox(summary);
  });
}

bool MessageEditor::MailSend(std::function<void(bool sent)> ended, const std::string& about) {
  const ConsoleSettings& s = app.settings();
  const std::string from = DropLineBreaks(s.MailFrom);
  const std::string to = DropLineBreaks(s.MailTo);
  const std::string subject = DropLineBreaks(s.MailSubject);
  // On false nothing was tried and ended is not called; otherwise ended gets the outcome, unless
  // the editor is gone by then.
  if (!MailAddressRule(from, s.MailServer, to)) return false;

  // The body: the lines with CR LF, in ISO-2022-JP, back into the list.
  std::string text;
  for (const std::string& line : Memo1.All()) text += line + "\r\n";
  // The memo itself ends up holding the converted lines, which the body loop below sends.
  Memo1.Assign(SplitLines(ConvertKanjiCode(text, kKanjiJis)));

  ContentType = "text/plain";
  Priority = MessagePriority::mpNormal;
  CCList.clear();
  BccList.clear();
  ReceiptRecipient.clear();
  // A MailAuth other than 0 or 1 leaves AuthenticationType as it was.
  if (s.MailAuth == 0) AuthenticationType = SmtpAuthentication::atNone;
  else if (s.MailAuth == 1) AuthenticationType = SmtpAuthentication::atLogin;

  SmtpMail mail;
  mail.host = s.MailServer;
  mail.port = s.MailPort;
  mail.about = about;
  mail.login = AuthenticationType == SmtpAuthentication::atLogin;
  mail.user = s.MailUser;
  mail.password = s.MailPassword;
  mail.sender = EnvelopeAddress(from);
  const std::vector<std::string> addresses = SplitAddressList(to);
  std::string to_header;
  for (const std::string& a : addresses) {
    mail.recipients.push_back(EnvelopeAddress(a));
    // The header keeps each address as written, display name included; the envelope gets only the
    // part in angle brackets.
    to_header += (to_header.empty() ? "" : ", ") + a;
  }

  const DateTime now = app.clock().Now();
  std::string& m = mail.message;
  m += "From: " + MimeHeaderEncode(from) + "\r\n";
  m += "To: " + to_header + "\r\n";
  m += "Subject: " + MimeHeaderEncode(subject) + "\r\n";
  m += "Date: " + MailDate(now, UtcOffsetMinutes(now)) + "\r\n";
  m += "Message-ID: " + MessageId(mail.sender) + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: " + ContentType + "; charset=ISO-2022-JP\r\n";
  m += "\r\n";
  for (const std::string& line : Memo1.All()) m += line + "\r\n";

  // A host or port the sender rejects is reported without queueing; the result is still true, as
  // the mail was handled.
  const std::string target_error = SmtpTargetError(mail.host, mail.port);
  if (!target_error.empty()) {
    ReportUnsentMail(mail, target_error);
    MailError(target_error);
    if (ended) ended(false);
    return true;
  }
  std::weak_ptr<int> alive = alive_;
  app.smtp().Send(mail, [this, alive, ended = std::move(ended)](const SmtpResult& result) {
    if (alive.expired()) return;
    if (!result.sent) MailError(result.error);
    if (ended) ended(result.sent);
  });
  return true;
}

}  // namespace zol
