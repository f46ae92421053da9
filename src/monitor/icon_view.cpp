/*
 * Keeps the icon view of monitored items: one icon for each row and outlet whose icon flag is '1'
 * and whose state passes the seven filter buttons, keyed "RRRR OOOO". Each icon is added with the
 * unknown picture, and Alerts::ListDataCheck then gives it its picture. The plain road clears and
 * refills the whole view in row, then outlet order. The incremental road asks index_ which rows
 * changed and rebuilds only those, falling back to the plain road when the view or the inputs no
 * longer match. The shadow check runs both roads and compares them; IconIndex mirrors the view's
 * keys as (row, outlet) pairs for FindIcon, with KeyList holding their texts.
 */
#include "monitor/icon_view.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/text.h"
#include "console/app.h"
#include "console/chart_window.h"
#include "console/console_settings.h"
#include "console/device_window.h"
#include "monitor/change_detection.h"
#include "monitor/debug_window.h"
#include "monitor/device_row.h"
#include "monitor/device_table.h"
#include "monitor/item_state.h"
#include "monitor/monitoring.h"

namespace zol {

// Row 12, outlet 3 gives the nine bytes "0012 0003", and KeyRow and KeyOutlet read the same
// positions back. Outside 0 to 9999, each number goes through ZeroPad instead of the fixed
// nine-byte buffer.
std::string ItemKey(int row, int outlet) {
  if (row < 0 || row > 9999 || outlet < 0 || outlet > 9999) return ZeroPad(row, 4) + " " + ZeroPad(outlet, 4);
  char key[9];
  ZeroPad4(row, key);
  key[4] = ' ';
  ZeroPad4(outlet, key + 5);
  return std::string(key, sizeof key);
}

// The key and picture the device window gets, e.g. "0012 0003 5" for picture 5.
std::string ItemWindowKey(const std::string& key, int image) { return key + " " + std::to_string(image); }

// The row part of a key, characters 1 to 4; "0012 0003" gives 12, and text that is no number gives
// def.
int KeyRow(const std::string& key, int def) { return DecimalOr(CopyView(key, 1, 4), def); }

// The outlet part, characters 6 to 9: "0012 0003" gives 3.
int KeyOutlet(const std::string& key, int def) { return DecimalOr(CopyView(key, 6, 4), def); }

namespace {

// Row and outlet of a key, as FindIcon compares them.
std::pair<int, int> IndexKeyOf(const std::string& key) {
  // Pairs compare by row, then outlet, the order the plain rebuild lays icons out in, so a sorted
  // IconIndex can be searched with lower_bound.
  return {WordDecimalOr(CopyView(key, 1, 4), 0), WordDecimalOr(CopyView(key, 6, 4), 0)};
}

// Whether key is the key of (row, outlet) as FindIcon compares them: its
// own text ItemKey(row, outlet) answers at once, any other is read.
bool KeyOf(const std::string& key, const std::pair<int, int>& want) {
  // The byte compare applies only when want fits the nine-byte layout. A key that fails it is
  // still parsed, so one that spells the same numbers another way also matches.
  if (key.size() == 9 && want.first >= 0 && want.first <= 9999 && want.second >= 0 && want.second <= 9999) {
    char text[9];
    ZeroPad4(want.first, text);
    text[4] = ' ';
    ZeroPad4(want.second, text + 5);
    if (key.compare(0, 9, text, 9) == 0) return true;
  }
  return IndexKeyOf(key) == want;
}

}  // namespace

// Index 0 of the hints is unused. Buttons 1 to 7 start down, so every kind and state is shown, and
// building with ZOL_SHADOW_ROAD turns the shadow check on.
IconView::IconView(App& a) : app(a) {
  ToolButton3.SetHint("ALL");
  const char* hints[8] = {"", "アウトレット", "PING監視", "温度監視", "OK", "!", "NG", "?"};
  for (int i = 1; i <= 7; ++i) {
    ToolButtonChk[i].SetHint(hints[i]);
    ToolButtonChk[i].SetDown(true);
  }
#ifdef ZOL_SHADOW_ROAD
  ShadowCheck = true;
#endif
}

// Gives the position of the first icon whose key is (row, outlet), or -1 when there is none. The
// hint answers consecutive lookups at once. Otherwise IconIndex is brought up to the view and
// searched by binary search while it is sorted, and linearly when it is not.
int IconView::FindIcon(int row, int outlet) {
  const std::pair<int, int> want(row, outlet);
  // A row's items are evaluated in outlet order: the icon after the one
  // found last is looked at first. It answers only where the search below
  // would give the same icon (the first of the key, the index current).
  const size_t h = find_hint_;
  if (IconIndexSorted && h < IconIndex.size() && IconIndex.size() == ListView1.Count() && IconIndex[h] == want &&
      (h == 0 || IconIndex[h - 1] < want) && KeyOf(ListView1.Item(h).key, want)) {
    // Example: outlet 3 of row 12 found at 40 sets the hint to 41, where outlet 4 of row 12 sits
    // when it is shown.
    find_hint_ = h + 1;
    return static_cast<int>(h);
  }
  // The first pass trusts the old entries and checks only the one found against the view's key
  // text. When that check fails the index is stale, and the second pass re-indexes everything,
  // after which every entry is fresh.
  for (int pass = 0; pass < 2; ++pass) {
    // Icons are only appended between full re-indexings; a view that shrank
    // under the index, or changed under it (a stale entry below), is indexed
    // again from scratch.
    if (pass == 1 || ListView1.Count() < IconIndex.size()) {
      IconIndex.clear();
      IconIndexSorted = true;
    }
    const size_t fresh = IconIndex.size();  // entries from here on are new
    for (size_t k = fresh; k < ListView1.Count(); ++k) {
      IconIndex.push_back(IndexKeyOf(ListView1.Item(k).key));
      // One appended pair smaller than the one before it marks the whole index unsorted until it
      // is cleared, and lookups turn linear.
      if (k > 0 && IconIndex[k] < IconIndex[k - 1]) IconIndexSorted = false;
    }
    // The first icon of the key.
    auto it = IconIndexSorted ? std::lower_bound(IconIndex.begin(), IconIndex.end(), want)
                              : std::find(IconIndex.begin(), IconIndex.end(), want);
    // lower_bound gives the first pair not below want; anything other than want itself means no
    // icon has the key.
    if (it == IconIndex.end() || *it != want) return -1;
    const size_t idx = static_cast<size_t>(it - IconIndex.begin());
    // Entries appended in this pass were just read from the view and need no check.
    if (idx >= fresh || KeyOf(ListView1.Item(idx).key, want)) {
      find_hint_ = idx + 1;
      return static_cast<int>(idx);
    }
  }
  return -1;
}

// Gathers the inputs every item's evaluation depends on, which IncrementalRebuild hands to index_
// to decide whether row-by-row updating is still valid. ForgetInput, when set, may change them
// before they are returned.
ViewInputs IconView::Inputs() const {
  ViewInputs in;
  for (size_t b = 1; b <= 7; ++b) in.down[b] = ToolButtonChk[b].Down();
  in.timeout_min = app.settings().TimeOutMin;
  in.start_enabled = app.monitoring().ToolButton1.Enabled();
  in.table_rows = app.Form4().StringGrid1.RowCount();
  if (ForgetInput) ForgetInput(&in);
  return in;
}

// Fills shown with the outlet number and ItemState code of each flagged item of the row that
// passes the buttons. Buttons 1 to 3 hide kinds 0 to 2 (digit 0 of the code), buttons 4 to 6 hide
// states 0 to 2 (digit 1), and button 7 hides states 8 and 9.
void IconView::ShownItems(const ItemRow& row, const bool down[8], std::vector<std::pair<int, std::string>>* shown) {
  shown->clear();
  const DeviceRow device(app.Form4().StringGrid1, row.row);
  const int outlets = std::min(row.outlets, kOutletSlots);
  for (int i = 1; i <= outlets; ++i) {
    if (device.IconFlag(i) != '1') continue;  // none past the cell's end
    std::string code = ItemStateOf(row, i);
    const int k = CodeDigit(code, 0, 99);
    const int s = CodeDigit(code, 1, 99);
    bool shown_item = true;
    if (!down[1] && k == 0) shown_item = false;
    if (!down[2] && k == 1) shown_item = false;
    if (!down[3] && k == 2) shown_item = false;
    if (!down[4] && s == 0) shown_item = false;
    if (!down[5] && s == 1) shown_item = false;
    if (!down[6] && s == 2) shown_item = false;
    // With button 1 down, an outlet item comes back whatever buttons 4 to 6 say. For example,
    // button 4 up hides a state-0 outlet above, and this line shows it again; button 7 can still
    // hide it below.
    if (down[1] && k == 0) shown_item = true;
    if (!down[7] && (s == 8 || s == 9)) shown_item = false;
    if (shown_item) shown->emplace_back(i, std::move(code));
  }
}

void IconView::IconReStetingDataPlain() {
  bool down[8];
  for (int b = 1; b <= 7; ++b) down[b] = ToolButtonChk[static_cast<size_t>(b)].Down();

  // The selection is carried over by key, since positions change when the view is refilled.
  const std::string selected = SelectedKey();
  ListView1.Clear();
  KeyList.clear();
  IconIndex.clear();
  IconIndexSorted = true;

  const Grid& table = app.Form4().StringGrid1;
  const int64_t now = ReceiveClock(app.clock());
  const int TimeOutMin = app.settings().TimeOutMin;
  // Rows past the table's last written row hold no MAC.
  const int last = std::min(999, table.UsedRowCount() - 1);
  std::vector<std::pair<int, std::string>> shown;
  for (int r = 1; r <= last; ++r) {
    // Rows whose MAC cell has eight characters or fewer, an empty one among them, get no icons.
    if (table.Cell(dtcol::MacAddress, r).size() <= 8) continue;
    const ItemRow row(table, r, now, TimeOutMin);
    ShownItems(row, down, &shown);
    // Each ListDataNew appends the icon and evaluates it, so the plain road raises each item's
    // effects as it goes.
    for (const auto& item : shown) ListDataNew(row, item.first, item.second);
  }
  Reselect(selected);
}

std::string IconView::SelectedKey() const {
  const int sel = ListView1.Selected();
  return sel >= 0 && static_cast<size_t>(sel) < ListView1.Count() ? ListView1.Item(static_cast<size_t>(sel)).key
                                                                    : std::string();
}

// An empty key leaves the selection as it is; a key no longer shown selects the -1 FindIcon gives.
void IconView::Reselect(const std::string& key) {
  if (key.empty()) return;
  ListView1.SetSelected(FindIcon(KeyRow(key, -1), KeyOutlet(key, -1)));
}

void IconView::IconReStetingData() {
  if (PlainRoad) {
    // The plain road changes the view without going through index_, so index_'s record is dropped.
    index_.Invalidate();
    IconReStetingDataPlain();
    return;
  }
  if (ShadowCheck) {
    ShadowedRebuild();
  } else {
    IncrementalRebuild();
  }
}

// Copies everything FindIcon, RowIcons and the picture stamps rely on along with the view, so a
// restore puts them back in step.
IconView::ViewCopy IconView::CopyView() const {
  return ViewCopy{ListView1, KeyList, IconIndex, IconIndexSorted, find_hint_, row_image_stamp_, image_stamp_};
}

void IconView::RestoreView(ViewCopy&& copy) {
  ListView1 = std::move(copy.view);
  KeyList = std::move(copy.keys);
  IconIndex = std::move(copy.index);
  IconIndexSorted = copy.index_sorted;
  find_hint_ = copy.find_hint;
  row_image_stamp_ = std::move(copy.row_image_stamp);
  image_stamp_ = copy.image_stamp;
}

namespace {

// One icon as "key|picture|caption", e.g. "0012 0003|2|" followed by the caption.
std::string IconText(const IconItem& icon) {
  return icon.key + "|" + std::to_string(icon.image) + "|" + icon.caption;
}

// The first difference of two lists of texts, empty for none.
std::string FirstDifference(const char* what, const std::vector<std::string>& fast,
                            const std::vector<std::string>& plain) {
  for (size_t k = 0; k < std::max(fast.size(), plain.size()); ++k) {
    const std::string a = k < fast.size() ? fast[k] : "(none)";
    const std::string b = k < plain.size() ? plain[k] : "(none)";
    if (a != b) return std::string(what) + " " + std::to_string(k) + ": incremental " + a + ", plain " + b;
  }
  return std::string();
}

// Lists both the view's kept count of each picture and a count of its icons, so a kept count that
// drifted from the icons also shows as a difference.
std::vector<std::string> ViewTexts(const IconList& view, const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  out.push_back("selected " + std::to_string(view.Selected()));
  for (int image = 0; image <= 9; ++image) {
    size_t seen = 0;
    for (size_t k = 0; k < view.Count(); ++k) seen += view.Item(k).image == image ? 1 : 0;
    out.push_back("pictures " + std::to_string(image) + ": " + std::to_string(view.ImageCount(image)) + " counted, " +
                  std::to_string(seen) + " shown");
  }
  for (size_t k = 0; k < view.Count(); ++k) out.push_back("icon " + IconText(view.Item(k)));
  for (const std::string& key : keys) out.push_back("key " + key);
  return out;
}

}  // namespace

// Runs the incremental road while recording what it raises, then runs the plain road muted from
// the same starting view and slots. It compares the views, the raised effects and the item image
// slots. The incremental result is kept either way; a difference goes to OnShadowDifference, or
// ends the process when none is set.
void IconView::ShadowedRebuild() {
  Grid& table = app.Form4().StringGrid1;
  Alerts& alerts = app.alerts();
  Alerts::EffectRecord* const outer = alerts.record;
  std::vector<std::string> images_before(static_cast<size_t>(table.RowCount()));
  // Taken before the incremental run writes the slots, so the plain run can read them as they
  // were.
  for (int r = 0; r < table.RowCount(); ++r) images_before[static_cast<size_t>(r)] = table.Cell(dtcol::ItemImages, r);
  ViewCopy before = CopyView();

  Alerts::EffectRecord fast;
  alerts.record = &fast;
  IncrementalRebuild();
  ViewCopy after = CopyView();

  // The plain rebuild on the view as it was, reading the slots as they were.
  Alerts::EffectRecord plain;
  plain.mute = true;
  // Only rows the incremental run changed need seeding. The muted plain run reads and writes its
  // slots in plain.images, and the other rows still hold their old text in the table.
  for (int r = 0; r < table.RowCount(); ++r) {
    if (table.Cell(dtcol::ItemImages, r) != images_before[static_cast<size_t>(r)])
      plain.images[r] = images_before[static_cast<size_t>(r)];
  }
  RestoreView(std::move(before));
  alerts.record = &plain;
  IconReStetingDataPlain();
  // outer is put back before any return, so a caller's record stays in place.
  alerts.record = outer;

  std::string difference = FirstDifference("view", ViewTexts(after.view, after.keys), ViewTexts(ListView1, KeyList));
  if (difference.empty()) difference = FirstDifference("raised", fast.effects, plain.effects);
  // The plain result of a row is its entry in plain.images when the muted run held or wrote one,
  // and otherwise the table's text, which neither run changed. The table itself holds the
  // incremental result.
  for (int r = 0; difference.empty() && r < table.RowCount(); ++r) {
    const auto held = plain.images.find(r);
    const std::string& want = held != plain.images.end() ? held->second : table.Cell(dtcol::ItemImages, r);
    if (table.Cell(dtcol::ItemImages, r) != want)
      difference = "item image slots of row " + std::to_string(r) + ": incremental " +
                   table.Cell(dtcol::ItemImages, r) + ", plain " + want;
  }
  RestoreView(std::move(after));
  // An outer record sees only the incremental run's effects, as though no shadow run had been
  // made.
  if (outer) outer->effects.insert(outer->effects.end(), fast.effects.begin(), fast.effects.end());
  if (difference.empty()) return;
  if (OnShadowDifference) {
    OnShadowDifference(difference);
    return;
  }
  std::fprintf(stderr, "The incremental road of the icon view differs from the plain one: %s\n", difference.c_str());
  std::abort();
}

// Updates only the rows index_ reports changed, as long as index_ still matches the inputs, the
// view and the key count, and IconIndex covers the view in order. Otherwise it rebuilds everything
// and records the new state in index_.
void IconView::IncrementalRebuild() {
  const ViewInputs inputs = Inputs();
  const Grid& table = app.Form4().StringGrid1;
  const int64_t now = ReceiveClock(app.clock());
  size_t begin = 0, end = 0;
  if (!index_.Current(inputs, ListView1, KeyList.size()) || !RowIcons(0, &begin, &end)) {
    // Something that every item reads has changed, or icons were added or
    // deleted outside a rebuild: the whole view is made again.
    IconReStetingDataPlain();
    // Re-indexes the refilled view before index_ records it; the range found here is not used.
    RowIcons(0, &begin, &end);
    index_.Recorded(table, inputs, ListView1, now);
    return;
  }
  const std::string selected = SelectedKey();
  index_.ChangedRows(table, now, &changed_rows_);
  bool down[8];
  for (size_t b = 1; b <= 7; ++b) down[b] = inputs.down[b];
  // Only reported rows are rebuilt; every other row keeps its icons and pictures.
  for (int r : changed_rows_) RebuildRow(r, now, inputs.timeout_min, down);
  Reselect(selected);
  index_.ViewRecorded(table, ListView1);
}

// Brings row r's icons in line with its items. When the same outlets are shown in the same order,
// the icons are kept and reset; otherwise the row's range is replaced. Either way every shown item
// is evaluated again, the row's picture stamp advances and index_ records the row.
void IconView::RebuildRow(int r, int64_t now, int timeout_min, const bool down[8]) {
  const Grid& table = app.Form4().StringGrid1;
  const ItemRow row(table, r, now, timeout_min);
  std::vector<std::pair<int, std::string>> shown;
  if (table.Cell(dtcol::MacAddress, r).size() > 8) ShownItems(row, down, &shown);

  size_t begin = 0, end = 0;
  RowIcons(r, &begin, &end);
  // Example: icons for outlets 1 and 3, with outlets 1, 2 and 3 now shown, differ in count, so the
  // row's range is replaced by three new icons.
  bool same = end - begin == shown.size();
  for (size_t k = 0; same && k < shown.size(); ++k) same = IconIndex[begin + k].second == shown[k].first;
  const DeviceRow device(table, r);
  if (same) {
    // The icons start again from the outlet's name and picture 9.
    for (size_t k = 0; k < shown.size(); ++k) {
      const std::string_view name = device.OutletName(shown[k].first);
      if (ListView1.Item(begin + k).caption != name) ListView1.SetCaption(begin + k, std::string(name));
      ListView1.SetImage(begin + k, kImageUnknown);
    }
  } else {
    // The view, KeyList and IconIndex are cut and filled at the same positions so they stay
    // parallel. Inserting the row's pairs in outlet order at begin keeps IconIndex sorted.
    const auto first = static_cast<long>(begin), last = static_cast<long>(end);
    ListView1.Delete(begin, end - begin);
    KeyList.erase(KeyList.begin() + first, KeyList.begin() + last);
    IconIndex.erase(IconIndex.begin() + first, IconIndex.begin() + last);
    for (size_t k = 0; k < shown.size(); ++k) {
      const int i = shown[k].first;
      IconItem icon;
      icon.image = kImageUnknown;
      icon.caption = device.OutletName(i);
      icon.key = ItemKey(r, i);
      KeyList.insert(KeyList.begin() + first + static_cast<long>(k), icon.key);
      IconIndex.insert(IconIndex.begin() + first + static_cast<long>(k), std::make_pair(r, i));
      ListView1.Insert(begin + k, std::move(icon));
    }
  }
  ImagesChanged(r);
  // Evaluation comes after the icon update, so each item's picture starts from the unknown one set
  // above.
  for (const auto& item : shown) app.alerts().ListDataCheck(row, item.first, item.second);
  index_.RowRecorded(table, r, now);
}

// Finds the half-open range [begin, end) of row's entries in IconIndex. It returns false, with an
// empty range, when the index is unsorted or does not cover the view. Example: index (3,1), (3,2),
// (5,1) gives 0 to 2 for row 3 and 2 to 2 for row 4.
bool IconView::RowIcons(int row, size_t* begin, size_t* end) {
  FindIcon(-1, -1);  // indexes the icons added since the last look
  *begin = *end = 0;
  if (!IconIndexSorted || IconIndex.size() != ListView1.Count()) return false;
  // (row, INT_MIN) sorts before every pair of the row, so the two searches bracket it.
  const auto from = std::lower_bound(IconIndex.begin(), IconIndex.end(), std::make_pair(row, INT_MIN));
  const auto to = std::lower_bound(from, IconIndex.end(), std::make_pair(row + 1, INT_MIN));
  *begin = static_cast<size_t>(from - IconIndex.begin());
  *end = static_cast<size_t>(to - IconIndex.begin());
  return true;
}

// Each call gives the row the next value of one counter shared by all rows, and negative rows are
// ignored. The table grows with zeros: the first call for row 7 sizes it to eight entries and
// stamps row 7.
void IconView::ImagesChanged(int row) {
  if (row < 0) return;
  if (static_cast<size_t>(row) >= row_image_stamp_.size()) row_image_stamp_.resize(static_cast<size_t>(row) + 1, 0);
  row_image_stamp_[static_cast<size_t>(row)] = ++image_stamp_;
}

// A row never stamped reads 0.
uint64_t IconView::RowImageStamp(int row) const {
  return row >= 0 && static_cast<size_t>(row) < row_image_stamp_.size() ? row_image_stamp_[static_cast<size_t>(row)] : 0;
}

// On the plain road, pictures outside 0 to 9 are not counted. Panels 12 to 15 show pictures summed
// in pairs (0 and 3, 1 and 4, 2 and 5, 8 and 9), and panels 17 and 19 show pictures 7 and 6.
void IconView::IconDataCheck() {
  size_t count[10] = {};
  if (PlainRoad) {
    for (size_t k = 0; k < ListView1.Count(); ++k) {
      const int image = ListView1.Item(k).image;
      if (image >= 0 && image <= 9) ++count[image];
    }
  } else {
    // The view keeps its icons counted by picture.
    for (int image = 0; image <= 9; ++image) count[image] = ListView1.ImageCount(image);
  }
  Panel12.SetCaption(std::to_string(count[0] + count[3]));
  Panel13.SetCaption(std::to_string(count[1] + count[4]));
  Panel14.SetCaption(std::to_string(count[2] + count[5]));
  Panel15.SetCaption(std::to_string(count[8] + count[9]));
  Panel17.SetCaption(std::to_string(count[7]));
  Panel19.SetCaption(std::to_string(count[6]));
}

// Evaluates the item from the table as it stands now, then adds it.
void IconView::ListDataNew(int row, int outlet) {
  const int TimeOutMin = app.settings().TimeOutMin;
  const ItemRow item_row(app.Form4().StringGrid1, row, ReceiveClock(app.clock()), TimeOutMin);
  ListDataNew(item_row, outlet, ItemStateOf(item_row, outlet));
}

// Appends at the end without touching IconIndex, since FindIcon picks up appended icons on its
// next lookup and marks the index unsorted if the order breaks. ListDataCheck then gives the icon
// its picture.
void IconView::ListDataNew(const ItemRow& row, int outlet, const std::string& code) {
  IconItem icon;
  icon.image = kImageUnknown;
  icon.caption = DeviceRow(app.Form4().StringGrid1, row.row).OutletName(outlet);
  icon.key = ItemKey(row.row, outlet);
  KeyList.push_back(icon.key);
  ListView1.Add(std::move(icon));
  app.alerts().ListDataCheck(row, outlet, code);
}

void IconView::ListDataDel(int row, int outlet) {
  // Through the key index: the editor's pass of a rebuild deletes before it
  // adds each item, so a scan of the view would make the pass quadratic.
  const int k = FindIcon(row, outlet);
  // An item with no icon is left alone.
  if (k < 0) return;
  ListView1.Delete(static_cast<size_t>(k));
  // Positions after the deleted icon shifted, so the index is dropped and rebuilt on the next
  // lookup.
  IconIndex.clear();
  IconIndexSorted = true;
}

// Fills the status bar for the selected icon from its key's row and outlet: IP address, device ID
// and name, group, state text and last update time. Every panel is blanked first, so without a
// selection they stay empty.
void IconView::LvIconClk() {
  for (size_t p = 0; p < 5; ++p) StatusBar1.SetPanel(p, std::string());
  const int sel = ListView1.Selected();
  if (sel < 0 || static_cast<size_t>(sel) >= ListView1.Count()) return;
  const std::string& key = ListView1.Item(static_cast<size_t>(sel)).key;
  const int r = KeyRow(key, 0);
  const int i = KeyOutlet(key, 0);
  const std::string code = app.item_states().ItemState(r, i);
  // State 9 leaves panel 3 empty. Example: kind 1 with state 2 gives " PING 異常", and a kind-2 text
  // is followed by the current temperature when the cell has one.
  const int k = CodeDigit(code, 0, 9);
  const int s = CodeDigit(code, 1, 9);
  const Grid& table = app.Form4().StringGrid1;

  StatusBar1.SetPanel(0, " " + table.Cell(dtcol::IpAddress, r));
  StatusBar1.SetPanel(1, " ID" + ZeroPad(r, 3) + " " + table.Cell(dtcol::DeviceName, r));
  StatusBar1.SetPanel(2, " " + table.Cell(dtcol::GroupName, r));

  std::string state;
  if (s != 9) {
    if (k == 0) {
      state = s == 0 ? " 電源OFF" : " 電源ON";
    } else if (k == 1) {
      static const char* const kPing[3] = {" PING 正常", " PING 注意", " PING 異常"};
      // A state outside 0 to 2, other than 9, shows only the kind's name.
      state = s >= 0 && s <= 2 ? kPing[s] : "PING";
    } else if (k == 2) {
      static const char* const kTemp[3] = {" 温度 正常", " 温度 注意", " 温度 警報"};
      state = s >= 0 && s <= 2 ? kTemp[s] : "温度";
      const std::string& cur = table.Cell(dtcol::CurTemp, r);
      if (!cur.empty()) state += " (" + cur + "℃)";
    }
  }
  StatusBar1.SetPanel(3, state);

  const std::string& date = table.Cell(dtcol::RecvDate, r);
  // The update-time panel stays blank while the row has no receive date.
  if (!date.empty()) StatusBar1.SetPanel(4, "更新時間 " + date + " " + table.Cell(dtcol::RecvTime, r));
}

// An empty key, or one with no icon, deselects. Selecting the icon already selected does nothing;
// otherwise the status bar follows the new selection.
void IconView::SelectIcon(const std::string& key) {
  const int idx = key.empty() ? -1 : FindIcon(KeyRow(key, -1), KeyOutlet(key, -1));
  if (idx == ListView1.Selected()) return;
  ListView1.SetSelected(idx);
  ListView1SelectItem();
}

void IconView::ListView1SelectItem() { LvIconClk(); }

void IconView::ListView1Click() {}

void IconView::ListView1DblClick() {
  MonitorControls& monitoring = app.monitoring();
  monitoring.ButtonPushMode();
  // ToolButton1 is enabled exactly when ToolButton2 is not.
  monitoring.ToolButton1.SetEnabled(!monitoring.ToolButton2.Enabled());
  const int sel = ListView1.Selected();
  if (sel < 0 || static_cast<size_t>(sel) >= ListView1.Count()) return;
  const IconItem& icon = ListView1.Item(static_cast<size_t>(sel));
  // The device window receives the item's key together with its current picture, as ItemWindowKey
  // joins them.
  app.Form7().listicondata(ItemWindowKey(icon.key, icon.image), 0);
}

void IconView::ToolButton3Click() {
  // Every button down shows every kind and state.
  for (int b = 1; b <= 7; ++b) ToolButtonChk[static_cast<size_t>(b)].SetDown(true);
  IconReStetingData();
  IconDataCheck();
}

// The click has already toggled the button.
void IconView::ToolButtonChk1Click() {
  // The rebuild comes first so the counts read the view after the filter change.
  IconReStetingData();
  IconDataCheck();
}
void IconView::ToolButtonChk2Click() {
  IconReStetingData();
  IconDataCheck();
}
void IconView::ToolButtonChk3Click() {
  IconReStetingData();
  IconDataCheck();
}
void IconView::ToolButtonChk4Click() {
  IconReStetingData();
  IconDataCheck();
}
void IconView::ToolButtonChk5Click() {
  IconReStetingData();
  IconDataCheck();
}
void IconView::ToolButtonChk6Click() {
  IconReStetingData();
  IconDataCheck();
}
void IconView::ToolButtonChk7Click() {
  IconReStetingData();
  IconDataCheck();
}

void IconView::BitBtn1Click() {
  // Titles the chart with the ID and name of the TempDevice row, e.g. "ID005" and the device name
  // for row 5, then shows and redraws it.
  const int TempDevice = app.settings().TempDevice;
  const std::string title =
      DeviceIdText(TempDevice) + " " + app.Form4().StringGrid1.Cell(dtcol::DeviceName, TempDevice);
  ChartWindow& chart = app.Form11();
  chart.SetChartTitle(title);
  chart.Show();
  chart.ChartRefresh();
}

}  // namespace zol
