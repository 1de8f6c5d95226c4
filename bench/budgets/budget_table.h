#pragma once
// The budgets' table: one row a figure with what was measured, what it may
// cost and whether it keeps to that, and the frame-time statistics behind
// the rows.
#include <iosfwd>
#include <string>
#include <vector>

namespace budgets {

// The frame budget: 90 frames a second.
inline constexpr double kFrameBudgetMs = 1000.0 / 90.0;

enum class Verdict { Met, Missed, Skipped, Information };

struct Row {
  std::string figure;
  std::string measured;
  std::string budget;
  Verdict verdict = Verdict::Skipped;
  // How it was measured, printed under the table.
  std::string detail;
};

// Milliseconds of many frames of one kind.
class FrameTimes {
 public:
  void add(double seconds) { ms_.push_back(seconds * 1000.0); }
  std::size_t count() const { return ms_.size(); }
  double median() const { return percentile(50.0); }
  double mean() const;
  // The time that `p` percent of the frames keep to.
  double percentile(double p) const;
  // "median 1.23 ms; mean 1.30 ms, 95% within 1.80 ms, 600 frames"
  std::string summary() const;

 private:
  std::vector<double> ms_;
};

std::string fixed(double value, int decimals);

// A row judged by an upper limit: met when `value` is at most `limit`.
Row atMost(std::string figure, double value, double limit, const std::string& unit, int decimals,
           std::string detail);
// A row judged by a lower limit: met when `value` is at least `limit`.
Row atLeast(std::string figure, double value, double limit, const std::string& unit, int decimals,
            std::string detail);
Row skipped(std::string figure, std::string budget, std::string why);

void printTable(std::ostream& out, const std::vector<Row>& rows);

}  // namespace budgets
