/*
 * Gives the supplier and client dialogs their rules from one class; the kind chooses the table,
 * the messages and the client-only BeliveSum. The category look-up is kept in its own field.
 * prepare writes it into the row before a save, while afterCopy and loadCategory read it back from
 * the row. startNext clears it for a fresh row.
 */
#include "masterdata/PartnerRecord.h"

#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/Gbk.h"

PartnerRecord::PartnerRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor,
                             Kind kind)
    : MasterRecord(conn, rows, editor,
                   kind == Kind::Supplier ? QStringLiteral("Supplier") : QStringLiteral("Client")),
      m_kind(kind) {}

QString PartnerRecord::noun() const {
    return m_kind == Kind::Supplier ? QStringLiteral("供应商") : QStringLiteral("客户");
}

void PartnerRecord::loadCategory() {
    category = {text(QStringLiteral("SortCode")), text(QStringLiteral("SortName"))};
    // A row without a category code clears the name too, so the look-up is empty as a whole.
    if (category.code.isEmpty())
        category = {};
}

bool PartnerRecord::validate() {
    if (code().trimmed().isEmpty() || text(QStringLiteral("Name")).trimmed().isEmpty())
        return refuse(noun() + QStringLiteral("编码和名称必须填写！"));
    if (text::gbkLength(code()) > 15)
        return refuse(noun() + QStringLiteral("编码不能超过15位！"));
    if (codeTaken(table())) {
        // Only the client dialog keeps a code it found taken while adding.
        const bool keep = m_kind == Kind::Client && mode() == RecordEditor::AddMode;
        // For a supplier, or when editing, the code box is emptied.
        return refuseDuplicate(duplicateMessage(), keep);
    }
    return true;
}

QList<DeleteCheck> PartnerRecord::deleteChecks(Kind kind) {
    if (kind == Kind::Supplier)
        return {{QStringLiteral("select 1 from GoodsIn where Supplier = ?"),
                 QStringLiteral("该供应商还有业务数据,不能删除!")}};
    return {{QStringLiteral("select 1 from GoodsOut where Client = ?"),
             QStringLiteral("该客户还有业务数据,不能删除!")}};
}

void PartnerRecord::setDefaults() {
    setValue(QStringLiteral("FirstOwe"), 0);
    // BeliveSum is set only for clients.
    if (m_kind == Kind::Client)
        setValue(QStringLiteral("BeliveSum"), 0);
    setValue(QStringLiteral("IsStop"), false);
}

void PartnerRecord::prepare() {
    // The category is written even when empty, so a row with no category saves an empty SortCode
    // and SortName.
    setValue(QStringLiteral("SortCode"), category.code);
    setValue(QStringLiteral("SortName"), category.name);
    // Only a new partner gets the business date as its FirstDate; an edit keeps the stored one.
    if (mode() == RecordEditor::AddMode)
        setValue(QStringLiteral("FirstDate"), text::dateText(Login().SysDate));
    makeSearchCodes();
}

QList<MasterRecord::Reference> PartnerRecord::references() const {
    // The referencing column is named like the table, e.g. GoodsIn.Supplier or GoodsOut.Client.
    const QString column = table();
    const QStringList tables =
        m_kind == Kind::Supplier
            ? QStringList{QStringLiteral("GoodsIn"),    QStringLiteral("GoodsInOrder"),
                          QStringLiteral("GoodsInT"),   QStringLiteral("GoodsPay"),
                          QStringLiteral("MonAccount"), QStringLiteral("SupplierPrice")}
            : QStringList{QStringLiteral("GoodsOut"),   QStringLiteral("GoodsOutOrder"),
                          QStringLiteral("GoodsOutT"),  QStringLiteral("GoodsGet"),
                          QStringLiteral("MonAccount"), QStringLiteral("ClientPrice")};
    QList<Reference> refs;
    for (const QString& t : tables)
        refs.append({t, column});
    return refs;
}

QStringList PartnerRecord::copiedColumns() const {
    QStringList columns = {
        QStringLiteral("Name"),     QStringLiteral("Contact"), QStringLiteral("SortCode"),
        QStringLiteral("SortName"), QStringLiteral("Tel"),     QStringLiteral("Addr"),
        QStringLiteral("PostCode"), QStringLiteral("Fax"),     QStringLiteral("Email"),
        QStringLiteral("ItlAdd"),   QStringLiteral("TaxNo"),   QStringLiteral("BankNo"),
        QStringLiteral("Bank"),     QStringLiteral("FirstOwe")};
    if (m_kind == Kind::Client)
        columns << QStringLiteral("BeliveSum");
    // Id is never copied; Remarks comes last, after the client-only BeliveSum.
    return columns << QStringLiteral("Remarks");
}

void PartnerRecord::afterCopy() {
    setValue(QStringLiteral("IsStop"), false);
    // The copied SortCode and SortName are read back into the look-up so that it matches them;
    // otherwise prepare would overwrite them on save.
    loadCategory();
}

void PartnerRecord::startNext(bool copyLast) {
    if (!copyLast)
        category = {};
}

QStringList PartnerRecord::zeroColumns() const {
    // Balance is zero-filled, though no default sets it.
    QStringList columns = {QStringLiteral("FirstOwe"), QStringLiteral("Balance"),
                           QStringLiteral("IsStop")};
    if (m_kind == Kind::Client)
        columns << QStringLiteral("BeliveSum");
    return columns;
}

QString PartnerRecord::duplicateMessage() const {
    return QStringLiteral("该") + noun() + QStringLiteral("已有重码！请重新录入");
}
