#include "stock/StockBill.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/db/Transaction.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "stock/BillNumber.h"
#include "stock/GoodsStockTable.h"
#include "stock/LineAmounts.h"
#include "stock/PostingValues.h"
#include "stock/Refusal.h"
#include "stock/StockChecks.h"

#include <QSqlQuery>

namespace stock {

namespace {
QMetaType::Type fieldType(const QString& declared) {
    const QString t = declared.toLower();
    if (t.startsWith(u"real"))
        return QMetaType::Double;
    if (t.startsWith(u"integer"))
        return QMetaType::LongLong;
    return QMetaType::QString;
}

// A line's values, kept so that a failed save can put the screen back as it was.
using Snapshot = QList<QList<QVariant>>;

Snapshot snapshot(const data::DataSet& ds) {
    Snapshot s;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QList<QVariant> row;
        for (int c = 0; c < ds.fieldCount(); ++c)
            row << ds.valueAt(r, c);
        s << row;
    }
    return s;
}

void restore(data::DataSet& ds, const Snapshot& s) {
    ds.disableControls();
    for (int r = 0; r < s.size() && r < ds.recordCount(); ++r) {
        ds.moveTo(r);
        for (int c = 0; c < ds.fieldCount(); ++c)
            if (ds.valueAt(r, c) != s[r][c])
                ds.setValue(c, s[r][c]);
        ds.post();
    }
    ds.enableControls();
}
}  // namespace

StockBill::StockBill(const BillKind& kind) : m_kind(kind) {
    m_poster.setConnection(&DMData().Conn());
    m_poster.setTableName(QStringLiteral("GoodsStock"));
    setupLines();
}

StockBill::~StockBill() = default;

const db::Connection& StockBill::conn() const {
    return DMData().Conn();
}

void StockBill::setupLines() {
    QList<data::Field> fields;
    QSqlQuery q = conn().exec(QStringLiteral("select name, type from pragma_table_info(?)"),
                              {m_kind.detailTable});
    while (q.next())
        fields << data::Field(q.value(0).toString(), {}, fieldType(q.value(1).toString()));
    fields << data::Field(QStringLiteral("GoodsName")) << data::Field(QStringLiteral("Unit"));
    m_lines.setFields(fields);
    m_lines.open();
}

void StockBill::loadLines(const QString& billNo) {
    m_lines.load(conn(),
                 QStringLiteral("select a.*, b.Name as GoodsName, b.Unit from %1 a "
                                "left join Goods b on a.GoodsId = b.Id where a.BillNo = ? "
                                "order by a.Id")
                     .arg(m_kind.detailTable),
                 {billNo});
}

bool StockBill::newBill() {
    if (m_state != BillState::Browse && !m_lines.isEmpty() && !save())
        return false;
    if (!DMSystem().CheckRight(m_kind.moduleCode, QStringLiteral("RAdd"), true))
        return false;
    m_state = BillState::Add;
    m_billNo = newBillText();
    m_currentBillNo.clear();
    m_lines.clearRows();
    m_lines.open();
    ClearHeader();
    return true;
}

bool StockBill::showBill(const QString& billNo) {
    m_billNo = billNo;
    const QSqlRecord master = storedMaster();
    if (master.isEmpty()) {
        cancel();
        return false;
    }
    m_state = BillState::Browse;
    m_billNo = master.value(QStringLiteral("BillNo")).toString();
    m_currentBillNo = m_billNo;
    loadLines(m_billNo);
    ClearHeader();
    ShowBill(master);
    return true;
}

bool StockBill::beginEdit() {
    if (isFinal())
        return false;
    if (!DMSystem().CheckRight(m_kind.moduleCode, QStringLiteral("REdit"), true))
        return false;
    if (m_billNo.isEmpty() || m_billNo == newBillText()) {
        ShowInfo(QStringLiteral("请先查找单据,再修改!"));
        return false;
    }
    if (storedMaster().value(QStringLiteral("Confirms")).toBool()) {
        ShowInfo(QStringLiteral("单据已经月结,不能修改!"));
        return false;
    }
    m_state = BillState::Edit;
    return true;
}

void StockBill::cancel() {
    m_state = BillState::Browse;
    m_billNo.clear();
    m_currentBillNo.clear();
    m_lines.clearRows();
    m_lines.open();
    ClearHeader();
}

bool StockBill::save() {
    if (m_state == BillState::Browse)
        return false;
    if (m_lines.isEditing())
        m_lines.post();
    if (!ValidateBill())
        return false;
    const Snapshot before = snapshot(m_lines);
    const QString oldCurrent = m_currentBillNo;
    try {
        db::Transaction tx(conn());
        const bool adding = m_state == BillState::Add;
        m_currentBillNo = adding
                              ? nextBillNo(conn(), m_kind.masterTable, QStringLiteral("BillNo"),
                                           billPrefix(conn(), m_kind.masterTable), Login().SysDate)
                              : m_billNo;
        QVariantMap master;
        SaveMaster(master);
        writeMaster(master, m_currentBillNo, adding);
        conn().exec(QStringLiteral("delete from %1 where BillNo = ?").arg(m_kind.detailTable),
                    {m_currentBillNo});
        QStringList target;
        for (const QString& c : conn().columns(m_kind.detailTable))
            if (c.compare(u"Id", Qt::CaseInsensitive) != 0 && m_lines.fieldIndex(c) >= 0)
                target << c;
        for (int row = 0; row < m_lines.recordCount(); ++row) {
            m_lines.moveTo(row);
            m_lines.edit();
            setLine("BillNo", m_currentBillNo);
            PostLine(row + 1);
            writeLine(m_currentBillNo, target);
            m_lines.post();
        }
        tx.commit();
    } catch (const Refusal& r) {
        restore(m_lines, before);
        m_currentBillNo = oldCurrent;
        ShowInfo(r.message());
        return false;
    } catch (const std::exception&) {
        restore(m_lines, before);
        m_currentBillNo = oldCurrent;
        ShowInfo(QStringLiteral("存盘失败！"));
        return false;
    }
    showBill(m_currentBillNo);
    return true;
}

void StockBill::writeMaster(const QVariantMap& master, const QString& number, bool insert) {
    QStringList columns;
    QVariantList values;
    for (auto it = master.cbegin(); it != master.cend(); ++it) {
        columns << conn().checkedColumn(m_kind.masterTable, it.key());
        values << (it.value().typeId() == QMetaType::QString
                       ? QVariant(nonNull(it.value().toString()))
                       : it.value());
    }
    if (insert) {
        columns.prepend(QStringLiteral("BillNo"));
        values.prepend(number);
        conn().exec(QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(m_kind.masterTable, columns.join(u','),
                             QStringList(columns.size(), QStringLiteral("?")).join(u',')),
                    values);
        return;
    }
    if (columns.isEmpty())
        return;
    values << number;
    const int changed =
        conn().execute(QStringLiteral("update %1 set %2 = ? where BillNo = ?")
                           .arg(m_kind.masterTable, columns.join(QStringLiteral(" = ?, "))),
                       values);
    if (changed == 0)
        throw db::DbError(QStringLiteral("单据不存在: %1").arg(number));
}

void StockBill::writeLine(const QString& number, const QStringList& targetColumns) {
    QStringList columns;
    QVariantList values;
    for (const QString& c : targetColumns) {
        const QVariant v =
            c.compare(u"BillNo", Qt::CaseInsensitive) == 0 ? QVariant(number) : m_lines.value(c);
        // Empty values are left to the table's default.
        if (v.isNull() || v.toString().isEmpty())
            continue;
        columns << c;
        values << v;
    }
    conn().exec(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(m_kind.detailTable, columns.join(u','),
                         QStringList(columns.size(), QStringLiteral("?")).join(u',')),
                values);
}

bool StockBill::remove() {
    if (isFinal())
        return false;
    if (!DMSystem().CheckRight(m_kind.moduleCode, QStringLiteral("RDelete"), true))
        return false;
    if (m_billNo.isEmpty() || m_billNo == newBillText()) {
        ShowInfo(QStringLiteral("单据不存在!"));
        return false;
    }
    if (!CanDelete())
        return false;
    if (!ui::askOkCancel(QStringLiteral("提示！"), QStringLiteral("是否确定删除此单据？"), false))
        return false;
    if (storedMaster().value(QStringLiteral("Confirms")).toBool()) {
        ShowInfo(QStringLiteral("单据已经月结,不能删除!"));
        return false;
    }
    m_currentBillNo = m_billNo;
    try {
        db::Transaction tx(conn());
        UnpostMaster();
        for (const QSqlRecord& line : storedLines())
            UnpostLine(line);
        conn().exec(QStringLiteral("delete from %1 where BillNo = ?").arg(m_kind.masterTable),
                    {m_billNo});
        conn().exec(QStringLiteral("delete from %1 where BillNo = ?").arg(m_kind.detailTable),
                    {m_billNo});
        tx.commit();
    } catch (const Refusal& r) {
        ShowInfo(r.message());
        return false;
    } catch (const std::exception&) {
        ShowInfo(QStringLiteral("删除失败！"));
        return false;
    }
    cancel();
    return true;
}

void StockBill::putGoods(const QString& goodsId) {
    if (m_lines.currentRow() < 0)
        m_lines.append();
    m_lines.edit();
    const std::optional<GoodsPrices> goods = GoodsTable(conn()).prices(goodsId);
    setLine("GoodsId", goodsId);
    setLine("GoodsName", goods ? QVariant(goods->name) : QVariant());
    setLine("Unit", goods ? QVariant(goods->unit) : QVariant());
    setLine("Quantity", 1.0);
    setLine("ReMarks", QVariant());
    AfterGoodsChosen();
}

double StockBill::quantityTotal() const {
    double total = 0;
    const int c = m_lines.fieldIndex(QStringLiteral("Quantity"));
    for (int r = 0; r < m_lines.recordCount(); ++r)
        total += m_lines.valueAt(r, c).toDouble();
    return total;
}

double StockBill::amountTotal() const {
    double total = 0;
    const int c = m_lines.fieldIndex(QStringLiteral("Sums"));
    for (int r = 0; r < m_lines.recordCount(); ++r)
        total += m_lines.valueAt(r, c).toDouble();
    return total;
}

bool StockBill::FirstValidations(const QDate& billDate) const {
    return CheckBillDate(billDate);
}

QList<QSqlRecord> StockBill::storedLines() const {
    QList<QSqlRecord> out;
    QSqlQuery q = conn().exec(
        QStringLiteral("select * from %1 where BillNo = ? order by Id").arg(m_kind.detailTable),
        {m_currentBillNo});
    while (q.next())
        out << q.record();
    return out;
}

QSqlRecord StockBill::storedMaster() const {
    QSqlQuery q = conn().exec(
        QStringLiteral("select * from %1 where BillNo = ?").arg(m_kind.masterTable), {m_billNo});
    return q.next() ? q.record() : QSqlRecord();
}

double StockBill::storedQuantity(const QString& goodsId, const QString& storageNo,
                                 const char* storageColumn) const {
    if (m_state != BillState::Edit)
        return 0;
    return conn()
        .scalar(
            QStringLiteral("select coalesce(sum(Quantity), 0) from %1 where BillNo = ? and "
                           "GoodsId = ? and %2 = ?")
                .arg(m_kind.detailTable,
                     conn().checkedColumn(m_kind.detailTable, QString::fromLatin1(storageColumn))),
            {m_billNo, goodsId, storageNo})
        .toDouble();
}

bool StockBill::checkLines(const QString& zeroLine, bool priceMustBeNonZero,
                           const QList<StockSide>& sides) const {
    const auto totals = quantitiesByGoods();
    const GoodsStockTable stockTable(conn(), QStringLiteral("GoodsStock"));
    QStringList checked;
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        const QString goods = m_lines.valueAt(row, QStringLiteral("GoodsId")).toString();
        if (m_lines.valueAt(row, QStringLiteral("Quantity")).toDouble() == 0 ||
            (priceMustBeNonZero && m_lines.valueAt(row, QStringLiteral("Price")).toDouble() == 0)) {
            stockError(goods + zeroLine);
            return false;
        }
        if (Login().IfExcess || checked.contains(goods, Qt::CaseInsensitive))
            continue;
        checked << goods;
        const double quantity = std::find_if(totals.begin(), totals.end(), [&](const auto& p) {
                                    return p.first.compare(goods, Qt::CaseInsensitive) == 0;
                                })->second;
        for (const StockSide& side : sides) {
            const auto stockRow = stockTable.find(goods, side.storageNo);
            const double stockQty = stockRow ? stockRow->quantity : 0;
            const double after =
                stockQty + side.direction * (quantity - storedQuantity(goods, side.storageNo,
                                                                       side.storageColumn));
            const bool noRow = !stockRow && m_state == BillState::Add;
            if (noRow && (side.noStockRowRefuses || R(after, 4) < 0)) {
                stockError(goods + QStringLiteral(" 没有库存数量!"));
                return false;
            }
            if (R(after, 4) < 0) {
                stockError(shortText(goods, stockQty, -after));
                return false;
            }
        }
    }
    return true;
}

bool StockBill::checkRemoval(const char* storageColumn, int direction) const {
    if (Login().IfExcess)
        return true;
    const QString column =
        conn().checkedColumn(m_kind.detailTable, QString::fromLatin1(storageColumn));
    QSqlQuery q = conn().exec(QStringLiteral("select GoodsId, %2, sum(Quantity) from %1 where "
                                             "BillNo = ? group by GoodsId, %2 order by min(Id)")
                                  .arg(m_kind.detailTable, column),
                              {m_billNo});
    const GoodsStockTable stockTable(conn(), QStringLiteral("GoodsStock"));
    while (q.next()) {
        const QString goods = q.value(0).toString();
        const double taken = direction * q.value(2).toDouble();
        const auto stockRow = stockTable.find(goods, q.value(1).toString());
        const double stockQty = stockRow ? stockRow->quantity : 0;
        if (!stockRow && R(taken, 4) > 0) {
            stockError(goods + QStringLiteral(" 没有库存数量,不能删除!!"));
            return false;
        }
        if (R(stockQty - taken, 4) < 0) {
            stockError(goods + QStringLiteral(" 库存数量不足,不能删除!\n库存为:") +
                       text::shortest(R(stockQty, 4)) + QStringLiteral(",少了") +
                       text::shortest(R(taken - stockQty, 4)));
            return false;
        }
    }
    return true;
}

QString StockBill::storageName(const QString& code) const {
    return conn()
        .scalar(QStringLiteral("select Name from Storage where Id = ?"), {code})
        .toString();
}

void StockBill::computePlainLine(bool emptyPriceIsZero) {
    if (m_lines.currentRow() < 0)
        return;
    m_lines.edit();
    if (m_lines.value(QStringLiteral("Quantity")).isNull())
        setLine("Quantity", 0.0);
    if (emptyPriceIsZero && m_lines.value(QStringLiteral("Price")).isNull())
        setLine("Price", 0.0);
    if (!m_lines.value(QStringLiteral("Price")).isNull())
        setLine("Sums", R(lineNumber("Quantity") * lineNumber("Price"), Login().SumDeci));
}

void StockBill::recomputeLine() {
    computeLine(m_lines);
}

QList<QPair<QString, double>> StockBill::quantitiesByGoods() const {
    QList<QPair<QString, double>> out;
    const int g = m_lines.fieldIndex(QStringLiteral("GoodsId"));
    const int q = m_lines.fieldIndex(QStringLiteral("Quantity"));
    for (int r = 0; r < m_lines.recordCount(); ++r) {
        const QString goods = m_lines.valueAt(r, g).toString();
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) {
            return p.first.compare(goods, Qt::CaseInsensitive) == 0;
        });
        if (it == out.end())
            out.append({goods, m_lines.valueAt(r, q).toDouble()});
        else
            it->second += m_lines.valueAt(r, q).toDouble();
    }
    return out;
}

}  // namespace stock
