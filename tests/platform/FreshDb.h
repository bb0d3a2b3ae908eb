#pragma once
// A fixture over a new, empty database file in a temporary folder.

#include "platform/db/Connection.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class FreshDbTest : public ::testing::Test {
protected:
    // Makes the empty file and opens the connection on it; a failure is the test's.
    void openFresh() {
        path = dir.path() + QStringLiteral("/t.db");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        conn.setPath(path);
        QString err;
        ASSERT_TRUE(conn.open(&err)) << err.toStdString();
    }

    QTemporaryDir dir;
    QString path;
    db::Connection conn;
};
