#pragma once

#include "base/ColumnLayout.h"
#include "base/FindCondition.h"
#include "forms/FrmBaseD.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// A category chosen in a category tree: its key and its name (empty key: none chosen).
struct CategoryChoice {
    QString key;
    QString name;
};
// Opens the category tree of a table ("Goods", "Supplier", "Client") in pick mode; registered
// by the category-tree window at start-up. While unset the category button does nothing.
std::function<CategoryChoice(const QString& tableCode)>& CategoryPicker();

// The search dialog of the master-data lists: the user picks items of the table's layout (those
// with an input kind), gives each a value and collects them; 确定 returns the condition.
class TFrmFindData : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmFindData(const QString& tableCode, QWidget* parent = nullptr);

    QTableWidget* DBGrid1;  // the items: 条件项目
    QTableWidget* DBGrid2;  // the defined conditions: 条件项目, 条件值
    QLabel* Label1;         // caption of the edit
    QLineEdit* Edit1;
    QPushButton* SpeedButton1;  // the category button
    QLabel* Label2;             // caption of the combo box
    QComboBox* ComboBox1;
    QLabel* Label3;  // 已定义条件
    QPushButton* BtAdd;
    QPushButton* BtOK;
    QPushButton* BtCancel;
    QPushButton* BtReset;

    // 取消 was pressed.
    bool Cancelled() const { return m_cancelled; }
    // The condition 确定 built; empty after Esc, 重置 or with no items.
    const db::Condition& Condition() const { return m_condition; }
    const FindCondition& Items() const { return m_items; }

    void SelectItem(int row);
    void AddCondition();
    void CategoryClick();
    void ResetClick();
    void OKClick();
    void CancelClick();

protected:
    void InitForm() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDefined();

    QString m_table;
    QList<LayoutColumn> m_columns;
    FindCondition m_items;
    QString m_categoryKey;
    db::Condition m_condition;
    bool m_cancelled = false;
};

// Runs the search dialog for a table modally: no value when 取消 was pressed, else the condition
// (empty: every row).
std::optional<db::Condition> FindData(const QString& tableCode, QWidget* parent = nullptr);
