#pragma once

#include "masterdata/MasterRecord.h"

// The currency edit dialog's rules: table MoneySort, a currency and its exchange rate are both
// required and a new currency must not exist yet.
class MoneySortRecord : public MasterRecord {
public:
    MoneySortRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor);

    bool validate() override;

protected:
    bool checksCodeOnEdit() const override { return false; }
    QString duplicateMessage() const override;
};
