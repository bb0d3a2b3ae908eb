#pragma once

#include "components/controls/FrmBase.h"
#include "components/data/KZRctStr.h"
#include "components/data/TitleSort.h"

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class TKZCustomDBGrid;
class TKZDBEDIT;
class TKZDBGrid;
class TKZEdit;
class TKzButton;
namespace data {
class DataSet;
}

// The pick list "请选择资料": the bill structure of an input type gives its rows (master SQL),
// its columns and a page of conditions; the user finds a row by typing and takes it with Enter
// or a double click. Its position and size per input type are kept in ConnectSQL.ini.
class TFrmSelect : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmSelect(const QString& inputType, QWidget* parent = nullptr);

    // What receives the row taken: a grid's current field, a data-aware edit's field, or
    // (SelectByInputType) ResultValue from ResultField.
    TKZCustomDBGrid* TargetGrid = nullptr;
    TKZDBEDIT* TargetEdit = nullptr;
    QString ResultField;
    QString ResultValue;
    QString PickInputType;
    QString FindField;
    TKZRctStr MMTCondition;

    QStackedWidget* Notebook;
    QWidget* PageFind;
    QWidget* PageCondition;
    TKzButton* BtnAdd;
    TKzButton* BtnSave;
    TKzButton* BtnClose;
    QLabel* LblTip;
    TKZEdit* EdtFind;
    QToolButton* BtnFind;
    QMenu* Menu;
    TKZDBGrid* DBGrid;
    QLabel* PnlHot;
    TKzButton* BtnOk;
    TKzButton* BtnPre;
    TKzButton* BtnAddRct;
    TKZDBGrid* dbgCondition;
    TKzButton* BtnNext;
    data::DataSet* TblSelect;
    data::DataSet* Conditions;

    void LoadConditions();
    void RunQuery();
    void BuildFindColumns();
    void ChooseFindField(const QString& caption);
    void FindAsTyped();
    void ChooseInputModeField();
    // Mode 0 applies the stored position, 1 stores the current one.
    void WindowPosition(int mode);
    // Takes the current row into the target and closes.
    void TakeRow();
    // Adds the current row to the target grid as a new bill line and asks for its quantity;
    // the list stays open.
    void AddRowToBill();
    // 增加: a new goods item.
    void AddItem();

protected:
    void InitForm() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool handleKey(QKeyEvent* e);
    TitleSort m_sort;
    void conditionValueButton();
};

// Opens the pick list of the input type; the value of resultField from the row taken, empty
// when nothing was taken.
QString SelectByInputType(const QString& resultField, const QString& inputType);
// The cell button of a grid column with an input type, and the button of a data-aware edit.
void ShowLookupForGrid(TKZCustomDBGrid* grid);
void ShowLookupForEdit(TKZDBEDIT* edit);
// Makes the framed edits, data-aware edits and grids open the pick list; called at start-up.
void RegisterPickList();
