#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/db/Condition.h"

namespace db {
class Connection;
}  // namespace db
namespace data {
class DataSet;
}

// One field of a bill structure: its column in the master SQL and how lists show it.
struct TMstSection {
    QString FieldName;  // a column, or an expression + " as " + alias
    QString CFieldName;
    QString TableName;
    QString LookUp;  // Table or Table[KeyColumn]
    QString DefaultValue;
    bool IsReadOnly = false;
    bool CanNull = true;
    QString MaxValue;
    QString MinValue;
    bool Visible = false;
    QString LookupKey;
    QString ActionType;  // the input type of the field's look-up
    int displaySize = 0;
    QString RightField;
    QString DBControl;

    // The alias (source false) or the source expression (source true).
    QString MstSectionName(bool source) const;
    // LookUp up to its "[".
    QString LookupTableName() const;
};

// One search condition of a bill structure.
struct TFindsection {
    QString FieldName;
    QString CFieldName;
    QString TableName;
    QString OperateChar;
    QString logicChar;
    QString FieldValue;
    QString FieldType;
    QString InPutType;
};

// First section whose output name equals name ignoring case; -1 when none.
int FindMstSection(const QList<TMstSection>& sections, const QString& name);
// Swaps two sections; a negative index changes nothing.
void ExchangeSections(QList<TMstSection>& sections, int a, int b);

// A bill structure: the master SQL of one kind of record, its field sections and search
// conditions, stored by code in the table tRctStr of the system database (as JSON in RctData).
class TKZRctStr {
public:
    TKZRctStr() = default;
    ~TKZRctStr();
    TKZRctStr(const TKZRctStr&) = delete;
    TKZRctStr& operator=(const TKZRctStr&) = delete;

    QList<TMstSection> MstSections;
    QList<TFindsection> FindSections;
    QString MstTableName;
    QString MstCondition;
    QString GenCondition;
    QString MstSQL;
    QString ConditionRemark;

    void Clear();
    QByteArray WriteData() const;
    // False (and an empty structure) for data that is not a stored structure.
    bool ReadData(const QByteArray& data);
    // An unknown code gives an empty structure and false.
    bool LoadRctStr(const db::Connection& sys, const QString& code);
    // Stores over the existing row of code only; false when there is none.
    bool SaveRctStr(const db::Connection& sys, const QString& code) const;
    // Opens the master SQL with an added condition (values bound) and, above 0, a row limit.
    // An empty master SQL leaves out an empty data set.
    void OpenMstQuery(const db::Connection& business, const db::Condition& condition,
                      data::DataSet& out, int top = 0) const;

    // The table a structure is edited in: OpenStructure gives it the fields of the master SQL
    // (captions, required flags, and typed codes through LookupCode); new rows get their
    // defaults and, with a sequence field, the next number; a deleted row renumbers the rest.
    // False (with the message shown) when the master SQL does not run.
    bool OpenStructure(const db::Connection& sys, const db::Connection& business,
                       const QString& code, data::DataSet& table, bool withSequence);
    data::DataSet* Table() const { return m_table; }
    QString ItemField;  // kept equal to the row number
    // Defaults of the sections into the current (new) row.
    void ApplyDefaults();
    // A text typed into a field: a code fills the fields that look it up (one statement on the
    // look-up table, value bound, names checked); numeric fields simply take the text.
    void LookupCode(const QString& fieldName, const QString& text);
    // Writes the rows into MstTableName in one transaction: singleRow updates the row the
    // condition selects (or adds one), otherwise the rows the condition selects are replaced.
    // A field goes into the column its section names (or its own name); others are left out.
    // False, with nothing written, on any failure (*error says why).
    bool SaveRows(const db::Condition& condition, bool singleRow, QString* error = nullptr);
    // Sequence numbers 1..n again.
    void Renumber();

    // What a typed item code that finds nothing hands over to (the item-name pick).
    static std::function<void(data::DataSet&, const QString& field, const QString& text)>&
    pickItemByNameHook();
    // True when the current user may not see a protected field; none is protected without it.
    static std::function<bool(const QString& field)>& forbiddenFieldHook();

private:
    void link();
    void unlink();
    void lookup(const QString& fieldName, const QString& text, int depth);

    QPointer<data::DataSet> m_table;
    const db::Connection* m_business = nullptr;
    std::vector<QMetaObject::Connection> m_links;
    bool m_renumbering = false;
};

// Captions, visibility and widths of a loaded list from the structure's sections; fields
// without a section are hidden. Returns the output names of sections without a field.
QStringList ApplySections(const QList<TMstSection>& sections, data::DataSet& ds);

// The pick list's conditions. One condition row: column (table.field) compared by an operator
// named 等于, 不等于, 大于, 小于, 小于等于, 大于等于, 前几位字符为, 后几位字符为 or 包含于; the
// value is bound (Boolean "是" -> 1, otherwise 0). Empty for an unknown operator or a column
// that is not a plain name.
db::Condition ConditionText(const QString& column, const QString& type, const QString& value,
                            const QString& op);
// The rows with a value, joined by "and".
db::Condition BuildCondition(const QList<TFindsection>& rows);

// The stored position of the pick list of an input type (section "选择窗口" + type of
// ConnectSQL.ini); a missing, non-numeric or non-positive value keeps the given one.
struct WindowRect {
    int top = 0, left = 0, width = 0, height = 0;
};
WindowRect LoadWindowPosition(const QString& iniFile, const QString& inputType, WindowRect r);
void SaveWindowPosition(const QString& iniFile, const QString& inputType, const WindowRect& r);
