#include "platform/text/Round.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

double R(double x, int d) {
    if (!std::isfinite(x) || x == 0.0)
        return x;
    const bool negative = x < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));  // d.dddddddddddddde+XX
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);
    // Digit k weighs 10^(exponent - k); keep those with a weight of at least 10^-d.
    const int keep = exponent + d + 1;
    if (keep >= 15) {
        const double v = std::strtod(buf, nullptr);
        return negative ? -v : v;
    }
    if (keep < 0)
        return 0.0;
    std::string kept = digits.substr(0, keep);
    const char first = digits[keep];
    bool restNonZero = false;
    for (size_t i = keep + 1; i < digits.size(); ++i)
        restNonZero |= digits[i] != '0';
    const bool lastOdd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
    const bool up = first > '5' || (first == '5' && (restNonZero || lastOdd));
    if (kept.empty())
        kept = "0";
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i];
    }
    const std::string text = kept + "e" + std::to_string(-d);
    const double v = std::strtod(text.c_str(), nullptr);
    return negative ? -v : v;
}

bool sameAt(double a, double b, int d) {
    return R(a, d) == R(b, d);
}
