/*
 * Turns a total width and the wishes of columns into one pixel width per column, either side by
 * side or wrapped over several lines. Side by side, each column begins at a starting width and is
 * raised in stages. A stage draws on what the earlier ones left, so their order is the order of
 * priority, and only the last marks its shares as extra. Wrapping ignores percentages and pixel
 * widths: it packs lines by narrow minimum, then widens the columns of each line separately.
 */
#include "layout/tables/column_distribution.h"

#include <algorithm>

#include "layout/tables/proportional_shares.h"

namespace torvi {
namespace {

/// One distribution of a width over columns.
class Distribution {
 public:
  Distribution(std::span<const TableColumn> columns, int width, DistributionStart start, const ColumnRules& rules)
      : width_(width), start_(start), rules_(rules) {
    int percent_left = kHundredPercent;
    entries_.reserve(columns.size());
    for (const TableColumn& column : columns) {
      const int least = start == DistributionStart::Minimum         ? column.widths.minimum
                        : start == DistributionStart::NormalMinimum ? column.widths.normal_minimum
                                                                    : column.widths.maximum;
      // Earlier columns are served first: 60%, 30% and 20% become 60%, 30% and 10%. A column cut
      // to 0 still has `column.percent` set and so remains a percentage column.
      const int percent = std::min(column.percent.value_or(0), percent_left);
      percent_left -= percent;
      entries_.push_back({column, {least}, percent});
    }
  }

  std::vector<ColumnShare> Run() {
    if (start_ == DistributionStart::Minimum) {
      GrowTowards([](const Entry& entry) { return entry.column.widths.normal_minimum; });
    }
    if (start_ != DistributionStart::Maximum) {
      ServePercentages();
      GrowTowards([](const Entry& entry) { return entry.column.percent ? 0 : entry.column.fixed; });
    }
    GrowTowards([this](const Entry& entry) { return IsAutoColumn(entry) ? entry.column.widths.maximum : 0; });
    if (Remainder() > 0) ShareRemainder();

    std::vector<ColumnShare> shares;
    for (const Entry& entry : entries_) shares.push_back(entry.share);
    return shares;
  }

 private:
  struct Entry {
    const TableColumn& column;
    ColumnShare share;
    /// Cut so that the sum stays within the whole.
    int percent;
    /// Its percentage is less than it cannot do without.
    bool is_held = false;
  };

  int64_t Sum(const auto& value_of) const {
    int64_t sum = 0;
    for (const Entry& entry : entries_) sum += value_of(entry);
    return sum;
  }

  int Remainder() const {
    return SaturateWidth(width_ - Sum([](const Entry& entry) { return entry.share.width; }));
  }

  bool IsEmptyColumn(const Entry& entry) const {
    return !rules_.is_fixed_layout && entry.column.widths.maximum == 0 && entry.column.fixed == 0;
  }

  // A pixel width keeps a column from growing to its content, unless a spanning cell has widened
  // it or, in quirks mode, the content's maximum is greater than that width.
  bool IsAutoColumn(const Entry& entry) const {
    const TableColumn& column = entry.column;
    if (column.percent || IsEmptyColumn(entry)) return false;
    return column.fixed == 0 || column.is_widened || (rules_.is_quirks_mode && column.fixed < column.widths.maximum);
  }

  /// Takes each column to its target, or all of them the same part of the way.
  void GrowTowards(const auto& target_of) {
    const auto gap_of = [&](const Entry& entry) { return std::max(target_of(entry) - entry.share.width, 0); };
    const int64_t total = Sum(gap_of);
    if (total == 0) return;
    // With gaps of 30 and 10 and only 20 pixels left, the columns get 15 and 5. Capping the amount
    // at the total gap keeps each column from passing its target.
    ProportionalShares shares(static_cast<int>(std::min<int64_t>(Remainder(), total)), total, 0);
    for (Entry& entry : entries_) entry.share.width += shares.Take(gap_of(entry));
  }

  // A column whose share is less than it already has is held at its width, and the rest is shared
  // out again among the others. Each repeated round has held at least one more, so the loop ends.
  // At a width of 400 beside an auto column of 30, columns of 50% and 25% that start at 20 and 150
  // are first offered 200 and 100; the second is held, and the next round gives the first its 200.
  void ServePercentages() {
    const auto is_open = [](const Entry& entry) { return entry.column.percent && !entry.is_held; };
    const bool are_alone = std::ranges::all_of(
        entries_, [this](const Entry& entry) { return entry.column.percent || IsEmptyColumn(entry); });
    while (const auto count = static_cast<int>(Sum(is_open))) {
      const int room = SaturateWidth(width_ - Sum([&](const Entry& e) { return is_open(e) ? 0 : e.share.width; }));
      const int64_t percent = Sum([&](const Entry& entry) { return is_open(entry) ? entry.percent : 0; });
      // When no other column could use the rest, percentages act as mere weights and fill the
      // room: 20% and 30% of 500 become 200 and 300.
      const int amount = are_alone ? room : std::min(room, SaturateWidth(width_ * percent / kHundredPercent));

      ProportionalShares trial(amount, percent, count);
      // Copied before `trial` hands out anything, because each share taken changes its state.
      ProportionalShares shares = trial;
      for (Entry& entry : entries_) {
        if (is_open(entry)) entry.is_held = trial.Take(entry.percent) < entry.share.width;
      }
      if (Sum(is_open) != count) continue;
      for (Entry& entry : entries_) {
        if (is_open(entry)) entry.share.width = shares.Take(entry.percent);
      }
      return;
    }
  }

  void ShareRemainder() {
    const auto is_auto = [this](const Entry& entry) { return IsAutoColumn(entry); };
    const auto is_fixed = [](const Entry& entry) { return !entry.column.percent && entry.column.fixed > 0; };
    const auto is_percent = [](const Entry& entry) { return entry.column.percent.has_value(); };
    const auto is_empty = [&](const Entry& entry) { return !is_percent(entry) && IsEmptyColumn(entry); };
    const auto maximum = [](const Entry& entry) { return entry.column.widths.maximum; };
    // The first group with a member takes the whole remainder. Empty columns come before fixed
    // ones: at a width of 300, an empty column beside a fixed one of 100 gets 200. Their weights
    // are all 0, so several share equally.
    if (ShareAmong(is_auto, maximum) || ShareAmong(is_empty, maximum)) return;
    if (ShareAmong(is_fixed, [](const Entry& entry) { return entry.share.width; })) return;
    ShareAmong(is_percent, [](const Entry& entry) { return entry.percent; });
  }

  /// False when no column takes part.
  bool ShareAmong(const auto& takes_part, const auto& weight_of) {
    const auto count = static_cast<int>(Sum(takes_part));
    if (count == 0) return false;
    const int64_t total = Sum([&](const Entry& entry) { return takes_part(entry) ? weight_of(entry) : 0; });
    ProportionalShares shares(Remainder(), total, count);
    for (Entry& entry : entries_) {
      if (!takes_part(entry)) continue;
      const int extra = shares.Take(weight_of(entry));
      entry.share = {entry.share.width + extra, extra > 0};
    }
    return true;
  }

  std::vector<Entry> entries_;
  const int width_;
  const DistributionStart start_;
  const ColumnRules rules_;
};

/// Widens the columns of one line from their narrow minimums. `room` is what the line holds beyond those minimums.
/// A full line is filled to its end: each column in turn grows by its share of what is still free, and the last
/// takes what is left. The last line grows towards its normal minimums only.
void FillLine(std::span<const TableColumn> columns, int room, bool is_full, std::vector<int>& widths) {
  const auto gap_of = [](const TableColumn& column) {
    return static_cast<int64_t>(column.widths.normal_minimum) - column.widths.minimum;
  };
  int64_t slack = 0;
  for (const TableColumn& column : columns) slack += gap_of(column);
  const size_t first = widths.size();
  // A column wider than a whole line stays alone on its line at its narrow minimum.
  if (room < 0 || (!is_full && slack == 0)) {
    for (const TableColumn& column : columns) widths.push_back(column.widths.minimum);
    return;
  }
  if (!is_full) {
    for (const TableColumn& column : columns) {
      const int64_t growth = room < slack ? gap_of(column) * room / slack : gap_of(column);
      widths.push_back(SaturateWidth(column.widths.minimum + growth));
    }
    return;
  }
  int64_t free = room;
  const auto count = static_cast<int64_t>(columns.size());
  for (const TableColumn& column : columns) {
    // Two columns with gaps of 20 and a room of 20 grow by 10 and 5, and the final step adds the
    // last 5. `growth` is at most `free`, so `free` stays at 0 or more and a `slack` of 0 is not
    // divided by.
    const int64_t growth = free < slack ? gap_of(column) * free / slack : (free - slack) / count + gap_of(column);
    free -= growth;
    widths.push_back(SaturateWidth(column.widths.minimum + growth));
  }
  if (widths.size() > first) widths.back() = SaturateWidth(widths.back() + free);
}

}  // namespace

std::vector<ColumnShare> DistributeColumnWidths(std::span<const TableColumn> columns, int width,
                                                DistributionStart start, const ColumnRules& rules) {
  return Distribution(columns, width, start, rules).Run();
}

std::vector<int> WrapColumnWidths(std::span<const TableColumn> columns, int width, int spacing) {
  std::vector<int> widths;
  while (!columns.empty()) {
    int free = width - spacing;
    size_t count = 0;
    // The first column is taken untested, so each line holds at least one and the outer loop ends
    // even if a column is too wide. With a width of 100, a spacing of 2 and minimums of 40, 40 and
    // 30, `free` goes from 98 to 56 to 14; the third column needs 32 and starts a new line.
    do {
      free -= columns[count++].widths.minimum + spacing;
    } while (count < columns.size() && columns[count].widths.minimum + spacing <= free);
    FillLine(columns.first(count), free, count < columns.size(), widths);
    columns = columns.subspan(count);
  }
  return widths;
}

}  // namespace torvi
