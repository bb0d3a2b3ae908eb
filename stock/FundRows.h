#pragma once

#include "base/BillBase.h"
#include "platform/db/RowWriter.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class Connection;
}

namespace stock {

// The tables of the receipts (GoodsGet, DetailGet, partner Client) or of the payments (GoodsPay,
// DetailPay, partner Supplier).
struct FundTables {
    QString master, detail, partnerColumn;
    bool lineIndex;  // the lines carry ItemIndex
};
const FundTables& receiptTables();
const FundTables& paymentTables();

// A receipt's or payment's master row.
struct FundMaster {
    QString number{};
    QDate date{};
    QString partner{};
    QString payType{};
    double amount = 0;
    QString account{};
    QString clerk{};
    QString operatorName{};
    // Null: none kept (the money a stock bill moves at once has no voucher number).
    QVariant originalNo{};
    QString remarks{};
    // Who wrote it, when, and the mark of that write (the money bills' windows compare it).
    bill::ChangeStamp stamp{};
};

// One of its lines: what it pays on a bill.
struct FundLine {
    QString number{};
    QString billNo{};
    double thisPay = 0;
    double thisDecSum = 0;
    bool settle = false;
    int itemIndex = 0;  // where the lines carry it
};

// Writes the rows of receipts or payments through row writers, made at their first use: the
// money bills and the money a stock bill moves at once both write them here, so that each
// table's statements are made in one place. A text longer than its column holds refuses the save.
class FundRows {
public:
    explicit FundRows(const FundTables& tables) : m_tables(tables) {}

    const FundTables& tables() const { return m_tables; }
    void insertMaster(const db::Connection& conn, const FundMaster& m);
    void insertLine(const db::Connection& conn, const FundLine& l);
    // What a stock bill's edit changes on its money bill: date, partner, amount, operator,
    // account and clerk of the master; the amount of its one line.
    void updateMoved(const db::Connection& conn, const FundMaster& m);
    // A return's money bill also settles another bill, or settles it another way.
    void updateSettled(const db::Connection& conn, const QString& number, const QString& billNo,
                       bool settle);

private:
    const FundTables& m_tables;
    std::optional<db::RowWriter> m_master, m_line, m_movedMaster, m_movedLine, m_settled;
};

}  // namespace stock
