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
    ProportionalShares shares(static_cast<int>(std::min<int64_t>(Remainder(), total)), total, 0);
    for (Entry& entry : entries_) entry.share.width += shares.Take(gap_of(entry));
  }

  void ServePercentages() {
    const auto is_open = [](const Entry& entry) { return entry.column.percent && !entry.is_held; };
    const bool are_alone = std::ranges::all_of(
        entries_, [this](const Entry& entry) { return entry.column.percent || IsEmptyColumn(entry); });
    while (const auto count = static_cast<int>(Sum(is_open))) {
      const int room = SaturateWidth(width_ - Sum([&](const Entry& e) { return is_open(e) ? 0 : e.share.width; }));
      const int64_t percent = Sum([&](const Entry& entry) { return is_open(entry) ? entry.percent : 0; });
      const int amount = are_alone ? room : std::min(room, SaturateWidth(width_ * percent / kHundredPercent));

      ProportionalShares trial(amount, percent, count);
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

/// Widens the columns of one line towards their normal minimums and, if the line is full, on to its end.
void FillLine(std::span<const TableColumn> columns, int free, bool is_full, std::vector<int>& widths) {
  const auto gap_of = [](const TableColumn& column) { return column.widths.normal_minimum - column.widths.minimum; };
  int64_t slack = 0;
  for (const TableColumn& column : columns) slack += gap_of(column);
  const int count = static_cast<int>(columns.size());
  const int towards_normal = SaturateWidth(std::min<int64_t>(free, slack));
  ProportionalShares gaps(towards_normal, slack, count);
  ProportionalShares rest(is_full ? SaturateWidth(free - towards_normal) : 0, 0, count);
  for (const TableColumn& column : columns) {
    widths.push_back(column.widths.minimum + gaps.Take(gap_of(column)) + rest.Take(0));
  }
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
    do {
      free -= columns[count++].widths.minimum + spacing;
    } while (count < columns.size() && columns[count].widths.minimum + spacing <= free);
    FillLine(columns.first(count), free, count < columns.size(), widths);
    columns = columns.subspan(count);
  }
  return widths;
}

}  // namespace torvi
