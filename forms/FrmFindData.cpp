/*
 * Builds the search dialog for a master-data table and the FindData entry point that runs it.
 * InitForm reads the table's condition columns from its layout into DBGrid1. Moving through that
 * grid makes SelectItem show either a line edit (with a category button for SpeedEdit items) or an
 * editable combo box of the table's names. AddCondition checks the layout's column name against
 * the table and adds the value to m_items, whose list DBGrid2 mirrors through showDefined. 确定
 * copies the built condition out, 取消 sets the cancelled flag, and FindData turns these into its
 * optional result.
 */
#include "forms/FrmFindData.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "forms/MasterListLogic.h"
#include "platform/windows/DialogRunner.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Compares a layout column's input kind case-insensitively, so "combobox" and "ComboBox" both
// select the combo box.
bool IsKind(const QString& type, const char* kind) {
    return type.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
}

// Both grids of the dialog are made here. Each is a read-only, single-row-selecting table with one
// column per title, centred titles and a stretched last column. Its rows have a fixed height of 22
// pixels and no row numbers.
QTableWidget* MakeGrid(const QString& name, const QStringList& titles, QWidget* parent) {
    auto* g = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(titles);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

}  // namespace

// The function-local static gives one picker for the whole program. It is empty until some code
// assigns it, so callers test it before calling.
std::function<CategoryChoice(const QString&)>& CategoryPicker() {
    static std::function<CategoryChoice(const QString&)> picker;
    return picker;
}

TFrmFindData::TFrmFindData(const QString& tableCode, QWidget* parent)
    : TFrmBaseD(parent), m_table(tableCode) {
    setObjectName(QStringLiteral("FrmFindData"));
    setWindowTitle(QStringLiteral("查询条件设定"));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    DBGrid1 = MakeGrid(QStringLiteral("DBGrid1"), {QStringLiteral("条件项目")}, this);
    DBGrid1->setFixedWidth(150);
    body->addWidget(DBGrid1);

    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    auto* value = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton1 = MakeButton(QStringLiteral("SpeedButton1"), QStringLiteral("..."), this);
    SpeedButton1->setFixedWidth(28);
    SpeedButton1->setToolTip(QStringLiteral("选择类别"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(ComboBox1)})
        value->addWidget(w);
    right->addLayout(value);
    auto* addRow = new QHBoxLayout;
    addRow->addStretch();
    BtAdd = MakeButton(QStringLiteral("BtAdd"), QStringLiteral("加入条件"), this);
    addRow->addWidget(BtAdd);
    right->addLayout(addRow);
    Label3 = new QLabel(QStringLiteral("已定义条件"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    right->addWidget(Label3);
    DBGrid2 = MakeGrid(QStringLiteral("DBGrid2"),
                       {QStringLiteral("条件项目"), QStringLiteral("条件值")}, this);
    DBGrid2->setColumnWidth(0, 110);
    right->addWidget(DBGrid2, 1);

    BtOK = MakeButton(QStringLiteral("BtOK"), QStringLiteral("确定"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), this);
    BtReset = MakeButton(QStringLiteral("BtReset"), QStringLiteral("重置"), this);
    AddButtonRow(layout, {BtOK, BtCancel, BtReset});

    // Moving the current cell, by mouse or by keys, re-shows the value controls for the new item.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SelectItem(row); });
    // A double click on an item adds it with whatever value is currently typed, the same as BtAdd.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { AddCondition(); });
    connect(BtAdd, &QPushButton::clicked, this, &TFrmFindData::AddCondition);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmFindData::CategoryClick);
    connect(BtOK, &QPushButton::clicked, this, &TFrmFindData::OKClick);
    connect(BtCancel, &QPushButton::clicked, this, &TFrmFindData::CancelClick);
    connect(BtReset, &QPushButton::clicked, this, &TFrmFindData::ResetClick);
    // Enter in either value control is caught by eventFilter and adds the condition.
    Edit1->installEventFilter(this);
    ComboBox1->installEventFilter(this);
    resize(480, 320);
}

void TFrmFindData::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("查询条件设定"));
    SetBackground(this, colors::cream());
    // Each InitForm starts over: the result, the cancelled flag and the collected items are
    // cleared, and DBGrid2 is emptied before the columns are read again.
    m_condition = {};
    m_cancelled = false;
    m_items.reset();
    showDefined();
    try {
        m_columns = Layouts().conditionColumns(m_table);
    } catch (const db::DbError& e) {
        m_columns.clear();
        ShowInfo(e.message());
    }
    // Signals are blocked while the rows are rebuilt, so currentCellChanged does not fire during
    // the rebuild. SelectItem is then called once, for the final current row.
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(static_cast<int>(m_columns.size()));
    for (int r = 0; r < m_columns.size(); ++r)
        DBGrid1->setItem(r, 0, new QTableWidgetItem(m_columns[r].caption));
    // With no columns the current row is -1, which SelectItem treats as no item.
    DBGrid1->setCurrentCell(m_columns.isEmpty() ? -1 : 0, 0);
    SelectItem(DBGrid1->currentRow());
    Edit1->setFocus();
}

// All value controls are hidden and emptied first, and the category key of the previous item is
// dropped, so a key never carries over to another item.
void TFrmFindData::SelectItem(int row) {
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(ComboBox1)})
        w->hide();
    Edit1->clear();
    ComboBox1->clear();
    m_categoryKey.clear();
    // With no item only the plain edit is shown, and Label1 keeps its last text.
    if (row < 0 || row >= m_columns.size()) {
        Label1->show();
        Edit1->show();
        return;
    }
    const LayoutColumn& c = m_columns[row];
    // A ComboBox item offers the names of the table's rows. The edit text is emptied so nothing is
    // preselected, and the user may also type a value.
    if (IsKind(c.type, "ComboBox")) {
        Label2->setText(c.caption);
        Label2->show();
        try {
            ComboBox1->addItems(MasterList::names(DMData().Conn(), m_table));
        } catch (const db::DbError& e) {
            ShowInfo(e.message());
        }
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
        ComboBox1->show();
        return;
    }
    Label1->setText(c.caption);
    Label1->show();
    Edit1->show();
    // Only SpeedEdit items show the category button.
    SpeedButton1->setVisible(IsKind(c.type, "SpeedEdit"));
}

void TFrmFindData::AddCondition() {
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= m_columns.size())
        return;
    const LayoutColumn& c = m_columns[row];
    // The value comes from whichever control SelectItem showed for the item. An empty value adds
    // nothing.
    const QString value = IsKind(c.type, "ComboBox") ? ComboBox1->currentText() : Edit1->text();
    if (value.isEmpty())
        return;
    QString column;
    try {
        // The layout names the column; only a column of the table reaches the SQL.
        column = DMData().Conn().checkedColumn(m_table, c.code);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return;
    }
    // The category key set by CategoryClick goes along with the value. DBGrid2 is redrawn only
    // when add returns true.
    if (m_items.add(column, c.caption, c.type, value, m_categoryKey))
        showDefined();
}

// Nothing happens when no item is selected or no picker is registered. An empty key from the
// picker means nothing was chosen, and the edit is left as it was.
void TFrmFindData::CategoryClick() {
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= m_columns.size() || !CategoryPicker())
        return;
    const CategoryChoice choice = CategoryPicker()(m_table);
    if (choice.key.isEmpty())
        return;
    // The edit shows the category's name while its key is kept in m_categoryKey. Only SelectItem
    // clears the key.
    Edit1->setText(choice.name);
    m_categoryKey = choice.key;
}

// Rebuilds DBGrid2 from the collected items, one row per item with its caption and value; the row
// count follows the list, so removed items disappear.
void TFrmFindData::showDefined() {
    const QList<FindCondition::Item>& items = m_items.items();
    DBGrid2->setRowCount(static_cast<int>(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        DBGrid2->setItem(r, 0, new QTableWidgetItem(items[r].columnsName));
        DBGrid2->setItem(r, 1, new QTableWidgetItem(items[r].columnsValue));
    }
}

// Clears the collected items and the result; the cancelled flag and the current value controls are
// left as they are.
void TFrmFindData::ResetClick() {
    m_items.reset();
    showDefined();
    m_condition = {};
}

void TFrmFindData::OKClick() {
    // The condition is built from the items only here.
    m_condition = m_items.condition();
    accept();
}

// Only 取消 sets the cancelled flag. Closing by Esc or the close box rejects with the flag false and
// the condition empty, so FindData then returns an empty condition rather than no value.
void TFrmFindData::CancelClick() {
    m_cancelled = true;
    m_condition = {};
    reject();
}

bool TFrmFindData::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a value control adds the condition and is consumed there.
    if ((watched == Edit1 || watched == ComboBox1) && IsEnterKey(event)) {
        AddCondition();
        return true;
    }
    return TFrmBaseD::eventFilter(watched, event);
}

// Runs the dialog through the dialog runner and maps the outcome: nullopt only after 取消, otherwise
// whatever condition the dialog holds when it closes.
std::optional<db::Condition> FindData(const QString& tableCode, QWidget* parent) {
    TFrmFindData dlg(tableCode, parent);
    ui::DialogRunner::instance().exec(&dlg);
    if (dlg.Cancelled())
        return std::nullopt;
    return dlg.Condition();
}
