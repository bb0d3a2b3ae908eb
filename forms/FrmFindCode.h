#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"

class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TKZDBGrid;

// Base of the code pickers: the user narrows the candidates by typing into Edit1 and takes one
// row. The caller presets SelectedId, runs the picker modally and reads SelectedId and
// SelectedName: the chosen row's Id and Name (Name only when the grid shows more than one
// column), both empty after 取消. The concrete picker fills ADOQuery1 (fields Id and Name among
// them), re-reads it when Edit1 changes and fills PopupMenu1 with its search modes.
class TFrmFindCode : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmFindCode(QWidget* parent = nullptr);

    QString SelectedId;
    QString SelectedName;
    int SearchMode = 0;

    QFrame* ToolBar1;
    QToolButton* TbCaption;  // shows the search mode
    QMenu* PopupMenu1;
    QLineEdit* Edit1;
    TKZDBGrid* DBGrid1;
    data::DataSet ADOQuery1;
    QFrame* Panel2;
    QPushButton* BtConfirm;  // 确定(&C)
    QPushButton* BtCancel;   // 取消(&E)
    QPushButton* BtAdd;      // 增加(&A), for pickers that offer adding

    // The code of the one row the picker would offer for a typed text, taken without opening
    // it; empty when none or several, and for pickers that always open (the default).
    virtual QString OnlyMatch(const QString& text) {
        Q_UNUSED(text);
        return {};
    }

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Closing without a choice (取消, the close box) clears the results.
    void reject() override;

private:
    // Takes the current row into the results; false when there is none.
    bool takeRow();
    void confirm();
    int shownColumns() const;
};
