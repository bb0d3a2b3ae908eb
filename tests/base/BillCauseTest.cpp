#include "base/WriteOutcome.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

namespace {

// What a failed save tells the user: the cause and what to do, not the statement that failed.
TEST(BillCause, AFailedSaveSaysWhyAndWhatToDo) {
    const QString statement = QStringLiteral("\ninsert into GoodsIn (BillNo) values (?)");
    const struct {
        QString failure, cause;
    } cases[] = {
        {db::Connection::kBusyText + statement,
         QStringLiteral("数据库正被其他电脑使用,请稍后再存盘")},
        {QStringLiteral("无法保存: ") + db::Connection::kDiskFullText + statement,
         QStringLiteral("磁盘空间不足,请腾出磁盘空间后再存盘")},
        {QStringLiteral("数据不符合要求(重复或缺少必填内容): UNIQUE constraint failed") + statement,
         QStringLiteral("数据不符合要求(重复或缺少必填内容): UNIQUE constraint failed")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bill::plainCause(c.failure), c.cause) << c.failure.toStdString();
}

}  // namespace
