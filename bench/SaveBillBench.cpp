// Saving purchase and sales bills of 1, 20 and 200 lines into account sets with 10 thousand and
// 1 million ledger rows, each save alternated with a baseline that writes the same rows with plain
// statements in one transaction. The sets are made once (bench::keptSet) and copied to a scratch
// folder per run.
#include "BestOf.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "gen/AccountSetGenerator.h"
#include "platform/data/HeapMemory.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Journal.h"
#include "platform/db/JournalWrites.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "stock/PurchaseBill.h"
#include "stock/SalesBill.h"
#include "support/ShareMount.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The answers to the bills' questions (a delete's), given by the benchmarks.
ui::ScriptedMessages& messages() {
    static ui::ScriptedMessages scripted;
    return scripted;
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// The set the data modules work in (-1: none of useSet's).
int current = -1;

// A working copy of a set's two files in the scratch folder, made once.
QString workCopy(const QString& source, const QString& name) {
    const QString work = scratch().path() + u'/' + name;
    if (!QFile::exists(work + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(work);
        for (const char* f : {"GoodsManage.mdb", "SysData.mdb"})
            QFile::copy(source + u'/' + QString::fromLatin1(f),
                        work + u'/' + QString::fromLatin1(f));
        // The copy must reach the disk before anything is timed, or the first saves' syncs wait
        // behind it.
        ::sync();
    }
    return work;
}

// Points the data modules at a working copy of the set with that many ledger rows.
void useSet(int ledgerRows) {
    if (current == ledgerRows)
        return;
    const QString work =
        workCopy(bench::keptSet(ledgerRows), QStringLiteral("L%1").arg(ledgerRows));
    QString err;
    if (!DMData().Reopen(work, &err) || !DMSystem().Reopen(work, &err))
        qFatal("cannot open %s: %s", qPrintable(work), qPrintable(err));
    db::filecheck::waitAll();  // measured once the set's whole-file check has passed
    current = ledgerRows;
}

void setLogin() {
    LoginContext& ctx = Login();
    ctx.UseCode = QStringLiteral("Admin");
    ctx.UseName = QStringLiteral("系统管理员");
    ctx.StartDate = QDate(2025, 1, 1);
    ctx.QuantDeci = ctx.PriceDeci = ctx.SumDeci = 2;
    ctx.IfExcess = true;
}

// Each save takes the next business date after 450 bills, so numbers never run out (the bill
// and its plain rows number in the same day).
void nextBusinessDate() {
    static int saved = 0;
    Login().SysDate = QDate(2026, 1, 1).addDays(saved++ / 450);
}

struct Line {
    QString goods;
    double quantity, price;
};

QList<Line> makeLines(int n, int goodsCount, unsigned seed) {
    QList<Line> out;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        out << Line{
            QStringLiteral("G%1").arg(static_cast<int>(seed % goodsCount), 6, 10, QLatin1Char('0')),
            1.0 + seed % 17, 1.0 + (seed % 900) / 10.0};
    }
    return out;
}

int goodsCount() {
    return DMData().Conn().scalar(QStringLiteral("select count(*) from Goods")).toInt();
}

void fill(stock::StockBill& bill, const QList<Line>& lines) {
    data::DataSet& l = bill.lines();
    for (const Line& line : lines) {
        l.append();
        l.setValue(QStringLiteral("GoodsId"), line.goods);
        l.setValue(QStringLiteral("GoodsName"), line.goods);
        l.setValue(QStringLiteral("Quantity"), line.quantity);
        l.setValue(QStringLiteral("Price"), line.price);
        l.setValue(QStringLiteral("Rebate"), 0.0);
        l.setValue(QStringLiteral("TaxRate"), 0.0);
        l.setValue(QStringLiteral("Sums"), R(line.quantity * line.price, 2));
        l.post();
    }
}

// What a correct save of the same bill must do, written through SQLite's C interface: read the
// day's greatest bill and payment numbers, write the master and its lines, the payment bill and
// its line, the cash journal row and the account balance, and per line read the stock row, write
// it back with the moving average, add the ledger row (the first of a stock with what the stock
// was before) and remember the price (the partner's price and the goods item's last price); a
// purchase into a stock that was short values it once more at the end (the stock row written
// again and a 成本调价 row where its value changes). One transaction, statements prepared once,
// UTF-8 texts, no checks and nothing read back for a screen.
class PlainInserts {
public:
    // pay: what the bill pays at once; without it no payment bill, journal row or balance.
    PlainInserts(sqlite3* db, bool purchase, double pay = 10)
        : m_db(db), m_purchase(purchase), m_paid(pay) {
        const std::string master = purchase ? "GoodsIn" : "GoodsOut";
        const std::string detail = purchase ? "DetailGsIn" : "DetailGsO";
        const std::string partner = purchase ? "Supplier" : "Client";
        const std::string money = purchase ? "GoodsPay" : "GoodsGet";
        const std::string moneyLine = purchase ? "DetailPay" : "DetailGet";
        const std::string side = purchase ? "In" : "Out";
        m_partner = purchase ? "S0001" : "C00001";
        m_begin = prepare("begin immediate");
        m_commit = prepare("commit");
        m_maxBill =
            prepare("select max(BillNo) from " + master + " where BillNo >= ? and BillNo < ?");
        m_maxFund = prepare("select max(FundBillNo) from " + money +
                            " where FundBillNo >= ? and FundBillNo < ?");
        m_master = prepare("insert into " + master + " (BillNo, Dates, " + partner +
                           ", Operator, TotalSum, PaySum, AccountNo, FundBillNo) values (?, ?, ?, "
                           "'系统管理员', ?, ?, '现金', ?)");
        m_detail = prepare("insert into " + detail +
                           " (BillNo, GoodsId, StorageNo, Quantity, Price, Sums, CostPrice, "
                           "CostSum, ItemIndex) values (?, ?, 'K01', ?, ?, ?, ?, ?, ?)");
        m_ledger =
            prepare("insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, " + side +
                    "Qty, " + side + "Price, " + side + "CostSum, Brief, ItemIndex, " + side +
                    "Sum, QtyBefore, CostSumBefore, CostPriceBefore) values (?, ?, ?, ?, 'K01', ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?)");
        m_revalued = prepare(
            "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, InQty, InPrice, "
            "InCostSum, Brief, ItemIndex, InSum) values (?, ?, '成本调价', ?, 'K01', 0, 0, ?, ?, "
            "?, "
            "0)");
        m_stockRow = prepare(
            "select Id, Quantity, CostSum, CostPrice from GoodsStock where GoodsId = ? and "
            "StorageNo = 'K01'");
        m_stockInsert = prepare(
            "insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum) values (?, "
            "'K01', 0, 0, 0)");
        m_stock =
            prepare("update GoodsStock set Quantity = ?, CostPrice = ?, CostSum = ? where Id = ?");
        m_revalue = prepare("update GoodsStock set CostPrice = ?, CostSum = ? where Id = ?");
        m_price = prepare("insert into " + partner + "Price (GoodsId, " + partner +
                          ", Price, Rebate) values (?, ?, ?, 0) on conflict (GoodsId, " + partner +
                          ") do update set Price = excluded.Price, Rebate = excluded.Rebate");
        m_lastPrice = prepare(std::string("update Goods set ") +
                              (purchase ? "LastInPrice" : "LastSalePrice") + " = ? where Id = ?");
        m_pay = prepare("insert into " + money + " (FundBillNo, Dates, " + partner +
                        ", PayType, PaySum, AccountNo, Operator, Remarks) values (?, ?, ?, ?, ?, "
                        "'现金', '系统管理员', ?)");
        m_payLine = prepare("insert into " + moneyLine +
                            " (FundBillNo, BillNo, ThisPay, Settle) values (?, ?, ?, 0)");
        m_journal = prepare(
            "insert into FundGetPayDlt (Dates, AccountNo, Brief, FundBillNo, Name, GetSum, PaySum, "
            "Optype) values (?, '现金', ?, ?, ?, ?, ?, ?)");
        m_balance = prepare("update AccountSet set BalanceSum = BalanceSum + ? where Id = '现金'");
        m_fundOf = prepare("select FundBillNo from " + master + " where BillNo = ?");
        m_movedBy = prepare("select GoodsId, " + side + "Qty, " + side +
                            "CostSum from GsInOutDlt where BillNo = ? and StorageNo = 'K01'");
        m_unmove = prepare(
            "update GoodsStock set Quantity = R(Quantity - ?1, 4), CostSum = R(CostSum - ?2, 4), "
            "CostPrice = case when R(Quantity - ?1, 4) > 0 then R((CostSum - ?2) / (Quantity - "
            "?1), 2) else CostPrice end where GoodsId = ?3 and StorageNo = 'K01'");
        m_dropLedger = prepare("delete from GsInOutDlt where BillNo = ?");
        m_dropDetail = prepare("delete from " + detail + " where BillNo = ?");
        m_dropMaster = prepare("delete from " + master + " where BillNo = ?");
        m_dropPayLine = prepare("delete from " + moneyLine + " where FundBillNo = ?");
        m_dropPay = prepare("delete from " + money + " where FundBillNo = ?");
        m_dropJournal = prepare("delete from FundGetPayDlt where FundBillNo = ?");
    }
    ~PlainInserts() {
        for (sqlite3_stmt* s : m_all)
            sqlite3_finalize(s);
    }

    // Returns the bill's number. With replacing, the stored bill of that number is taken back
    // first (its stock movements reversed, its rows deleted) and the lines are written under its
    // numbers, in the same transaction: what an edit writes when it is written as a delete with
    // the edited bill on top.
    std::string save(const QList<Line>& lines, const QDate& businessDate,
                     const std::string& replacing = {}) {
        const std::string date = "2026-01-05";
        const std::string day = businessDate.toString(QStringLiteral("yyMMdd")).toStdString();
        exec(m_begin);
        // The bill's own prefixes (BillType's), so that the keys land where the bill's do.
        const std::string no =
            replacing.empty() ? nextNumber(m_maxBill, (m_purchase ? "JH" : "XS") + day) : replacing;
        const std::string fund = !replacing.empty() ? takeBack(replacing)
                                 : m_pay != 0
                                     ? nextNumber(m_maxFund, (m_purchase ? "FK" : "SK") + day)
                                     : std::string();
        const double pay = m_paid;
        const double sign = m_purchase ? 1 : -1;
        double total = 0;
        int index = 0;
        // Each stock the bill moves, as it was before the bill and as the lines leave it.
        struct Moved {
            sqlite3_int64 id = 0;
            double quantity = 0, costSum = 0, costPrice = 0;
            double nowQuantity = 0, nowSum = 0, nowPrice = 0;
            int lastItem = 0;
            // The line that brought a short stock above zero: its unit cost, and what it left.
            bool crossed = false;
            double unit = 0, crossQuantity = 0, crossSum = 0;
        };
        std::map<std::string, Moved> moved;
        for (const Line& l : lines) {
            const std::string goods = l.goods.toStdString();
            const double sums = R(l.quantity * l.price, 2);
            total += sums;
            ++index;
            // The moving average: the stock row before the movement.
            text(m_stockRow, 1, goods);
            sqlite3_int64 stockId = 0;
            double quantity = 0, costSum = 0, costPrice = 0;
            const bool held = sqlite3_step(m_stockRow) == SQLITE_ROW;
            if (held) {
                stockId = sqlite3_column_int64(m_stockRow, 0);
                quantity = sqlite3_column_double(m_stockRow, 1);
                costSum = sqlite3_column_double(m_stockRow, 2);
                costPrice = sqlite3_column_double(m_stockRow, 3);
            }
            sqlite3_reset(m_stockRow);
            if (stockId == 0) {
                text(m_stockInsert, 1, goods);
                exec(m_stockInsert);
                stockId = sqlite3_last_insert_rowid(m_db);
            }
            const auto [at, first] = moved.try_emplace(goods);
            Moved& m = at->second;
            if (first)
                m = Moved{.id = stockId,
                          .quantity = quantity,
                          .costSum = costSum,
                          .costPrice = costPrice};
            const double cost = m_purchase     ? sums
                                : quantity > 0 ? R(l.quantity * costSum / quantity, 2)
                                               : 0.0;
            const double newQuantity = R(quantity + sign * l.quantity, 4);
            const double newSum = R(costSum + sign * cost, 4);
            sqlite3_bind_double(m_stock, 1, newQuantity);
            sqlite3_bind_double(m_stock, 2, newQuantity > 0 ? R(newSum / newQuantity, 2) : 0.0);
            sqlite3_bind_double(m_stock, 3, newSum);
            sqlite3_bind_int64(m_stock, 4, stockId);
            exec(m_stock);
            if (m_purchase && R(m.quantity, 4) < 0 && !m.crossed && R(quantity, 4) <= 0 &&
                R(newQuantity, 4) > 0) {
                m.crossed = true;
                m.unit = cost / l.quantity;
                m.crossQuantity = newQuantity;
                m.crossSum = newSum;
            }
            m.nowQuantity = newQuantity;
            m.nowSum = newSum;
            m.nowPrice = newQuantity > 0 ? R(newSum / newQuantity, 2) : 0.0;
            m.lastItem = index;
            const std::string brief = std::string(m_purchase ? "从【" : "向【") + m_partner +
                                      (m_purchase ? "】进货【" : "】销售【") + goods +
                                      "】仓库:仓库1";
            text(m_ledger, 1, date);
            text(m_ledger, 2, no);
            text(m_ledger, 3, m_purchase ? "进货入仓" : "销售出仓");
            text(m_ledger, 4, goods);
            sqlite3_bind_double(m_ledger, 5, l.quantity);
            sqlite3_bind_double(m_ledger, 6, R(cost / l.quantity, 2));
            sqlite3_bind_double(m_ledger, 7, cost);
            text(m_ledger, 8, brief);
            sqlite3_bind_int(m_ledger, 9, index);
            sqlite3_bind_double(m_ledger, 10, sums);
            // The bill's first row of a stock keeps what the stock was before it.
            for (int c = 11; c <= 13; ++c)
                sqlite3_bind_null(m_ledger, c);
            if (first && held) {
                sqlite3_bind_double(m_ledger, 11, quantity);
                sqlite3_bind_double(m_ledger, 12, costSum);
                sqlite3_bind_double(m_ledger, 13, costPrice);
            }
            exec(m_ledger);
            text(m_detail, 1, no);
            text(m_detail, 2, goods);
            sqlite3_bind_double(m_detail, 3, l.quantity);
            sqlite3_bind_double(m_detail, 4, l.price);
            sqlite3_bind_double(m_detail, 5, sums);
            sqlite3_bind_double(m_detail, 6, R(cost / l.quantity, 2));
            sqlite3_bind_double(m_detail, 7, cost);
            sqlite3_bind_int(m_detail, 8, index);
            exec(m_detail);
            text(m_price, 1, goods);
            text(m_price, 2, m_partner);
            sqlite3_bind_double(m_price, 3, l.price);
            exec(m_price);
            sqlite3_bind_double(m_lastPrice, 1, l.price);
            text(m_lastPrice, 2, goods);
            exec(m_lastPrice);
        }
        if (m_purchase)
            for (const auto& [goods, m] : moved)
                revalueShort(m, goods, no, date);
        text(m_master, 1, no);
        text(m_master, 2, date);
        text(m_master, 3, m_partner);
        sqlite3_bind_double(m_master, 4, R(total, 2));
        sqlite3_bind_double(m_master, 5, pay);
        if (fund.empty())
            sqlite3_bind_null(m_master, 6);
        else
            text(m_master, 6, fund);
        exec(m_master);
        if (pay != 0)
            writePayment(no, fund, date);
        exec(m_commit);
        return no;
    }

private:
    // The payment bill of the bill, its line, the cash journal row and the account's balance.
    void writePayment(const std::string& no, const std::string& fund, const std::string& date) {
        const double pay = m_paid;
        text(m_pay, 1, fund);
        text(m_pay, 2, date);
        text(m_pay, 3, m_partner);
        text(m_pay, 4, m_purchase ? "应付款" : "应收款");
        sqlite3_bind_double(m_pay, 5, pay);
        text(m_pay, 6, std::string(m_purchase ? "进货单" : "销售单") + no);
        exec(m_pay);
        text(m_payLine, 1, fund);
        text(m_payLine, 2, no);
        sqlite3_bind_double(m_payLine, 3, pay);
        exec(m_payLine);
        text(m_journal, 1, date);
        text(m_journal, 2,
             std::string(m_purchase ? "进货付款给【" : "销售收款从【") + m_partner +
                 "】单号:" + fund);
        text(m_journal, 3, fund);
        text(m_journal, 4, m_partner);
        sqlite3_bind_double(m_journal, 5, m_purchase ? 0 : pay);
        sqlite3_bind_double(m_journal, 6, m_purchase ? pay : 0);
        text(m_journal, 7, m_purchase ? "进货付款" : "销售收款");
        exec(m_journal);
        sqlite3_bind_double(m_balance, 1, m_purchase ? -pay : pay);
        exec(m_balance);
    }

    // Reverses the stored bill's stock movements, deletes its rows and gives back its payment
    // number.
    std::string takeBack(const std::string& no) {
        text(m_fundOf, 1, no);
        std::string fund;
        if (sqlite3_step(m_fundOf) == SQLITE_ROW && sqlite3_column_type(m_fundOf, 0) != SQLITE_NULL)
            fund = reinterpret_cast<const char*>(sqlite3_column_text(m_fundOf, 0));
        sqlite3_reset(m_fundOf);
        text(m_movedBy, 1, no);
        while (sqlite3_step(m_movedBy) == SQLITE_ROW) {
            const double sign = m_purchase ? 1 : -1;
            sqlite3_bind_double(m_unmove, 1, sign * sqlite3_column_double(m_movedBy, 1));
            sqlite3_bind_double(m_unmove, 2, sign * sqlite3_column_double(m_movedBy, 2));
            sqlite3_bind_value(m_unmove, 3, sqlite3_column_value(m_movedBy, 0));
            exec(m_unmove);
        }
        sqlite3_reset(m_movedBy);
        for (sqlite3_stmt* byBill : {m_dropLedger, m_dropDetail, m_dropMaster}) {
            text(byBill, 1, no);
            exec(byBill);
        }
        if (fund.empty())
            return fund;
        for (sqlite3_stmt* byFund : {m_dropPayLine, m_dropPay, m_dropJournal}) {
            text(byFund, 1, fund);
            exec(byFund);
        }
        sqlite3_bind_double(m_balance, 1, m_purchase ? m_paid : -m_paid);
        exec(m_balance);
        return fund;
    }
    // A purchase into a stock that was short values it as the bill does: out of the shortage,
    // what the line that crossed zero left is worth its unit cost and the later lines come on
    // top; still short, its quantity at the cost price it had.
    template <class Moved>
    void revalueShort(const Moved& m, const std::string& goods, const std::string& no,
                      const std::string& date) {
        if (R(m.quantity, 4) >= 0 || R(m.nowQuantity, 4) == 0)
            return;
        double value, price;
        if (R(m.nowQuantity, 4) > 0) {
            const double crossValue = R(m.crossQuantity * m.unit, 2);
            value = R(m.nowSum + crossValue - m.crossSum, 4);
            if (value < 0)
                value = R(m.nowQuantity * m.unit, 2);
            price = R(value / m.nowQuantity, 2);
        } else {
            price = m.costPrice > 0 ? m.costPrice : 0.0;
            value = R(m.nowQuantity * price, 2);
        }
        const double change = R(value - m.nowSum, 4);
        if (change == 0 && price == m.nowPrice)
            return;
        sqlite3_bind_double(m_revalue, 1, price);
        sqlite3_bind_double(m_revalue, 2, R(m.nowSum + change, 4));
        sqlite3_bind_int64(m_revalue, 3, m.id);
        exec(m_revalue);
        if (change == 0)
            return;
        text(m_revalued, 1, date);
        text(m_revalued, 2, no);
        text(m_revalued, 3, goods);
        sqlite3_bind_double(m_revalued, 4, change);
        text(m_revalued, 5,
             R(m.nowQuantity, 4) > 0 ? "负库存转正,按本次入库单位成本计价" : "负库存按成本价计价");
        sqlite3_bind_int(m_revalued, 6, m.lastItem);
        exec(m_revalued);
    }
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            qFatal("cannot prepare %s: %s", sql.c_str(), sqlite3_errmsg(m_db));
        m_all.push_back(stmt);
        return stmt;
    }
    static void text(sqlite3_stmt* stmt, int i, const std::string& value) {
        sqlite3_bind_text(stmt, i, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }
    void exec(sqlite3_stmt* stmt) {
        if (const int rc = sqlite3_step(stmt); rc != SQLITE_DONE)
            qFatal("plain statement failed (%d): %s", rc, sqlite3_errmsg(m_db));
        sqlite3_reset(stmt);
    }
    // The day's next number after its greatest, as a bill is numbered.
    std::string nextNumber(sqlite3_stmt* maxOfDay, const std::string& head) {
        std::string upper = head;
        ++upper.back();
        text(maxOfDay, 1, head);
        text(maxOfDay, 2, upper);
        int sequence = 1;
        if (sqlite3_step(maxOfDay) == SQLITE_ROW &&
            sqlite3_column_type(maxOfDay, 0) != SQLITE_NULL) {
            const std::string max = reinterpret_cast<const char*>(sqlite3_column_text(maxOfDay, 0));
            sequence = std::atoi(max.c_str() + max.size() - 3) + 1;
        }
        sqlite3_reset(maxOfDay);
        char number[16];
        std::snprintf(number, sizeof number, "%03d", sequence);
        return head + number;
    }

    sqlite3* m_db;
    bool m_purchase;
    double m_paid;
    std::string m_partner;
    std::vector<sqlite3_stmt*> m_all;
    sqlite3_stmt *m_begin, *m_commit, *m_maxBill, *m_maxFund, *m_master, *m_detail, *m_ledger,
        *m_stockRow, *m_stockInsert, *m_stock, *m_revalue, *m_revalued, *m_price, *m_lastPrice,
        *m_pay, *m_payLine, *m_journal, *m_balance, *m_fundOf, *m_movedBy, *m_unmove, *m_dropLedger,
        *m_dropDetail, *m_dropMaster, *m_dropPayLine, *m_dropPay, *m_dropJournal;
};

using bench::median;

// The ledger rows of a bill, counted outside the timing: both sides must write the same.
double ledgerRows(sqlite3* db, const std::string& billNo) {
    static sqlite3_stmt* count = nullptr;
    static sqlite3* preparedOn = nullptr;
    if (preparedOn != db) {
        sqlite3_finalize(count);
        sqlite3_prepare_v2(db, "select count(*) from GsInOutDlt where BillNo = ?", -1, &count,
                           nullptr);
        preparedOn = db;
    }
    sqlite3_bind_text(count, 1, billNo.data(), int(billNo.size()), SQLITE_TRANSIENT);
    const double n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : 0;
    sqlite3_reset(count);
    return n;
}

// Counts the statements a save starts (a trigger's program, "-- TRIGGER ...", is part of its
// statement). With JXC_BENCH_TRACE=n the statements of each case's n-th save (the first when
// empty) go to stderr with the processor time each took from its start to its end.
struct Stepped {
    int count = 0;
    bool print = false;
    std::map<void*, double> started;
};

int countStatement(unsigned event, void* stepped, void* stmt, void* x) {
    Stepped& s = *static_cast<Stepped*>(stepped);
    if (event == SQLITE_TRACE_PROFILE) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        fprintf(stderr, "  %7.1f us  %s\n", (bench::threadCpuMs() - s.started[stmt]) * 1000.0,
                sql ? sql : "");
        return 0;
    }
    if (std::string_view(static_cast<const char*>(x)).substr(0, 2) != "--") {
        ++s.count;
        if (s.print)
            s.started[stmt] = bench::threadCpuMs();
    }
    return 0;
}

bool traceSave(qsizetype saveIndex) {
    if (!qEnvironmentVariableIsSet("JXC_BENCH_TRACE"))
        return false;
    return saveIndex + 1 == std::max(1, qEnvironmentVariableIntValue("JXC_BENCH_TRACE"));
}

// One bill of state.range(1) lines per iteration, saved through the bill logic, and the same
// rows written as plain inserts, alternated save by save so that both meet the same disk state.
// Reports the median of each and their ratio (bill / plain) for this case.
template <class Bill>
void saveBills(benchmark::State& state, bool purchase, const QString& partner, unsigned seed) {
    useSet(static_cast<int>(state.range(0)));
    setLogin();
    const QList<Line> lines = makeLines(static_cast<int>(state.range(1)), goodsCount(), seed);
    sqlite3* handle =
        *static_cast<sqlite3* const*>(DMData().Conn().database().driver()->handle().constData());
    PlainInserts plain(handle, purchase);
    QList<double> plainMs, billMs;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    QList<double> plainCpu, billCpu, statements, plainStatements, plainPages, billPages;
    QList<double> plainLedger, billLedger;
    // Pages the save wrote to the file or its journal (mostly at the commit).
    auto pagesWritten = [handle] {
        int written = 0, highwater = 0;
        sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_WRITE, &written, &highwater, 1);
        return double(written);
    };
    // One bill object for the case, as a bill window keeps one: each save starts with 新增.
    Bill bill;
    for (auto _ : state) {
        nextBusinessDate();
        bill.newBill();
        bill.header.date = QDate(2026, 1, 5);
        bill.header.partnerCode = partner;
        bill.header.partnerName = partner;
        bill.header.storageCode = QStringLiteral("K01");
        bill.header.storageName = QStringLiteral("仓库1");
        bill.header.pay = 10;
        bill.header.account = QStringLiteral("现金");
        fill(bill, lines);
        // Which of the two goes first alternates too.
        const bool plainFirst = billMs.size() % 2 == 0;
        Clock::duration plainTime{}, billTime{};
        std::string plainNo;
        for (int turn = 0; turn < 2; ++turn) {
            // Both sides count their statements, so that both pay the same per statement.
            const bool plainTurn = (turn == 0) == plainFirst;
            Stepped stepped{
                0, traceSave(plainTurn ? plainStatements.size() : statements.size()), {}};
            if (stepped.print)
                fprintf(stderr, "%s save:\n", plainTurn ? "plain" : "bill");
            sqlite3_trace_v2(handle, SQLITE_TRACE_STMT | (stepped.print ? SQLITE_TRACE_PROFILE : 0),
                             countStatement, &stepped);
            pagesWritten();
            const auto t0 = Clock::now();
            const double c0 = bench::threadCpuMs();
            if (plainTurn) {
                plainNo = plain.save(lines, Login().SysDate);
                plainTime = Clock::now() - t0;
                plainCpu << bench::threadCpuMs() - c0;
                plainPages << pagesWritten();
                plainStatements << stepped.count;
            } else {
                if (const bill::Outcome saved = bill.save(); !saved)
                    state.SkipWithError(saved.message.toStdString().c_str());
                billTime = Clock::now() - t0;
                billCpu << bench::threadCpuMs() - c0;
                billPages << pagesWritten();
                statements << stepped.count;
            }
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        }
        plainMs << ms(plainTime);
        billMs << ms(billTime);
        plainLedger << ledgerRows(handle, plainNo);
        billLedger << ledgerRows(handle, bill.billNo().toStdString());
        state.SetIterationTime(std::chrono::duration<double>(billTime).count());
    }
    state.counters["plain_ms"] = median(plainMs);
    state.counters["bill_ms"] = median(billMs);
    state.counters["ratio"] = median(plainMs) > 0 ? median(billMs) / median(plainMs) : 0;
    state.counters["plain_cpu"] = median(plainCpu);
    state.counters["bill_cpu"] = median(billCpu);
    state.counters["cpu_ratio"] = median(plainCpu) > 0 ? median(billCpu) / median(plainCpu) : 0;
    state.counters["statements"] = median(statements);
    state.counters["plain_statements"] = median(plainStatements);
    state.counters["plain_pages"] = median(plainPages);
    state.counters["bill_pages"] = median(billPages);
    state.counters["plain_ledger"] = median(plainLedger);
    state.counters["bill_ledger"] = median(billLedger);
}

void BM_SavePurchase(benchmark::State& state) {
    saveBills<stock::PurchaseBill>(state, true, QStringLiteral("S0001"), 7);
}

void BM_SaveSales(benchmark::State& state) {
    saveBills<stock::SalesBill>(state, false, QStringLiteral("C00001"), 11);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int rows : {10000, 1000000})
        for (int lines : {1, 20, 200})
            b->Args({rows, lines});
    b->ArgNames({"ledger", "lines"})->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_SavePurchase)->Apply(sizes);
BENCHMARK(BM_SaveSales)->Apply(sizes);

// A new purchase of the lines on the next business date, as 新增 starts one.
void startPurchase(stock::PurchaseBill& bill, const QList<Line>& lines) {
    nextBusinessDate();
    bill.newBill();
    bill.header.date = QDate(2026, 1, 5);
    bill.header.partnerCode = bill.header.partnerName = QStringLiteral("S0001");
    bill.header.storageCode = QStringLiteral("K01");
    bill.header.storageName = QStringLiteral("仓库1");
    fill(bill, lines);
}

// An edit of one line of a saved purchase of state.range(1) lines, paid nothing at once (the
// delete of a paid one is refused until its payment is deleted), its quantity one more or one
// less, the line moving down the bill edit by edit), against the same bill written plainly over
// its stored rows (PlainInserts replacing it: the stored movements reversed, the rows deleted and
// written again in one transaction) and against deleting the bill and saving the edited one
// afresh (a new number). The three in turn, the first rotating; each is timed from its save (the
// edit's beginEdit and the line's change, the delete's question and the new bill's lines are
// not timed). Reports the medians of each, wall and processor, the ratios edit / plain and
// edit / (delete + save), and the rows each changed (SQLite's count, triggers' rows included).
void BM_EditPurchase(benchmark::State& state) {
    useSet(static_cast<int>(state.range(0)));
    setLogin();
    QList<Line> lines = makeLines(static_cast<int>(state.range(1)), goodsCount(), 13);
    sqlite3* handle =
        *static_cast<sqlite3* const*>(DMData().Conn().database().driver()->handle().constData());
    PlainInserts plain(handle, true, 0);
    stock::PurchaseBill edited, fresh;
    for (stock::PurchaseBill* bill : {&edited, &fresh}) {
        startPurchase(*bill, lines);
        if (const bill::Outcome saved = bill->save(); !saved)
            return state.SkipWithError(saved.message.toStdString().c_str());
    }
    nextBusinessDate();
    std::string plainNo = plain.save(lines, Login().SysDate);
    QList<double> wall[3], cpu[3], changes[3];  // the edit, plain, delete + save
    const char* names[3] = {"edit", "plain", "del_save"};
    int edits = 0;
    for (auto _ : state) {
        const int at = edits % int(lines.size());
        lines[at].quantity += edits % 2 == 0 ? 1 : -1;
        ++edits;
        for (int turn = 0; turn < 3; ++turn) {
            const int way = (turn + edits) % 3;
            double ms = 0, processor = 0;
            const auto changed0 = sqlite3_total_changes64(handle);
            const auto timed = [&](const std::function<bool()>& step) {
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = bench::threadCpuMs();
                const bool done = step();
                processor += bench::threadCpuMs() - c0;
                ms +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
                return done;
            };
            bill::Outcome outcome;
            const auto ran = [&](bill::Outcome o) {
                outcome = o;
                return bool(o);
            };
            bool done = true;
            if (way == 0) {
                edited.showBill(edited.billNo());
                edited.beginEdit();
                data::DataSet& l = edited.lines();
                l.moveTo(at);
                l.setValue(QStringLiteral("Quantity"), lines[at].quantity);
                l.setValue(QStringLiteral("Sums"), R(lines[at].quantity * lines[at].price, 2));
                l.post();
                const bool trace = edits == 1 && qEnvironmentVariableIsSet("JXC_BENCH_TRACE");
                if (trace)
                    bench::profileStatements(handle);
                done = timed([&] { return ran(edited.save()); });
                if (trace) {
                    bench::printProfile(handle);
                }
            } else if (way == 1) {
                timed([&] {
                    plainNo = plain.save(lines, Login().SysDate, plainNo);
                    return true;
                });
            } else {
                fresh.showBill(fresh.billNo());
                messages().answer(ui::okText());
                done = timed([&] { return ran(fresh.remove()); });
                startPurchase(fresh, lines);
                done = done && timed([&] { return ran(fresh.save()); });
            }
            if (!done)
                return state.SkipWithError(
                    (std::string(names[way]) + ": " + outcome.message.toStdString() + " " +
                     outcome.cause.toStdString() + " " + messages().lastText().toStdString())
                        .c_str());
            wall[way] << ms;
            cpu[way] << processor;
            changes[way] << double(sqlite3_total_changes64(handle) - changed0);
        }
        state.SetIterationTime(wall[0].last() / 1000.0);
    }
    for (int way = 0; way < 3; ++way) {
        state.counters[std::string(names[way]) + "_ms"] = median(wall[way]);
        state.counters[std::string(names[way]) + "_cpu"] = median(cpu[way]);
        state.counters[std::string(names[way]) + "_rows"] = median(changes[way]);
    }
    state.counters["ratio"] = median(wall[0]) / median(wall[1]);
    state.counters["cpu_ratio"] = median(cpu[0]) / median(cpu[1]);
    state.counters["vs_del_save"] = median(wall[0]) / median(wall[2]);
    state.counters["cpu_vs_del_save"] = median(cpu[0]) / median(cpu[2]);
}

BENCHMARK(BM_EditPurchase)
    ->Args({1000000, 200})
    ->ArgNames({"ledger", "lines"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Saves count purchase bills of the lines, one bill object for all, as a window's 新增 does.
void savePurchases(benchmark::State& state, const QList<Line>& lines, int count) {
    stock::PurchaseBill bill;
    for (int i = 0; i < count; ++i) {
        startPurchase(bill, lines);
        if (const bill::Outcome saved = bill.save(); !saved)
            state.SkipWithError(saved.message.toStdString().c_str());
    }
}

// A save's cost with the rollback journal (every set's) against the write-ahead log (a set used on
// one PC alone): two copies of the set with 10 thousand ledger rows, one per journal, take turns
// per iteration, each saving a block of purchase bills of state.range(0) lines and then closing
// (the log's checkpoint is part of its cost). Reports the median per save of each, wall and
// processor, and their ratios (rollback / WAL).
void BM_SaveByJournal(benchmark::State& state) {
    const QString walFolder = QStringLiteral("/J-wal");
    db::setJournalRule([walFolder](const QString& file) {
        return file.contains(walFolder + u'/') ? db::Journal::Wal : db::Journal::Rollback;
    });
    current = -1;
    const QString source = bench::keptSet(10000);
    const QString folders[2] = {workCopy(source, QStringLiteral("J-rollback")),
                                workCopy(source, walFolder.mid(1))};
    setLogin();
    constexpr int kBlock = 30;  // about the pages after which the log is folded in anyway
    QList<double> wall[2], cpu[2];
    QString mode[2];
    for (auto _ : state) {
        const bool walFirst = wall[0].size() % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            const int j = (turn == 0) == walFirst ? 1 : 0;
            QString err;
            if (!DMData().Reopen(folders[j], &err) || !DMSystem().Reopen(folders[j], &err))
                qFatal("cannot open %s: %s", qPrintable(folders[j]), qPrintable(err));
            db::filecheck::waitAll();  // as a set long open: its whole-file check has passed
            mode[j] = DMData().Conn().scalar(QStringLiteral("pragma journal_mode")).toString();
            const QList<Line> lines = makeLines(static_cast<int>(state.range(0)), goodsCount(), 7);
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = bench::threadCpuMs();
            savePurchases(state, lines, kBlock);
            DMData().Close();
            DMSystem().Close();
            cpu[j] << (bench::threadCpuMs() - c0) / kBlock;
            wall[j] << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 t0)
                               .count() /
                           kBlock;
        }
        state.SetIterationTime(wall[0].last() / 1000.0);
    }
    if (mode[0] != u"delete" || mode[1] != u"wal")
        state.SkipWithError("the copies are not in the journals compared");
    state.counters["rollback_ms"] = median(wall[0]);
    state.counters["wal_ms"] = median(wall[1]);
    state.counters["ratio"] = median(wall[1]) > 0 ? median(wall[0]) / median(wall[1]) : 0;
    state.counters["rollback_cpu"] = median(cpu[0]);
    state.counters["wal_cpu"] = median(cpu[1]);
    state.counters["cpu_ratio"] = median(cpu[1]) > 0 ? median(cpu[0]) / median(cpu[1]) : 0;
    db::setJournalRule({});
}

BENCHMARK(BM_SaveByJournal)
    ->Arg(20)
    ->ArgName("lines")
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A save through a share against the same save by the PC holding the folder: one copy of the set
// with 10 thousand ledger rows, reached by its local path and through a FUSE pass-through of its
// folder that forwards locks and caches nothing (as the shared-folder tests mount it: each read,
// write, sync and lock is a round trip to the folder's file system, as on a network), each with
// the files opened through SQLite's own file system (the journal written as SQLite writes it,
// three writes a page) and through the program's, which gathers them. The four ways take turns
// per iteration, the first of them rotating, each opening the set as the program does, saving a
// block of purchase bills of state.range(0) lines and closing. Reports the median per save of each
// way, wall and processor, the ratios share / local of each file system and the local save's
// gathered / plain. Skipped where FUSE or bindfs is missing.
void BM_SaveThroughShare(benchmark::State& state) {
    db::gatherJournalWrites();
    db::setJournalRule([](const QString& file) -> std::optional<db::Journal> {
        const QString name = QFileInfo(file).fileName();
        if (name == u"GoodsManage.mdb" || name == u"SysData.mdb")
            return db::Journal::Rollback;
        return std::nullopt;
    });
    current = -1;
    const QString local = workCopy(bench::keptSet(10000), QStringLiteral("S-share"));
    ShareMount share(local);
    if (!share.mounted()) {
        state.SkipWithError(share.why().toStdString().c_str());
        db::setJournalRule({});
        return;
    }
    struct Way {
        const char* name;
        QString folder;
        sqlite3_vfs* vfs;
        QList<double> wall, cpu;
    };
    sqlite3_vfs* plain = sqlite3_vfs_find("unix");
    sqlite3_vfs* gathering = sqlite3_vfs_find(db::kGatheringVfs);
    Way ways[] = {{"local_plain", local, plain, {}, {}},
                  {"share_plain", QDir::cleanPath(share.path()), plain, {}, {}},
                  {"local_gathered", local, gathering, {}, {}},
                  {"share_gathered", QDir::cleanPath(share.path()), gathering, {}, {}}};
    constexpr int kWays = std::size(ways);
    setLogin();
    constexpr int kBlock = 10;
    QString mode;
    int iteration = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < kWays; ++turn) {
            Way& way = ways[(iteration + turn) % kWays];
            sqlite3_vfs_register(way.vfs, 1);
            QString err;
            if (!DMData().Reopen(way.folder, &err) || !DMSystem().Reopen(way.folder, &err))
                qFatal("cannot open %s: %s", qPrintable(way.folder), qPrintable(err));
            db::filecheck::waitAll();  // as a set long open: its whole-file check has passed
            mode = DMData().Conn().scalar(QStringLiteral("pragma journal_mode")).toString();
            const QList<Line> lines = makeLines(static_cast<int>(state.range(0)), goodsCount(), 7);
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = bench::threadCpuMs();
            savePurchases(state, lines, kBlock);
            way.cpu << (bench::threadCpuMs() - c0) / kBlock;
            way.wall << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  t0)
                                .count() /
                            kBlock;
            DMData().Close();
            DMSystem().Close();
        }
        ++iteration;
        state.SetIterationTime(ways[3].wall.last() / 1000.0);
    }
    state.SetLabel(mode.toStdString());
    auto ratio = [](const QList<double>& a, const QList<double>& b) {
        return median(b) > 0 ? median(a) / median(b) : 0;
    };
    for (const Way& way : ways) {
        state.counters[std::string(way.name) + "_ms"] = median(way.wall);
        state.counters[std::string(way.name) + "_cpu"] = median(way.cpu);
    }
    state.counters["ratio_plain"] = ratio(ways[1].wall, ways[0].wall);
    state.counters["ratio_gathered"] = ratio(ways[3].wall, ways[2].wall);
    state.counters["local_g_p"] = ratio(ways[2].wall, ways[0].wall);
    state.counters["local_g_p_cpu"] = ratio(ways[2].cpu, ways[0].cpu);
    db::setJournalRule({});
    sqlite3_vfs_register(gathering, 1);
}

BENCHMARK(BM_SaveThroughShare)
    ->Arg(1)
    ->Arg(20)
    ->ArgName("lines")
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    data::keepFreedMemoryAtHand();  // as the program starts
    QCoreApplication app(argc, argv);
    messages();  // a refusal must never wait for a click
    // Sets open as the program opens them: brought to the template beside the program.
    Login().ExeDir = QCoreApplication::applicationDirPath() + u'/';
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
