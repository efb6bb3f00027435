// Checked Money arithmetic against bare 64-bit integers on the same values: the total of a bill of
// 1,000 lines, each line quantity x price rounded to cents, its tax rounded to cents, and the
// bill total rounded to the total format. The two sides alternate in one run; each comparison
// prints `ratio NAME ENGINE VALUE`, the median of (checked time / bare time).
//
//   build/bench/bench_money

#include "core/money.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 1000;
constexpr int kBillsPerSample = 200;
constexpr int kSamples = 41;
constexpr std::int64_t kOne = 1000000; // the units of Money's raw value

struct Line
{
    std::int64_t quantity; // raw units of 10^-6
    std::int64_t price;
};

// Keeps the compiler from reusing one bill's result for the next: the inputs may have changed.
void clobber(const void *p)
{
    asm volatile("" : : "r"(p) : "memory");
}

volatile std::int64_t g_sink;
// Read at run time, so that neither side gets the tax rate folded into its code.
volatile std::int64_t g_rate = 80000; // 8 %

// The bare side: the same steps and the same half-away-from-zero rounding, without checks.
inline std::int64_t bareMultiply(std::int64_t a, std::int64_t b)
{
    const std::int64_t product = a * b;
    std::int64_t q = product / kOne;
    const std::int64_t r = product % kOne;
    q += (r >= kOne / 2) - (r <= -kOne / 2);
    return q;
}

template <std::int64_t Unit> inline std::int64_t bareRound(std::int64_t v)
{
    std::int64_t q = v / Unit;
    const std::int64_t r = v % Unit;
    if (r * 2 >= Unit)
        ++q;
    else if (r * 2 <= -Unit)
        --q;
    return q * Unit;
}

std::int64_t bareBill(const std::vector<Line> &lines, std::int64_t rate)
{
    std::int64_t total = 0;
    for (const Line &line : lines) {
        const std::int64_t amount = bareRound<10000>(bareMultiply(line.quantity, line.price));
        const std::int64_t tax = bareRound<10000>(bareMultiply(amount, rate));
        total += amount + tax;
    }
    return bareRound<100000>(total);
}

std::int64_t checkedBill(const std::vector<Money> &quantities, const std::vector<Money> &prices,
                         Money rate)
{
    Money total;
    const Money *price = prices.data();
    for (const Money quantity : quantities) {
        const Money amount = (quantity * *price++).rounded(2);
        const Money tax = (amount * rate).rounded(2);
        total += amount + tax;
    }
    const Money due = total.rounded(1);
    return due.isValid() ? due.raw() : -1;
}

template <typename F> double timeBills(F &&bill)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBillsPerSample; ++i)
        g_sink = bill();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int64_t> quantity(1, 20000); // 0.001 to 20 in thousandths
    std::uniform_int_distribution<std::int64_t> cents(1, 999999);   // 0.01 to 9999.99
    std::vector<Line> lines;
    std::vector<Money> quantities;
    std::vector<Money> prices;
    for (int i = 0; i < kLines; ++i) {
        const Line line{quantity(random) * 1000, cents(random) * 10000};
        lines.push_back(line);
        quantities.push_back(Money::fromRaw(line.quantity));
        prices.push_back(Money::fromRaw(line.price));
    }
    const std::int64_t rate = g_rate;
    const Money moneyRate = Money::fromRaw(rate);

    if (bareBill(lines, rate) != checkedBill(quantities, prices, moneyRate)) {
        std::fprintf(stderr, "the two sides disagree\n");
        return 1;
    }

    std::vector<double> ratios;
    for (int sample = 0; sample < kSamples; ++sample) {
        const auto bare = [&] {
            clobber(lines.data());
            return bareBill(lines, rate);
        };
        const auto checked = [&] {
            clobber(quantities.data());
            clobber(prices.data());
            return checkedBill(quantities, prices, moneyRate);
        };
        // Alternate which side goes first, so that neither always meets a warm cache.
        double bareTime;
        double checkedTime;
        if (sample % 2 == 0) {
            bareTime = timeBills(bare);
            checkedTime = timeBills(checked);
        } else {
            checkedTime = timeBills(checked);
            bareTime = timeBills(bare);
        }
        ratios.push_back(checkedTime / bareTime);
    }
    std::printf("ratio money_bill_total none %.3f\n", median(ratios));
    return 0;
}
