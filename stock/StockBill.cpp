#include "stock/StockBill.h"

#include "base/BillValues.h"
#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "base/Refusal.h"
#include "platform/db/RowWriter.h"
#include "platform/db/Transaction.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"
#include "stock/StockChecks.h"

#include <QSqlQuery>
#include <algorithm>

namespace stock {

namespace {
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

// The same value of the same kind: an empty text and a null one, or 1 and 1.0, compare equal
// as values but are not the same in a line.
bool sameCell(const QVariant& a, const QVariant& b) {
    return a.typeId() == b.typeId() && a.isNull() == b.isNull() && a == b;
}

// A line's values, kept so that a failed save can put the screen back as it was.
using Snapshot = QList<QList<QVariant>>;

Snapshot snapshot(const data::DataSet& ds) {
    Snapshot s;
    s.reserve(ds.recordCount());
    for (int r = 0; r < ds.recordCount(); ++r) {
        QList<QVariant> row;
        row.reserve(ds.fieldCount());
        for (int c = 0; c < ds.fieldCount(); ++c)
            row << ds.valueAt(r, c);
        s << std::move(row);
    }
    return s;
}

void restore(data::DataSet& ds, const Snapshot& s) {
    ds.disableControls();
    for (int r = 0; r < s.size() && r < ds.recordCount(); ++r) {
        ds.moveTo(r);
        for (int c = 0; c < ds.fieldCount(); ++c)
            if (!sameCell(ds.valueAt(r, c), s[r][c]))
                ds.setValue(c, s[r][c]);
        ds.post();
    }
    ds.enableControls();
}
}  // namespace

StockBill::StockBill(const BillKind& kind)
    : bill::BillBase(kind.moduleCode, kind.masterTable, QStringLiteral("BillNo")),
      // The saved values of a line, so that an edit keeps the cost the line was saved with.
      GoodsLines(kind, {data::Field(QStringLiteral("SavedGoodsId")),
                        data::Field(QStringLiteral("SavedQuantity"), {}, QMetaType::Double),
                        data::Field(QStringLiteral("SavedPrice"), {}, QMetaType::Double),
                        data::Field(QStringLiteral("SavedRebate"), {}, QMetaType::Double)}) {
    m_poster.setConnection(&DMData().Conn());
    m_poster.setTableName(QStringLiteral("GoodsStock"));
}

StockBill::~StockBill() = default;

void StockBill::loadLines(const QString& billNo) {
    if (m_loadLinesSql.isEmpty()) {
        const int rebateField = lines().fieldIndex(QStringLiteral("Rebate"));
        const bool rebate =
            rebateField >= 0 && lines().field(rebateField).type == QMetaType::Double;
        m_loadLinesSql = QStringLiteral(
                             "select a.*, b.Name as GoodsName, b.Unit, a.GoodsId as "
                             "SavedGoodsId, a.Quantity as SavedQuantity, a.Price as SavedPrice, "
                             "%2 as SavedRebate from %1 a "
                             "left join Goods b on a.GoodsId = b.Id where a.BillNo = ? "
                             "order by a.Id")
                             .arg(kind().detailTable,
                                  rebate ? QStringLiteral("a.Rebate") : QStringLiteral("null"));
    }
    lines().load(conn(), m_loadLinesSql, {billNo});
    showLineFigures();
}

void StockBill::reloadLines() {
    if (m_currentBillNo.isEmpty()) {
        lines().clearRows();
        lines().open();
    } else {
        loadLines(m_currentBillNo);
    }
}

void StockBill::clearBill() {
    m_currentBillNo.clear();
    lines().clearRows();
    lines().open();
    clearHeader();
}

void StockBill::show(const db::Record& master, bool linesLoaded) {
    setState(bill::State::Browse);
    setShown(master);
    m_currentBillNo = billNo();
    if (!linesLoaded)
        loadLines(m_currentBillNo);
    clearHeader();
    showHeader(master);
}

Outcome StockBill::showBill(const QString& number) {
    const db::Record master = storedMaster(number);
    if (master.isEmpty())
        return Outcome::refused(bill::noBillText());
    show(master);
    return Outcome::done();
}

Outcome StockBill::checkEntries() {
    if (Outcome o = checkEntered(headerNumbers()); !o)
        return o;
    // Judged from the returns stored now: another PC may have saved one since the bill showed.
    if (state() == bill::State::Edit)
        return laterThanReturnRefusal(conn(), kind().masterTable, billNo(), billDate());
    return Outcome::done();
}

void StockBill::keepScreen() {
    m_screenLines = snapshot(lines());
    m_screenBillNo = m_currentBillNo;
    m_screenRow = lines().currentRow();
}

void StockBill::restoreScreen() {
    m_savedNames.clear();
    restore(lines(), m_screenLines);
    // A refusal judged after the writes leaves the cursor on the line it was on.
    if (m_screenRow >= 0 && m_screenRow < lines().recordCount())
        lines().moveTo(m_screenRow);
    m_currentBillNo = m_screenBillNo;
}

void StockBill::beginWrites(const QString& number, bool adding) {
    roundLineValues();
    m_adding = adding;
    m_currentBillNo = number;
    m_savedMaster = db::Record();
    m_storedMaster = db::Record();
    m_linesAsWritten = true;
    m_savedNames.clear();
    m_master.clear();
    m_poster.beginPosting(adding ? TQMExportStock::Posting::Add : TQMExportStock::Posting::Edit);
}

void StockBill::reverseStored(const db::Record& master) {
    // The columns the edit does not write keep what is stored.
    m_storedMaster = master;
    unpostStoredLines();
    m_poster.storedTakenBack();
}

void StockBill::writeLines(const QString& number) {
    prepareLineWriter();
    // A new number was found free in this transaction, and a bill's lines are only ever written
    // and deleted together with its master row: only an edit has stored lines to clear.
    if (!m_adding)
        conn().execute(m_lineDeleteSql, {number});
    for (int row = 0; row < lines().recordCount(); ++row) {
        lines().moveTo(row);
        lines().edit();
        setLine("BillNo", number);
        setPosterLine(row + 1);
        postLine(row + 1);
        writeLine(number);
        lines().post();
    }
    linesPosted(m_master);
}

void StockBill::endWrites(const QString& number) {
    // The master row comes last: some of its totals only the postings know.
    const QVariantList stamp = bill::stampValues(saveStamp());
    for (qsizetype i = 0; i < stamp.size(); ++i)
        m_master[bill::stampColumns()[i]] = stamp[i];
    writeMasterRow(m_master, number, m_adding);
    stampWritten();
    m_poster.endPosting();
    refuseShortage(m_poster.lowest(), false, m_presentShort);
    // A user without 查看成本价 learns which bills were re-costed, never by how much: the amounts
    // would tell him the cost price.
    m_savedNote = m_poster.costChangeNote(number, UserSeesCosts());
    // The re-valuation rewrote lines of this bill (a back-dated one's costs, a count's book):
    // they are read back.
    if (m_poster.rewroteBill(number))
        m_linesAsWritten = false;
    // What the window shows of the saved bill is what the save wrote, as a read would give it
    // back (the lines took theirs as they were written); where that is not known here it is read
    // back inside the transaction. It is shown once the commit is done; a failed commit restores
    // the lines kept before the save.
    m_savedMaster = m_linesAsWritten ? writtenMaster() : db::Record();
    if (m_savedMaster.isEmpty())
        m_savedMaster = storedMaster(number);
    if (m_savedMaster.isEmpty())
        return;
    if (!m_linesAsWritten)
        loadLines(number);
    else
        showLineFigures();
    // The names the header looked up with these codes; one it lacks is read here.
    QList<HeaderName> names = headerNames();
    for (HeaderName& n : names)
        if (n.name.isEmpty())
            n.name = nameOf(n.table, n.code);
    m_savedNames = names;
}

void StockBill::showSaved(const QString&) {
    if (m_savedMaster.isEmpty())
        return;
    lines().first();
    show(m_savedMaster, true);
    m_savedNames.clear();
}

void StockBill::roundLineValues() {
    // What is posted is what the line table keeps: four decimals.
    lines().disableControls();
    for (int r = 0; r < lines().recordCount(); ++r)
        for (int c = 0; c < lines().fieldCount(); ++c) {
            if (lines().field(c).type != QMetaType::Double)
                continue;
            const QVariant v = lines().valueAt(r, c);
            if (v.isNull() || sameAt(v.toDouble(), R(v.toDouble(), 4), 12))
                continue;
            lines().moveTo(r);
            lines().setValue(c, R(v.toDouble(), 4));
            lines().post();
        }
    lines().enableControls();
}

void StockBill::setPosterLine(int itemIndex) {
    m_postingItem = itemIndex;
    m_poster.setLedgerLine(billDate(), m_currentBillNo, itemIndex);
}

void StockBill::postLineLedger(const LineLedger& l) {
    const double quantity = lineNumber("Quantity");
    m_poster.InOutDetail({.op = l.op,
                          .opType = kind().ledgerText,
                          .date = billDate(),
                          .billNo = m_currentBillNo,
                          .goodsId = lineText("GoodsId"),
                          .storageNo = l.storageNo,
                          .quantity = quantity,
                          .price = quantity != 0 ? R(l.costSum / quantity, Login().PriceDeci) : 0.0,
                          .costSum = l.costSum,
                          .brief = l.brief,
                          .itemIndex = m_postingItem,
                          .sum = l.sum});
}

double StockBill::moveLineAtCost(Op op, const QString& storageNo) {
    const QString goods = lineText("GoodsId");
    const double quantity = lineNumber("Quantity");
    const double costSum = m_poster.MoveAtAverageCost(
        {.op = op, .goodsId = goods, .storageNo = storageNo, .quantity = quantity});
    setLine("CostPrice", R(costSum / quantity, Login().PriceDeci));
    setLine("CostSum", costSum);
    return costSum;
}

bool StockBill::lineAsSaved() const {
    if (state() != bill::State::Edit || lines().value(QStringLiteral("SavedQuantity")).isNull() ||
        lineText("SavedGoodsId").compare(lineText("GoodsId"), Qt::CaseInsensitive) != 0 ||
        !sameAt(lineNumber("SavedPrice"), lineNumber("Price"), 4))
        return false;
    return lines().fieldIndex(QStringLiteral("Rebate")) < 0 ||
           sameAt(lineNumber("SavedRebate"), lineNumber("Rebate"), 4);
}

void StockBill::writeMasterRow(const MasterValues& master, const QString& number, bool insert) {
    // The same keys at every save keep one writer and its statements.
    bool sameKeys = m_masterWriter && master.size() == m_masterKeys.size();
    for (qsizetype i = 0; sameKeys && i < master.size(); ++i)
        sameKeys = master.column(i) == m_masterKeys[i];
    if (!sameKeys) {
        m_masterKeys.clear();
        for (qsizetype i = 0; i < master.size(); ++i)
            m_masterKeys << master.column(i);
        m_masterWriter.reset();
        rowWriter(m_masterWriter, kind().masterTable,
                  QStringList{QStringLiteral("BillNo")} + m_masterKeys,
                  {.key = QStringLiteral("BillNo")});
    }
    QVariantList values;
    values.reserve(master.size() + 1);
    values << number;
    for (qsizetype i = 0; i < master.size(); ++i) {
        const QVariant& v = master.value(i);
        values << (v.typeId() == QMetaType::QString  ? QVariant(bill::nonNull(v.toString()))
                   : v.typeId() == QMetaType::Double ? bill::currency(v.toDouble())
                                                     : v);
    }
    m_masterWritten.clear();
    if (insert) {
        m_masterWriter->insert(values);
    } else if (master.size() > 0) {
        if (m_masterWriter->update(values) == 0)
            throw db::DbError(QStringLiteral("单据不存在: %1").arg(number));
    } else {
        // Nothing of the master written: it stays as stored.
        values.resize(1);
    }
    m_masterWritten = std::move(values);
}

db::Record StockBill::writtenMaster() const {
    return m_masterWriter->row(m_masterWritten, m_adding ? db::Record() : m_storedMaster);
}

void StockBill::prepareLineWriter() {
    if (m_lineWriter)
        return;
    // Every column of the line table the lines hold but the Id; an empty value takes the
    // column's default, as if it had been left out.
    QStringList targets;
    for (const db::Connection::ColumnInfo& c : conn().columnInfo(kind().detailTable))
        if (c.name.compare(u"Id", Qt::CaseInsensitive) != 0 && lines().fieldIndex(c.name) >= 0)
            targets << c.name;
    rowWriter(m_lineWriter, kind().detailTable, targets, {.emptyTakesDefault = true});
    m_lineFields.clear();
    for (const QString& c : targets)
        m_lineFields << (c.compare(u"BillNo", Qt::CaseInsensitive) == 0 ? -1
                                                                        : lines().fieldIndex(c));
    m_lineDeleteSql = QStringLiteral("delete from %1 where BillNo = ?").arg(kind().detailTable);
    // The values a read of the lines adds: the saved goods item, quantity, price and rebate.
    const int rebateField = lines().fieldIndex(QStringLiteral("Rebate"));
    const bool rebate = rebateField >= 0 && lines().field(rebateField).type == QMetaType::Double;
    const auto target = [this](const char* name) {
        return m_lineWriter->indexOf(QString::fromLatin1(name));
    };
    m_savedLine = {qMakePair(lineField("SavedGoodsId"), target("GoodsId")),
                   qMakePair(lineField("SavedQuantity"), target("Quantity")),
                   qMakePair(lineField("SavedPrice"), target("Price")),
                   qMakePair(lineField("SavedRebate"), rebate ? target("Rebate") : -1)};
}

void StockBill::writeLine(const QString& number) {
    // The line's cells are read once: for the insert, and to tell which the table changed.
    QVariantList cells, values;
    cells.reserve(m_lineFields.size());
    values.reserve(m_lineFields.size());
    for (const int field : std::as_const(m_lineFields)) {
        const QVariant& v = cells.emplace_back(field < 0 ? QVariant(number) : lines().value(field));
        // Empty values are left to the table's default (a number is never empty: not formatted
        // to find out).
        if (v.isNull() || (!isNumber(v) && v.toString().isEmpty()))
            values << QVariant();
        else
            values << (v.typeId() == QMetaType::Double ? bill::currency(v.toDouble()) : v);
    }
    const qint64 id = m_lineWriter->insert(values);
    showWrittenLine(cells, values, id);
}

void StockBill::showWrittenLine(const QVariantList& cells, const QVariantList& values, qint64 id) {
    if (!m_linesAsWritten)
        return;
    // The line as a read of the lines gives it back: the values as stored (an empty one its
    // column's default), the Id the insert gave, the saved values; the goods item's name and
    // unit as they were put into the line (a line without a name is read back).
    const QVariantList stored = m_lineWriter->written(values);
    if (stored.isEmpty() && !values.isEmpty()) {
        m_linesAsWritten = false;
        return;
    }
    if (lineText("GoodsName").isEmpty() && !lineText("GoodsId").isEmpty()) {
        m_linesAsWritten = false;
        return;
    }
    const auto put = [this](int field, const QVariant& v) {
        if (!sameCell(lines().value(field), v))
            lines().setValue(field, v);
    };
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (m_lineFields[i] >= 0 && !sameCell(cells[i], stored[i]))
            lines().setValue(m_lineFields[i], stored[i]);
    put(lineField("Id"), id);
    for (const auto& [field, target] : std::as_const(m_savedLine))
        if (field >= 0)
            put(field, target >= 0 ? stored[target] : QVariant(QMetaType::fromType<QString>()));
}

void StockBill::deleteWrites(const db::Record&) {
    m_currentBillNo = billNo();
    m_poster.beginPosting(TQMExportStock::Posting::Delete);
    unpostMaster();
    unpostStoredLines();
    // The bill is gone before the stocks are valued again: a sale's returns no longer come back
    // at its cost.
    conn().execute(QStringLiteral("delete from %1 where BillNo = ?").arg(kind().masterTable),
                   {billNo()});
    conn().execute(QStringLiteral("delete from %1 where BillNo = ?").arg(kind().detailTable),
                   {billNo()});
    m_poster.endPosting();
    refuseShortage(m_poster.lowest(), true, m_presentShort);
}

void StockBill::unpostStoredLines() {
    for (const db::Record& line : storedLines()) {
        m_poster.setLedgerLine(billDate(), m_currentBillNo,
                               line.value(QStringLiteral("ItemIndex")).toInt());
        unpostLine(line);
    }
}

QList<db::Record> StockBill::storedLines() const {
    const db::Connection::Rows rows = conn().rows(
        QStringLiteral("select * from %1 where BillNo = ? order by Id").arg(kind().detailTable),
        {m_currentBillNo});
    QList<db::Record> out;
    out.reserve(rows.rows.size());
    for (const QVariantList& row : rows.rows)
        out << db::Record(rows.columns, row);
    return out;
}

double StockBill::storedQuantity(const QString& goodsId, const QString& storageNo,
                                 const char* storageColumn) const {
    if (state() != bill::State::Edit)
        return 0;
    return conn()
        .scalar(
            QStringLiteral("select coalesce(sum(Quantity), 0) from %1 where BillNo = ? and "
                           "GoodsId = ? and %2 = ?")
                .arg(kind().detailTable,
                     conn().checkedColumn(kind().detailTable, QString::fromLatin1(storageColumn))),
            {billNo(), goodsId, storageNo})
        .toDouble();
}

Outcome StockBill::checkLines(const QString& zeroLine, bool priceMustBeNonZero,
                              const QList<StockSide>& sides) const {
    for (int row = 0; row < lines().recordCount(); ++row) {
        const QString goods = lines().valueAt(row, QStringLiteral("GoodsId")).toString();
        if (lines().valueAt(row, QStringLiteral("Quantity")).toDouble() == 0 ||
            (priceMustBeNonZero && lines().valueAt(row, QStringLiteral("Price")).toDouble() == 0)) {
            return Outcome::refusedError(goods + zeroLine);
        }
    }
    m_presentShort.clear();
    if (Login().IfExcess)
        return Outcome::done();
    // The net change per goods item and storage: what the lines on screen move less what the
    // stored lines moved. An edit may move a storage from one side to the other or drop it, so
    // every storage of the stored lines counts too, whichever column kept it.
    struct Change {
        QString goods, storage;
        double net = 0;
        bool onScreen = false;
        bool noStockRowRefuses = false;
    };
    QList<Change> changes;
    auto at = [&changes](const QString& goods, const QString& storage) -> Change& {
        for (Change& c : changes)
            if (c.goods.compare(goods, Qt::CaseInsensitive) == 0 &&
                c.storage.compare(storage, Qt::CaseInsensitive) == 0)
                return c;
        changes.append({goods, storage});
        return changes.last();
    };
    for (const auto& [goods, quantity] : quantitiesByGoods())
        for (const StockSide& side : sides) {
            Change& c = at(goods, side.storageNo);
            c.net += side.direction * quantity;
            c.onScreen = true;
            c.noStockRowRefuses = c.noStockRowRefuses || side.noStockRowRefuses;
        }
    if (state() == bill::State::Edit) {
        QStringList columns;
        for (const StockSide& side : sides) {
            const QString column =
                conn().checkedColumn(kind().detailTable, QString::fromLatin1(side.storageColumn));
            if (columns.contains(column, Qt::CaseInsensitive))
                continue;
            columns << column;
            conn().read(QStringLiteral("select GoodsId, %2, sum(Quantity) from %1 "
                                       "where BillNo = ? group by GoodsId, %2 order by min(Id)")
                            .arg(kind().detailTable, column),
                        {billNo()}, [&](QSqlQuery& q) {
                            while (q.next())
                                at(q.value(0).toString(), q.value(1).toString()).net -=
                                    side.direction * q.value(2).toDouble();
                        });
        }
    }
    const GoodsStockTable stockTable(conn(), QStringLiteral("GoodsStock"));
    for (const Change& c : changes) {
        // A storage only the stored lines name is checked when the edit takes goods out of it.
        if (!c.onScreen && R(c.net, 4) >= 0)
            continue;
        const auto stockRow = stockTable.find(c.goods, c.storage);
        const double stockQty = stockRow ? stockRow->quantity : 0;
        const double after = stockQty + c.net;
        const bool noRow = !stockRow && state() == bill::State::Add;
        if (noRow && (c.noStockRowRefuses || R(after, 4) < 0))
            return Outcome::refusedError(c.goods + QStringLiteral(" 没有库存数量!"));
        // Short now: said so if the re-valuation finds a moment short (a stock-take after the
        // bill's date may have counted the shelf since).
        if (R(after, 4) < 0)
            m_presentShort.insert(stockKey(c.goods, c.storage),
                                  shortText(c.goods, stockQty, -after));
    }
    return Outcome::done();
}

Outcome StockBill::checkRemoval(const char* storageColumn, int direction) const {
    m_presentShort.clear();
    if (Login().IfExcess)
        return Outcome::done();
    const QString column =
        conn().checkedColumn(kind().detailTable, QString::fromLatin1(storageColumn));
    const db::Connection::Rows stored =
        conn().rows(QStringLiteral("select GoodsId, %2, sum(Quantity) from %1 where "
                                   "BillNo = ? group by GoodsId, %2 order by min(Id)")
                        .arg(kind().detailTable, column),
                    {billNo()});
    const GoodsStockTable stockTable(conn(), QStringLiteral("GoodsStock"));
    for (const QVariantList& line : stored.rows) {
        const QString goods = line[0].toString();
        const double taken = direction * line[2].toDouble();
        const auto stockRow = stockTable.find(goods, line[1].toString());
        const double stockQty = stockRow ? stockRow->quantity : 0;
        if (!stockRow && R(taken, 4) > 0)
            return Outcome::refusedError(goods + QStringLiteral(" 没有库存数量,不能删除!!"));
        if (R(stockQty - taken, 4) < 0)
            m_presentShort.insert(stockKey(goods, line[1].toString()),
                                  removalShortText(goods, stockQty, taken - stockQty));
    }
    if (m_presentShort.isEmpty())
        return Outcome::done();
    // Short now; a stock-take after the bill's date may have counted the shelf since: the
    // delete tried and taken back tells, before the question is asked.
    const auto said = m_presentShort;
    try {
        db::Transaction trial(conn());
        const_cast<StockBill*>(this)->deleteWrites(storedMaster(billNo()));
    } catch (const bill::Refusal& r) {
        m_presentShort = said;
        return Outcome::refusedError(r.message());
    } catch (const std::exception&) {
        // Said by the delete itself.
    }
    m_presentShort = said;
    return Outcome::done();
}

QString StockBill::nameOf(const QString& table, const QString& code) const {
    // Just saved: the names the header looked up with these codes.
    for (const HeaderName& n : m_savedNames)
        if (n.table == table && n.code == code)
            return n.name;
    if (code.isEmpty())
        return {};
    return conn()
        .scalar(QStringLiteral("select Name from %1 where Id = ?").arg(conn().checkedTable(table)),
                {code})
        .toString();
}

Outcome StockBill::checkKnown(const QStringList& storageCodes) const {
    for (const QString& code : storageCodes)
        if (!conn().scalar(QStringLiteral("select 1 from Storage where Id = ?"), {code}).isValid())
            return Outcome::refused(QStringLiteral("仓库 %1 不存在,请重新输入!").arg(code));
    for (int row = 0; row < lines().recordCount(); ++row) {
        const QString goods = lines().valueAt(row, QStringLiteral("GoodsId")).toString();
        if (!conn().scalar(QStringLiteral("select 1 from Goods where Id = ?"), {goods}).isValid())
            return Outcome::refused(QStringLiteral("商品 %1 不存在,请重新输入!").arg(goods));
    }
    return Outcome::done();
}

QList<QPair<QString, double>> StockBill::quantitiesByGoods() const {
    QList<QPair<QString, double>> out;
    const int g = lines().fieldIndex(QStringLiteral("GoodsId"));
    const int q = lines().fieldIndex(QStringLiteral("Quantity"));
    for (int r = 0; r < lines().recordCount(); ++r) {
        const QString goods = lines().valueAt(r, g).toString();
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) {
            return p.first.compare(goods, Qt::CaseInsensitive) == 0;
        });
        if (it == out.end())
            out.append({goods, lines().valueAt(r, q).toDouble()});
        else
            it->second += lines().valueAt(r, q).toDouble();
    }
    return out;
}

}  // namespace stock
