/*
 * Builds synthetic account sets for the benchmarks. generateAccountSet copies the two template
 * databases into a set folder and opens the business one. Inside one transaction it inserts master
 * data, then a stream of purchase and sale bills drawn from a seeded mt19937. In-memory stock,
 * price and balance state is kept in step with each row and written out once all bills are in.
 * keptSet names and creates shared sets on first use, workingCopy copies one to a per-build
 * folder, and openTemplateCopy prepares a template copy and reopens the data modules on it.
 */
#include "gen/AccountSetGenerator.h"

#include "base/DataModules.h"

#include "platform/db/Connection.h"
#include "platform/db/FileCheck.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <random>

namespace bench {

namespace {

// Running quantity, cost sum and cost price of one goods item in one storage, kept under the key
// "goodsId|storageNo" and written to GoodsStock at the end.
struct StockState {
    double quantity = 0, costPrice = 0, costSum = 0;
};

// A prepared statement run many times.
class Insert {
public:
    // The SQL is prepared once here; a failed prepare throws with the statement text, so a schema
    // that lacks a column fails before any row is written.
    Insert(const db::Connection& conn, const QString& sql) : m_q(conn.database()) {
        if (!m_q.prepare(sql))
            throw db::DbError(sql);
    }
    // Values are bound by position, so the list must follow the placeholders' order; a failed exec
    // throws with the driver's error text.
    void run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, values[i]);
        if (!m_q.exec())
            throw db::DbError(m_q.lastError().text());
    }

private:
    QSqlQuery m_q;
};

// The number is zero-padded to at least width digits: code("G", 7, 6) gives "G000007", while a
// wider number is kept whole, as code("K", 123, 2) gives "K123".
QString code(const char* prefix, int i, int width) {
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
}

}  // namespace

SetSize sizeFor(int ledgerRows) {
    SetSize s;
    s.ledgerRows = ledgerRows;
    // Goods and clients scale with the row count within bounds. For 10000 rows, 10000/200 = 50 is
    // raised to 200 goods and 10000/2000 = 5 to 50 clients; 2000000 rows gives 5000 goods (capped)
    // and 1000 clients. Every other field keeps its default.
    s.goods = std::clamp(ledgerRows / 200, 200, 5000);
    s.clients = std::clamp(ledgerRows / 2000, 50, 1000);
    return s;
}

QString generateAccountSet(const QString& templateDir, const QString& dir, const QString& setCode,
                           const SetSize& size, unsigned seed) {
    const QString setDir = dir + QStringLiteral("/Data/") + setCode;
    QDir().mkpath(setDir);
    // An existing file is removed first because QFile::copy does not overwrite.
    for (const char* f : {"GoodsManage.mdb", "SysData.mdb"}) {
        const QString to = setDir + u'/' + QString::fromLatin1(f);
        QFile::remove(to);
        if (!QFile::copy(templateDir + u'/' + QString::fromLatin1(f), to))
            throw db::DbError(QStringLiteral("cannot copy the template ") + QString::fromLatin1(f));
        // Gives the owner read and write on the copy, whatever the template's mode.
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    db::Connection conn(setDir + QStringLiteral("/GoodsManage.mdb"));
    QString err;
    if (!conn.open(&err))
        throw db::DbError(err);
    // Turns off SQLite's syncing for the bulk load.
    conn.exec(QStringLiteral("pragma synchronous=OFF"));

    // The same seed and size give the same set, row for row.
    std::mt19937 rng(seed);
    // Uniform in 0..n-1; every count passed in (goods, storages, suppliers, clients) must be at
    // least 1, and with busy stocks storages must be at least 2 and goods more than 3 plus
    // linesPerBill.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    db::Transaction tx(conn);

    Insert goods(conn, QStringLiteral("insert into Goods (Id, Name, Unit, InPrice, SinglePrice, "
                                      "LastInPrice) values (?, ?, ?, ?, ?, ?)"));
    QList<double> basePrice;
    for (int i = 0; i < size.goods; ++i) {
        // pick(20000)/100.0 spans 0.00 to 199.99, so base prices run from 1.00 to 200.99; the
        // selling price p × 1.3 matches what the sales lines charge.
        const double p = 1 + pick(20000) / 100.0;
        basePrice << p;
        goods.run({code("G", i, 6), QStringLiteral("商品%1").arg(i), QStringLiteral("个"), p,
                   R(p * 1.3, 2), p});
    }
    Insert storage(conn, QStringLiteral("insert into Storage (Id, Name) values (?, ?)"));
    for (int i = 0; i < size.storages; ++i)
        storage.run({code("K", i, 2), QStringLiteral("仓库%1").arg(i)});
    Insert supplier(conn, QStringLiteral("insert into Supplier (Id, Name) values (?, ?)"));
    for (int i = 0; i < size.suppliers; ++i)
        supplier.run({code("S", i, 4), QStringLiteral("供应商%1").arg(i)});
    Insert client(conn, QStringLiteral("insert into Client (Id, Name) values (?, ?)"));
    for (int i = 0; i < size.clients; ++i)
        client.run({code("C", i, 5), QStringLiteral("客户%1").arg(i)});
    const QStringList accounts = {QStringLiteral("现金"), QStringLiteral("银行")};
    // Opening balances: each account's BalanceSum and FirstSum start equal, and BalanceSum is
    // overwritten at the end with the balance after all payments.
    QHash<QString, double> balances = {{accounts[0], 50000}, {accounts[1], 1000000}};
    for (const QString& a : accounts) {
        conn.exec(
            QStringLiteral("insert into AccountSet (Id, BalanceSum, FirstSum) values (?, ?, ?)"),
            {a, balances[a], balances[a]});
        conn.exec(QStringLiteral("insert into FirstAccount (Id, BalanceSum) values (?, ?)"),
                  {a, balances[a]});
    }

    Insert inMaster(conn, QStringLiteral("insert into GoodsIn (BillNo, Dates, Supplier, Operator, "
                                         "TotalSum, PaySum, AccountNo, FundBillNo) "
                                         "values (?, ?, ?, '系统管理员', ?, ?, ?, ?)"));
    Insert outMaster(conn, QStringLiteral("insert into GoodsOut (BillNo, Dates, Client, Operator, "
                                          "TotalSum, PaySum, AccountNo, FundBillNo) "
                                          "values (?, ?, ?, '系统管理员', ?, ?, ?, ?)"));
    Insert inLine(conn, QStringLiteral("insert into DetailGsIn (BillNo, GoodsId, StorageNo, "
                                       "Quantity, Price, Sums, CostPrice, CostSum, ItemIndex) "
                                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Insert outLine(conn, QStringLiteral("insert into DetailGsO (BillNo, GoodsId, StorageNo, "
                                        "Quantity, Price, Sums, CostPrice, CostSum, ItemIndex) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The ledger rows, with what the stock was before the row's bill.
    // A ledger that keeps each bill's place among its date's bills (Seq) and the stock after each
    // row gets them too.
    bool placed = false;
    // Reads the ledger table's columns so the same generator fills templates with and without the
    // after-stock columns; QtyAfter alone decides.
    QSqlQuery ledgerColumns =
        conn.exec(QStringLiteral("select name from pragma_table_info('GsInOutDlt')"));
    while (ledgerColumns.next())
        placed = placed || ledgerColumns.value(0).toString() == QStringLiteral("QtyAfter");
    // %1 is the side prefix (In or Out) and %2 the fixed OpType; %3 and %4 add the Seq and
    // after-stock columns with their placeholders only when placed, giving 13 or 17 bound values,
    // which after() matches.
    const auto ledgerInsert = [&](const QString& side, const QString& opType) {
        return QStringLiteral(
                   "insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, StorageNo, "
                   "%1Qty, %1Price, %1CostSum, Brief, ItemIndex, %1Sum, QtyBefore, "
                   "CostSumBefore, CostPriceBefore%3) values (?, ?, '%2', ?, ?, ?, ?, ?, "
                   "?, ?, ?, ?, ?, ?%4)")
            .arg(side, opType,
                 placed ? QStringLiteral(", Seq, QtyAfter, CostSumAfter, CostPriceAfter")
                        : QString(),
                 placed ? QStringLiteral(", ?, ?, ?, ?") : QString());
    };
    Insert ledgerIn(conn, ledgerInsert(QStringLiteral("In"), QStringLiteral("进货入仓")));
    Insert ledgerOut(conn, ledgerInsert(QStringLiteral("Out"), QStringLiteral("销售出仓")));
    Insert payMaster(conn, QStringLiteral("insert into GoodsPay (FundBillNo, Dates, Supplier, "
                                          "PayType, PaySum, AccountNo, Operator, Remarks) values "
                                          "(?, ?, ?, '应付款', ?, ?, '系统管理员', ?)"));
    Insert payLine(conn, QStringLiteral("insert into DetailPay (FundBillNo, BillNo, ThisPay, "
                                        "Settle, ItemIndex) values (?, ?, ?, 0, 1)"));
    Insert getMaster(conn, QStringLiteral("insert into GoodsGet (FundBillNo, Dates, Client, "
                                          "PayType, PaySum, AccountNo, Operator, Remarks) values "
                                          "(?, ?, ?, '应收款', ?, ?, '系统管理员', ?)"));
    Insert getLine(conn, QStringLiteral("insert into DetailGet (FundBillNo, BillNo, ThisPay, "
                                        "Settle) values (?, ?, ?, 0)"));
    Insert journal(conn, QStringLiteral("insert into FundGetPayDlt (Dates, AccountNo, Brief, "
                                        "FundBillNo, Name, GetSum, PaySum, Optype) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?)"));

    QHash<QString, StockState> stock;  // goods + "|" + storage
    // Keyed "goodsId|partner"; each later bill overwrites the pair, so the last price used wins
    // and the rebate is always 0.
    QHash<QString, QPair<double, double>> supplierPrice, clientPrice;
    QHash<int, double> lastInPrice;
    // The years oldest first, each bill dated by how far the rows have come, so that ledger Ids
    // follow the dates as a shop's entries do; the last year is 2025.
    const qint64 totalRows = qint64(size.ledgerRows) * std::max(1, size.years);
    // With 3 years the first day is 2023-01-01 and days is 1096 (365 + 366 + 365).
    const QDate first(2026 - std::max(1, size.years), 1, 1);
    const qint64 days = first.daysTo(QDate(2026, 1, 1));
    // With busy stocks the first three goods items are kept in K00 (six bills in ten): the
    // first in nine bills of it in ten, the second in one in ten, the third in one in a hundred,
    // each on its own.
    const int busy = size.busyStocks ? 3 : 0;
    QHash<QString, int> sequence;  // prefix + day -> last sequence
    qint64 ledger = 0;
    while (ledger < totalRows) {
        // Integer division spreads the rows evenly and never moves the date backwards. With 10000
        // rows in one year, row 5000 gets day 5000 × 365 / 10000 = 182, that is 2025-07-02.
        const QDate day = first.addDays(ledger * days / totalRows);
        const QString date = text::dateText(day);
        // Purchases until there is stock to sell, then two sales for every purchase; a purchase
        // brings twice what a sale asks for, and a sale takes no more than the stock holds, so
        // that stocks stay in hand as a shop's do.
        const bool purchase = ledger < size.ledgerRows / 10 || pick(3) == 0;
        const int storageIndex =
            busy ? (pick(10) < 6 ? 0 : 1 + pick(size.storages - 1)) : pick(size.storages);
        const QString storageNo = code("K", storageIndex, 2);
        QList<int> chosen;
        // Three independent draws for K00 only, so a bill may carry any mix of goods 0, 1 and 2,
        // or none of them.
        if (busy && storageIndex == 0) {
            if (pick(10) != 0)
                chosen << 0;
            if (pick(10) == 0)
                chosen << 1;
            if (pick(100) == 0)
                chosen << 2;
        }
        // A bill never has more lines than rows remain, so the loop ends exactly on totalRows.
        const int lines = int(std::min<qint64>(size.linesPerBill, totalRows - ledger));
        // Other lines are distinct goods drawn from busy onwards, so with busy stocks goods 0 to 2
        // appear only through the draws above; there must be at least lines such goods or this
        // never ends.
        while (chosen.size() < lines) {
            const int g = busy + pick(size.goods - busy);
            if (!chosen.contains(g))
                chosen << g;
        }
        // Near the end the preset busy goods can outnumber the lines allowed; the last ones chosen
        // are dropped.
        chosen.resize(std::min<qsizetype>(chosen.size(), lines));
        struct Moved {
            int goods;
            double quantity;
        };
        QList<Moved> moved;
        for (const int g : std::as_const(chosen)) {
            double q = 1 + pick(purchase ? 100 : 50);
            if (!purchase) {
                // A sale takes whole units only, at most what is held, and skips an item holding
                // less than one unit. The lookup inserts an empty StockState for a pair never
                // bought, which later becomes a zero GoodsStock row.
                const double held = std::floor(stock[code("G", g, 6) + u'|' + storageNo].quantity);
                if (held < 1)
                    continue;
                q = std::min(q, held);
            }
            moved << Moved{g, q};
        }
        // A sale with nothing to move is dropped before it takes a bill number, and the loop draws
        // again for the same day.
        if (moved.isEmpty())
            continue;
        const QString prefix = purchase ? QStringLiteral("JH") : QStringLiteral("XS");
        const QString dayKey = day.toString(QStringLiteral("yyMMdd"));
        const int seq = ++sequence[prefix + dayKey];
        // For example the first purchase on 2025-07-02 is JH250702001; a thousandth bill that day
        // would get four digits.
        const QString billNo =
            prefix + dayKey + QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0'));
        const QString partner =
            purchase ? code("S", pick(size.suppliers), 4) : code("C", pick(size.clients), 5);
        double total = 0;
        int l = 0;
        const qint64 place = ledger + 1;  // the bill's first row's Id, as a poster numbers a bill
        // With the after-stock columns, every line of a bill carries the same Seq (place) and the
        // stock as it stands after that line.
        const auto after = [&](const StockState& st) {
            return placed ? QVariantList{place, R(st.quantity, 4), R(st.costSum, 4), st.costPrice}
                          : QVariantList{};
        };
        for (const Moved& m : std::as_const(moved)) {
            ++l;
            const int g = m.goods;
            const double q = m.quantity;
            const QString goodsId = code("G", g, 6);
            StockState& s = stock[goodsId + u'|' + storageNo];
            // Each line is its bill's first movement of the stock: the row keeps the stock
            // before it, as the poster writes it.
            const double qtyBefore = R(s.quantity, 4), sumBefore = R(s.costSum, 4),
                         priceBefore = s.costPrice;
            if (purchase) {
                // The purchase price varies from 0.90 to 1.09 times the base price; the detail
                // row's cost columns equal the price and amount paid.
                const double price = R(basePrice[g] * (0.9 + pick(20) / 100.0), 2);
                const double sums = R(q * price, 2);
                s.quantity = R(s.quantity + q, 4);
                s.costSum = R(s.costSum + sums, 4);
                // Moving average: 10 units costing 100 plus 5 bought at 12 gives 15 units costing
                // 160, so the cost price becomes 160 / 15.
                s.costPrice = R(s.costSum / s.quantity, 2);
                inLine.run({billNo, goodsId, storageNo, q, price, sums, price, sums, l});
                // The ledger's in-price is the amount over the quantity, so it follows the same
                // value as the price column above.
                ledgerIn.run(QVariantList{date, billNo, goodsId, storageNo, q, R(sums / q, 2), sums,
                                          QStringLiteral("从【供应商】进货"), l, sums, qtyBefore,
                                          sumBefore, priceBefore} +
                             after(s));
                supplierPrice[goodsId + u'|' + partner] = {price, 0};
                lastInPrice[g] = price;
                total += sums;
            } else {
                // Sales always charge the base price × 1.3, whatever the stock cost.
                const double price = R(basePrice[g] * 1.3, 2);
                const double sums = R(q * price, 2);
                // At the average; the cost price stays.
                const double cost = R(q * s.costSum / s.quantity, 2);
                s.quantity = R(s.quantity - q, 4);
                s.costSum = R(s.costSum - cost, 4);
                outLine.run({billNo, goodsId, storageNo, q, price, sums, R(cost / q, 2), cost, l});
                // Out rows carry the cost per unit and cost sum in the price and cost columns, and
                // the sales amount in OutSum.
                ledgerOut.run(QVariantList{date, billNo, goodsId, storageNo, q, R(cost / q, 2),
                                           cost, QStringLiteral("销货给【客户】"), l, sums,
                                           qtyBefore, sumBefore, priceBefore} +
                              after(s));
                clientPrice[goodsId + u'|' + partner] = {price, 0};
                total += sums;
            }
            // One ledger row per moved line; this is what the outer loop counts.
            ++ledger;
        }
        // A third of the bills are paid at once.
        QString fundNo, account;
        double pay = 0;
        // A paid bill is settled in full from a random account with a fund bill numbered under its
        // own FK or SK prefix per day; purchases lower the account's balance and sales raise it.
        // An unpaid bill keeps an empty fund number and account and a PaySum of 0.
        if (pick(3) == 0) {
            const QString moneyPrefix = purchase ? QStringLiteral("FK") : QStringLiteral("SK");
            fundNo =
                moneyPrefix + dayKey +
                QStringLiteral("%1").arg(++sequence[moneyPrefix + dayKey], 3, 10, QLatin1Char('0'));
            account = accounts[pick(2)];
            pay = R(total, 2);
            if (purchase) {
                payMaster.run({fundNo, date, partner, pay, account,
                               QString(QStringLiteral("进货单") + billNo)});
                payLine.run({fundNo, billNo, pay});
                journal.run({date, account, QString(QStringLiteral("进货付款 单号:") + fundNo),
                             fundNo, partner, 0.0, pay, QStringLiteral("进货付款")});
                balances[account] -= pay;
            } else {
                getMaster.run({fundNo, date, partner, pay, account,
                               QString(QStringLiteral("销售单") + billNo)});
                getLine.run({fundNo, billNo, pay});
                journal.run({date, account, QString(QStringLiteral("收款 单号:") + fundNo), fundNo,
                             partner, pay, 0.0, QStringLiteral("销售收款")});
                balances[account] += pay;
            }
        }
        (purchase ? inMaster : outMaster)
            .run({billNo, date, partner, R(total, 2), pay, account, fundNo});
    }

    Insert stockRow(conn, QStringLiteral("insert into GoodsStock (GoodsId, StorageNo, Quantity, "
                                         "CostPrice, CostSum) values (?, ?, ?, ?, ?)"));
    // Every stock pair touched, zero ones included, gets a GoodsStock row in hash order.
    for (auto it = stock.cbegin(); it != stock.cend(); ++it) {
        const QStringList key = it.key().split(u'|');
        stockRow.run({key[0], key[1], R(it->quantity, 4), it->costPrice, it->costSum});
    }
    Insert sp(conn, QStringLiteral("insert into SupplierPrice (GoodsId, Supplier, Price, Rebate) "
                                   "values (?, ?, ?, ?)"));
    for (auto it = supplierPrice.cbegin(); it != supplierPrice.cend(); ++it) {
        const QStringList key = it.key().split(u'|');
        sp.run({key[0], key[1], it->first, it->second});
    }
    Insert cp(conn, QStringLiteral("insert into ClientPrice (GoodsId, Client, Price, Rebate) "
                                   "values (?, ?, ?, ?)"));
    for (auto it = clientPrice.cbegin(); it != clientPrice.cend(); ++it) {
        const QStringList key = it.key().split(u'|');
        cp.run({key[0], key[1], it->first, it->second});
    }
    for (auto it = balances.cbegin(); it != balances.cend(); ++it)
        conn.exec(QStringLiteral("update AccountSet set BalanceSum = ? where Id = ?"),
                  {R(it.value(), 4), it.key()});
    // Only goods bought at least once have their LastInPrice moved from the base price to their
    // last purchase price.
    for (auto it = lastInPrice.cbegin(); it != lastInPrice.cend(); ++it)
        conn.exec(QStringLiteral("update Goods set LastInPrice = ? where Id = ?"),
                  {it.value(), code("G", it.key(), 6)});
    tx.commit();
    // ANALYZE runs after the commit and only when asked for.
    if (size.statistics)
        conn.exec(QStringLiteral("analyze"));
    conn.close();
    return setDir;
}

QString keptSet(int ledgerRows, int years, bool busyStocks) {
    const QString env = qEnvironmentVariable("JXC_BENCH_SETS");
    const QString program = QCoreApplication::applicationDirPath();
    // An empty JXC_BENCH_SETS counts as unset.
    const QString sets = env.isEmpty() ? program + QStringLiteral("/../bench-sets") : env;
    // For example 100000 rows over 3 years with busy stocks gives L100000Y3B; one year adds no Y
    // part.
    QString code = QStringLiteral("L%1").arg(ledgerRows);
    if (years > 1)
        code += QStringLiteral("Y%1").arg(years);
    if (busyStocks)
        code += u'B';
    const QString folder = sets + QStringLiteral("/Data/") + code;
    // The business database's presence alone marks a set as made; a new one is generated with the
    // default seed from the templates beside the program.
    if (!QFile::exists(folder + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(sets);
        SetSize size = sizeFor(ledgerRows);
        size.years = years;
        size.busyStocks = busyStocks;
        generateAccountSet(program, sets, code, size);
    }
    return folder;
}

QString workingCopy(const QString& keptFolder) {
    // The folder name of the kept set is reused under work-sets, so one kept set maps to one
    // working copy.
    const QString to = QCoreApplication::applicationDirPath() + QStringLiteral("/../work-sets/") +
                       QFileInfo(keptFolder).fileName();
    if (!QFile::exists(to + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(to);
        // SysData first: a folder with GoodsManage.mdb is a whole copy.
        for (const char* f : {"SysData.mdb", "GoodsManage.mdb"}) {
            const QString file = to + u'/' + QString::fromLatin1(f);
            // Clears a .part left by an interrupted copy, which QFile::copy would not overwrite.
            QFile::remove(file + QStringLiteral(".part"));
            if (!QFile::copy(keptFolder + u'/' + QString::fromLatin1(f),
                             file + QStringLiteral(".part")) ||
                !QFile::rename(file + QStringLiteral(".part"), file))
                throw db::DbError(QStringLiteral("cannot copy ") + keptFolder);
        }
    }
    return to;
}

bool openTemplateCopy(const QString& templateDir, const QString& dir) {
    // True means the copy already existed and is opened as it stands.
    const bool made = QFile::exists(dir + QStringLiteral("/GoodsManage.mdb"));
    if (!made) {
        QDir().mkpath(dir);
        for (const char* f : {"GoodsManage.mdb", "SysData.mdb"}) {
            const QString to = dir + u'/' + QString::fromLatin1(f);
            if (!QFile::copy(templateDir + u'/' + QString::fromLatin1(f), to))
                throw db::DbError(QStringLiteral("cannot copy the template ") + to);
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    QString err;
    // The second module is reopened only when the first succeeds; err carries the failing one's
    // message.
    if (!DMData().Reopen(dir, &err) || !DMSystem().Reopen(dir, &err))
        throw db::DbError(err);
    db::filecheck::waitAll();  // the benchmarks measure once the set's check has passed
    return made;
}

}  // namespace bench
