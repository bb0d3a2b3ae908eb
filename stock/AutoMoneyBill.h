#pragma once

#include "platform/db/Connection.h"
#include "stock/FundRows.h"

#include <QDate>
#include <QString>

namespace stock {

// The payment (GoodsPay, "FK") a purchase bill makes, or the receipt (GoodsGet, "SK") a sales
// bill makes, when money changes hands at once: a money bill of type 应付款 / 应收款 with one
// line that settles the stock bill itself.
class AutoMoneyBill {
public:
    // The payment when rows writes the payments' tables, else the receipt; rows is the owner's,
    // kept for its saves.
    AutoMoneyBill(const db::Connection& conn, FundRows& rows);

    struct Values {
        QDate date;       // the stock bill's date
        QString partner;  // supplier or client code
        double amount = 0;
        QString account;
        QString clerk;  // employee code
    };

    // Brings the money bill of a stock bill in line with the amount: the existing one (number)
    // is rewritten, or deleted when nothing is paid; without one, a new one is numbered and
    // written when something is paid. Returns the number the stock bill keeps for its journal
    // rows: the existing one even when it was deleted, else the new one or empty.
    QString keep(const QString& number, const QString& stockBillNo, const Values& v) const;
    // True when any money bill line settles the stock bill.
    bool settles(const QString& stockBillNo) const;

    // The money bill a return owns, kept whatever its amount: of type payType (退货 for a
    // refund, 退货冲应付 / 退货冲应收 for an offset), its one line for settledBillNo (the return
    // itself or its source bill) with the settle flag. The existing one (number) is rewritten;
    // without one a new one is numbered. Returns its number.
    QString keepReturn(const QString& number, const QString& returnBillNo, const QString& payType,
                       const QString& settledBillNo, bool settle, const Values& v) const;
    // Deletes a money bill and its lines.
    void remove(const QString& number) const;
    // What the money bills' lines paid on these bills together.
    double paidOn(const QStringList& billNos) const;

private:
    struct Line {
        QString payType;
        QString billNo;  // the bill the line settles
        bool settle = false;
        QString remarks;
    };
    QString create(const Line& line, const Values& v) const;
    void update(const QString& number, const Values& v) const;
    // The master row's values the stock bill gives.
    static FundMaster masterOf(const QString& number, const Values& v);

    struct Texts {
        QString prefix, payType, remarksPrefix;
    };
    static const Texts& textsOf(const FundTables& tables);

    const db::Connection& m_conn;
    FundRows& m_rows;
    const FundTables& m_tables;
    const Texts& m_texts;
};

}  // namespace stock
