#pragma once

#include "forms/FrmFindCode.h"

#include <QList>
#include <QVariantList>

class QAction;

// A code picker over one master table: the rows the where clause admits, narrowed by the search
// text (by code: the code starts with it; by name: the name contains it), with fixed columns.
// 增加 opens the family's edit dialog and reads the rows again.
class MasterPicker : public TFrmFindCode {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
        int width;
    };

    MasterPicker(const QString& caption, const QString& table, QList<Column> columns,
                 QWidget* parent = nullptr);

    QAction* N1;            // 按编码查找
    QAction* N2 = nullptr;  // 按名称查找, where the picker searches names

    // Reads the rows again with the search text.
    void Reload();
    // Text typed into a look-up field: searched for when the picker opens.
    QString TypedText;

protected:
    void InitForm() override;
    // The family's edit dialog in add mode on its own rows.
    virtual void AddRecord() = 0;

    // Rows admitted before any search: a condition with "?" and its values.
    void SetWhere(const QString& where, const QVariantList& values);
    // The second mode entry searches the names.
    void OfferNameSearch(const QString& field = QStringLiteral("Name"));
    QString ModeCaption;         // the mode button's caption when opened
    QString CodeModeCaption;     // its caption after 按编码查找
    bool PresetToSearch = true;  // the preset code becomes the search text

private:
    void setMode(int mode);

    QString m_table;
    QList<Column> m_columns;
    QString m_where;
    QVariantList m_whereValues;
    QString m_nameField;
};
