/*
 * Shows a category hierarchy of goods, clients or suppliers as a tree beside a grid of one node's
 * children, and adds, renames and deletes categories through CategoryTree. The tree is built once
 * from CategoryTree::load. showChildren refills AdoQuerySort from CategoryTree::children, and
 * m_gridParent records which parent the grid shows, so an edit refreshes the grid only when it
 * touches that parent. m_changingTree mutes the current-item handler while code adds or removes
 * nodes. m_gridLast, set by clicks, Enter and focus, decides whether Choose takes the grid row or
 * the tree node. PickCategory sets PickMode 1, so a choice accepts the dialog and a cancel clears
 * it.
 */
#include "masterdata/windows/FrmSortData.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "forms/LayoutGrid.h"
#include "platform/data/DataSetModel.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
// Each tree item stores its category key under this role in column 0, and every lookup reads the
// key back from there.
constexpr int kKeyRole = Qt::UserRole;

// Recursive: one call turns a whole loaded subtree into widget items, all owned by the returned
// top item.
QTreeWidgetItem* makeItem(const CategoryTree::Node& n) {
    auto* item = new QTreeWidgetItem(QStringList{n.name});
    item->setData(0, kKeyRole, n.key);
    for (const CategoryTree::Node& c : n.children)
        item->addChild(makeItem(c));
    return item;
}

// Depth-first search that tests the item before its children. It returns the first match, or
// nullptr when the key is in neither.
QTreeWidgetItem* findKey(QTreeWidgetItem* item, const QString& key) {
    if (item->data(0, kKeyRole).toString() == key)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = findKey(item->child(i), key))
            return found;
    }
    return nullptr;
}

// The parent of a stored category: its key less the last two digits.
QString parentOf(const QString& key) {
    // Keys of two characters or fewer sit directly under the root. For example, 0102 gives 01, and
    // 01 gives rootKey().
    return key.size() > 2 ? key.chopped(2) : CategoryTree::rootKey();
}
}  // namespace

TFrmSortSetEdit::TFrmSortSetEdit(const QString& name, QWidget* parent)
    : TFrmBaseD(parent), m_name(name) {
    setObjectName(QStringLiteral("FrmSortSetEdit"));
    setWindowTitle(QStringLiteral("分类名称"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("分类名称："), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(180);
    label->setBuddy(Edit1);
    row->addWidget(label);
    row->addWidget(Edit1, 1);
    layout->addLayout(row);
    BtOK = MakeButton(QStringLiteral("BtOK"), QStringLiteral("确定"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), this);
    // Enter in the name confirms, as the dialog's OK button would.
    BtOK->setDefault(true);
    AddButtonRow(layout, {BtOK, BtCancel});
    connect(BtOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSortSetEdit::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, QColor(204, 236, 255));
    // The name given to the constructor is put into the box only here, and the box takes the
    // focus.
    Edit1->setText(m_name);
    Edit1->setFocus();
}

QString TFrmSortSetEdit::Name() const {
    // The text is returned as typed. addClick ignores an empty result, while editClick passes it
    // on to rename.
    return Edit1->text();
}

TFrmSortData::TFrmSortData(CategoryTree::Kind kind, QString moduleCode, QWidget* parent)
    : TFrmBaseD(parent), ModuleCode(std::move(moduleCode)), m_tree(DMData().Conn(), kind) {
    setObjectName(QStringLiteral("FrmSortData"));
    setWindowTitle(m_tree.caption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setFocusPolicy(Qt::NoFocus);
        ToolBar1->addWidget(b);
        return b;
    };
    BtAdd = tool("BtAdd", QStringLiteral("新增(&A)"));
    BtEdit = tool("BtEdit", QStringLiteral("修改(&E)"));
    BtDelete = tool("BtDelete", QStringLiteral("删除(&D)"));
    ToolBar1->addSeparator();
    BtOK = tool("BtOK", QStringLiteral("确定(&O)"));
    BtExit = tool("BtExit", QStringLiteral("退出(&E)"));
    // Both captions mark E: Alt+E is the first one's, 修改; Esc closes the window.
    BtExit->setShortcut(QKeySequence());
    BtHelp = tool("BtHelp", QStringLiteral("帮助(&H)"));
    layout->addWidget(ToolBar1);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto* body = new QVBoxLayout(m_panel);
    body->setContentsMargins(4, 4, 4, 4);
    auto* split = new QSplitter(Qt::Horizontal, m_panel);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1 = new QTableView(split);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(242, 228, 185); }"));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 280});
    body->addWidget(split, 1);
    Label1 = new QLabel(QStringLiteral("说明：双击所选类别或按确定选定退出！"), m_panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: blue;"));
    body->addWidget(Label1);
    layout->addWidget(m_panel, 1);

    // The grid's rows are built in memory from three fields. Only SortName stays editable, so the
    // key and the parent key cannot be changed in the grid.
    AdoQuerySort.setFields({data::Field(QStringLiteral("sKey")),
                            data::Field(QStringLiteral("SortName")),
                            data::Field(QStringLiteral("ParentKey"))});
    AdoQuerySort.field(0).readOnly = true;
    AdoQuerySort.field(2).readOnly = true;
    AdoQuerySort.open();
    m_model = new data::DataSetModel(&AdoQuerySort, this);
    DBGrid1->setModel(m_model);
    // Every value change in the in-memory rows goes to gridNameChanged, which writes an edited
    // name to the database.
    connect(&AdoQuerySort, &data::DataSet::valueChanged, this, &TFrmSortData::gridNameChanged);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click always refills the grid, even on the current node, and makes the tree the source
        // of the next choice.
        m_gridLast = false;
        showChildren(item->data(0, kKeyRole).toString());
    });
    // Moving through the tree by keys shows the children as a click does.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Only changes made while the tree has focus count. Changes made by loadTree, addClick or
        // deleteClick, or made while focus is elsewhere, are ignored.
        if (!item || !TreeView1->hasFocus() || m_changingTree)
            return;
        m_gridLast = false;
        showChildren(item->data(0, kKeyRole).toString());
    });
    // Enter and double-click on a node.
    connect(TreeView1, &QTreeWidget::activated, this, &TFrmSortData::Choose);
    // Enter on a row of the grid chooses it too, when the grid is not editing its name.
    connect(DBGrid1, &QTableView::activated, this, [this] {
        m_gridLast = true;
        Choose();
    });
    connect(DBGrid1, &QTableView::clicked, this, [this] { m_gridLast = true; });
    // Both views report focus changes to eventFilter, which keeps m_gridLast in step with the
    // keyboard focus.
    TreeView1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    connect(BtAdd, &QToolButton::clicked, this, &TFrmSortData::addClick);
    connect(BtEdit, &QToolButton::clicked, this, &TFrmSortData::editClick);
    connect(BtDelete, &QToolButton::clicked, this, &TFrmSortData::deleteClick);
    connect(BtOK, &QToolButton::clicked, this, &TFrmSortData::Choose);
    connect(BtExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(BtHelp, &QToolButton::clicked, this, [] { OpenHelpFile(); });
    resize(560, 400);
}

TFrmSortData::~TFrmSortData() = default;

void TFrmSortData::InitForm() {
    TFrmBaseD::InitForm();
    const ColumnLayouts layouts = Layouts();
    // The module code selects the table whose layout the grid takes. The first visible column
    // becomes the name column that gridNameChanged watches; when no column is visible, NameColumn
    // stays empty and SortName is used.
    TableCode = layouts.moduleTable(ModuleCode);
    KeyColumn = layouts.keyColumn(TableCode);
    const QList<LayoutColumn> visible = layouts.visibleColumns(TableCode);
    NameColumn = visible.isEmpty() ? QString() : visible.first().code;
    ApplyLayout(DBGrid1, m_model, visible);
    // The tree is filled before the grid, and the grid starts with the root's children.
    loadTree();
    showChildren(CategoryTree::rootKey());
    for (QWidget* w : {static_cast<QWidget*>(this), m_panel, static_cast<QWidget*>(ToolBar1)})
        SetBackground(w, colors::paleBlue());
    // In pick mode the grid opens its editor only on the edit key, so a double-click is not taken
    // by the editor.
    if (PickMode == 1)
        DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed);
    TreeView1->setFocus();
    m_gridLast = false;
    // A name that HighlightName stored while the window was hidden is searched for here, after the
    // tree has been loaded.
    if (!m_highlight.isEmpty())
        HighlightName(m_highlight);
}

bool TFrmSortData::eventFilter(QObject* o, QEvent* e) {
    // Focus entering either view records which one the user is in. Every event still goes on to
    // the base filter.
    if (e->type() == QEvent::FocusIn)
        m_gridLast = o == DBGrid1;
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmSortData::HighlightName(const QString& text) {
    // While the window is hidden, only the text is kept for InitForm. Each call replaces the
    // stored text.
    if (!isVisible()) {
        m_highlight = text;
        return;
    }
    QTreeWidgetItemIterator it(TreeView1);
    for (; *it; ++it) {
        // A case-insensitive substring test over the tree in display order, so the first match
        // wins. For example, fr matches Fruit before a later Frozen. When nothing matches, nothing
        // changes.
        if ((*it)->text(0).contains(text, Qt::CaseInsensitive)) {
            // The ancestors are expanded so that the found node is visible when it becomes
            // current.
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                p->setExpanded(true);
            TreeView1->setCurrentItem(*it);
            showChildren((*it)->data(0, kKeyRole).toString());
            m_gridLast = false;
            return;
        }
    }
}

void TFrmSortData::loadTree() {
    // The rollback restores m_changingTree on every exit, so the current-item handler ignores the
    // rebuild.
    const QScopedValueRollback<bool> quiet(m_changingTree, true);
    TreeView1->clear();
    for (const CategoryTree::Node& n : m_tree.load())
        TreeView1->addTopLevelItem(makeItem(n));
    // Only the first top-level node is left expanded and current. An empty tree has no current
    // item.
    TreeView1->collapseAll();
    if (TreeView1->topLevelItemCount() > 0) {
        TreeView1->topLevelItem(0)->setExpanded(true);
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    }
}

QTreeWidgetItem* TFrmSortData::ItemOfKey(const QString& key) const {
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = findKey(TreeView1->topLevelItem(i), key))
            return found;
    }
    return nullptr;
}

void TFrmSortData::showChildren(const QString& parentKey) {
    // The parent is recorded first. addClick, editClick and deleteClick compare against it to
    // decide whether the grid needs refreshing.
    m_gridParent = parentKey;
    // The rows are replaced in full between disableControls and enableControls. A node with no
    // children leaves the grid empty.
    AdoQuerySort.disableControls();
    AdoQuerySort.clearRows();
    for (const CategoryTree::Node& n : m_tree.children(parentKey)) {
        AdoQuerySort.append();
        AdoQuerySort.setValue(0, n.key);
        AdoQuerySort.setValue(1, n.name);
        AdoQuerySort.setValue(2, n.parentKey);
        AdoQuerySort.post();
    }
    AdoQuerySort.first();
    AdoQuerySort.enableControls();
}

void TFrmSortData::gridNameChanged(int row, int column) {
    // Only an edit of the name column matters, and any change outside the Edit state returns at
    // once.
    const QString nameColumn = NameColumn.isEmpty() ? QStringLiteral("SortName") : NameColumn;
    if (AdoQuerySort.state() != data::DataSetState::Edit ||
        AdoQuerySort.field(column).name.compare(nameColumn, Qt::CaseInsensitive) != 0)
        return;
    const QString key = AdoQuerySort.valueAt(row, 0).toString();
    const QString name = AdoQuerySort.valueAt(row, column).toString();
    // The database rename runs first. If it is refused, the grid's edit is cancelled and the
    // message is shown.
    const QString error = m_tree.rename(key, name);
    if (!error.isEmpty()) {
        AdoQuerySort.cancel();
        ShowInfo(error);
        return;
    }
    AdoQuerySort.post();
    // The tree shows the same name, and a choice returns it.
    if (QTreeWidgetItem* item = ItemOfKey(key))
        item->setText(0, name);
}

QString TFrmSortData::selectedKey() const {
    QTreeWidgetItem* item = TreeView1->currentItem();
    return item ? item->data(0, kKeyRole).toString() : QString();
}

void TFrmSortData::Choose() {
    // Example: after a click on a grid row, m_gridLast is true and that row's key and name are
    // taken. After a click in the tree, the current node is taken instead. An index past the last
    // row falls back to the tree.
    const QModelIndex row = DBGrid1->currentIndex();
    if (m_gridLast && row.isValid() && row.row() < AdoQuerySort.recordCount()) {
        SelectedKey = AdoQuerySort.valueAt(row.row(), 0).toString();
        SelectedText = AdoQuerySort.valueAt(row.row(), 1).toString();
        // Outside pick mode, the choice is only recorded and the window stays open.
        if (PickMode == 1)
            accept();
        return;
    }
    QTreeWidgetItem* item = TreeView1->currentItem();
    SelectedKey = item ? item->data(0, kKeyRole).toString() : QString();
    SelectedText = item ? item->text(0) : QString();
    if (PickMode == 1)
        accept();
}

void TFrmSortData::done(int r) {
    // In pick mode, any close other than accept clears the choice, so callers see empty values
    // after a cancel.
    if (r != QDialog::Accepted && PickMode == 1) {
        SelectedKey.clear();
        SelectedText.clear();
    }
    TFrmBaseD::done(r);
}

QString TFrmSortData::CheckInUse(const QString& key) {
    return m_tree.inUseMessage(key);
}

void TFrmSortData::addClick() {
    QTreeWidgetItem* parentItem = TreeView1->currentItem();
    if (!parentItem) {
        ShowInfo(QStringLiteral("请选择左边父类别名称!"));
        return;
    }
    const QString parent = parentItem->data(0, kKeyRole).toString();
    TFrmSortSetEdit dlg(QString(), this);
    // A cancelled dialog or an empty name adds nothing.
    if (ui::DialogRunner::instance().exec(&dlg) != QDialog::Accepted || dlg.Name().isEmpty())
        return;
    QString key;
    // CategoryTree::add returns the new key through the pointer. A non-empty return is an error
    // message, and the tree is left unchanged.
    const QString error = m_tree.add(parent, dlg.Name(), &key);
    if (!error.isEmpty()) {
        ShowInfo(error);
        return;
    }
    CategoryTree::Node node{key, dlg.Name(), parent, {}};
    // The new item is added under the selected node without reloading the tree. m_changingTree
    // keeps the current-item handler from refilling the grid.
    m_changingTree = true;
    parentItem->addChild(makeItem(node));
    parentItem->setExpanded(true);
    m_changingTree = false;
    // The grid is refreshed only when it is showing this parent's children.
    if (m_gridParent == parent)
        showChildren(parent);
}

void TFrmSortData::editClick() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    const QString key = selectedKey();
    // Nothing happens without a current node, and the root node is never renamed.
    if (!item || key == CategoryTree::rootKey())
        return;
    // The dialog starts with the name as CategoryTree holds it, not with the item's text.
    TFrmSortSetEdit dlg(m_tree.nameOf(key), this);
    if (ui::DialogRunner::instance().exec(&dlg) != QDialog::Accepted)
        return;
    const QString error = m_tree.rename(key, dlg.Name());
    if (!error.isEmpty()) {
        ShowInfo(error);
        return;
    }
    item->setText(0, dlg.Name());
    // The grid is refreshed only when it lists the renamed node's siblings. For example, renaming
    // 0102 refreshes the grid while it shows the children of 01.
    if (m_gridParent == parentOf(key))
        showChildren(m_gridParent);
}

void TFrmSortData::deleteClick() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    const QString key = selectedKey();
    if (!item || key == CategoryTree::rootKey())
        return;
    // A category still in use is reported and kept before any confirmation is asked.
    const QString used = CheckInUse(key);
    if (!used.isEmpty()) {
        ShowInfo(used);
        return;
    }
    if (!ui::askOkCancel(
            QStringLiteral("提示！"),
            QStringLiteral("请不要随意删除,否则会影响正常运行,是否确定删除此类及其所有子类？"),
            false))
        return;
    const QString error = m_tree.remove(key);
    if (!error.isEmpty()) {
        ShowInfo(error);
        return;
    }
    m_changingTree = true;
    // Deleting the item also deletes its child items. m_changingTree mutes the current-item change
    // that this causes.
    delete item;
    m_changingTree = false;
    // Descendant keys start with the deleted key, so a grid showing the deleted node or one below
    // it moves to the deleted node's parent. For example, deleting 01 while the grid shows 0102
    // shows the root's children. Otherwise the grid is refreshed only when it lists the deleted
    // node's siblings.
    if (m_gridParent.startsWith(key))
        showChildren(parentOf(key));
    else if (m_gridParent == parentOf(key))
        showChildren(m_gridParent);
}

TFrmGoodsSort::TFrmGoodsSort(QWidget* parent)
    : TFrmSortData(CategoryTree::Kind::Goods, QStringLiteral("FrmGoodsSort"), parent) {}

TFrmClientSort::TFrmClientSort(QWidget* parent)
    : TFrmSortData(CategoryTree::Kind::Client, QStringLiteral("FrmClientSort"), parent) {}

TFrmSupplierSort::TFrmSupplierSort(QWidget* parent)
    : TFrmSortData(CategoryTree::Kind::Supplier, QStringLiteral("FrmSupplierSort"), parent) {}

CategoryChoice PickCategory(const QString& tableCode, const QString& text) {
    std::unique_ptr<TFrmSortData> window;
    // The table code is compared without regard to case. Any other table returns an empty choice
    // without opening a window.
    if (tableCode.compare(QStringLiteral("Goods"), Qt::CaseInsensitive) == 0)
        window = std::make_unique<TFrmGoodsSort>();
    else if (tableCode.compare(QStringLiteral("Client"), Qt::CaseInsensitive) == 0)
        window = std::make_unique<TFrmClientSort>();
    else if (tableCode.compare(QStringLiteral("Supplier"), Qt::CaseInsensitive) == 0)
        window = std::make_unique<TFrmSupplierSort>();
    else
        return {};
    window->PickMode = 1;
    // The new window is not yet visible, so HighlightName only stores the text for InitForm to
    // apply.
    window->HighlightName(text);
    if (ui::DialogRunner::instance().exec(window.get()) != QDialog::Accepted)
        return {};
    return {window->SelectedKey, window->SelectedText};
}
