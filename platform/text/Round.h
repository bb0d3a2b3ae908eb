#pragma once

// x rounded to d decimals, ties to even, taken on x's 15-significant-digit decimal form:
// R(2.5, 0) = 2, R(3.5, 0) = 4, R(2.675, 2) = 2.68.
double R(double x, int d);

// Equal at d decimals (amounts are never compared with == on raw doubles).
bool sameAt(double a, double b, int d);
