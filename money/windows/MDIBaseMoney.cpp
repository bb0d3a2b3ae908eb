/*
 * Sets up what every money-bill window shares. The window owns the MoneyBill and takes its master
 * table and key column. It builds the grid's columns from the layout of DetailTable, writes any
 * open line before saving, and opens the money-bill finder and the layout dialog. InitForm reads
 * the layout tables, then builds the columns, then shows the bill.
 */
#include "money/windows/MDIBaseMoney.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FieldKeys.h"
#include "forms/FrmFindCode.h"
#include "forms/FrmSetInterface.h"
#include "forms/MyEdit.h"
#include "money/MoneyBill.h"
#include "money/windows/FrmFindFundBill.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

TMDIBaseMoney::TMDIBaseMoney(std::unique_ptr<money::MoneyBill> bill, const QString& caption,
                             QWidget* parent)
    : TMDIBase(*bill, parent), m_owned(std::move(bill)), m_bill(*m_owned) {
    resize(860, 560);
    MasterTable = m_bill.masterTable();
    KeyColumn = m_bill.keyColumn();
    LbCaption->setText(caption);
    Fields.ArrowsChooseInDropDowns = true;
    Fields.LeaveFieldOnKeys = true;
}

TMDIBaseMoney::~TMDIBaseMoney() {
    // m_owned is destroyed before the base and its grid, so the grid is first detached from its
    // data source.
    DBGrid1->setDataSource(nullptr);
}

void TMDIBaseMoney::InitForm() {
    TMDIBase::InitForm();
    ReadLayoutTables();
    BuildColumns();
    ShowLogicBill();
}

void TMDIBaseMoney::BuildColumns() {
    TKZDBGridColumns* cols = DBGrid1->columns();
    cols->clear();
    const data::DataSet* lines = DBGrid1->dataSource();
    if (!lines)
        return;
    const QString format = DecimalDisplayFormat(Login().SumDeci);
    // Columns come in the layout's visible order; a column whose code names no field of the lines
    // is skipped.
    for (const LayoutColumn& row : Layouts().visibleColumns(DetailTable)) {
        const int fi = lines->fieldIndex(row.code);
        if (fi < 0)
            continue;
        // Every Double field shows the login's decimals and gets a footer sum below it.
        if (lines->field(fi).type == QMetaType::Double)
            const_cast<data::DataSet*>(lines)->field(fi).displayFormat = format;
        TKZColumn* c = cols->add();
        c->setFieldName(row.code);
        c->title()->setCaption(row.caption);
        c->title()->setAlignment(Qt::AlignCenter);
        c->setWidth(row.width);
        // Called once the column has its field, caption and width, so the window can decide
        // read-only and colour.
        ColumnMade(c);
        if (lines->field(fi).type == QMetaType::Double)
            DBGrid1->setFooterSum(row.code);
    }
}

bool TMDIBaseMoney::SaveBill() {
    // An open cell editor and an unposted line are written before the base saves, so the save sees
    // them.
    DBGrid1->updateData();
    if (data::DataSet* lines = DBGrid1->dataSource(); lines && lines->isEditing())
        lines->post();
    // A field that holds no number stops the command with its own message.
    return TMDIBase::SaveBill();
}

QString TMDIBaseMoney::FindBillNo() {
    TFrmFindFundBill finder(MasterTable, this);
    ui::DialogRunner::instance().exec(&finder);
    // The finder's FoundNo is returned whether or not the dialog was accepted.
    return finder.FoundNo;
}

void TMDIBaseMoney::BtInterfaceClick() {
    TFrmSetInterface dlg(DetailTable, this);
    // The columns are rebuilt only when the layout dialog is accepted.
    if (ui::DialogRunner::instance().exec(&dlg) == QDialog::Accepted)
        BuildColumns();
}

bool TMDIBaseMoney::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGrid1->viewport() && e->type() == QEvent::ContextMenu) {
        // The line menu opens on a right click over the grid. Its actions are enabled only while
        // the grid can be edited, and the event goes no further.
        const bool editing = !DBGrid1->readOnly();
        for (QAction* a : LineMenu->actions())
            a->setEnabled(editing);
        LineMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    return TMDIBase::eventFilter(o, e);
}
