#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

namespace stock {

// The payment (GoodsPay, "FK") a purchase bill makes, or the receipt (GoodsGet, "SK") a sales
// bill makes, when money changes hands at once: a money bill of type 应付款 / 应收款 with one
// line that settles the stock bill itself.
class AutoMoneyBill {
public:
    static AutoMoneyBill payment(const db::Connection& conn);
    static AutoMoneyBill receipt(const db::Connection& conn);

    struct Values {
        QDate date;       // the stock bill's date
        QString partner;  // supplier or client code
        double amount = 0;
        QString account;
        QString clerk;    // employee code
    };

    // Numbers and writes a new money bill for the stock bill; returns its number.
    QString create(const QString& stockBillNo, const Values& v) const;
    void update(const QString& number, const Values& v) const;
    void remove(const QString& number) const;
    // True when any money bill line settles the stock bill.
    bool settles(const QString& stockBillNo) const;

private:
    struct Names {
        QString master, detail, partnerColumn, prefix, payType, remarksPrefix;
        bool lineIndex;  // the payment line carries ItemIndex 1
    };
    AutoMoneyBill(const db::Connection& conn, Names names)
        : m_conn(conn), m_names(std::move(names)) {}

    const db::Connection& m_conn;
    Names m_names;
};

}  // namespace stock
