#include "platform/text/Round.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
}  // namespace

double R(double x, int d) {
    if (!std::isfinite(x) || x == 0.0)
        return x;
    if (d >= 0 && d <= 22) {
        // Already at d decimals: x is the double nearest k / 10^d for a whole k of at most 15
        // digits, so its 15-digit form is that number, with nothing below 10^-d to round.
        const double k = std::nearbyint(x * kPowers[d]);
        if (std::fabs(k) < 1e15 && k / kPowers[d] == x)
            return x;
    }
    const bool negative = x < 0;
    // d.dddddddddddddde+XX, as printf's "%.14e" writes it (to_chars gives the same digits
    // without the locale and the allocations).
    char buf[64];
    const std::to_chars_result written =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific, 14);
    *written.ptr = '\0';
    char digits[15];
    digits[0] = buf[0];
    for (int i = 0; i < 14; ++i)
        digits[i + 1] = buf[i + 2];
    const int exponent = std::atoi(buf + 17);
    // Digit k weighs 10^(exponent - k); keep those with a weight of at least 10^-d.
    const int keep = exponent + d + 1;
    if (keep >= 15) {
        const double v = std::strtod(buf, nullptr);
        return negative ? -v : v;
    }
    if (keep < 0)
        return 0.0;
    // The kept digits as a whole number (at most 14 digits: exact in a double).
    std::uint64_t kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + std::uint64_t(digits[i] - '0');
    const char first = digits[keep];
    bool restNonZero = false;
    for (int i = keep + 1; i < 15; ++i)
        restNonZero |= digits[i] != '0';
    const bool lastOdd = keep > 0 && kept % 2 == 1;
    if (first > '5' || (first == '5' && (restNonZero || lastOdd)))
        ++kept;
    double v;
    if (d >= 0 && d <= 22) {
        // kept / 10^d: both exact, so the division rounds as reading "kept e-d" does.
        v = double(kept) / kPowers[d];
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(kept), -d);
        v = std::strtod(text, nullptr);
    }
    return negative ? -v : v;
}

bool sameAt(double a, double b, int d) {
    return R(a, d) == R(b, d);
}
