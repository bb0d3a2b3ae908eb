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
#include <random>

namespace bench {

namespace {

struct StockState {
    double quantity = 0, costPrice = 0, costSum = 0;
};

// A prepared statement run many times.
class Insert {
public:
    Insert(const db::Connection& conn, const QString& sql) : m_q(conn.database()) {
        if (!m_q.prepare(sql))
            throw db::DbError(sql);
    }
    void run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, values[i]);
        if (!m_q.exec())
            throw db::DbError(m_q.lastError().text());
    }

private:
    QSqlQuery m_q;
};

QString code(const char* prefix, int i, int width) {
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
}

// Copies the 2025 bills, ledger and journal rows into the years - 1 years before it: dates and
// bill numbers of that year, so that reports and closings of 2025 meet the history a shop keeps.
// Stock and account balances take in the copied movements, so that they still agree with the
// ledger and the journal.
void copyEarlierYears(const db::Connection& conn, int years) {
    const QStringList tables = {QStringLiteral("GoodsIn"),    QStringLiteral("DetailGsIn"),
                                QStringLiteral("GoodsOut"),   QStringLiteral("DetailGsO"),
                                QStringLiteral("GoodsPay"),   QStringLiteral("DetailPay"),
                                QStringLiteral("GoodsGet"),   QStringLiteral("DetailGet"),
                                QStringLiteral("GsInOutDlt"), QStringLiteral("FundGetPayDlt")};
    for (int k = 1; k < years; ++k) {
        const QString shift = QStringLiteral("-%1 years").arg(k);
        for (const QString& table : tables) {
            QStringList columns, values;
            QString original;
            QSqlQuery info = conn.exec(
                QStringLiteral("select name, pk from pragma_table_info(?) order by cid"), {table});
            while (info.next()) {
                const QString c = info.value(0).toString();
                if (info.value(1).toInt() != 0 && c == QStringLiteral("Id"))
                    continue;  // a new row number
                columns << c;
                if (c == QStringLiteral("Dates")) {
                    values << QStringLiteral("date(Dates, '%1')").arg(shift);
                    original = QStringLiteral("Dates >= '2025-01-01'");
                } else if (c == QStringLiteral("BillNo") || c == QStringLiteral("FundBillNo")) {
                    // Not through arg(): it would take the format's %02 for a place marker.
                    values << QStringLiteral("iif(coalesce(") + c + QStringLiteral(", '') = '', ") +
                                  c + QStringLiteral(", substr(") + c +
                                  QStringLiteral(", 1, 2) || printf('%02d', substr(") + c +
                                  QStringLiteral(", 3, 2) - ") + QString::number(k) +
                                  QStringLiteral(") || substr(") + c + QStringLiteral(", 5))");
                    if (original.isEmpty())
                        original = QStringLiteral("substr(%1, 3, 2) = '25'").arg(c);
                } else if (table == QStringLiteral("GsInOutDlt") &&
                           c.endsWith(QStringLiteral("Before"))) {
                    // What the stock was before a bill belongs to its own year's row.
                    values << QStringLiteral("null");
                } else {
                    values << c;
                }
            }
            conn.exec(QStringLiteral("insert into %1 (%2) select %3 from %1 where %4")
                          .arg(table, columns.join(QStringLiteral(", ")),
                               values.join(QStringLiteral(", ")), original));
        }
    }
    conn.exec(QStringLiteral(
        "update GoodsStock set Quantity = round(Quantity + d.q, 4), CostSum = round(CostSum + "
        "d.s, 4) from (select GoodsId, StorageNo, sum(InQty - OutQty) as q, "
        "sum(InCostSum - OutCostSum) as s from GsInOutDlt where Dates < '2025-01-01' "
        "group by GoodsId, StorageNo) d "
        "where GoodsStock.GoodsId = d.GoodsId and GoodsStock.StorageNo = d.StorageNo"));
    conn.exec(QStringLiteral(
        "update AccountSet set BalanceSum = round(BalanceSum + d.s, 4) from (select AccountNo, "
        "sum(GetSum - PaySum) as s from FundGetPayDlt where Dates < '2025-01-01' "
        "group by AccountNo) d where AccountSet.Id = d.AccountNo"));
}

}  // namespace

SetSize sizeFor(int ledgerRows) {
    SetSize s;
    s.ledgerRows = ledgerRows;
    s.goods = std::clamp(ledgerRows / 200, 200, 5000);
    s.clients = std::clamp(ledgerRows / 2000, 50, 1000);
    return s;
}

QString generateAccountSet(const QString& templateDir, const QString& dir, const QString& setCode,
                           const SetSize& size, unsigned seed) {
    const QString setDir = dir + QStringLiteral("/Data/") + setCode;
    QDir().mkpath(setDir);
    for (const char* f : {"GoodsManage.mdb", "SysData.mdb"}) {
        const QString to = setDir + u'/' + QString::fromLatin1(f);
        QFile::remove(to);
        if (!QFile::copy(templateDir + u'/' + QString::fromLatin1(f), to))
            throw db::DbError(QStringLiteral("cannot copy the template ") + QString::fromLatin1(f));
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    db::Connection conn(setDir + QStringLiteral("/GoodsManage.mdb"));
    QString err;
    if (!conn.open(&err))
        throw db::DbError(err);
    conn.exec(QStringLiteral("pragma synchronous=OFF"));

    std::mt19937 rng(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    db::Transaction tx(conn);

    Insert goods(conn, QStringLiteral("insert into Goods (Id, Name, Unit, InPrice, SinglePrice, "
                                      "LastInPrice) values (?, ?, ?, ?, ?, ?)"));
    QList<double> basePrice;
    for (int i = 0; i < size.goods; ++i) {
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
    Insert ledgerIn(conn,
                    QStringLiteral("insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, "
                                   "StorageNo, InQty, InPrice, InCostSum, Brief, ItemIndex, "
                                   "InSum) values (?, ?, '进货入仓', ?, ?, ?, ?, ?, ?, ?, ?)"));
    Insert ledgerOut(conn, QStringLiteral("insert into GsInOutDlt (Dates, BillNo, OpType, GoodsId, "
                                          "StorageNo, OutQty, OutPrice, OutCostSum, Brief, "
                                          "ItemIndex, OutSum) values (?, ?, '销售出仓', ?, ?, ?, "
                                          "?, ?, ?, ?, ?)"));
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
    QHash<QString, QPair<double, double>> supplierPrice, clientPrice;
    const int bills = std::max(1, size.ledgerRows / size.linesPerBill);
    const QDate first(2025, 1, 1);
    QHash<QString, int> sequence;  // prefix + day -> last sequence
    int ledger = 0;
    for (int b = 0; b < bills && ledger < size.ledgerRows; ++b) {
        const QDate day = first.addDays(static_cast<qint64>(b) * 365 / bills);
        const QString date = text::dateText(day);
        // Purchases until there is stock to sell, then two sales for every purchase.
        const bool purchase = b < bills / 10 || pick(3) == 0;
        const QString prefix = purchase ? QStringLiteral("JH") : QStringLiteral("XS");
        const QString dayKey = day.toString(QStringLiteral("yyMMdd"));
        const int seq = ++sequence[prefix + dayKey];
        const QString billNo =
            prefix + dayKey + QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0'));
        const QString storageNo = code("K", pick(size.storages), 2);
        const QString partner =
            purchase ? code("S", pick(size.suppliers), 4) : code("C", pick(size.clients), 5);
        const int lines = std::min(size.linesPerBill, size.ledgerRows - ledger);
        double total = 0;
        for (int l = 1; l <= lines; ++l) {
            const int g = pick(size.goods);
            const QString goodsId = code("G", g, 6);
            const double q = 1 + pick(50);
            StockState& s = stock[goodsId + u'|' + storageNo];
            if (purchase) {
                const double price = R(basePrice[g] * (0.9 + pick(20) / 100.0), 2);
                const double sums = R(q * price, 2);
                const double n = s.quantity + q;
                s.costPrice = n != 0 ? R((s.costSum + sums) / n, 2) : (price + s.costPrice) / 2;
                s.quantity = n;
                s.costSum += sums;
                inLine.run({billNo, goodsId, storageNo, q, price, sums, price, sums, l});
                ledgerIn.run({date, billNo, goodsId, storageNo, q, R(sums / q, 2), sums,
                              QStringLiteral("从【供应商】进货"), l, sums});
                supplierPrice[goodsId + u'|' + partner] = {price, 0};
                total += sums;
            } else {
                const double price = R(basePrice[g] * 1.3, 2);
                const double sums = R(q * price, 2);
                if (s.quantity == 0 && s.costPrice == 0)
                    s.costPrice = basePrice[g];
                const double cost =
                    s.quantity != 0 ? R(q * s.costSum / s.quantity, 2) : R(q * s.costPrice, 2);
                s.quantity -= q;
                s.costSum -= cost;
                outLine.run({billNo, goodsId, storageNo, q, price, sums, R(cost / q, 2), cost, l});
                ledgerOut.run({date, billNo, goodsId, storageNo, q, R(cost / q, 2), cost,
                               QStringLiteral("销货给【客户】"), l, sums});
                clientPrice[goodsId + u'|' + partner] = {price, 0};
                total += sums;
            }
            ++ledger;
        }
        // A third of the bills are paid at once.
        QString fundNo, account;
        double pay = 0;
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
    copyEarlierYears(conn, size.years);
    tx.commit();
    conn.exec(QStringLiteral("analyze"));
    conn.close();
    return setDir;
}

QString keptSet(int ledgerRows, int years) {
    const QString env = qEnvironmentVariable("JXC_BENCH_SETS");
    const QString program = QCoreApplication::applicationDirPath();
    const QString sets = env.isEmpty() ? program + QStringLiteral("/../bench-sets") : env;
    QString code = QStringLiteral("L%1").arg(ledgerRows);
    if (years > 1)
        code += QStringLiteral("Y%1").arg(years);
    const QString folder = sets + QStringLiteral("/Data/") + code;
    if (!QFile::exists(folder + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(sets);
        SetSize size = sizeFor(ledgerRows);
        size.years = years;
        generateAccountSet(program, sets, code, size);
    }
    return folder;
}

QString workingCopy(const QString& keptFolder) {
    const QString to = QCoreApplication::applicationDirPath() + QStringLiteral("/../work-sets/") +
                       QFileInfo(keptFolder).fileName();
    if (!QFile::exists(to + QStringLiteral("/GoodsManage.mdb"))) {
        QDir().mkpath(to);
        // SysData first: a folder with GoodsManage.mdb is a whole copy.
        for (const char* f : {"SysData.mdb", "GoodsManage.mdb"}) {
            const QString file = to + u'/' + QString::fromLatin1(f);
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
    if (!DMData().Reopen(dir, &err) || !DMSystem().Reopen(dir, &err))
        throw db::DbError(err);
    db::filecheck::waitAll();  // the benchmarks measure once the set's check has passed
    return made;
}

}  // namespace bench
