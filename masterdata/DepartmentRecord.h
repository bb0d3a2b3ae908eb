#pragma once

#include "masterdata/MasterRecord.h"

// The department edit dialog's rules: table Department, a department is its name (at most 6 GBK
// bytes, three Chinese characters), given once when adding and never changed afterwards.
class DepartmentRecord : public MasterRecord {
public:
    DepartmentRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor);

    bool validate() override;

protected:
    void prepare() override;
    bool checksCodeOnEdit() const override { return false; }
    QString duplicateMessage() const override;
};
