// Entry of the logic tests: a QCoreApplication (no windows), UTC, then GoogleTest.
#include <gtest/gtest.h>
#include <QCoreApplication>

int main(int argc, char** argv) {
    qputenv("TZ", "UTC");
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
