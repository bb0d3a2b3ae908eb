#pragma once

#include <QLineEdit>
#include <QTableView>
#include <functional>

class QProxyStyle;
class QToolButton;
class TKZInplaceEdit;

enum TSWGridOption {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20,
    goRowSizing = 0x40,
    goColSizing = 0x80,
    goRowMoving = 0x100,
    goColMoving = 0x200,
    goEditing = 0x400,
    goTabs = 0x800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000,
    goReceiptMode = 0x8000,
};
Q_DECLARE_FLAGS(TSWGridOptions, TSWGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSWGridOptions)

enum TSWGridDrawStateItem { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TSWGridDrawState, TSWGridDrawStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSWGridDrawState)

// The grid base of the component library: grid lines in one colour, flat fixed cells, rows 30
// pixels high, and a "+" that the grid keeps for its own commands.
class TKZCustomGrid : public QTableView {
    Q_OBJECT
public:
    using DrawFooterEvent = std::function<void(TKZCustomGrid* sender, int col, int row, QRect& rect,
                                               TSWGridDrawState state)>;
    // The owner's key handler runs before the grid's own keys; setting key to 0 consumes it.
    using KeyDownEvent = std::function<void(int& key, Qt::KeyboardModifiers modifiers)>;

    explicit TKZCustomGrid(QWidget* parent = nullptr);
    ~TKZCustomGrid() override;

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& c);
    QColor fixedColor() const { return m_fixedColor; }
    void setFixedColor(const QColor& c);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    int gridLineWidth() const { return m_gridLineWidth; }
    void setGridLineWidth(int w);
    TSWGridOptions gridOptions() const { return m_gridOptions; }
    virtual void setGridOptions(TSWGridOptions o);
    int defaultRowHeight() const { return m_defaultRowHeight; }
    virtual void setDefaultRowHeight(int h);

    DrawFooterEvent onDrawFooter;
    KeyDownEvent onKeyDown;
    // Hands a footer cell to onDrawFooter; the grid itself never calls it.
    void drawFooter(int col, int row, const QRect& rect, TSWGridDrawState state);

    // Runs onKeyDown; false when the handler consumed the key.
    bool runKeyDownEvent(QKeyEvent* e);
    // The grid's key handling as the editor and the find edit call it; true when consumed.
    virtual bool gridKeyDown(QKeyEvent* e);
    // Whether the current cell may be changed.
    virtual bool canEditModify() const { return true; }
    // Whether a typed "+" goes into the current cell (false: the grid keeps it).
    virtual bool acceptsPlus(QKeyEvent* e) const;

    // The editor over the current cell, where the grid has one.
    virtual TKZInplaceEdit* cellEditor() const { return nullptr; }
    bool editorShown() const;
    virtual void showEditor() {}
    void hideEditor();
    // Moves to the next or previous cell that takes input.
    virtual void tab(bool /*forward*/) {}

    static QColor infoBk() { return QColor(255, 255, 225); }
    static QColor btnFace() { return QColor(240, 240, 240); }
    static QColor light3D() { return QColor(227, 227, 227); }

Q_SIGNALS:
    void appearanceChanged();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Tab, Backtab, Enter and F2 as every grid with an editor takes them (with Alt they are the
    // window's mnemonics); true when consumed.
    bool editKeyDown(QKeyEvent* e);
    // A typed character opens the editor of a grid that edits and goes into it.
    void typeIntoEditor(QKeyEvent* e, bool editing);

private:
    void applyPalette();

    QColor m_lineColor = Qt::black;
    QColor m_fixedColor = btnFace();
    QColor m_color = Qt::white;
    int m_gridLineWidth = 1;
    TSWGridOptions m_gridOptions =
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    int m_defaultRowHeight = 30;
    QProxyStyle* m_style = nullptr;
};

// An Alt+<key> press that reached a grid or its editor instead of the window's shortcuts: clicks
// the visible, enabled button of the grid's window (or MDI child) whose mnemonic or own key it
// is. True when the key is Alt+<letter or digit> at all, or some visible button's own key: such a
// key is never typed into a cell nor moves in it.
bool PressWindowMnemonic(QWidget* from, QKeyEvent* e);
// The same for the buttons' own keys alone (Alt+Home, ...), which a grid would take to move.
bool PressWindowButtonKey(QWidget* from, QKeyEvent* e);

// The editor a grid shows over its current cell. Navigation keys go to the grid; Delete never
// does.
class TKZInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKZInplaceEdit(TKZCustomGrid* grid);

    TKZCustomGrid* grid() const { return m_grid; }
    // The text rectangle after the editor moved.
    virtual void boundsChanged() {}
    // Loads the current cell's text.
    virtual void updateContents() {}
    // Closes a drop-down list, taking its choice when accept is set.
    virtual void closeUp(bool) {}
    // Shows the editor over its cell, focused, its text selected.
    void showInCell();
    // Hides it (closing its list); the grid takes the focus back when the editor had it.
    void hideFromCell();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The editor of a data grid: tooltip-coloured, with a hidden cell button at the right that
    // never takes the focus.
    QToolButton* makeCellButton();
    // Whether the key goes to the grid before the editor handles it.
    bool passesToGrid(QKeyEvent* e) const;

private:
    TKZCustomGrid* m_grid;
};
