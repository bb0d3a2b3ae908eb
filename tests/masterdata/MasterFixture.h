#pragma once

#include "base/LoginContext.h"
#include "base/RecordEditor.h"
#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageService.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <memory>

// An account set made from the real templates; the edit dialogs' rows are the list's rows of
// one master table, loaded with "select * from <table> order by Id".
class MasterFixture : public ::testing::Test {
protected:
    // Opened here, not in SetUp, so that fixtures can hold editors over the connection.
    MasterFixture() {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        conn = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        Login().SysDate = QDate(2026, 3, 9);
    }
    void load(const QString& table) {
        rows.load(*conn, QStringLiteral("select * from ") + table + QStringLiteral(" order by Id"));
    }
    // Makes the rows current on the row with the code.
    void goTo(const QString& code) {
        ASSERT_TRUE(rows.locate(QStringLiteral("Id"), {code})) << code.toStdString();
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return conn->scalar(sql, values);
    }
    int count(const QString& sql, const QVariantList& values = {}) {
        return scalar(sql, values).toInt();
    }
    void set(const QString& column, const QVariant& value) { rows.setValue(column, value); }

    // A row of a referring table naming the code in the column; other required columns get
    // values of their own.
    void refer(const QString& table, const QString& column, const QString& code) {
        QStringList columns = {column};
        QVariantList values = {code};
        QSqlQuery q = conn->exec(QStringLiteral("pragma table_info(") + table + u')');
        while (q.next()) {
            const QString c = q.value(1).toString();
            const bool required = q.value(3).toBool() && q.value(4).isNull();
            const bool textKey = q.value(5).toInt() > 0 &&
                                 q.value(2).toString().startsWith(u"text", Qt::CaseInsensitive);
            if ((required || textKey) && c.compare(column, Qt::CaseInsensitive) != 0) {
                columns << c;
                values << QStringLiteral("X%1").arg(++m_serial);
            }
        }
        conn->exec(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                       columns.join(u',') + QStringLiteral(") values (") +
                       QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')',
                   values);
    }
    // How many rows of the table name the code in the column.
    int named(const QString& table, const QString& column, const QString& code) {
        return count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") +
                         column + QStringLiteral(" = ?"),
                     {code});
    }

    ProgramDir dir;
    std::unique_ptr<db::Connection> conn;
    data::DataSet rows;
    ui::ScriptedMessages msgs;

private:
    int m_serial = 0;
};
