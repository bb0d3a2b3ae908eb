#pragma once

#include <QDialog>
#include <QPointer>

class QCalendarWidget;
class QMenu;
class TKZBitBtn;
class TKZCustomDBGrid;
class TKZListBox;
namespace data {
class DataSet;
}

// "数据编辑框参数设定": which columns of a data grid are shown and which the cursor visits.
// The choice changes the grid in memory; the owner window saves it as its layout.
class TFrmDBGridDlg : public QDialog {
    Q_OBJECT
public:
    TFrmDBGridDlg(TKZCustomDBGrid* grid, int mode, QWidget* parent = nullptr);

    TKZListBox* LbxColumns;
    TKZListBox* LbxTabStop;
    TKZBitBtn* BtnOk;
    TKZBitBtn* BtnCancel;
    QMenu* PMColumn;

    int mode() const { return m_mode; }
    bool accepted() const { return m_accepted; }
    void checkAll();      // 全部选定
    void checkDefault();  // 设为默认值
    void uncheckAll();    // 清除所选列表
    // Sets the grid's columns from the two lists, by position.
    void applyToGrid();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fill();
    QPointer<TKZCustomDBGrid> m_grid;
    int m_mode;
    bool m_accepted = false;
};

// Shows the settings dialog for the grid and applies it when accepted; true when accepted.
bool ShowDBGridDlg(TKZCustomDBGrid* grid, int mode);

// "选择日期": a month calendar whose date (double click or Enter) goes into a field.
class TFrmSetQueryDate : public QDialog {
    Q_OBJECT
public:
    TFrmSetQueryDate(data::DataSet* ds, const QString& fieldName, QWidget* parent = nullptr);

    QCalendarWidget* MonthCalendar;
    // Writes the calendar's date into the field (edit state first) and closes with OK.
    void acceptDate();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPointer<data::DataSet> m_ds;
    QString m_field;
};

// Opens the date picker for the field of the data set; true when a date was written.
bool ShowSetQueryDate(data::DataSet* ds, const QString& fieldName);
