#pragma once

#include "base/BillContract.h"

#include <gtest/gtest.h>

// Passes when a bill command was done; otherwise names its message and cause.
inline ::testing::AssertionResult isDone(const bill::Outcome& o) {
    if (o.ok())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (o.kind == bill::Outcome::Kind::Refused ? "refused: " : "failed: ")
           << o.message.toStdString() << " " << o.cause.toStdString();
}

// The message of a command that was not done; "<done>" when it was.
inline QString refusal(const bill::Outcome& o) {
    return o.ok() ? QStringLiteral("<done>") : o.message;
}
