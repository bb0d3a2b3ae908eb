#pragma once

#include "masterdata/MasterRecord.h"

// The employee edit dialog's rules: table Operationer, codes of at most 15 GBK bytes (the width
// of the Operationer and Clerk columns of the bills), the copy of the employee saved last and the
// rename of an employee code in every stock and money bill.
class OperationerRecord : public MasterRecord {
public:
    OperationerRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor);

    bool validate() override;

    // The list's delete check: refused while a purchase or sales bill names the employee.
    static QList<DeleteCheck> deleteChecks();

protected:
    void setDefaults() override;
    QList<Reference> references() const override;
    QStringList copiedColumns() const override;
    void afterCopy() override;
    QStringList zeroColumns() const override;
    QString duplicateMessage() const override;
};
