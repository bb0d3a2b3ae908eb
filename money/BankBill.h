#pragma once

#include "money/MoneyBill.h"

namespace money {

struct BankHeader {
    QDate date;
    double amount = 0;
    QString accountOut;  // 转出帐户
    QString accountIn;   // 转入帐户
    QString clerkCode;
    QString clerkName;  // as shown; written into the journal rows
    QString originalNo;
    QString remarks;  // also the brief of both journal rows
};

// The logic of the bank deposit and withdrawal dialog: a bill is entered and saved, or shown and
// deleted; never edited. Both balances and both journal rows change in one transaction.
class BankBill : public MoneyBill {
public:
    BankBill();

    BankHeader header;
    // True while a new bill is being entered.
    bool entering() const { return state() == bill::State::Add; }

    Outcome showBill(const QString& number) override;
    // A bank bill is never edited: it is deleted and entered again.
    Outcome beginEdit() override;

private:
    void clearBill() override;
    void deleteWrites(const db::Record& master) override;
    // The hooks of the one save: a bill is only ever added, under its own prefix.
    Outcome checkSave() override;
    QString numberPrefix() const override { return QStringLiteral("YH"); }
    void writeMaster(const QString& number, bool adding) override;
    void clearHeader();
    std::optional<db::RowWriter> m_masterRows;
};

}  // namespace money
