/*
 * Implements the bill finder dialog. The base lays out a date range, a number field, a partner
 * field with its picker, a read-only list and 确定/取消, and hands the chosen row's number back in
 * FoundNo. A kind-specific subclass fills the list through LoadBills and supplies the partner
 * picker. TFrmFindBill is that subclass for one bill kind. It adds a goods field and builds the
 * search from the typed texts and any codes the pickers chose. InitForm sets this month's range
 * and queries at once.
 */
#include "stock/windows/FrmFindBill.h"

#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/windows/FrmFindGoods.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "platform/db/DbError.h"
#include "platform/windows/DialogRunner.h"
#include "stock/BillFinder.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The third column's title: the partner of the supplier and client kinds, else the employee.
QString partnerCaption(const QString& partnerColumn) {
    // Only the Supplier and Client columns name a partner; any other value, empty included, gets
    // the employee title.
    if (partnerColumn == QStringLiteral("Supplier"))
        return QStringLiteral("供应商");
    if (partnerColumn == QStringLiteral("Client"))
        return QStringLiteral("客户");
    return QStringLiteral("经办人");
}

QDateEdit* dateEdit(const char* name, QWidget* parent) {
    return MakeDateEdit(QString::fromLatin1(name), parent);
}

}  // namespace

TFrmFindBillBase::TFrmFindBillBase(const QString& numberColumn, QWidget* parent)
    : TFrmBaseD(parent), m_numberColumn(numberColumn) {
    setWindowTitle(QStringLiteral("单据查询"));
    auto* layout = new QVBoxLayout(this);
    // Row 0 holds the dates, row 1 the number (columns 2 and 3 are left free for a subclass), and
    // row 2 the partner with 查询 at the far right.
    Fields = new QGridLayout;
    Date1 = dateEdit("Date1", this);
    Date2 = dateEdit("Date2", this);
    LbDate2 = new QLabel(QStringLiteral("终止日期:"), this);
    LbBillNo = new QLabel(QStringLiteral("单号:"), this);
    EditBillNo = new QLineEdit(this);
    EditBillNo->setObjectName(QStringLiteral("EditBillNo"));
    LbPartner = new QLabel(this);
    EditPartner = new QLineEdit(this);
    EditPartner->setObjectName(QStringLiteral("EditPartner"));
    BtPartner = MakeButton(QStringLiteral("BtPartner"), QStringLiteral("..."), this);
    BtPartner->setMaximumWidth(28);
    BtQuery = MakeButton(QStringLiteral("BtQuery"), QStringLiteral("查询"), this);
    Fields->addWidget(new QLabel(QStringLiteral("开始日期:"), this), 0, 0);
    Fields->addWidget(Date1, 0, 1);
    Fields->addWidget(LbDate2, 0, 2);
    Fields->addWidget(Date2, 0, 3);
    Fields->addWidget(LbBillNo, 1, 0);
    Fields->addWidget(EditBillNo, 1, 1);
    Fields->addWidget(LbPartner, 2, 0);
    auto* partnerBox = new QHBoxLayout;
    partnerBox->addWidget(EditPartner);
    partnerBox->addWidget(BtPartner);
    Fields->addLayout(partnerBox, 2, 1);
    Fields->addWidget(BtQuery, 2, 3, Qt::AlignRight);
    layout->addLayout(Fields);

    DBGrid1 = new TKZDBGrid(this);
    // Escape on the list closes the dialog, as it does elsewhere.
    CloseOnEscape(DBGrid1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // Whole rows are selected and cells cannot be edited, so a double click or Enter always means
    // choosing that row.
    DBGrid1->setOptions((DBGrid1->options() | dgRowSelect) & ~TKZDBGridOptions(dgEditing));
    layout->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    BtOk = MakeButton(QStringLiteral("BtOk"), QStringLiteral("确定"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    layout->addLayout(buttons);

    connect(BtQuery, &QPushButton::clicked, this, &TFrmFindBillBase::Query);
    connect(BtOk, &QPushButton::clicked, this, &TFrmFindBillBase::Choose);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtPartner, &QPushButton::clicked, this, &TFrmFindBillBase::PickPartner);
    connect(DBGrid1, &TKZDBGrid::dblClick, this, &TFrmFindBillBase::Choose);
    // Typing forgets the code a picker chose.
    connect(EditPartner, &QLineEdit::textEdited, this, [this] { m_partnerCode.clear(); });
    // The filter turns Enter on the list into Choose, as eventFilter below shows.
    DBGrid1->installEventFilter(this);
}

void TFrmFindBillBase::SetList(const QList<data::Field>& fields,
                               std::initializer_list<GridColumn> columns,
                               const QString& partnerCaption) {
    LbPartner->setText(partnerCaption + u':');
    // The fields must be set and opened before the grid is bound; the Sums decimals come from the
    // login's sum setting.
    Bills.setFields(fields);
    SetDecimalFields(Bills, {QStringLiteral("Sums")}, Login().SumDeci);
    Bills.open();
    DBGrid1->setDataSource(&Bills);
    SetGridColumns(DBGrid1, columns);
    // The Name column's own title is empty in the column list, so it takes the partner caption
    // here.
    if (TKZColumn* name = DBGrid1->columnByFieldName(QStringLiteral("Name")))
        name->title()->setCaption(partnerCaption);
}

void TFrmFindBillBase::InitForm() {
    TFrmBaseD::InitForm();
    // Falls back to the machine's date when the login has no valid system date; for example, 15
    // March gives a range from 1 March to 15 March.
    const QDate today = Login().SysDate.isValid() ? Login().SysDate : QDate::currentDate();
    Date1->setDate(QDate(today.year(), today.month(), 1));
    Date2->setDate(today);
    // A result left over from an earlier showing is dropped, so cancelling this time yields an
    // empty FoundNo.
    FoundNo.clear();
    Query();
}

void TFrmFindBillBase::Query() {
    try {
        LoadBills();
        // Puts the cursor on the first found bill, so Enter right after a query takes it.
        Bills.first();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        // A failed query leaves an empty list rather than stale rows.
        Bills.clearRows();
    }
}

void TFrmFindBillBase::Choose() {
    // With nothing listed, accepting still closes the dialog but with an empty FoundNo.
    FoundNo = Bills.isEmpty() ? QString() : Bills.text(m_numberColumn);
    accept();
}

void TFrmFindBillBase::PickPartner() {
    std::unique_ptr<TFrmFindCode> picker = PartnerPicker();
    // A kind without a partner picker does nothing here.
    if (!picker)
        return;
    // The picker opens on the typed text; cancelling it, or choosing no code, leaves both the
    // field and the stored code as they were.
    picker->SelectedId = EditPartner->text();
    if (ui::DialogRunner::instance().exec(picker.get()) != QDialog::Accepted ||
        picker->SelectedId.isEmpty())
        return;
    m_partnerCode = picker->SelectedId;
    // Shows the name when the picker gave one, else the code.
    EditPartner->setText(picker->SelectedName.isEmpty() ? picker->SelectedId
                                                        : picker->SelectedName);
}

void TFrmFindBillBase::PresetPartner(const QString& code, const QString& name) {
    m_partnerCode = code;
    // Like a picker choice, the field shows the name, or the code when there is no name.
    EditPartner->setText(name.isEmpty() ? code : name);
}

bool TFrmFindBillBase::eventFilter(QObject* o, QEvent* e) {
    // Any other object or key goes on to the base filter.
    if (o == DBGrid1 && IsEnterKey(e)) {
        Choose();
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

TFrmFindBill::TFrmFindBill(const stock::BillKind& kind, QWidget* parent)
    : TFrmFindBillBase(QStringLiteral("BillNo"), parent), m_kind(kind) {
    setObjectName(QStringLiteral("FrmFindBill"));
    resize(620, 420);
    // PartnerColumn comes from the kind's master table; when empty, the partner field is hidden
    // and left out of the search.
    PartnerColumn = stock::partnerColumn(m_kind.masterTable);
    const QString caption = partnerCaption(PartnerColumn);
    EditGoods = new QLineEdit(this);
    EditGoods->setObjectName(QStringLiteral("EditGoods"));
    BtGoods = MakeButton(QStringLiteral("BtGoods"), QStringLiteral("..."), this);
    BtGoods->setMaximumWidth(28);
    // The goods field fills the free columns of row 1, beside the number.
    Fields->addWidget(new QLabel(QStringLiteral("商品:"), this), 1, 2);
    auto* goods = new QHBoxLayout;
    goods->addWidget(EditGoods);
    goods->addWidget(BtGoods);
    Fields->addLayout(goods, 1, 3);
    // Tab runs number, goods, partner as the fields stand.
    setTabOrder(EditBillNo, EditGoods);
    setTabOrder(EditGoods, BtGoods);
    setTabOrder(BtGoods, EditPartner);
    const bool shown = !PartnerColumn.isEmpty();
    // Hides the label, the field and its button together, so no stray label is left.
    for (QWidget* w : {static_cast<QWidget*>(LbPartner), static_cast<QWidget*>(EditPartner),
                       static_cast<QWidget*>(BtPartner)})
        w->setVisible(shown);
    // Bills carries four fields (date, number, partner name, amount); the Name column's title is
    // filled in by SetList.
    SetList({{QStringLiteral("Dates"), QStringLiteral("日期")},
             {QStringLiteral("BillNo"), QStringLiteral("单号")},
             {QStringLiteral("Name"), caption},
             {QStringLiteral("Sums"), QStringLiteral("金额"), QMetaType::Double}},
            {{u"Dates", u"日期", 90},
             {u"BillNo", u"单号", 110},
             {u"Name", u"", 180},
             {u"Sums", u"金额", 100}},
            caption);
    // The bills moved at cost list no amount to a user who may not see costs: the column is
    // left out, not hidden, so that neither the grid's display settings nor an export bring it.
    if (TKZColumn* sums = DBGrid1->columnByFieldName(QStringLiteral("Sums"));
        sums && WithheldFromUser(m_kind.detailTable, QStringLiteral("Sums")))
        DBGrid1->columns()->remove(sums->index());
    connect(BtGoods, &QPushButton::clicked, this, &TFrmFindBill::PickGoods);
    connect(EditGoods, &QLineEdit::textEdited, this, [this] { m_goodsCode.clear(); });
}

// Takes the range, the number and the goods from the fields, plus the goods code a picker chose;
// stock::billFinderQuery builds the SQL and its bound values from them.
void TFrmFindBill::LoadBills() {
    stock::BillSearch search;
    search.start = Date1->date();
    search.end = Date2->date();
    search.billNo = EditBillNo->text();
    search.goodsText = EditGoods->text();
    search.goodsCode = m_goodsCode;
    if (!PartnerColumn.isEmpty()) {
        search.partnerText = EditPartner->text();
        // The partner is searched by both its typed text and the picked code; typing clears the
        // code.
        search.partnerCode = PartnerCode();
    }
    const stock::BillFinderQuery q = stock::billFinderQuery(DMData().Conn(), m_kind, search);
    Bills.load(DMData().Conn(), q.sql, q.values);
}

void TFrmFindBill::PickGoods() {
    TFrmFindGoods picker(this);
    picker.SelectedId = EditGoods->text();
    // Cancel, or no code chosen, leaves the goods field and code untouched.
    if (ui::DialogRunner::instance().exec(&picker) != QDialog::Accepted ||
        picker.SelectedId.isEmpty())
        return;
    m_goodsCode = picker.SelectedId;
    // Unlike the partner field, the goods field shows the code, not the name.
    EditGoods->setText(picker.SelectedId);
}

std::unique_ptr<TFrmFindCode> TFrmFindBill::PartnerPicker() {
    if (PartnerColumn == QStringLiteral("Supplier"))
        return std::make_unique<TFrmFindSupplier>(this);
    if (PartnerColumn == QStringLiteral("Client"))
        return std::make_unique<TFrmFindClient>(this);
    // The employee kinds have no picker, so PickPartner returns without acting.
    return nullptr;
}
