// The data grid's title menu, its column moving and the default cell-button actions.
#include "components/controls/KZIME.h"
#include "components/controls/KZImeLookup.h"
#include "components/data/FrmDBGridDlg.h"
#include "components/data/FrmTranOut.h"
#include "components/data/FrmdbGridChart.h"
#include "components/data/GridOutput.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZDBGridParts.h"
#include "components/data/KZGridTools.h"

#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>

namespace {
// Holds one optional output check per grid, keyed by the grid's address. It is a function-local
// static, so it is built on first use and shared by every grid.
QHash<const TKZCustomDBGrid*, std::function<bool()>>& outputChecks() {
    static QHash<const TKZCustomDBGrid*, std::function<bool()>> checks;
    return checks;
}
}  // namespace

// The destroyed connection is made only the first time a grid is registered, so a later call just
// replaces the check without stacking connections. When the grid is destroyed, its entry is
// dropped so that a stale address is never looked up.
void SetGridOutputCheck(TKZCustomDBGrid* grid, std::function<bool()> check) {
    if (!outputChecks().contains(grid))
        QObject::connect(grid, &QObject::destroyed, [grid] { outputChecks().remove(grid); });
    outputChecks().insert(grid, std::move(check));
}

// Output is allowed in three cases: no check is registered for the grid, the stored function is
// empty, or the check returns true. Only a registered, callable check that returns false blocks
// tags 8 and 9.
bool GridOutputAllowed(TKZCustomDBGrid* grid) {
    const auto it = outputChecks().constFind(grid);
    return it == outputChecks().constEnd() || !*it || (*it)();
}

// One save handler is shared by all grids and stays empty until some code assigns it. Tag 5 uses
// it only when nothing is connected to saveTitleClick.
std::function<void(TKZCustomDBGrid*)>& TKZCustomDBGrid::saveSettingsHandler() {
    static std::function<void(TKZCustomDBGrid*)> h;
    return h;
}

void TKZCustomDBGrid::setupTitleTools() {
    m_titleMenu = new QMenu(this);
    m_titleMenu->setObjectName(QStringLiteral("TitleMenu"));
    // Keeps the menu's separators even where Qt would otherwise collapse them.
    m_titleMenu->setSeparatorsCollapsible(false);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            &TKZCustomDBGrid::titleSectionMoved);
}

// Returns and clears the flag set by a right press on the title row. A single press can therefore
// open the menu at most once on release, and showTitleMenu clears the flag again.
bool TKZCustomDBGrid::takeTitleRightPress() {
    const bool was = m_titleRightPress;
    m_titleRightPress = false;
    return was;
}

void TKZCustomDBGrid::showTitleMenu(const QPoint& globalPos) {
    struct Item {
        int tag;
        const char16_t* caption;
    };
    static const Item items[] = {{0, u"输入及显示控制"}, {1, u"数据转入转出"}, {2, u"数据定位"},
                                 {3, u"全部选定"},       {4, u"清除所选"},     {10, u"-"},
                                 {5, u"保存设置"},       {6, u"恢复设置"},     {7, u"-"},
                                 {8, u"数据输出"},       {9, u"数据图表"}};
    // The menu is rebuilt on every popup, so it is cleared first; otherwise actions and their
    // triggered connections would pile up with each right click.
    m_titleMenu->clear();
    for (const Item& it : items) {
        const QString caption = QString::fromUtf16(it.caption);
        // Each "-" entry becomes a separator that keeps its tag (10 or 7) but is never connected
        // to a command.
        if (caption == u"-") {
            m_titleMenu->addSeparator()->setData(it.tag);
            continue;
        }
        QAction* a = m_titleMenu->addAction(caption);
        a->setData(it.tag);
        // The tag is copied into the lambda by value, so each action runs its own command after
        // the loop variable is gone.
        const int tag = it.tag;
        connect(a, &QAction::triggered, this, [this, tag] { titleMenuCommand(tag); });
    }
    m_titleRightPress = false;
    m_titleMenu->popup(globalPos);
}

// Tags 0 and 1 open the same dialog, with the tag choosing its page. Tag 2 replays Ctrl+F through
// the grid's own key handling. Tags 6, 7 and 10 fall to the default and do nothing.
void TKZCustomDBGrid::titleMenuCommand(int tag) {
    switch (tag) {
        case 0:
        case 1:
            ShowDBGridDlg(this, tag);
            break;
        case 2: {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
            gridKeyDown(&e);
            break;
        }
        case 3:
            selectAllRecords();
            break;
        case 4:
            clearRecordSelection();
            break;
        case 5:
            // A connected saveTitleClick takes precedence over the shared handler. If neither is
            // present, saving does nothing.
            if (isSignalConnected(QMetaMethod::fromSignal(&TKZCustomDBGrid::saveTitleClick)))
                Q_EMIT saveTitleClick();
            else if (saveSettingsHandler())
                saveSettingsHandler()(this);
            break;
        case 8:
            if (GridOutputAllowed(this))
                ShowTranOut(this);
            break;
        case 9:
            if (GridOutputAllowed(this))
                ShowGridChart(this);
            break;
        default:  // 恢复设置 does nothing
            break;
    }
}

// Only the column collection holds the new order, so the header itself is put back in its natural
// order first.
void TKZCustomDBGrid::titleSectionMoved(int, int oldVisual, int newVisual) {
    // The header keeps its natural order; the collection holds the order instead, so that
    // what is saved and exported follows the screen.
    QHeaderView* h = horizontalHeader();
    // Signals are blocked while the header is moved back, because that moveSection would otherwise
    // emit sectionMoved and re-enter this slot.
    h->blockSignals(true);
    h->moveSection(newVisual, oldVisual);
    h->blockSignals(false);
    // Without dgColumnResize, a drag is only undone and the column order stays unchanged.
    if (!(m_options & dgColumnResize))
        return;
    TKZColumn* current = currentColumn();
    m_columns->move(oldVisual, newVisual);
    // The current column's index is looked up again by object, so m_col follows the column it
    // pointed at rather than the position it held before the move.
    if (current)
        m_col = m_columns->indexOf(current);
    syncCurrent();
    Q_EMIT columnMoved(oldVisual, newVisual);
}

void DefaultGridDatePicker(TKZCustomDBGrid* grid, TKZColumn* column) {
    // Returns silently when the grid, the column or the data source is missing.
    if (!grid || !column || !grid->dataSource())
        return;
    ShowSetQueryDate(grid->dataSource(), column->fieldName());
}

void DefaultGridLookup(TKZCustomDBGrid* grid) {
    TKZColumn* c = grid ? grid->currentColumn() : nullptr;
    const data::Field* f = c ? c->field() : nullptr;
    data::DataSet* ds = grid ? grid->dataSource() : nullptr;
    if (!f || !ds)
        return;
    // Lookup fields and columns with a pick list open the in-place editor's drop-down instead.
    // showEditor may still leave no editor, so editorShown is checked again before dropDown is
    // called.
    if (f->isLookup() || !c->pickList().isEmpty()) {
        if (!grid->editorShown())
            grid->showEditor();
        if (grid->editorShown())
            grid->inplaceEditor()->dropDown();
        return;
    }
    // The key is "I" followed by the field name; a field named DEPT, for example, gives "IDEPT".
    // Fields with no matching key get no lookup.
    const QString key = QStringLiteral("I") + f->name;
    if (!ImeLookup::IsLookupKey(key))
        return;
    const QString chosen = ShowIME(key, f->name, ds->value(f->name).toString());
    // An empty choice leaves the record untouched. Otherwise the data set is put into edit only if
    // it is not already editing, and then the value is written.
    if (chosen.isEmpty())
        return;
    if (!ds->isEditing())
        ds->edit();
    ds->setValue(f->name, chosen);
}
