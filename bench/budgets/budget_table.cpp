/*
 * Turns measurements into printable budget rows. FrameTimes collects per-frame durations in
 * milliseconds and reduces them to a mean, interpolated percentiles and a one-line summary.
 * atMost, atLeast and skipped build each Row with its text already formatted by fixed and its
 * verdict already decided. printTable then lays the rows out in padded columns, followed by
 * numbered footnotes that hold each row's detail.
 */
#include "budget_table.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <numeric>
#include <ostream>
#include <sstream>

namespace budgets {

double FrameTimes::mean() const {
  // An empty set answers 0.0 instead of dividing by zero; percentile does the same.
  if (ms_.empty())
    return 0.0;
  return std::accumulate(ms_.begin(), ms_.end(), 0.0) / static_cast<double>(ms_.size());
}

double FrameTimes::percentile(double p) const {
  if (ms_.empty())
    return 0.0;
  // The copy is sorted so the method can stay const and the recorded order of the frames is kept.
  std::vector<double> sorted = ms_;
  std::sort(sorted.begin(), sorted.end());
  // Linear interpolation between the two nearest ranks: for frames {4, 1, 3, 2} and p 95, at is
  // 0.95 * 3 = 2.85, below 2 and above 3, giving 3 + (4 - 3) * 0.85 = 3.85.
  const double at = p / 100.0 * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // For p 100, at lands exactly on the last index, so above equals below, the fraction is zero and
  // the maximum comes back unchanged.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

std::string FrameTimes::summary() const {
  // Medians under one millisecond get three decimals instead of two, and the mean and the 95th
  // percentile are printed with the same precision.
  const int decimals = median() < 1.0 ? 3 : 2;
  return "median of " + std::to_string(count()) + " frames; mean " + fixed(mean(), decimals) +
         " ms, 95% within " + fixed(percentile(95.0), decimals) + " ms";
}

// std::fixed with setprecision gives exactly `decimals` digits after the point, rounded:
// fixed(11.111, 1) is "11.1", and decimals 0 prints no point at all.
std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

Row atMost(std::string figure, double value, double limit, const std::string& unit, int decimals,
           std::string detail) {
  // The verdict compares the raw values, not the rounded text, so 5.554 against a limit of 5.55 at
  // two decimals prints 5.55 beside "<= 5.55" and is still Missed.
  return Row{std::move(figure), fixed(value, decimals) + " " + unit,
             "<= " + fixed(limit, decimals) + " " + unit,
             value <= limit ? Verdict::Met : Verdict::Missed, std::move(detail)};
}

Row atLeast(std::string figure, double value, double limit, const std::string& unit, int decimals,
            std::string detail) {
  return Row{std::move(figure), fixed(value, decimals) + " " + unit,
             ">= " + fixed(limit, decimals) + " " + unit,
             value >= limit ? Verdict::Met : Verdict::Missed, std::move(detail)};
}

Row skipped(std::string figure, std::string budget, std::string why) {
  // The detail is left empty, so printTable prints no footnote for a skipped row.
  return Row{std::move(figure), "skipped (" + why + ")", std::move(budget), Verdict::Skipped, ""};
}

namespace {

const char* verdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Met:
      return "met";
    case Verdict::Missed:
      return "MISSED";
    case Verdict::Skipped:
      return "-";
    case Verdict::Information:
      return "info";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

}  // namespace

void printTable(std::ostream& out, const std::vector<Row>& rows) {
  const std::string headings[4] = {"figure", "measured", "budget", "result"};
  // Only the first three columns are padded; the result column is last and is printed as it is.
  std::size_t widths[3] = {headings[0].size(), headings[1].size(), headings[2].size()};
  for (const Row& row : rows) {
    // The four extra characters leave room for the "[n] " number put before each figure.
    widths[0] = std::max(widths[0], row.figure.size() + 4);
    widths[1] = std::max(widths[1], row.measured.size());
    widths[2] = std::max(widths[2], row.budget.size());
  }
  const auto line = [&](const std::string& a, const std::string& b, const std::string& c,
                        const std::string& d) {
    out << std::left << std::setw(static_cast<int>(widths[0])) << a << "  "
        << std::setw(static_cast<int>(widths[1])) << b << "  "
        << std::setw(static_cast<int>(widths[2])) << c << "  " << d << "\n";
  };
  line(headings[0], headings[1], headings[2], headings[3]);
  line(std::string(widths[0], '-'), std::string(widths[1], '-'), std::string(widths[2], '-'),
       "------");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    line("[" + std::to_string(i + 1) + "] " + row.figure, row.measured, row.budget,
         verdictText(row.verdict));
  }
  out << "\n";
  // Footnotes carry the same numbers as their rows, and rows without a detail print none, so the
  // footnote numbers can have gaps.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].detail.empty())
      out << "[" << i + 1 << "] " << rows[i].detail << "\n";
  }
}

}  // namespace budgets
