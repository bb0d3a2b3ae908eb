#include "platform/office/ChildRead.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <csignal>

namespace {

// A reader that faults or never returns ends only its child; the caller gets a refusal (the
// hang by the reader's own time limit).
TEST(ChildRead, ReturnsTheBytesOrRefusesAFaultAHangAndTooMuch) {
    QByteArray out;
    EXPECT_TRUE(office::readInChild([] { return QByteArray("read", 4); }, &out, 10'000, 1024));
    EXPECT_EQ(out, QByteArray("read"));

    EXPECT_FALSE(office::readInChild(
        []() -> QByteArray {
            std::raise(SIGSEGV);
            return {};
        },
        &out, 10'000, 1024));
    EXPECT_TRUE(out.isEmpty());

    EXPECT_FALSE(office::readInChild(
        []() -> QByteArray {
            for (;;)
                pause();
        },
        &out, 300, 1024));
    EXPECT_TRUE(out.isEmpty());

    EXPECT_FALSE(office::readInChild([] { return QByteArray(4096, 'x'); }, &out, 10'000, 1024));
    EXPECT_TRUE(out.isEmpty());
}

}  // namespace
