/*
 * A dialog that lists the bills of one kind, given by its master and line tables, between two
 * dates, and can filter them by bill number, goods and partner. The chosen bill's number is left
 * in FoundNo. partnerOf decides whether the kind has a supplier or client column; for any other
 * kind the partner row is hidden and PartnerColumn stays unset. InitForm sets the range from the
 * first of the current month to today and runs Query, which reloads Bills with each bill's summed
 * line amounts. Choose is reached through OK, a double click or Enter in the grid. A code chosen
 * through a picker is kept until the user types in that field.
 */
#include "stock/FrmFindBill.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/FrmFindGoods.h"
#include "masterdata/FrmFindPartner.h"
#include "masterdata/FrmShowStock.h"
#include "platform/db/Condition.h"
#include "platform/text/DateText.h"
#include "platform/ui/DialogRunner.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// shown false means the kind has no partner filter; the joined table then only names the clerk.
struct PartnerJoin {
    QString column;  // the master's partner column
    QString table;
    QString caption;
    bool shown;
};

// Supplier kinds, client kinds, and the rest by their clerk.
PartnerJoin partnerOf(const QString& master) {
    // Order tables count as supplier or client kinds too. Matching ignores case.
    for (const char16_t* t : {u"GoodsIn", u"GoodsInT", u"GoodsInOrder"})
        if (master.compare(QString::fromUtf16(t), Qt::CaseInsensitive) == 0)
            return {QStringLiteral("Supplier"), QStringLiteral("Supplier"),
                    QStringLiteral("供应商"), true};
    for (const char16_t* t : {u"GoodsOut", u"GoodsOutT", u"GoodsOutOrder"})
        if (master.compare(QString::fromUtf16(t), Qt::CaseInsensitive) == 0)
            return {QStringLiteral("Client"), QStringLiteral("Client"), QStringLiteral("客户"),
                    true};
    // Every other kind joins its Clerk column to Operationer for the Name column, but offers no
    // partner filter.
    return {QStringLiteral("Clerk"), QStringLiteral("Operationer"), QStringLiteral("经办人"),
            false};
}

// Builds a date editor with a calendar popup and a year-month-day display format.
QDateEdit* dateEdit(const char* name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

}  // namespace

TFrmFindBill::TFrmFindBill(QString masterTable, QString detailTable, QWidget* parent)
    : TFrmBaseD(parent), m_master(std::move(masterTable)), m_detail(std::move(detailTable)) {
    setObjectName(QStringLiteral("FrmFindBill"));
    setWindowTitle(QStringLiteral("单据查询"));
    resize(620, 420);
    const PartnerJoin partner = partnerOf(m_master);
    // Query and PickPartner look at PartnerColumn, so leaving it empty turns off both the partner
    // filter and the picker.
    if (partner.shown)
        PartnerColumn = partner.column;

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    Date1 = dateEdit("Date1", this);
    Date2 = dateEdit("Date2", this);
    EditBillNo = new QLineEdit(this);
    EditBillNo->setObjectName(QStringLiteral("EditBillNo"));
    EditGoods = new QLineEdit(this);
    EditGoods->setObjectName(QStringLiteral("EditGoods"));
    BtGoods = MakeButton(QStringLiteral("BtGoods"), QStringLiteral("..."), this);
    EditPartner = new QLineEdit(this);
    EditPartner->setObjectName(QStringLiteral("EditPartner"));
    BtPartner = MakeButton(QStringLiteral("BtPartner"), QStringLiteral("..."), this);
    BtQuery = MakeButton(QStringLiteral("BtQuery"), QStringLiteral("查询"), this);
    for (QPushButton* b : {BtGoods, BtPartner})
        b->setMaximumWidth(28);
    fields->addWidget(new QLabel(QStringLiteral("开始日期:"), this), 0, 0);
    fields->addWidget(Date1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("终止日期:"), this), 0, 2);
    fields->addWidget(Date2, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("单号:"), this), 1, 0);
    fields->addWidget(EditBillNo, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("商品:"), this), 1, 2);
    auto* goods = new QHBoxLayout;
    goods->addWidget(EditGoods);
    goods->addWidget(BtGoods);
    fields->addLayout(goods, 1, 3);
    auto* partnerLabel = new QLabel(partner.caption + u':', this);
    fields->addWidget(partnerLabel, 2, 0);
    auto* partnerBox = new QHBoxLayout;
    partnerBox->addWidget(EditPartner);
    partnerBox->addWidget(BtPartner);
    fields->addLayout(partnerBox, 2, 1);
    fields->addWidget(BtQuery, 2, 3, Qt::AlignRight);
    layout->addLayout(fields);
    // The partner label, field and button are hidden together, so the row looks empty for kinds
    // without a partner.
    for (QWidget* w : {static_cast<QWidget*>(partnerLabel), static_cast<QWidget*>(EditPartner),
                       static_cast<QWidget*>(BtPartner)})
        w->setVisible(partner.shown);

    DBGrid1 = new TKZDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // Whole rows are selected and editing is switched off, so a click picks a bill.
    DBGrid1->setOptions((DBGrid1->options() | dgRowSelect) & ~TKZDBGridOptions(dgEditing));
    // The fields are set and opened before the grid is bound, so the grid has its columns before
    // the first query.
    Bills.setFields({{QStringLiteral("Dates"), QStringLiteral("日期")},
                     {QStringLiteral("BillNo"), QStringLiteral("单号")},
                     {QStringLiteral("Name"), partner.caption},
                     {QStringLiteral("Sums"), QStringLiteral("金额"), QMetaType::Double}});
    Bills.open();
    DBGrid1->setDataSource(&Bills);
    SetGridColumns(DBGrid1, {{u"Dates", u"日期", 90},
                             {u"BillNo", u"单号", 110},
                             {u"Name", u"", 180},
                             {u"Sums", u"金额", 100}});
    // The third column is Name, left untitled above and given the partner caption here.
    DBGrid1->columns()->item(2)->title()->setCaption(partner.caption);
    layout->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    BtOk = MakeButton(QStringLiteral("BtOk"), QStringLiteral("确定"), this);
    BtCancel = MakeButton(QStringLiteral("BtCancel"), QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    layout->addLayout(buttons);

    connect(BtQuery, &QPushButton::clicked, this, &TFrmFindBill::Query);
    connect(BtOk, &QPushButton::clicked, this, &TFrmFindBill::Choose);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtGoods, &QPushButton::clicked, this, &TFrmFindBill::PickGoods);
    connect(BtPartner, &QPushButton::clicked, this, &TFrmFindBill::PickPartner);
    connect(DBGrid1, &TKZDBGrid::dblClick, this, &TFrmFindBill::Choose);
    // Typing forgets the code a picker chose.
    connect(EditGoods, &QLineEdit::textEdited, this, [this] { m_goodsCode.clear(); });
    connect(EditPartner, &QLineEdit::textEdited, this, [this] { m_partnerCode.clear(); });
    // The filter lets Enter in the grid choose the current bill; see eventFilter.
    DBGrid1->installEventFilter(this);
}

void TFrmFindBill::InitForm() {
    TFrmBaseD::InitForm();
    // The login's system date is used when it is valid; otherwise the machine's date.
    const QDate today = Login().SysDate.isValid() ? Login().SysDate : QDate::currentDate();
    Date1->setDate(QDate(today.year(), today.month(), 1));
    Date2->setDate(today);
    // FoundNo is cleared so that a dialog closed without choosing leaves it empty.
    FoundNo.clear();
    Query();
}

void TFrmFindBill::Query() {
    const PartnerJoin partner = partnerOf(m_master);
    const db::Connection& conn = DMData().Conn();
    try {
        const QString master = conn.checkedTable(m_master);
        const QString detail = conn.checkedTable(m_detail);
        // A master table without the partner column, by the lookup coming back empty, gets neither
        // the partner join nor the partner filter.
        const bool hasPartner = !conn.column(master, partner.column).isEmpty();
        db::Condition where(QStringLiteral("a.Dates >= ? and a.Dates <= ?"),
                            {text::dateText(Date1->date()), text::dateText(Date2->date())});
        if (!EditBillNo->text().isEmpty())
            where.andWith(db::Condition::contains(QStringLiteral("a.BillNo"), EditBillNo->text()));
        // The typed text and the picked code are both tried as the line's goods id, so either one
        // alone finds the bill.
        if (!EditGoods->text().isEmpty() || !m_goodsCode.isEmpty())
            where.andWith(db::Condition(QStringLiteral("(c.GoodsId = ? or c.GoodsId = ?)"),
                                        {EditGoods->text(), m_goodsCode}));
        // The filter needs the partner column and a supplier or client kind. It matches the picked
        // code exactly or the typed text as a part, and it is put in parentheses so that its or
        // does not bind with the other ands.
        if (hasPartner && PartnerColumn == partner.column &&
            (!EditPartner->text().isEmpty() || !m_partnerCode.isEmpty())) {
            db::Condition p = db::Condition::equals(u"a." + partner.column, m_partnerCode);
            p.orWith(db::Condition::contains(u"a." + partner.column, EditPartner->text()));
            where.andWith(db::Condition(u'(' + p.sql() + u')', p.values()));
        }
        // Joining Operationer "on 0" matches no row, so b.Name is null and the select and group by
        // keep the same shape.
        const QString join = hasPartner ? QStringLiteral(" left join %1 b on a.%2 = b.Id")
                                              .arg(partner.table, partner.column)
                                        : QStringLiteral(" left join Operationer b on 0");
        // The inner join on the lines leaves out bills without lines, and the sum gives each
        // bill's total. The newest numbers come first.
        Bills.load(conn,
                   QStringLiteral("select a.Dates, a.BillNo, b.Name, sum(c.Sums) as Sums "
                                  "from %1 a inner join %2 c on a.BillNo = c.BillNo")
                           .arg(master, detail) +
                       join + where.whereClause() +
                       QStringLiteral(" group by a.Dates, a.BillNo, b.Name order by a.BillNo desc"),
                   where.values());
        Bills.first();
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        Bills.clearRows();
    }
}

void TFrmFindBill::Choose() {
    // With an empty list the dialog is still accepted, and FoundNo is empty.
    FoundNo = Bills.isEmpty() ? QString() : Bills.text(QStringLiteral("BillNo"));
    accept();
}

void TFrmFindBill::PickGoods() {
    TFrmFindGoods picker(this);
    picker.SelectedId = EditGoods->text();
    // When the picker is cancelled or returns no id, the typed text and the held code are kept.
    if (ui::DialogRunner::instance().exec(&picker) != QDialog::Accepted ||
        picker.SelectedId.isEmpty())
        return;
    m_goodsCode = picker.SelectedId;
    // The code is stored before setText. setText does not emit textEdited, so the code survives.
    EditGoods->setText(picker.SelectedId);
}

void TFrmFindBill::PickPartner() {
    std::unique_ptr<TFrmFindPartner> picker;
    // Only supplier and client kinds open a picker; any other kind returns at once.
    if (PartnerColumn == QStringLiteral("Supplier"))
        picker = std::make_unique<TFrmFindSupplier>(this);
    else if (PartnerColumn == QStringLiteral("Client"))
        picker = std::make_unique<TFrmFindClient>(this);
    else
        return;
    picker->SelectedId = EditPartner->text();
    if (ui::DialogRunner::instance().exec(picker.get()) != QDialog::Accepted ||
        picker->SelectedId.isEmpty())
        return;
    m_partnerCode = picker->SelectedId;
    // The name is shown when the picker gives one, while the held code drives the exact match in
    // Query.
    EditPartner->setText(picker->SelectedName.isEmpty() ? picker->SelectedId
                                                        : picker->SelectedName);
}

bool TFrmFindBill::eventFilter(QObject* o, QEvent* e) {
    // Enter in the grid chooses the bill, and returning true keeps the key from reaching the grid.
    if (o == DBGrid1 && IsEnterKey(e)) {
        Choose();
        return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}
