/*
 * Supplies the goods dialog's hooks to MasterRecord: defaults, validation, the values written
 * before a save, the tables holding a goods code, the columns copied from the last item, and the
 * InPrice revaluation after an edit. The category and supplier look-ups live in public fields:
 * loadLookUps fills them from the row, prepare writes them back, and startNext or afterCopy clear
 * or refill them.
 */
#include "masterdata/GoodsRecord.h"

#include "masterdata/GoodsTable.h"
#include "platform/data/DataSet.h"
#include "platform/text/Round.h"

namespace {
// Zeroed for a new item by setDefaults and also listed in zeroColumns.
const QStringList kNumberBoxes = {
    QStringLiteral("InPrice"),     QStringLiteral("BatchPrice"), QStringLiteral("SinglePrice"),
    QStringLiteral("SalePrice1"),  QStringLiteral("SalePrice2"), QStringLiteral("MaxQuantity"),
    QStringLiteral("MinQuantity"),
};
// The width of the short code column.
constexpr int kShortCodeLength = 16;
}  // namespace

GoodsRecord::GoodsRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor)
    : MasterRecord(conn, rows, editor, QStringLiteral("Goods")) {}

void GoodsRecord::loadLookUps() {
    category = {text(QStringLiteral("SortCode")), text(QStringLiteral("SortName"))};
    supplier = {text(QStringLiteral("Supplier")), text(QStringLiteral("SupplierName"))};
    // A look-up without a code is cleared whole, so a name left without its code is not kept.
    if (category.code.isEmpty())
        category = {};
    if (supplier.code.isEmpty())
        supplier = {};
}

bool GoodsRecord::validate() {
    if (code().trimmed().isEmpty() || text(QStringLiteral("Name")).trimmed().isEmpty())
        return refuse(QStringLiteral("商品编码和名称必须填写！"));
    if (code().size() > 15)
        return refuse(QStringLiteral("商品编码不能超过15位！"));
    // Adding keeps the typed code for correction; editing empties it.
    if (codeTaken(table()))
        return refuseDuplicate(duplicateMessage(), mode() == RecordEditor::AddMode);
    return true;
}

void GoodsRecord::afterPost() {
    // The base class runs first; the InPrice check below applies only to an edit.
    MasterRecord::afterPost();
    if (mode() != RecordEditor::EditMode)
        return;
    const QString column = QStringLiteral("InPrice");
    // Old and new InPrice both go through R(…, 4) before the comparison; only a difference calls
    // RevalueAtInPrice with the goods code.
    if (R(m_rows.oldValue(column).toDouble(), 4) != R(m_rows.value(column).toDouble(), 4))
        RevalueAtInPrice(m_conn, code());
}

QList<DeleteCheck> GoodsRecord::deleteChecks() {
    // Only a stock row with a nonzero quantity blocks deletion; rows at zero do not.
    return {{QStringLiteral("select 1 from GoodsStock where GoodsId = ? and R(Quantity, 4) <> 0"),
             QStringLiteral("该商品还有库存数量,不能删除!")}};
}

void GoodsRecord::setDefaults() {
    for (const QString& c : kNumberBoxes)
        setValue(c, 0);
    setValue(QStringLiteral("IsStop"), false);
}

void GoodsRecord::prepare() {
    setValue(QStringLiteral("SortCode"), category.code);
    setValue(QStringLiteral("SortName"), category.name);
    setValue(QStringLiteral("Supplier"), supplier.code);
    setValue(QStringLiteral("SupplierName"), supplier.name);
    // Runs before the fallback below, which reads the py column.
    makeSearchCodes();
    // A short code left empty is the name's pinyin letters, which the searches also read.
    if (text(QStringLiteral("Id1")).trimmed().isEmpty())
        setValue(QStringLiteral("Id1"), text(QStringLiteral("py")).left(kShortCodeLength));
}

QList<MasterRecord::Reference> GoodsRecord::references() const {
    QList<Reference> refs;
    // The sixteen tables that store a goods code in their GoodsId column.
    for (const char16_t* t : {u"DetailGsIn", u"DetailGsInT", u"DetailGsO", u"DetailGsOutT",
                              u"DetailGsM", u"DetailGsC", u"DetailOtherIn", u"DetailOtherOut",
                              u"DetailChgPrice", u"DetailInOrder", u"DetailOutOrder", u"FirstStock",
                              u"GsInOutDlt", u"GoodsStock", u"ClientPrice", u"SupplierPrice"})
        refs.append({QString::fromUtf16(t), QStringLiteral("GoodsId")});
    return refs;
}

QStringList GoodsRecord::copiedColumns() const {
    // Id and IsStop are not copied: the new item needs its own code, and afterCopy sets IsStop to
    // false.
    return {
        QStringLiteral("Name"),         QStringLiteral("Id1"),        QStringLiteral("Unit"),
        QStringLiteral("SortCode"),     QStringLiteral("SortName"),   QStringLiteral("InPrice"),
        QStringLiteral("Factory"),      QStringLiteral("Remarks"),    QStringLiteral("MaxQuantity"),
        QStringLiteral("MinQuantity"),  QStringLiteral("BatchPrice"), QStringLiteral("SinglePrice"),
        QStringLiteral("SalePrice1"),   QStringLiteral("SalePrice2"), QStringLiteral("Package"),
        QStringLiteral("Positions"),    QStringLiteral("AvePrice"),   QStringLiteral("Supplier"),
        QStringLiteral("SupplierName"), QStringLiteral("Barcode")};
}

void GoodsRecord::afterCopy() {
    setValue(QStringLiteral("IsStop"), false);
    // The copied SortCode and Supplier columns refill the look-ups, which prepare would otherwise
    // write back over them.
    loadLookUps();
}

void GoodsRecord::startNext(bool copyLast) {
    // Without copying, both look-ups start empty for the next item.
    if (!copyLast) {
        category = {};
        supplier = {};
    }
}

QStringList GoodsRecord::zeroColumns() const {
    return kNumberBoxes +
           QStringList{QStringLiteral("AvePrice"),      QStringLiteral("LastInPrice"),
                       QStringLiteral("LastSalePrice"), QStringLiteral("LimitDay"),
                       QStringLiteral("IsStop"),        QStringLiteral("IsSelect")};
}

QString GoodsRecord::duplicateMessage() const {
    return QStringLiteral("该商品已有重码！请重新录入");
}
