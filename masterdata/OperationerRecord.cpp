/*
 * Gives the employee dialog its checks, defaults, copied fields and the list of bill columns a
 * renamed employee code is rewritten in. The shared save and cascade logic lives in MasterRecord.
 */
#include "masterdata/OperationerRecord.h"

#include "platform/text/DateText.h"
#include "platform/text/Gbk.h"

OperationerRecord::OperationerRecord(const db::Connection& conn, data::DataSet& rows,
                                     RecordEditor& editor)
    : MasterRecord(conn, rows, editor, QStringLiteral("Operationer")) {}

bool OperationerRecord::validate() {
    // The checks run in order and the first failure stops: required code and name, the 15-byte GBK
    // length, a duplicate code, then the two dates.
    if (code().trimmed().isEmpty() || text(QStringLiteral("Name")).trimmed().isEmpty())
        return refuse(QStringLiteral("操作员编码和名称必须填写！"));
    if (text::gbkLength(code()) > 15)
        return refuse(QStringLiteral("操作员编码不能超过15位！"));
    // Unlike the currency check, this duplicate check also runs when editing, and the refusal
    // empties the code box.
    if (codeTaken(table()))
        return refuseDuplicate(QStringLiteral("该操作员已有重码！请重新录入"));
    // An impossible date never reaches the table.
    for (const QString& column : {QStringLiteral("InDate"), QStringLiteral("ContractDate")})
        if (!text::isDateTextOrEmpty(text(column)))
            return refuse(text::badDateMessage());
    return true;
}

QList<DeleteCheck> OperationerRecord::deleteChecks() {
    // The query has two placeholders, so deleteRefusal binds the code twice.
    return {{QStringLiteral("select 1 from GoodsIn where Operationer = ? "
                            "union all select 1 from GoodsOut where Operationer = ?"),
             QStringLiteral("该员工还有业务数据,不能删除!")}};
}

void OperationerRecord::setDefaults() {
    // A new employee starts not stopped; afterCopy does the same, because IsStop is not among the
    // copied columns.
    setValue(QStringLiteral("IsStop"), false);
}

QList<MasterRecord::Reference> OperationerRecord::references() const {
    const QString clerk = QStringLiteral("Clerk");
    const QString op = QStringLiteral("Operationer");
    // Bills name the employee either in a Clerk column or in an Operationer column; each entry
    // gives the column for its table.
    return {{QStringLiteral("GoodsBank"), clerk},     {QStringLiteral("GoodsCheck"), clerk},
            {QStringLiteral("GoodsFare"), clerk},     {QStringLiteral("GoodsGet"), clerk},
            {QStringLiteral("GoodsIn"), op},          {QStringLiteral("GoodsIncome"), clerk},
            {QStringLiteral("GoodsInOrder"), op},     {QStringLiteral("GoodsInT"), op},
            {QStringLiteral("GoodsMove"), clerk},     {QStringLiteral("GoodsOtherIn"), clerk},
            {QStringLiteral("GoodsOtherOut"), clerk}, {QStringLiteral("GoodsOut"), op},
            {QStringLiteral("GoodsOutOrder"), op},    {QStringLiteral("GoodsOutT"), op},
            {QStringLiteral("GoodsPay"), clerk},      {QStringLiteral("GoodsOutcome"), clerk}};
}

QStringList OperationerRecord::copiedColumns() const {
    return {QStringLiteral("Name"),      QStringLiteral("Sax"),    QStringLiteral("Department"),
            QStringLiteral("Yearmonth"), QStringLiteral("Tel"),    QStringLiteral("Htel"),
            QStringLiteral("Posi"),      QStringLiteral("Addr"),   QStringLiteral("CardId"),
            QStringLiteral("Type"),      QStringLiteral("InDate"), QStringLiteral("ContractDate")};
}

void OperationerRecord::afterCopy() {
    setValue(QStringLiteral("IsStop"), false);
}

QStringList OperationerRecord::zeroColumns() const {
    // An IsStop left empty is saved as 0.
    return {QStringLiteral("IsStop")};
}

QString OperationerRecord::duplicateMessage() const {
    return QStringLiteral("该员工已有重码！请重新录入");
}
