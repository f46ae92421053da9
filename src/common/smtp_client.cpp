#include "common/smtp_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"

namespace zol {

namespace {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;

// A reply of the server longer than this is not taken in (a server that
// talks without end is cut off, not buffered).
constexpr size_t kMaxReplyBytes = 64 * 1024;
// How much of a server's reply goes into an error text.
constexpr size_t kMaxReplyTextBytes = 300;

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// An AUTH LOGIN value: Base64, an empty one as "=".
std::string LoginValue(const std::string& value) { return value.empty() ? std::string("=") : Base64(value); }

// The message as the DATA phase carries it: a "." at the start of a line
// doubled, CR LF at the end, then the line with the lone ".".
std::string DotStuffed(const std::string& message) {
  std::string out;
  out.reserve(message.size() + 16);
  bool line_start = true;
  for (char ch : message) {
    if (line_start && ch == '.') out += '.';
    out += ch;
    line_start = ch == '\n';
  }
  if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
  out += ".\r\n";
  return out;
}

// The server's reply as printable text for an error: lines joined by a
// blank, other bytes than printable ASCII as "?", cut to a readable length.
std::string ReplyText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += ' ';
    for (char ch : line) {
      const unsigned char c = static_cast<unsigned char>(ch);
      out += c >= 0x20 && c < 0x7F ? ch : '?';
    }
  }
  if (out.size() > kMaxReplyTextBytes) out = out.substr(0, kMaxReplyTextBytes) + "...";
  return out;
}

std::string Seconds(long ms) { return std::to_string((ms + 999) / 1000); }

// One mail's connection and the bounds of its waits.
class Dialogue {
 public:
  // How a step ended: done, or the detail of its failure.
  struct Step {
    bool ok = false;
    bool answered = false;  // the server replied (negatively): it is alive
    std::string detail;
  };
  struct Reply {
    int code = 0;
    std::vector<std::string> lines;
  };

  Dialogue(const std::atomic<bool>* cancel, TimePoint mail_deadline, long mail_bound_ms)
      : cancel_(cancel), mail_deadline_(mail_deadline), mail_bound_ms_(mail_bound_ms) {}
  ~Dialogue() {
    if (fd_ >= 0) ::close(fd_);
  }
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  // Name lookup and TCP connect, together within bound_ms.
  Step Connect(const std::string& host, int port, long bound_ms) {
    const TimePoint deadline = SteadyClock::now() + std::chrono::milliseconds(bound_ms);
    std::vector<sockaddr_storage> addresses;
    Step looked = Resolve(host, port, deadline, bound_ms, &addresses);
    if (!looked.ok) return looked;
    int last_error = ECONNREFUSED;
    for (const sockaddr_storage& a : addresses) {
      const socklen_t len = a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
      const int fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) {
        last_error = errno;
        continue;
      }
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0) {
        fd_ = fd;
        return Step{true, false, ""};
      }
      if (errno != EINPROGRESS) {
        last_error = errno;
        ::close(fd);
        continue;
      }
      fd_ = fd;
      Step waited = Wait(POLLOUT, deadline, bound_ms);
      if (!waited.ok) {
        ::close(fd_);
        fd_ = -1;
        return waited;
      }
      int err = 0;
      socklen_t err_len = sizeof err;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &err_len) == 0 && err == 0) return Step{true, false, ""};
      last_error = err != 0 ? err : errno;
      ::close(fd_);
      fd_ = -1;
    }
    return Step{false, false, SystemReason(last_error)};
  }

  // Writes all of bytes within bound_ms.
  Step Write(const std::string& bytes, long bound_ms) {
    const TimePoint deadline = SteadyClock::now() + std::chrono::milliseconds(bound_ms);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        Step waited = Wait(POLLOUT, deadline, bound_ms);
        if (!waited.ok) return waited;
        continue;
      }
      if (n == 0 || errno == EPIPE || errno == ECONNRESET) return Step{false, false, "サーバが接続を切りました"};
      return Step{false, false, SystemReason(errno)};
    }
    return Step{true, false, ""};
  }

  // Reads one whole reply (all its lines) within bound_ms.
  Step Read(Reply* reply, long bound_ms) {
    const TimePoint deadline = SteadyClock::now() + std::chrono::milliseconds(bound_ms);
    reply->code = 0;
    reply->lines.clear();
    for (;;) {
      // Whole lines first.
      size_t eol;
      while ((eol = in_.find('\n')) != std::string::npos) {
        std::string line = in_.substr(0, eol);
        in_.erase(0, eol + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool digits = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                            std::isdigit(static_cast<unsigned char>(line[1])) &&
                            std::isdigit(static_cast<unsigned char>(line[2]));
        reply->lines.push_back(line);
        if (!digits) return Step{false, false, "サーバの応答が SMTP の形をしていません: " + ReplyText({line})};
        if (line.size() > 3 && line[3] == '-') continue;  // more lines follow
        reply->code = std::stoi(line.substr(0, 3));
        return Step{true, false, ""};
      }
      if (in_.size() > kMaxReplyBytes) return Step{false, false, "サーバの応答が長すぎます"};
      Step waited = Wait(POLLIN, deadline, bound_ms);
      if (!waited.ok) return waited;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        in_.append(buf, static_cast<size_t>(n));
        size_t taken = in_.size();
        for (const std::string& l : reply->lines) taken += l.size();
        if (taken > kMaxReplyBytes) return Step{false, false, "サーバの応答が長すぎます"};
      } else if (n == 0) {
        return Step{false, false, "サーバが接続を切りました"};
      } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        return Step{false, false, SystemReason(errno)};
      }
    }
  }

  // A goodbye that is not waited for, after the server refused a step.
  void QuitWithoutWaiting() {
    if (fd_ >= 0) (void)::send(fd_, "QUIT\r\n", 6, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

 private:
  Step Resolve(const std::string& host, int port, TimePoint deadline, long bound_ms,
               std::vector<sockaddr_storage>* out) {
    // An address needs no lookup.
    sockaddr_storage a{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      v4->sin_port = htons(static_cast<uint16_t>(port));
      out->push_back(a);
      return Step{true, false, ""};
    }
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(static_cast<uint16_t>(port));
      out->push_back(a);
      return Step{true, false, ""};
    }
    // A name: looked up on a thread of its own, which is left to finish by
    // itself when the bound ends first.
    struct Lookup {
      std::mutex mu;
      std::condition_variable done_cv;
      bool done = false;
      int rc = 0;
      std::vector<sockaddr_storage> addresses;
    };
    auto lookup = std::make_shared<Lookup>();
    try {
      std::thread([lookup, host, port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res);
        std::vector<sockaddr_storage> found;
        for (addrinfo* p = res; p; p = p->ai_next) {
          if (p->ai_addrlen > sizeof(sockaddr_storage)) continue;
          sockaddr_storage s{};
          std::copy_n(reinterpret_cast<const char*>(p->ai_addr), p->ai_addrlen, reinterpret_cast<char*>(&s));
          found.push_back(s);
        }
        if (res) ::freeaddrinfo(res);
        std::lock_guard<std::mutex> lock(lookup->mu);
        lookup->rc = rc;
        lookup->addresses = std::move(found);
        lookup->done = true;
        lookup->done_cv.notify_all();
      }).detach();
    } catch (const std::exception& e) {
      return Step{false, false, std::string("名前を引けません: ") + e.what()};
    }
    std::unique_lock<std::mutex> lock(lookup->mu);
    for (;;) {
      if (lookup->done) break;
      Step limit = Limit(deadline, bound_ms);
      if (!limit.ok) return limit;
      lookup->done_cv.wait_until(lock, std::min(deadline, SteadyClock::now() + std::chrono::milliseconds(100)));
    }
    if (lookup->rc != 0 || lookup->addresses.empty())
      return Step{false, false, "サーバ名 " + host + " が見つかりません (" + ::gai_strerror(lookup->rc) + ")"};
    *out = lookup->addresses;
    return Step{true, false, ""};
  }

  // Whether a wait may go on: not cancelled, within the step's and the
  // mail's bound.
  Step Limit(TimePoint step_deadline, long bound_ms) const {
    if (cancel_ && cancel_->load()) return Step{false, false, "プログラムの終了で送信を中止しました"};
    const TimePoint now = SteadyClock::now();
    if (now >= mail_deadline_)
      return Step{false, false, "メール全体の制限時間 (" + Seconds(mail_bound_ms_) + " 秒) を超えました"};
    if (now >= step_deadline) return Step{false, false, Seconds(bound_ms) + " 秒待っても応答がありません"};
    return Step{true, false, ""};
  }

  // Waits until the socket is ready for events, in slices of at most
  // 100 ms so that a cancel is seen soon.
  Step Wait(short events, TimePoint step_deadline, long bound_ms) {
    for (;;) {
      Step limit = Limit(step_deadline, bound_ms);
      if (!limit.ok) return limit;
      const TimePoint until = std::min({step_deadline, mail_deadline_, SteadyClock::now() + std::chrono::milliseconds(100)});
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now()).count();
      pollfd p{fd_, events, 0};
      const int rc = ::poll(&p, 1, static_cast<int>(std::max<long long>(ms, 0) + 1));
      if (rc > 0) return Step{true, false, ""};
      if (rc < 0 && errno != EINTR) return Step{false, false, SystemReason(errno)};
    }
  }

  const std::atomic<bool>* cancel_;
  TimePoint mail_deadline_;
  long mail_bound_ms_;
  int fd_ = -1;
  std::string in_;  // received bytes not yet taken as reply lines
};

}  // namespace

long SmtpMailBoundMs(const SmtpMail& mail, long reply_timeout_ms) {
  // Replies: greeting, EHLO (and HELO when EHLO is refused), three for
  // AUTH LOGIN, MAIL, one per recipient, DATA, the final ".".
  const long replies = 3 + (mail.login ? 3 : 0) + 1 + static_cast<long>(mail.recipients.size()) + 2;
  // Plus the connect and the writing of the message.
  return (replies + 2) * reply_timeout_ms + kSmtpQuitWaitMs;
}

SmtpResult SocketSmtpClient::Deliver(const SmtpMail& mail, const std::atomic<bool>* cancel) const {
  SmtpResult result;
  result.error = SmtpTargetError(mail.host, mail.port);
  if (!result.error.empty()) return result;

  const long bound = SmtpMailBoundMs(mail, reply_timeout_ms_) - kSmtpQuitWaitMs + quit_wait_ms_;
  Dialogue d(cancel, SteadyClock::now() + std::chrono::milliseconds(bound), bound);
  const std::string server = mail.host + ":" + std::to_string(mail.port);
  const long step = reply_timeout_ms_;

  enum class Phase { Connect, Login, Send };
  auto fail = [&](Phase phase, const std::string& what, const Dialogue::Step& s) {
    // A server that refused a step is still there: it is told goodbye,
    // without a wait. After a silence or a broken connection it is closed
    // at once.
    if (s.answered) d.QuitWithoutWaiting();
    const char* head = phase == Phase::Connect ? " に接続できません ("
                       : phase == Phase::Login ? " の認証に失敗しました ("
                                               : " へメールを送信できません (";
    result.error = "メールサーバ " + server + head + what + "): " + s.detail;
    return result;
  };
  // One command and its reply, which must be in the class of want (2 for
  // 2xx, 3 for 3xx).
  Dialogue::Reply reply;
  auto command = [&](const std::string& line, int want) {
    if (!line.empty()) {
      Dialogue::Step w = d.Write(line + "\r\n", step);
      if (!w.ok) return w;
    }
    Dialogue::Step r = d.Read(&reply, step);
    if (!r.ok) return r;
    if (reply.code / 100 != want) return Dialogue::Step{false, true, "サーバの応答 " + ReplyText(reply.lines)};
    return Dialogue::Step{true, false, ""};
  };

  Dialogue::Step s = d.Connect(mail.host, mail.port, step);
  if (!s.ok) return fail(Phase::Connect, "TCP 接続", s);
  s = command("", 2);
  if (!s.ok) return fail(Phase::Connect, "挨拶", s);
  s = command("EHLO localhost", 2);
  if (!s.ok && s.answered && reply.code / 100 == 5 && !mail.login) s = command("HELO localhost", 2);
  if (!s.ok) return fail(Phase::Connect, "EHLO", s);
  if (mail.login) {
    s = command("AUTH LOGIN", 3);
    if (!s.ok) return fail(Phase::Login, "AUTH LOGIN", s);
    s = command(LoginValue(mail.user), 3);
    if (!s.ok) return fail(Phase::Login, "ユーザーID", s);
    s = command(LoginValue(mail.password), 2);
    if (!s.ok) return fail(Phase::Login, "パスワード", s);
  }
  s = command("MAIL FROM:<" + mail.sender + ">", 2);
  if (!s.ok) return fail(Phase::Send, "MAIL FROM", s);
  for (const std::string& r : mail.recipients) {
    s = command("RCPT TO:<" + r + ">", 2);
    if (!s.ok) return fail(Phase::Send, "RCPT TO <" + r + ">", s);
  }
  s = command("DATA", 3);
  if (!s.ok) return fail(Phase::Send, "DATA", s);
  s = d.Write(DotStuffed(mail.message), step);
  if (!s.ok) return fail(Phase::Send, "本文", s);
  s = command("", 2);
  if (!s.ok) return fail(Phase::Send, "本文の終わり", s);

  // The server has taken the message: the mail is sent, whatever becomes
  // of the goodbye, which is waited for only a short while.
  result.sent = true;
  result.error.clear();
  if (d.Write("QUIT\r\n", quit_wait_ms_).ok) d.Read(&reply, quit_wait_ms_);
  return result;
}

}  // namespace zol
