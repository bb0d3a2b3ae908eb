/*
 * Edits one table's dialog column layout in a grid of caption, visibility, width and order. The
 * constructor only builds the widgets. InitForm reads the rows from Layouts().dialogColumns and
 * fills the grid. confirm turns the grid back into rows through editedRows, filters them with
 * ColumnsTheUserMaySee and writes them with saveDialogColumns. A column withheld from the user is
 * shown read-only, with the kNoRight text in place of its check box, and editedRows passes its
 * loaded values through unchanged. A database error leaves the dialog open with the edits still in
 * the grid.
 */
#include "forms/FrmSetInterface.h"

#include "base/CostColumns.h"

#include "platform/db/DbError.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Grid column indices, in the order of the header labels set in the constructor. InitForm and
// editedRows address cells only through these.
enum Col { ColName, ColVisible, ColWidth, ColOrder };
const QString kNoRight = QStringLiteral("不可用");
const QString kNoRightWhy = QStringLiteral("没有查看成本价权限,成本列不显示");
}  // namespace

bool TFrmSetInterface::withheld(const LayoutColumn& c) const {
    return WithheldFromUser(m_table, c.code);
}

TFrmSetInterface::TFrmSetInterface(const QString& tableCode, QWidget* parent)
    : TFrmBaseD(parent), m_table(tableCode) {
    setObjectName(QStringLiteral("FrmSetInterface"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("列名"), QStringLiteral("选定否"),
                                        QStringLiteral("列宽"), QStringLiteral("列序")});
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Pixel widths, indexed by Col.
    const int widths[] = {92, 68, 65, 67};
    for (int i = 0; i < 4; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(DBGrid1, 1);
    // Stays hidden until InitForm meets at least one withheld column.
    m_note = new QLabel(kNoRightWhy + u'.', this);
    m_note->setObjectName(QStringLiteral("LabelNoCostRight"));
    m_note->setContentsMargins(6, 2, 6, 0);
    m_note->setVisible(false);
    layout->addWidget(m_note);
    m_bottom = new QWidget(this);
    auto* buttons = new QVBoxLayout(m_bottom);
    buttons->setContentsMargins(4, 4, 4, 4);
    BtOK = MakeButton(QStringLiteral("BtOK"), QStringLiteral("确定"), m_bottom);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), m_bottom);
    AddButtonRow(buttons, {BtOK, BtCancel});
    layout->addWidget(m_bottom);
    connect(BtOK, &QPushButton::clicked, this, &TFrmSetInterface::confirm);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, 380);
}

void TFrmSetInterface::InitForm() {
    TFrmBaseD::InitForm();
    setWindowTitle(QStringLiteral("界面设置"));
    SetBackground(this, colors::cream());
    SetBackground(m_bottom, colors::cream());
    DBGrid1->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(220, 232, "
                       "251); }"));
    // An empty table code gives no rows, so the grid has zero rows and no cell is selected.
    m_rows = m_table.isEmpty() ? QList<LayoutColumn>() : Layouts().dialogColumns(m_table);
    DBGrid1->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const LayoutColumn& c = m_rows[r];
        auto* name = new QTableWidgetItem(c.caption);
        auto* vis = new QTableWidgetItem;
        auto* width = new QTableWidgetItem;
        // Width and order are stored as ints in the edit role, so the default editor is a spin box
        // and editedRows reads them back with toInt.
        width->setData(Qt::EditRole, c.width);
        auto* order = new QTableWidgetItem;
        order->setData(Qt::EditRole, c.order);
        if (withheld(c)) {
            // Shown to nobody without the right, so nothing of it to be changed here: not its
            // visibility, nor the caption the users who may see it read.
            for (QTableWidgetItem* item : {name, width, order})
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // With neither ItemIsEnabled nor ItemIsUserCheckable, and no check state set, the cell
            // draws no check box and cannot be toggled; it only shows the text and its tooltip.
            vis->setFlags(Qt::ItemIsSelectable);
            vis->setText(kNoRight);
            vis->setToolTip(kNoRightWhy);
            m_note->setVisible(true);
        } else {
            // The check state here is what editedRows turns back into visible.
            vis->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            vis->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
        }
        DBGrid1->setItem(r, ColName, name);
        DBGrid1->setItem(r, ColVisible, vis);
        DBGrid1->setItem(r, ColWidth, width);
        DBGrid1->setItem(r, ColOrder, order);
    }
    // Selection starts on the first caption when there is at least one row.
    if (!m_rows.isEmpty())
        DBGrid1->setCurrentCell(0, ColName);
}

QList<LayoutColumn> TFrmSetInterface::editedRows() const {
    // Starts from a copy of the loaded rows, so members the grid does not show, such as code,
    // carry over. Row r of the list is grid row r as InitForm laid them out, and InitForm set all
    // four items on each such row, so item() does not return null here.
    QList<LayoutColumn> rows = m_rows;
    for (int r = 0; r < rows.size(); ++r) {
        // A cost column keeps what the layout has for those who may see it.
        if (withheld(rows[r]))
            continue;
        rows[r].caption = DBGrid1->item(r, ColName)->text();
        rows[r].visible = DBGrid1->item(r, ColVisible)->checkState() == Qt::Checked;
        rows[r].width = DBGrid1->item(r, ColWidth)->data(Qt::EditRole).toInt();
        rows[r].order = DBGrid1->item(r, ColOrder)->data(Qt::EditRole).toInt();
    }
    return rows;
}

void TFrmSetInterface::confirm() {
    try {
        // The rows of the shared layout that this user may change; a cost column he may not
        // see is not written, so whatever he did to it reaches nobody.
        Layouts().saveDialogColumns(ColumnsTheUserMaySee(m_table, editedRows()));
    } catch (const db::DbError& e) {
        // Shows the database message with an empty title. The dialog is not accepted, so the
        // caller's exec keeps running.
        ui::error(QString(), e.message());
        return;  // the edits stay in the grid
    }
    accept();
}

bool ShowSetInterfaceT(const QString& tableCode) {
    // The dialog lives on the stack for the duration of the modal run. True only when confirm
    // reached accept.
    TFrmSetInterface dlg(tableCode);
    return ui::DialogRunner::instance().exec(&dlg) == QDialog::Accepted;
}

bool ShowSetInterface(const QString& moduleCode) {
    // The module code is first resolved to its detail table through Layouts().detailTable.
    return ShowSetInterfaceT(Layouts().detailTable(moduleCode));
}
