// Change detection: which alert a changed item raises and the mail line
// that tells it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zol {

enum class AlertKind { None, Caution, Alarm, Recovery, TimeOut };

// The alert of an item whose picture changed from old_image to new_image: a
// recovery only when the old picture was a real state (below 9).
AlertKind AlertKindOf(int new_image, int old_image);

// text cut to width bytes or padded with blanks to width bytes.
std::string PadBytes(const std::string& text, size_t width);

// One mail line: outlet + ": " + new text (20 bytes) + "<- " + old text up
// to its "(" (12 bytes) + the outlet's name.
std::string EventLine(int outlet, const std::string& new_text, const std::string& old_text,
                      const std::string& outlet_name);

class App;
struct ItemRow;

// Change detection of the main window: an item's new state updates its
// icon and, while monitoring runs, raises its log line, sound and mail
// line; the collected mail lines wait here until they are sent.
class Alerts {
 public:
  explicit Alerts(App& app);

  App& app;

  void ListDataCheck(int row, int outlet);
  // ListDataCheck on a row whose cells were looked up once, with the item's
  // ItemState code already computed from it.
  void ListDataCheck(const ItemRow& row, int outlet, const std::string& code);
  void Soundplay(int kind);
  // The collected notice lines, one entry per device in the order the
  // devices raised their first line; each device gets its own mail.
  struct DeviceMail {
    int row = 0;
    std::vector<std::string> lines;
  };
  std::vector<DeviceMail> MailBody;
  void MailBodyAdd(int row, const std::string& line);
  // The "empty the mail body" step before a device's items are evaluated:
  // with mail sending off the collected lines are dropped; with it on they
  // stay until they are sent.
  void MailBodyClear();

  // Notice mails sent today: those the server accepted. A mail that fails
  // does not use up the day.
  int MailCount = 0;
  // Notice mails handed to the sender whose end has not come yet. They
  // hold their place under the daily limit until then, so that no more
  // mails are under way than the limit still allows.
  int MailInFlight = 0;

  // While record is set, what change detection raises (log lines, sounds,
  // mail lines) is also written down in it, in order. A muted record only
  // writes it down: nothing is logged, played or collected, and the item
  // image slots go to its images (read back from there) instead of the
  // table, so an evaluation made only to be compared leaves no trace (the
  // icon view's shadow check).
  struct EffectRecord {
    bool mute = false;
    std::vector<std::string> effects;
    std::map<int, std::string> images;  // by row: the ItemImages text
  };
  EffectRecord* record = nullptr;
};

}  // namespace zol
