#pragma once

#include "masterdata/MasterRecord.h"

// The edit dialogs of the three text lists of the money bills: fee items (Fare), other income
// and expense items (OtherType) and summary texts (BriefSet). An entry is its text; a new text
// must not repeat an entry, while an edit may. Bills copy the text, so nothing refers to an
// entry and every entry may be deleted. Their editor writes rows back by "AutoId".
class CodeListRecord : public MasterRecord {
public:
    enum class Kind { Fare, OtherType, BriefSet };

    CodeListRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor,
                   Kind kind);

    static QString tableOf(Kind kind);

    bool validate() override;

protected:
    bool checksCodeOnEdit() const override { return false; }
    QString duplicateMessage() const override;

private:
    Kind m_kind;
};
