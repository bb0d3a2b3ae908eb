#pragma once

#include "base/BillContract.h"

namespace stock {

class StockBill;

// Runs a stock bill's commands behind the bill contract, so that the bill window drives a stock
// bill like any other bill. The bill shows its own refusals, so a refusal here carries no text.
class StockBillLogic : public bill::BillLogic {
public:
    explicit StockBillLogic(StockBill& bill) : m_bill(bill) {}

    QString moduleCode() const override;
    bill::State state() const override;
    QString billNo() const override;
    bill::Outcome newBill() override;
    bill::Outcome showBill(const QString& number) override;
    bill::Outcome beginEdit() override;
    bill::Outcome save() override;
    // The window has asked the user already.
    bill::Outcome remove() override;
    void cancel() override;
    // In bill-number order; right "RBrow".
    bill::Outcome navigate(bill::Nav nav) override;

private:
    StockBill& m_bill;
};

}  // namespace stock
