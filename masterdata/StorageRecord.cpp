/*
 * Supplies the storage table's rules to the shared MasterRecord machinery through overrides.
 * validate checks that code and name are filled, that the code fits, and that it is not taken,
 * stopping at the first failure. references pairs each table with its column that holds a storage
 * code. deleteChecks refuses a delete while GoodsStock still names the storage. setDefaults and
 * zeroColumns both single out IsStop.
 */
#include "masterdata/StorageRecord.h"

#include "platform/text/Gbk.h"

StorageRecord::StorageRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor)
    : MasterRecord(conn, rows, editor, QStringLiteral("Storage")) {}

bool StorageRecord::validate() {
    if (code().trimmed().isEmpty() || text(QStringLiteral("Name")).trimmed().isEmpty())
        return refuse(QStringLiteral("仓库编码和名称必须填写！"));
    // gbkLength counts GBK bytes, not characters, so six ASCII characters pass, three Chinese
    // characters (2 bytes each) reach the limit of 6, and four are refused at 8.
    if (text::gbkLength(code()) > 6)
        return refuse(QStringLiteral("仓库编码不能超过6位！"));
    // The duplicate test runs only after the emptiness and length checks pass, so a refused code
    // never reaches the database lookup.
    if (codeTaken(table()))
        return refuseDuplicate(duplicateMessage());
    return true;
}

QList<DeleteCheck> StorageRecord::deleteChecks() {
    return {{QStringLiteral("select 1 from GoodsStock where StorageNo = ?"),
             QStringLiteral("该仓库还有数据,不能删除!")}};
}

void StorageRecord::setDefaults() {
    setValue(QStringLiteral("IsStop"), false);
}

QList<MasterRecord::Reference> StorageRecord::references() const {
    const QString s = QStringLiteral("StorageNo");
    return {{QStringLiteral("DetailChgPrice"), s},
            {QStringLiteral("DetailGsC"), s},
            {QStringLiteral("DetailGsIn"), s},
            {QStringLiteral("DetailGsInT"), s},
            {QStringLiteral("DetailGsM"), QStringLiteral("StorageNo1")},
            {QStringLiteral("DetailGsM"), QStringLiteral("StorageNo2")},
            {QStringLiteral("DetailGsO"), s},
            {QStringLiteral("DetailGsOutT"), s},
            {QStringLiteral("DetailOtherIn"), s},
            {QStringLiteral("DetailOtherOut"), s},
            {QStringLiteral("FirstStock"), s},
            {QStringLiteral("GsInOutDlt"), s},
            {QStringLiteral("GoodsStock"), s}};
}

QStringList StorageRecord::zeroColumns() const {
    return {QStringLiteral("IsStop")};
}

QString StorageRecord::duplicateMessage() const {
    return QStringLiteral("该仓库已有重码！请重新录入");
}
