/*
 * Holds two modal dialogs. TFrmDBGridDlg lists each grid column twice, once for visibility and
 * once for tab stops, and fill reloads both lists from the grid at every show. ShowDBGridDlg calls
 * applyToGrid only after OK, and it writes the choices back by position inside a begin/end update
 * with the owner window's painting suspended. TFrmSetQueryDate shows a calendar whose activated or
 * Enter-confirmed date goes as text into a named field of a data set, putting the set in edit
 * state first.
 */
#include "components/data/FrmDBGridDlg.h"

#include "components/controls/KZStdCtrls.h"
#include "components/data/KZDBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/text/DateText.h"
#include "platform/windows/DialogRunner.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDate>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {
// Both pictures are drawn on a transparent 16x16 pixmap: an arrow for the tab-stop list, a small
// table for the column list.
QIcon listPicture(bool tabStop) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::darkBlue);
    if (tabStop) {
        p.drawLine(2, 8, 13, 8);
        p.drawLine(9, 4, 13, 8);
        p.drawLine(9, 12, 13, 8);
    } else {
        p.drawRect(2, 3, 11, 10);
        p.drawLine(2, 6, 13, 6);
        p.drawLine(7, 6, 7, 13);
    }
    return QIcon(pm);
}

TKZListBox* makeList(QWidget* parent, const QString& name) {
    auto* l = new TKZListBox(parent);
    l->setObjectName(name);
    l->setListBoxStyle(TKZListBox::lbsCheckBox | TKZListBox::lbsBitmap);
    // Image 0 is the table and 3 the arrow, which fill assigns to the two lists; images 1 and 2
    // are empty.
    l->setImageList({listPicture(false), QIcon(), QIcon(), listPicture(true)});
    l->setToolTip(
        QStringLiteral("通过此功能，您可以设定那些数据显示，那些数据不显示."
                       "并可以设定输入时光标只在您选定的列上来回跳动。"));
    return l;
}
}  // namespace

TFrmDBGridDlg::TFrmDBGridDlg(TKZCustomDBGrid* grid, int mode, QWidget* parent)
    : QDialog(parent), m_grid(grid), m_mode(mode) {
    setObjectName(QStringLiteral("FrmDBGridDlg"));
    setWindowTitle(QStringLiteral("数据编辑框参数设定"));
    auto* root = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new TKZLabel(QStringLiteral("显示字段设定："), this));
    LbxColumns = makeList(this, QStringLiteral("LbxColumns"));
    left->addWidget(LbxColumns);
    auto* right = new QVBoxLayout;
    right->addWidget(new TKZLabel(QStringLiteral("列跳转设定："), this));
    LbxTabStop = makeList(this, QStringLiteral("LbxTabStop"));
    right->addWidget(LbxTabStop);
    lists->addLayout(left);
    lists->addLayout(right);
    root->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = new TKZBitBtn(QStringLiteral("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new TKZBitBtn(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    root->addLayout(buttons);

    PMColumn = new QMenu(this);
    PMColumn->setObjectName(QStringLiteral("PMColumn"));
    PMColumn->addAction(QStringLiteral("全部选定"), this, &TFrmDBGridDlg::checkAll);
    PMColumn->addAction(QStringLiteral("设为默认值"), this, &TFrmDBGridDlg::checkDefault);
    PMColumn->addSeparator();
    PMColumn->addAction(QStringLiteral("清除所选列表"), this, &TFrmDBGridDlg::uncheckAll);
    LbxColumns->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LbxColumns, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PMColumn->popup(LbxColumns->mapToGlobal(p)); });

    // m_accepted is set before accept, so ShowDBGridDlg reads it whatever exec returns.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        m_accepted = true;
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}

void TFrmDBGridDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    fill();
}

void TFrmDBGridDlg::fill() {
    // Reset on each show, so a dialog shown again starts as not accepted.
    m_accepted = false;
    LbxColumns->clear();
    LbxTabStop->clear();
    if (!m_grid)
        return;
    TKZDBGridColumns* cols = m_grid->columns();
    // Both lists get the same captions in the grid's column order, so row i of either list stands
    // for column i, which applyToGrid relies on.
    for (int i = 0; i < cols->count(); ++i) {
        const QString caption = cols->item(i)->title()->caption();
        LbxColumns->addItem(caption);
        LbxColumns->setItemImage(i, 0);
        LbxTabStop->addItem(caption);
        LbxTabStop->setItemImage(i, 3);
    }
    // The first item of a caption shows the column's visibility.
    for (int i = 0; i < cols->count(); ++i) {
        const auto found =
            LbxColumns->findItems(cols->item(i)->title()->caption(), Qt::MatchExactly);
        // Only the column list is checked here; the tab-stop list starts with nothing checked.
        if (!found.isEmpty() && cols->item(i)->visible())
            LbxColumns->setChecked(LbxColumns->row(found.first()), true);
    }
}

void TFrmDBGridDlg::checkAll() {
    for (int i = 0; i < LbxColumns->count(); ++i)
        LbxColumns->setChecked(i, true);
}

// Checks the item of every column whose caption is found and unchecks nothing.
void TFrmDBGridDlg::checkDefault() {
    if (!m_grid)
        return;
    TKZDBGridColumns* cols = m_grid->columns();
    for (int i = 0; i < cols->count(); ++i) {
        const auto found =
            LbxColumns->findItems(cols->item(i)->title()->caption(), Qt::MatchExactly);
        if (!found.isEmpty())
            LbxColumns->setChecked(LbxColumns->row(found.first()), true);
    }
}

void TFrmDBGridDlg::uncheckAll() {
    for (int i = 0; i < LbxColumns->count(); ++i)
        LbxColumns->setChecked(i, false);
}

void TFrmDBGridDlg::applyToGrid() {
    if (!m_grid)
        return;
    QWidget* owner = m_grid->window();
    // Painting is held off, and the column changes are batched between beginUpdate and endUpdate,
    // before setColumnAttributes applies them.
    owner->setUpdatesEnabled(false);
    TKZDBGridColumns* cols = m_grid->columns();
    cols->beginUpdate();
    // The smaller count bounds the loop, so items beyond the grid's columns, or columns beyond the
    // list, are left alone.
    const int n = std::min(cols->count(), LbxColumns->count());
    for (int i = 0; i < n; ++i)
        cols->item(i)->setVisible(LbxColumns->checked(i));
    // With no tab stop checked, every column becomes a tab stop; otherwise only the checked ones
    // do. With four columns and only item 2 checked, only column 2 keeps its tab stop.
    bool anyStop = false;
    for (int i = 0; i < LbxTabStop->count(); ++i)
        anyStop = anyStop || LbxTabStop->checked(i);
    for (int i = 0; i < cols->count(); ++i)
        cols->item(i)->setTabStop(!anyStop || (i < LbxTabStop->count() && LbxTabStop->checked(i)));
    cols->endUpdate();
    m_grid->setColumnAttributes();
    owner->setUpdatesEnabled(true);
}

bool ShowDBGridDlg(TKZCustomDBGrid* grid, int mode) {
    if (!grid)
        return false;
    // Parented to the grid's window, so the dialog opens over it.
    TFrmDBGridDlg dlg(grid, mode, grid->window());
    ui::DialogRunner::instance().exec(&dlg);
    if (!dlg.accepted())
        return false;
    dlg.applyToGrid();
    return true;
}

// ---- date picker

TFrmSetQueryDate::TFrmSetQueryDate(data::DataSet* ds, const QString& fieldName, QWidget* parent)
    : QDialog(parent), m_ds(ds), m_field(fieldName) {
    setObjectName(QStringLiteral("FrmSetQueryDate"));
    setWindowTitle(QStringLiteral("选择日期"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    MonthCalendar = new QCalendarWidget(this);
    MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(16);
    MonthCalendar->setFont(f);
    MonthCalendar->setGridVisible(true);
    l->addWidget(MonthCalendar);
    connect(MonthCalendar, &QCalendarWidget::activated, this, &TFrmSetQueryDate::acceptDate);
}

void TFrmSetQueryDate::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Every show resets the selection to today.
    MonthCalendar->setSelectedDate(QDate::currentDate());
    MonthCalendar->setFocus();
}

void TFrmSetQueryDate::keyPressEvent(QKeyEvent* e) {
    // Return and Enter take the calendar's date instead of going on to QDialog's own key handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        acceptDate();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmSetQueryDate::acceptDate() {
    // The date is written only when the data set exists and is active and the field is named and
    // found; otherwise the dialog rejects, and ShowSetQueryDate returns false.
    if (m_ds && !m_field.isEmpty() && m_ds->fieldIndex(m_field) >= 0 && m_ds->isActive()) {
        if (!m_ds->isEditing())
            m_ds->edit();
        m_ds->setValue(m_field, text::dateText(MonthCalendar->selectedDate()));
        accept();
        return;
    }
    reject();
}

bool ShowSetQueryDate(data::DataSet* ds, const QString& fieldName) {
    TFrmSetQueryDate dlg(ds, fieldName);
    return ui::DialogRunner::instance().exec(&dlg) == QDialog::Accepted;
}
