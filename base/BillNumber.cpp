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

namespace {
// The day's part of a number, yyMMdd, written digit by digit (QDate::toString parses its format
// at every call); other years as Qt writes them.
QString dayText(const QDate& d) {
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (!d.isValid() || year < 1000 || year > 9999)
        return d.toString(QStringLiteral("yyMMdd"));
    const char16_t text[6] = {char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10),
                              char16_t(u'0' + month / 10),     char16_t(u'0' + month % 10),
                              char16_t(u'0' + day / 10),       char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 6);
}

// A number statement per table and column as given, built from their checked spellings once;
// the few pairs the bills ask are found by comparing them.
struct NumberStatement {
    QString table, column;
    db::Statement statement;
};
// sql names the checked column as %1 and the table as %2.
const db::Statement& numberStatement(QList<NumberStatement>& kept, const db::Connection& conn,
                                     const QString& table, const QString& column,
                                     const QString& sql) {
    for (const NumberStatement& k : kept)
        if (k.table == table && k.column == column)
            return k.statement;
    const QString t = conn.checkedTable(table);
    const QString c = conn.checkedColumn(t, column);
    kept.append({table, column, db::Statement(sql.arg(c, t))});
    return kept.last().statement;
}

QString numberAfter(const QString& head, const QVariant& max) {
    int sequence = 1;
    if (max.isValid() && !max.isNull()) {
        bool ok = false;
        sequence = max.toString().right(3).toInt(&ok) + 1;
        if (!ok)
            throw db::DbError(QStringLiteral("单据编号格式错误: %1").arg(max.toString()));
    }
    if (sequence > 999)
        throw Refusal(billNumberFullText());
    if (sequence < 0)
        return head + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
    // Three digits written one by one (arg parses its text at every call).
    QString number;
    number.reserve(head.size() + 3);
    number.append(head)
        .append(QChar(u'0' + sequence / 100))
        .append(QChar(u'0' + sequence / 10 % 10))
        .append(QChar(u'0' + sequence % 10));
    return number;
}
}  // namespace

QString nextBillNo(const db::Connection& conn, const QString& table, const QString& column,
                   const QString& prefix, const QDate& businessDate) {
    static thread_local QList<NumberStatement> statements;
    const db::Statement& sql =
        numberStatement(statements, conn, table, column,
                        QStringLiteral("select max(%1) from %2 where %1 >= ? and %1 < ?"));
    const QString head = prefix + dayText(businessDate);
    // Every number of the day sorts between head and head with its last character raised, so
    // the key index answers the max.
    QString upper = head;
    upper[upper.size() - 1] = QChar(upper.back().unicode() + 1);
    return numberAfter(head, conn.scalar(sql, {head, upper}));
}

QString nextBillNo(const db::Connection& conn, const QString& table, const QString& column,
                   const QDate& businessDate) {
    if (!businessDate.isValid())
        return nextBillNo(conn, table, column, billPrefix(conn, table), businessDate);
    // The prefix and the day's greatest number in one statement.
    static thread_local QList<NumberStatement> statements;
    const db::Statement& sql = numberStatement(
        statements, conn, table, column,
        QStringLiteral("select b.BillType, (select max(%1) from %2 where %1 >= b.BillType || ? and "
                       "%1 < b.BillType || ?) from BillType b where b.BillCode = ? order by "
                       "b.rowid limit 1"));
    // As above, the day's part of the number with its last character raised bounding the day.
    const QString day = dayText(businessDate);
    QString upper = day;
    upper[upper.size() - 1] = QChar(upper.back().unicode() + 1);
    const QVariantList row = conn.row(sql, {day, upper, table});
    const QString prefix = row.isEmpty() ? QString() : row[0].toString();
    if (prefix.isEmpty())
        throw db::DbError(QStringLiteral("单据类型表中没有 %1 的编号前缀").arg(table));
    return numberAfter(prefix + day, row[1]);
}

}  // namespace bill
