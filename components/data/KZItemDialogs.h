#pragma once

#include "components/controls/FrmBase.h"
#include "components/data/KZRctStr.h"

#include <QList>
#include <QPointer>

class TKZCustomDBGrid;
class TKZDBGrid;
class TKZDBVGrid;
class tKZDBLabelEdit;
namespace data {
class DataSet;
}

// "请输入数量": after a goods row was added to a bill grid from the pick list, the new line's
// code, name and model with its quantity (and limits, discount and prices where the grid has
// them) to fill in. It works on the grid's own row: closing without saving cancels the line.
class TFrmAddItemRct : public TFrmDlgBase {
    Q_OBJECT
public:
    explicit TFrmAddItemRct(TKZCustomDBGrid* grid, QWidget* parent = nullptr);

    TKzButton* BtnSave;
    QList<tKZDBLabelEdit*> Edits;
    tKZDBLabelEdit* LastEdit = nullptr;
    tKZDBLabelEdit* FocusEdit = nullptr;
    void Save();

protected:
    void InitForm() override;
    void AfterInitForm() override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<TKZCustomDBGrid> m_grid;
    QPointer<data::DataSet> m_ds;
};
int ShowAddItemRct(TKZCustomDBGrid* grid);

// "请选择品种": the goods whose name holds the typed text, to choose one.
class TFrmSelectItemName : public TFrmDlgBase {
    Q_OBJECT
public:
    explicit TFrmSelectItemName(QWidget* parent = nullptr);
    TKZDBGrid* dbgridItemName;
    data::DataSet* QryItemName;
    bool Taken = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
// A typed goods code found nothing: the goods whose name holds the text. One fills the field
// with its code; several are offered to choose from; none opens the new-goods form with the
// text as name. The field's look-up (its set-text handler) runs with what it gets.
void PickItemByName(const QString& text, data::DataSet& ds, const QString& field);

// "新件": a new goods item described by the structure "EMaterial", with its search codes made
// from the name; it is saved into the goods table in one transaction.
class TFrmNewMaterial : public TFrmDlgBase {
    Q_OBJECT
public:
    // Without ds the form enters an item for nobody (the pick list's 增加).
    TFrmNewMaterial(data::DataSet* ds, const QString& field, const QString& code,
                    const QString& name, QWidget* parent = nullptr);

    TKzButton* BtnAdd;
    TKzButton* BtnSave;
    TKZDBVGrid* DBVBase;
    TKZDBVGrid* Base2;
    TKZDBVGrid* dbvPlus;
    TKZRctStr TblMaterial;
    data::DataSet* Material;
    // Saves; false (with the error shown) keeps the form open.
    bool Save();

protected:
    void InitForm() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildEditorColumns();
    QPointer<data::DataSet> m_target;
    QString m_field, m_code, m_name;
};
void ShowNewMaterial(data::DataSet* ds, const QString& field, const QString& code,
                     const QString& name);

// The item rules of a new item, apart from the form: codes upper case, an empty code from the
// parts code, the level code after the code's first blank.
struct NewItemCodes {
    QString itemCode, partsCode, levelCode;
};
NewItemCodes MakeItemCodes(const QString& itemCode, const QString& partsCode);
