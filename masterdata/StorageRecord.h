#pragma once

#include "masterdata/MasterRecord.h"

// The storage edit dialog's rules: table Storage, codes of at most 6 GBK bytes (the width of the
// storage code in the stock tables) and the rename of a storage code in every bill line, opening
// stock, ledger row and stock balance.
class StorageRecord : public MasterRecord {
public:
    StorageRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor);

    bool validate() override;

    // The list's delete check: refused while any stock row names the storage.
    static QList<DeleteCheck> deleteChecks();

protected:
    void setDefaults() override;
    QList<Reference> references() const override;
    QStringList zeroColumns() const override;
    QString duplicateMessage() const override;
};
