#pragma once

#include "masterdata/MasterRecord.h"

// The supplier and client edit dialogs' rules: tables Supplier and Client, codes of at most 15
// GBK bytes, search codes from the name, the business date as the opening date of a new partner,
// the copy of the partner saved last and the rename of a partner code in its bills, price memory
// and monthly debts.
class PartnerRecord : public MasterRecord {
public:
    enum class Kind { Supplier, Client };

    PartnerRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor, Kind kind);

    // The category look-up field; written into SortCode and SortName on save.
    LookUp category;
    // Fills the category field from the current row (editing, after a navigator move).
    void loadCategory();

    bool validate() override;

    // The list's delete check: refused while a purchase (sales) bill names the partner.
    static QList<DeleteCheck> deleteChecks(Kind kind);

protected:
    void setDefaults() override;
    void prepare() override;
    QList<Reference> references() const override;
    QStringList copiedColumns() const override;
    void afterCopy() override;
    void startNext(bool copyLast) override;
    QStringList zeroColumns() const override;
    QString duplicateMessage() const override;

private:
    // "供应商" or "客户", as the messages name the partner.
    QString noun() const;

    Kind m_kind;
};
