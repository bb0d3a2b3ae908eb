/*
 * Shows a partner's open bills from a data set that the caller fills and keeps, and lets the user
 * tick them in the 选定 column by Space or a click; only 退货金额 and 优惠金额 can be typed into. Each tick
 * is posted at once, and 确定 writes and posts any typed cell before accepting, so the caller reads
 * the choice from its own data set. The client and supplier dialogs differ only in the captions
 * they pass.
 */
#include "money/windows/FrmSelectBill.h"

#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "masterdata/windows/FrmShowStock.h"
#include "platform/data/DataSet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSelectBill::TFrmSelectBill(data::DataSet& openBills, const QString& caption,
                               const QString& billCaption, const QString& bePayCaption,
                               const QString& notPayCaption, QWidget* parent)
    : TFrmBaseD(parent), m_bills(openBills) {
    setWindowTitle(caption);
    resize(720, 400);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new TKZDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The five money fields show the login's number of decimals; this is set before the grid is
    // bound to the data set.
    SetDecimalFields(m_bills,
                     {QStringLiteral("TotalSum"), QStringLiteral("BackSum"),
                      QStringLiteral("BePay"), QStringLiteral("NotPay"), QStringLiteral("DecSum")},
                     Login().SumDeci);
    DBGrid1->setDataSource(&m_bills);
    // One entry per column: field, caption, width and whether it may be typed into. 选定 is
    // read-only, so a tick changes only through ToggleCurrent.
    const struct {
        const char16_t* field;
        QString caption;
        int width;
        bool editable;
    } columns[] = {{u"IsSettle", QStringLiteral("选定"), 40, false},
                   {u"BillNo", billCaption, 110, false},
                   {u"Dates", QStringLiteral("日    期"), 90, false},
                   {u"TotalSum", QStringLiteral("总金额"), 90, false},
                   {u"BackSum", QStringLiteral("退货金额"), 80, true},
                   {u"BePay", bePayCaption, 80, false},
                   {u"DecSum", QStringLiteral("优惠金额"), 80, true},
                   {u"NotPay", notPayCaption, 90, false}};
    for (const auto& col : columns) {
        TKZColumn* c = DBGrid1->columns()->add();
        c->setFieldName(QString::fromUtf16(col.field));
        c->title()->setCaption(col.caption);
        c->title()->setAlignment(Qt::AlignCenter);
        c->setWidth(col.width);
        c->setReadOnly(!col.editable);
    }
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    BtOk = MakeButton(QStringLiteral("BtOk"), QStringLiteral("确定(&O)"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消(&C)"), this);
    buttons->addStretch();
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    layout->addLayout(buttons);
    connect(BtOk, &QPushButton::clicked, this, &TFrmSelectBill::OkClick);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    DBGrid1->installEventFilter(this);
    CloseOnEscape(DBGrid1, this);
    // A click on 选定 ticks or unticks the bill as Space does.
    ToggleOnTickClick(DBGrid1, QStringLiteral("IsSettle"), [this] { ToggleCurrent(); });
}

TFrmSelectBill::~TFrmSelectBill() {
    // The data set belongs to the caller and outlives this dialog, so the grid is detached from it
    // before the dialog's children, the grid among them, are destroyed.
    DBGrid1->setDataSource(nullptr);
}

void TFrmSelectBill::InitForm() {
    TFrmBaseD::InitForm();
    // Starts on the first bill so that Space has a current row to tick.
    m_bills.first();
    DBGrid1->setFocus();
}

void TFrmSelectBill::ToggleCurrent() {
    // With no bills, or no current row, there is nothing to tick.
    if (m_bills.isEmpty() || m_bills.currentRow() < 0)
        return;
    m_bills.setValue(QStringLiteral("IsSettle"),
                     !m_bills.value(QStringLiteral("IsSettle")).toBool());
    // Posted at once, so the tick stays in the caller's data set even if the dialog is then
    // cancelled.
    m_bills.post();
}

void TFrmSelectBill::OkClick() {
    // A cell still open in its editor (a typed 退货金额 or 优惠金额) is written to the row first and the
    // row is posted, so the caller sees the typed amount after accept.
    DBGrid1->updateData();
    if (m_bills.isEditing())
        m_bills.post();
    accept();
}

bool TFrmSelectBill::eventFilter(QObject* o, QEvent* e) {
    // Space is taken only while no cell editor is open, so it still types into an editable cell.
    if (o == DBGrid1 && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space && !DBGrid1->editorShown()) {
        ToggleCurrent();
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

TFrmSelectClientBill::TFrmSelectClientBill(data::DataSet& openBills, QWidget* parent)
    : TFrmSelectBill(openBills, QStringLiteral("选择销售单据"), QStringLiteral("销售单号"),
                     QStringLiteral("已收金额"), QStringLiteral("未收金额"), parent) {
    setObjectName(QStringLiteral("FrmSelectClientBill"));
}

TFrmSelectSupplierBill::TFrmSelectSupplierBill(data::DataSet& openBills, QWidget* parent)
    : TFrmSelectBill(openBills, QStringLiteral("选择进货单据"), QStringLiteral("进货单号"),
                     QStringLiteral("已付金额"), QStringLiteral("未付金额"), parent) {
    setObjectName(QStringLiteral("FrmSelectSupplierBill"));
}
