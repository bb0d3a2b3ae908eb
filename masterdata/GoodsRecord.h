#pragma once

#include "masterdata/MasterRecord.h"

// The goods edit dialog's rules: table Goods, codes of at most 15 characters, search codes from
// the name, the copy of the item saved last and the rename of a goods code in every bill line,
// stock row, ledger row and price memory.
class GoodsRecord : public MasterRecord {
public:
    GoodsRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor);

    // The look-up fields; written into SortCode/SortName and Supplier/SupplierName on save.
    LookUp category;
    LookUp supplier;
    // Fills both look-up fields from the current row (editing, after a navigator move).
    void loadLookUps();

    bool validate() override;
    // The rename cascade, and a changed 进货参考价 valuing again the stocks it values.
    void afterPost() override;

    // The goods list's delete check: refused while a stock row holds a quantity.
    static QList<DeleteCheck> deleteChecks();

protected:
    void setDefaults() override;
    void prepare() override;
    QList<Reference> references() const override;
    QStringList copiedColumns() const override;
    void afterCopy() override;
    void startNext(bool copyLast) override;
    QStringList zeroColumns() const override;
    QString duplicateMessage() const override;
};
