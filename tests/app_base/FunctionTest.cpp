/*
 * Holds one app_base test that passes without checking anything.
 */
#include <gtest/gtest.h>
TEST(AppBase, Placeholder) { SUCCEED(); }
