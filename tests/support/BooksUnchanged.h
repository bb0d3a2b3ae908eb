#pragma once

#include "base/BillContract.h"
#include "support/BillOutcome.h"

#include <gtest/gtest.h>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

// The books as a test dumps them: each table's rows as text.
using Books = QMap<QString, QStringList>;

// Compares two dumps table by table and names the rows that differ.
inline void expectSameBooks(const Books& actual, const Books& expected, const std::string& what) {
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QStringList a = actual.value(it.key());
        if (a == it.value())
            continue;
        ADD_FAILURE() << what << ": " << it.key().toStdString() << " differs\n  now:    "
                      << a.join(QStringLiteral("\n          ")).toStdString() << "\n  before: "
                      << it.value().join(QStringLiteral("\n          ")).toStdString();
    }
}

// A command that must not be done (a refused or failed save or delete) leaves the books as dump
// found them just before it. Returns its outcome, for the caller to check its message.
inline bill::Outcome refusedUnchanged(const std::function<Books()>& dump,
                                      const std::function<bill::Outcome()>& command,
                                      const std::string& what) {
    const Books before = dump();
    const bill::Outcome o = command();
    EXPECT_FALSE(o.ok()) << what << ": done";
    expectSameBooks(dump(), before, what);
    return o;
}

// A save the bill must refuse with message: the books as they were, the bill still in the state
// it was in (being added or edited).
template <class Bill>
void expectSaveRefused(const std::function<Books()>& dump, Bill& bill, const QString& message,
                       const std::string& what) {
    const bill::State state = bill.state();
    EXPECT_EQ(refusal(refusedUnchanged(
                  dump, [&] { return bill.save(); }, what)),
              message)
        << what;
    EXPECT_EQ(bill.state(), state) << what;
}
