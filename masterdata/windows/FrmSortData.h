#pragma once

#include "forms/FrmBaseD.h"
#include "forms/FrmFindData.h"
#include "masterdata/CategoryTree.h"
#include "platform/data/DataSet.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace data {
class DataSetModel;
}

// The name dialog of the category trees.
class TFrmSortSetEdit : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmSortSetEdit(const QString& name, QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton* BtOK;
    QPushButton* BtCancel;

    QString Name() const;

protected:
    void InitForm() override;

private:
    QString m_name;
};

// A category hierarchy as a tree beside a grid of the clicked node's children: add, rename and
// delete categories, or (PickMode 1) choose one and close.
class TFrmSortData : public TFrmBaseD {
    Q_OBJECT
public:
    TFrmSortData(CategoryTree::Kind kind, QString moduleCode, QWidget* parent = nullptr);
    ~TFrmSortData() override;

    const QString ModuleCode;
    QString TableCode;
    QString KeyColumn;
    QString NameColumn;
    int PickMode = 0;
    // The chosen node's key and caption; empty when none was chosen.
    QString SelectedKey;
    QString SelectedText;

    QToolBar* ToolBar1;
    QToolButton* BtAdd;
    QToolButton* BtEdit;
    QToolButton* BtDelete;
    QToolButton* BtOK;
    QToolButton* BtExit;
    QToolButton* BtHelp;
    QTreeWidget* TreeView1;
    QTableView* DBGrid1;
    QLabel* Label1;
    data::DataSet AdoQuerySort;  // the children shown in the grid

    // The tree item of a key; nullptr when it is not shown.
    QTreeWidgetItem* ItemOfKey(const QString& key) const;
    // Takes what the user highlighted last: a row of the grid, else the tree's node.
    void Choose();
    // Highlights the first node whose name holds the text (a look-up field's typed text).
    void HighlightName(const QString& text);

    void done(int r) override;

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // The message when the category is still in use (nothing is then deleted); empty when free.
    virtual QString CheckInUse(const QString& key);

private:
    void loadTree();
    void showChildren(const QString& parentKey);
    void gridNameChanged(int row, int column);
    void addClick();
    void editClick();
    void deleteClick();
    QString selectedKey() const;

    CategoryTree m_tree;
    data::DataSetModel* m_model;
    QWidget* m_panel;
    QString m_gridParent;
    bool m_changingTree = false;  // nodes added or removed: not the user moving
    bool m_gridLast = false;      // the grid, not the tree, holds the user's last highlight
    QString m_highlight;          // the name to highlight when the window opens
};

class TFrmGoodsSort : public TFrmSortData {
    Q_OBJECT
public:
    explicit TFrmGoodsSort(QWidget* parent = nullptr);
};

class TFrmClientSort : public TFrmSortData {
    Q_OBJECT
public:
    explicit TFrmClientSort(QWidget* parent = nullptr);
};

class TFrmSupplierSort : public TFrmSortData {
    Q_OBJECT
public:
    explicit TFrmSupplierSort(QWidget* parent = nullptr);
};

// Opens that table's category tree to choose a node, with the first node whose name holds the
// text highlighted; empty when nothing was chosen or the table has no categories.
CategoryChoice PickCategory(const QString& tableCode, const QString& text = QString());
