/*
 * Holds one app test that always passes without checking anything.
 */
#include <gtest/gtest.h>
TEST(App, Placeholder) { SUCCEED(); }
