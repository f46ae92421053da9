/*
 * Fits the core's grid into Qt's model/view: the model presents the grid's non-fixed cells and
 * takes header texts from row 0 and column 0, the delegate paints each cell from what the core's
 * cell handler returns, and the view sizes its columns and keeps selection and scrolling in step
 * with the grid. The mirror's watch callback pushes the grid's state into the view, and the
 * selection and scroll bar signals write the operator's changes back. The model and delegate hold
 * references, so the grid and area must outlive them.
 */
#include "qt/detail_grid_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>
#include <iterator>
#include <vector>

#include "console/detail_grid.h"
#include "qt/mirror.h"
#include "qt/sjis.h"

namespace zol {

DetailGridModel::DetailGridModel(const Grid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int DetailGridModel::rowCount(const QModelIndex& parent) const {
  // A grid with no more rows than fixed rows gives 0 rather than a negative count; a valid parent
  // gives 0 because the table is flat.
  return parent.isValid() ? 0 : std::max(grid_.RowCount() - grid_.FixedRows(), 0);
}

int DetailGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(grid_.ColCount() - grid_.FixedCols(), 0);
}

QVariant DetailGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
  // Model cells are offset past the fixed part: with one fixed row and one fixed column, model
  // (row 0, column 0) reads grid cell (1, 1); Cell takes the column first.
  return FromSjis(grid_.Cell(index.column() + grid_.FixedCols(), index.row() + grid_.FixedRows()));
}

QVariant DetailGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  // Horizontal headers read row 0 and vertical headers read column 0, offset by the fixed counts
  // along the section.
  if (orientation == Qt::Horizontal) return FromSjis(grid_.Cell(section + grid_.FixedCols(), 0));
  return FromSjis(grid_.Cell(0, section + grid_.FixedRows()));
}

void DetailGridModel::Refresh() {
  const int rows = rowCount(), cols = columnCount();
  // Everything is reported changed at once; the empty cases are skipped because index(-1, ...)
  // would be invalid.
  if (rows > 0 && cols > 0) emit dataChanged(index(0, 0), index(rows - 1, cols - 1), {Qt::DisplayRole});
  if (cols > 0) emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
  if (rows > 0) emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

DetailGridDelegate::DetailGridDelegate(const DetailGrid& area, QObject* parent)
    : QStyledItemDelegate(parent), area_(area) {}

void DetailGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const Grid& g = area_.StringGrid2;
  const QRect r = option.rect;
  // QRect's right() and bottom() are inclusive, so one is added: a cell at left 0 and 50 wide has
  // right() 49 and passes 50.
  const CellDrawing d = area_.StringGrid2DrawCell(index.column() + g.FixedCols(), index.row() + g.FixedRows(),
                                                   CellRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  // When the handler does not draw the cell, the default painting is used.
  if (!d.draw) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The view's own painting of the cell without its text, then the text.
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  // Without its text, the style draws only the background, selection and focus.
  opt.text.clear();
  const QWidget* w = opt.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  // The handler's colour wins; otherwise the palette's text colour matches the selection and
  // enabled state.
  const QColor colour = d.color ? QColor::fromRgb(*d.color)
                                : opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  painter->save();
  painter->setClipRect(r);
  painter->setFont(opt.font);
  painter->setPen(colour);
  // The text starts at the handler's x and y and runs to the cell's far edges; the clip set above
  // keeps it inside the cell.
  painter->drawText(QRect(d.x, d.y, r.right() + 1 - d.x, r.bottom() + 1 - d.y),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FromSjis(d.text));
  painter->restore();
}

namespace {

// The widest texts the name and value columns hold (the MAC and the update
// time have a fixed form; the hex letters and digits given are the widest).
const char* const kWidestNames[] = {"MACアドレス", "ターミナルID", "接続IPアドレス", "前回受信時間", "アウトレット数",
                                    "PING監視数",  "ActionStatus", "TempEnabled",    "TestSimMode",  "設定内容"};
const char* const kWidestValues[] = {"0000/00/00 00:00:00", "DD:DD:DD:DD:DD:DD", "FF:FF:FF:FF:FF:FF",
                                     "d00000000000.csv", "255.255.255.255", "アウトレット名称"};

}  // namespace

int DetailGridView::FittedWidth(int col) const {
  const int width = area_.StringGrid2.ColWidth(col);
  const char* const* texts = nullptr;
  size_t count = 0;
  // Only columns 1 and 2 have widest texts; any other column keeps its grid width, as needed stays
  // 0.
  if (col == 1) {
    texts = kWidestNames;
    count = std::size(kWidestNames);
  } else if (col == 2) {
    texts = kWidestValues;
    count = std::size(kWidestValues);
  }
  // The text with the room the cell and the header leave beside it.
  const int room = 2 * std::max(style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1,
                                style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this)) +
                   2;
  // Each text is measured in the table's font and in the header's font, and the wider result
  // counts.
  int needed = 0;
  for (size_t i = 0; i < count; ++i) {
    needed = std::max({needed, fontMetrics().horizontalAdvance(FromSjis(texts[i])) + room,
                       horizontalHeader()->fontMetrics().horizontalAdvance(FromSjis(texts[i])) + room});
  }
  return std::max(width, needed);
}

DetailGridView::DetailGridView(DetailGrid& area, Mirror& mirror, QWidget* parent)
    : QTableView(parent), area_(area), model_(new DetailGridModel(area.StringGrid2, this)) {
  Grid& g = area.StringGrid2;
  setObjectName(QStringLiteral("StringGrid2"));
  setAccessibleName(FromSjis("機器詳細"));
  setModel(model_);
  setItemDelegate(new DetailGridDelegate(area, this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);

  // Fixed column 0 and row 0 are the view's headers, so they never scroll.
  const int h = g.DefaultRowHeight();
  QHeaderView* rows = verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(h);
  rows->setDefaultSectionSize(h);
  rows->setDefaultAlignment(Qt::AlignCenter);
  rows->setFixedWidth(g.ColWidth(0));
  QHeaderView* cols = horizontalHeader();
  cols->setSectionResizeMode(QHeaderView::Fixed);
  cols->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  cols->setMinimumSectionSize(1);
  cols->setFixedHeight(h);
  // The name and value columns as wide as their widest texts need; the two
  // columns no category fills give up that room, so that the grid keeps its
  // width beside the icon view.
  std::vector<int> widths;
  int extra = 0;
  // widths[0] belongs to grid column FixedCols().
  for (int c = g.FixedCols(); c < g.ColCount(); ++c) {
    widths.push_back(FittedWidth(c));
    // FittedWidth never returns less than the grid width, so extra is the total number of pixels
    // added by widening.
    extra += widths.back() - g.ColWidth(c);
  }
  // From column 3 on, each column gives up half the remaining extra, rounded up, and the last
  // gives up all of it, but no column shrinks below the row height. Example: extra 41 over columns
  // 3 and 4 asks 21 of column 3 and 20 of column 4.
  for (int c = 3; c < g.ColCount() && extra > 0; ++c) {
    int& w = widths[static_cast<size_t>(c - g.FixedCols())];
    const int share = c + 1 < g.ColCount() ? (extra + 1) / 2 : extra;
    const int take = std::max(std::min(share, w - h), 0);
    w -= take;
    extra -= take;
  }
  for (int c = g.FixedCols(); c < g.ColCount(); ++c) setColumnWidth(c - g.FixedCols(), widths[static_cast<size_t>(c - g.FixedCols())]);
  // The first button child is taken as the corner, which paints cell (0, 0).
  corner_ = findChild<QAbstractButton*>();
  if (corner_) corner_->installEventFilter(this);

  mirror.Watch(g, [this, &g] {
    ApplyControl(this, g);
    model_->Refresh();
    if (corner_) corner_->update();
    const int row = g.Row() - g.FixedRows();
    // A grid row inside the fixed rows means no selection; the selection is cleared only when
    // something is set.
    if (row < 0) {
      if (selectionModel()->hasSelection() || currentIndex().isValid()) selectionModel()->clear();
    } else if (currentIndex().row() != row) {
      selectRow(row);
    }
    verticalScrollBar()->setValue(g.TopRow() - g.FixedRows());
    horizontalScrollBar()->setValue(g.LeftCol() - g.FixedCols());
  });
  // No current index writes -1 as the grid's row.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [&g](const QModelIndex& cur) {
    g.SetRow(cur.isValid() ? cur.row() + g.FixedRows() : -1);
  });
  // Scroll bar values count from the first non-fixed row or column, so the fixed counts are added
  // back.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [&g](int v) { g.SetTopRow(v + g.FixedRows()); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [&g](int v) { g.SetLeftCol(v + g.FixedCols()); });
}

bool DetailGridView::eventFilter(QObject* watched, QEvent* event) {
  // The corner is painted as a single header section with cell (0, 0)'s text, inset by one pixel;
  // returning true skips the button's own painting.
  if (watched == corner_ && event->type() == QEvent::Paint) {
    QPainter painter(corner_);
    QStyleOptionHeader opt;
    opt.initFrom(corner_);
    opt.rect = corner_->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &painter, corner_);
    painter.drawText(opt.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     FromSjis(area_.StringGrid2.Cell(0, 0)));
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace zol
