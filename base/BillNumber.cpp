#include "base/BillNumber.h"

#include "base/Refusal.h"

namespace bill {

QString billNumberFullText() {
    return QStringLiteral("当日此类单据已满999张,单据编号已用完,不能存盘!");
}

QString billPrefix(const db::Connection& conn, const QString& masterTable) {
    const QVariant v = conn.scalar(
        QStringLiteral("select BillType from BillType where BillCode = ? order by rowid limit 1"),
        {masterTable});
    if (!v.isValid() || v.toString().isEmpty())
        throw db::DbError(QStringLiteral("单据类型表中没有 %1 的编号前缀").arg(masterTable));
    return v.toString();
}

QString nextBillNo(const db::Connection& conn, const QString& table, const QString& column,
                   const QString& prefix, const QDate& businessDate) {
    const QString t = conn.checkedTable(table);
    const QString c = conn.checkedColumn(t, column);
    const QString head = prefix + businessDate.toString(QStringLiteral("yyMMdd"));
    // Every number of the day sorts between head and head with its last character raised, so
    // the key index answers the max.
    QString upper = head;
    upper[upper.size() - 1] = QChar(upper.back().unicode() + 1);
    const QVariant max = conn.scalar(
        QStringLiteral("select max(%1) from %2 where %1 >= ? and %1 < ?").arg(c, t), {head, upper});
    int sequence = 1;
    if (max.isValid() && !max.isNull()) {
        bool ok = false;
        sequence = max.toString().right(3).toInt(&ok) + 1;
        if (!ok)
            throw db::DbError(QStringLiteral("单据编号格式错误: %1").arg(max.toString()));
    }
    if (sequence > 999)
        throw Refusal(billNumberFullText());
    return head + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
}

}  // namespace bill
