#pragma once

#include "components/data/KZDBGridColumns.h"
#include "components/data/KZGrids.h"
#include "platform/data/DataSet.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <functional>
#include <set>

class TKZCustomDBVGrid;
class TDBVGridInplaceEdit;
class TPopupListbox;
class QToolButton;

enum TDBVGridOption {
    dvgEditing = 0x1,
    dvgAlwaysShowEditor = 0x2,
    dvgTitles = 0x4,
    dvgIndicator = 0x8,
    dvgColumnResize = 0x10,
    dvgColLines = 0x20,
    dvgRowLines = 0x40,
    dvgTabs = 0x80,
    dvgRowSelect = 0x100,
    dvgAlwaysShowSelection = 0x200,
    dvgConfirmDelete = 0x400,
    dvgCancelOnExit = 0x800,
    dvgMultiSelect = 0x1000,
    dvgReceiptMode = 0x2000,
};
Q_DECLARE_FLAGS(TDBVGridOptions, TDBVGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBVGridOptions)

enum TDBGridModeItem { dmDelete = 0x1, dmAppend = 0x2, dmInsert = 0x4, dmNext = 0x8 };
Q_DECLARE_FLAGS(TDBGridMode, TDBGridModeItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridMode)

// One row of the record-view grid: a field with its title, read-only flag, pick list and
// button. Unset properties follow the field.
class TVColumn {
public:
    QString FieldName;
    std::optional<QString> Caption;
    std::optional<bool> ReadOnly;
    QStringList PickList;
    TKZColumnButtonStyle ButtonStyle = cbsAuto;
    Qt::Alignment Alignment = Qt::AlignLeft;
    int DropDownRows = 7;
    bool IMEControl = false;
    bool Generated = false;  // made from the data set's fields (a passthrough column)

    QString caption(const data::DataSet* ds) const;
};

// The record-view grid: one record of a data set at a time, one row per field (titles at the
// left, values at the right), edited in place; Left and Right move between records.
class TKZCustomDBVGrid : public TKZCustomGrid {
    Q_OBJECT
public:
    static constexpr TDBVGridOptions::Int kDefaultOptions =
        dvgEditing | dvgTitles | dvgIndicator | dvgColumnResize | dvgColLines | dvgRowLines |
        dvgTabs | dvgConfirmDelete | dvgCancelOnExit;

    explicit TKZCustomDBVGrid(QWidget* parent = nullptr);
    ~TKZCustomDBVGrid() override;

    data::DataSet* dataSource() const { return m_ds; }
    void setDataSource(data::DataSet* ds);
    TDBVGridOptions options() const { return m_options; }
    void setOptions(TDBVGridOptions o);
    TDBGridMode DBGridMode = dmDelete | dmAppend | dmInsert;
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool ro) { m_readOnly = ro; }
    int titlesWidth() const { return m_titlesWidth; }
    void setTitlesWidth(int w);

    // Columns: hand-made ones, or one generated column per visible field.
    QList<TVColumn>& columns() { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    TVColumn* addColumn(const QString& fieldName);
    void clearColumns();
    void layoutChanged();
    // The current field row (column index) and its field.
    int selectedIndex() const { return m_row; }
    void setSelectedIndex(int row);
    const data::Field* selectedField() const;
    void setSelectedField(const QString& name);
    QString cellText(int row) const;
    bool isTabStop(int row) const;

    // Editor.
    void showEditor() override;
    bool updateData();
    TDBVGridInplaceEdit* inplaceEditor() const { return m_editor; }
    TKZInplaceEdit* cellEditor() const override;
    bool canEditModify() const override;
    bool gridKeyDown(QKeyEvent* e) override;
    void editButtonClick();
    bool doColExit();
    // Moves to another field row; false when the exit was refused.
    bool moveRow(int row);
    void tab(bool forward) override;
    // Moves to the previous or next record by the arrow keys' rules.
    void moveRecord(int direction, bool select);
    void deleteRecords();
    bool isRecordSelected() const;
    int selectedCount() const { return static_cast<int>(m_selected.size()); }

    std::function<void(bool& canExit)> onColExit;
    std::function<void()> onEditButtonClick;
    // What the cell button does for a field that is no date, when onEditButtonClick is unset.
    static std::function<void(TKZCustomDBVGrid*)>& lookupHandler();

Q_SIGNALS:
    void colEnter();
    void cellClick(int row);
    void titleClick(int row);
    void hotKeyHint(const QString& hint);
    void columnMoved(int fromIndex, int toIndex);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class KZVGridModel;
    void dataReset();
    void sync();
    void positionEditor();
    bool canModifyData() const;
    void rowSectionMoved(int logical, int oldVisual, int newVisual);

    QPointer<data::DataSet> m_ds;
    class KZVGridModel* m_model;
    QList<TVColumn> m_columns;
    TDBVGridOptions m_options = TDBVGridOptions(kDefaultOptions);
    bool m_readOnly = false;
    int m_titlesWidth = 100;
    int m_row = 0;
    TDBVGridInplaceEdit* m_editor = nullptr;
    std::set<data::DataSet::Bookmark> m_selected;
    bool m_inColExit = false;
};

class TKZDBVGrid : public TKZCustomDBVGrid {
    Q_OBJECT
public:
    using TKZCustomDBVGrid::TKZCustomDBVGrid;
};

// The editor over the current value: text, a button, a pick list, or a check box for Booleans.
class TDBVGridInplaceEdit : public TKZInplaceEdit {
    Q_OBJECT
public:
    enum EditStyle { esSimple, esEllipsis, esPickList };
    explicit TDBVGridInplaceEdit(TKZCustomDBVGrid* grid);

    EditStyle editStyle() const { return m_style; }
    void updateContents() override;
    void dropDown();
    void closeUp(bool accept) override;
    bool listVisible() const;
    TPopupListbox* pickList() const { return m_list; }
    bool isBooleanCell() const;
    // The hint the editor raises when it gets the focus.
    QString hint() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TKZCustomDBVGrid* vgrid() const { return static_cast<TKZCustomDBVGrid*>(grid()); }
    void flipBoolean();
    EditStyle m_style = esSimple;
    TPopupListbox* m_list = nullptr;
    QToolButton* m_button;
};
