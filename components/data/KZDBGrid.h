#pragma once

#include "components/data/KZDBGridColumns.h"
#include "components/data/KZGrids.h"
#include "components/data/KZHeadTree.h"
#include "platform/data/DataSet.h"

#include <QLineEdit>
#include <QPointer>
#include <set>

class TKzIMEPad;
class TKZDBGridInplaceEdit;
class TFindEdit;
class KZGridModel;
class KZTitleHeader;
class KZIndicatorHeader;
class KZCellDelegate;
class KZFrozenView;
class QMenu;

enum TKZDBGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
    dgMultiSelect = 0x1000,
    dgAllowDelete = 0x2000,
    dgAllowAdd = 0x4000,
    dgReceiptMode = 0x8000,
    dgSelectedBar = 0x10000,
};
Q_DECLARE_FLAGS(TKZDBGridOptions, TKZDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKZDBGridOptions)

// The system's data grid: one row per record of a DataSet, one column per TKZColumn, a title row
// with levels made from "_" captions, an indicator column, frozen leading columns, record marks,
// the find edit and the cell editor with its candidate pad.
class TKZCustomDBGrid : public TKZCustomGrid {
    Q_OBJECT
public:
    static constexpr int kDefaultOptions = 3325;

    explicit TKZCustomDBGrid(QWidget* parent = nullptr);
    ~TKZCustomDBGrid() override;

    data::DataSet* dataSource() const { return m_ds; }
    void setDataSource(data::DataSet* ds);
    TKZDBGridColumns* columns() const { return m_columns; }
    TKZDBGridOptions options() const { return m_options; }
    void setOptions(TKZDBGridOptions o);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool ro);
    int frozenCols() const { return m_frozenCols; }
    void setFrozenCols(int n);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& f);
    bool defaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool on);
    void setDefaultRowHeight(int h) override;

    TKZColumn* columnByFieldName(const QString& name) const;
    TKZColumn* columnByTitleCaption(const QString& caption) const;
    // The current column (collection index) and record.
    int selectedIndex() const { return m_col; }
    void setSelectedIndex(int col);
    TKZColumn* currentColumn() const;
    int titleHeight() const;
    const TKZTitleTree& titleTree() const { return m_tree; }
    THeadTreeNode* titleNode(int col) const;
    // Columns that do not scroll: the indicator aside, these collection indexes.
    int fixedColumnCount() const { return m_fixedCount; }
    bool isFixedColumn(int col) const { return col >= 0 && col < m_fixedCount; }
    // Width of the columns that do not scroll.
    int frozenWidth() const;

    // Marked records.
    bool isRowSelected(int row) const;
    bool currentRowSelected() const;
    void setCurrentRowSelected(bool on);
    void toggleRowSelected(int row);
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    QList<data::DataSet::Bookmark> selectedRows() const;
    void clearRecordSelection();
    void selectAllRecords();

    // The cell editor and its pad.
    void showEditor() override;
    TKZDBGridInplaceEdit* inplaceEditor() const { return m_editor; }
    TKZInplaceEdit* cellEditor() const override;
    TKzIMEPad* imePad() const { return m_pad; }
    // Writes the editor's text into the field; false when the text is not a valid value.
    bool updateData();

    bool showFindEdit();
    TFindEdit* findEdit() const { return m_findEdit; }
    bool canFindChar(QChar c) const;

    // Key handling steps.
    bool gridKeyDown(QKeyEvent* e) override;
    bool canEditModify() const override;
    bool acceptsPlus(QKeyEvent* e) const override;
    void moveCol(int rawCol, int direction);
    void tab(bool goForward) override;
    void nextRow(bool select);
    void priorRow(bool select);
    bool doSelection(bool select, int direction);
    void deleteRecords(bool firstToLast);
    void editButtonClick();
    bool doColExit();

    // Lays the grid out again after columns, options or data changed.
    void layoutChanged();
    void setColumnAttributes();
    // The text a cell shows (display format, look-up fields).
    QString cellText(int row, int col) const;
    bool highlightCell(int row, int col) const;

    // Events with answers. onColExit may refuse the exit (with a message in err).
    std::function<void(bool& canExit, QString& err)> onColExit;
    std::function<void(const QString& cellText, TKzIMEPad*& pad)> onCellTextChange;
    std::function<void(int itemIndex, QString& code)> onCellImeCode;
    // A cell drawn otherwise: a colour set makes it stand out (bold on a light ground).
    std::function<void(int row, const QString& fieldName, QString& text, QColor& color)>
        onGetCellTextStyle;
    // Assigned: the cell button calls it (not on a read-only grid).
    std::function<void()> onEditButtonClick;
    std::function<void(QPainter* p, const QRect& rect, int dataCol, TKZColumn* column,
                       TSWGridDrawState state)>
        onDrawColumnCell;
    // What the cell button does without onEditButtonClick: the date picker for date fields and
    // the pick-list look-up for the others, registered by the windows that offer them.
    static std::function<void(TKZCustomDBGrid*, TKZColumn*)>& datePickerHandler();
    static std::function<void(TKZCustomDBGrid*)>& lookupHandler();

    // The title menu: a right press and release on the title row opens it.
    QMenu* titleMenu() const { return m_titleMenu; }
    void titleRightPressed() { m_titleRightPress = true; }
    // True (once) when the right button went down on the title row.
    bool takeTitleRightPress();
    void showTitleMenu(const QPoint& globalPos);
    // Runs the title menu's command of that tag (0..9).
    void titleMenuCommand(int tag);
    // What "保存设置" does when no window took saveTitleClick: the window that owns the grid
    // stores its layout; registered by the window bases.
    static std::function<void(TKZCustomDBGrid*)>& saveSettingsHandler();
    // A column dragged on the title row to another place: the column moves in the collection.
    void titleSectionMoved(int logical, int oldVisual, int newVisual);

    // Internal parts.
    KZGridModel* gridModel() const { return m_model; }
    KZFrozenView* frozenView() const { return m_frozen; }
    void indicatorPressed(int row);
    void cellMousePress(const QModelIndex& index, QMouseEvent* e);
    void cellMouseRelease(const QModelIndex& index, QMouseEvent* e);
    void padMouseDown();
    void cellTextChange(const QString& text);
    void emitHotKeyHint(const QString& hint) { Q_EMIT hotKeyHint(hint); }

Q_SIGNALS:
    void cellClick(TKZColumn* column);
    void titleClick(TKZColumn* column);
    void colEnter();
    void hotKeyHint(const QString& hint);
    void saveTitleClick();
    void dblClick();
    // After the layout (widths, scrolling) changed.
    void layoutDone();
    // After the user dragged a column to another place (collection indexes).
    void columnMoved(int fromIndex, int toIndex);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void dataReset();
    void syncCurrent();
    void positionEditor();
    void updateFrozen();
    void rowSectionsChanged();
    void moveRecordBy(int distance);
    int firstDataColumn() const;
    int lastDataColumn() const;
    bool isTabStop(int col) const;
    bool canModifyData() const;
    void sectionResized(int logical, int oldSize, int newSize);
    void rebuildTitleTree();
    void setupTitleTools();

    QPointer<data::DataSet> m_ds;
    TKZDBGridColumns* m_columns = nullptr;
    KZGridModel* m_model = nullptr;
    KZTitleHeader* m_titleHeader = nullptr;
    KZIndicatorHeader* m_indicator = nullptr;
    KZCellDelegate* m_delegate = nullptr;
    KZFrozenView* m_frozen = nullptr;
    TKZDBGridInplaceEdit* m_editor = nullptr;
    TKzIMEPad* m_pad = nullptr;
    TFindEdit* m_findEdit = nullptr;
    TKZTitleTree m_tree;
    QList<int> m_leafOfColumn;  // collection index -> tree leaf index (-1 hidden)
    TKZDBGridOptions m_options = TKZDBGridOptions(kDefaultOptions);
    bool m_readOnly = false;
    int m_frozenCols = 0;
    int m_fixedCount = 0;
    QFont m_titleFont;
    bool m_defaultDrawing = true;
    int m_col = 0;
    std::set<data::DataSet::Bookmark> m_selected;
    data::DataSet::Bookmark m_anchor = 0;
    bool m_selecting = false;
    bool m_inColExit = false;
    bool m_inLayout = false;
    bool m_syncing = false;
    Qt::KeyboardModifiers m_modifiers;
    QString m_colExitError;
    int m_pressedIndicator = -1;
    QMenu* m_titleMenu = nullptr;
    bool m_titleRightPress = false;
};

class TKZDBGrid : public TKZCustomDBGrid {
    Q_OBJECT
public:
    using TKZCustomDBGrid::TKZCustomDBGrid;
};

// Searches the current column while the user types; Up and Down move the grid meanwhile.
class TFindEdit : public QLineEdit {
    Q_OBJECT
public:
    enum State { None, Accepted, Cancelled };
    TFindEdit(TKZCustomDBGrid* grid, QWidget* parent);

    TKZCustomDBGrid* grid() const { return m_grid; }
    State state() const { return m_state; }
    void open(data::DataSet::Bookmark bookmark);
    // Closes the edit: back to the first record when cancelled.
    void finish();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void search(const QString& text);

    TKZCustomDBGrid* m_grid;
    State m_state = None;
    data::DataSet::Bookmark m_bookmark = 0;
    bool m_open = false;
};
