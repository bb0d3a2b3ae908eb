/*
 * Builds the goods list window: a search bar above the base list, a title, and an import entry in
 * the list's popup menu. The first opening shows at most 1000 goods by code and gives the quantity
 * and price fields a number type and display format. After that, QueryClick reads the goods
 * matching the search text and the category key that SortClick leaves in the search box's tooltip,
 * and makes that condition the list filter. Adding and changing go through the goods edit dialog,
 * which works on the list's own data set. Deleting asks canDelete with the goods delete checks for
 * the current code.
 */
#include "masterdata/windows/FrmGoodsData.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "masterdata/GoodsRecord.h"
#include "masterdata/GoodsSearch.h"
#include "masterdata/windows/FrmGoodsDataEdit.h"
#include "masterdata/windows/FrmImportData.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/windows/DialogRunner.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TFrmGoodsData::TFrmGoodsData(QWidget* parent)
    : TMDIBaseData(QStringLiteral("FrmGoodsData"), parent) {
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    Label1 = new QLabel(QStringLiteral("商品编码/名称/简码/类别:"), Panel1);
    EditFind = new QLineEdit(Panel1);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    // A narrow button that shows only an ellipsis and opens the category tree.
    BtSort = MakeButton(QStringLiteral("BtSort"), QStringLiteral("…"), Panel1);
    BtSort->setToolTip(QStringLiteral("选择类别"));
    BtSort->setFixedWidth(24);
    BtQuery = MakeButton(QStringLiteral("BtQuery"), QStringLiteral("查询"), Panel1);
    bar->addWidget(Label1);
    bar->addWidget(EditFind, 1);
    bar->addWidget(BtSort);
    bar->addWidget(BtQuery);
    bar->addStretch();

    LabTitle = new QLabel(QStringLiteral("商品资料"), Panel2);
    LabTitle->setObjectName(QStringLiteral("LabTitle"));
    QFont f = LabTitle->font();
    f.setPointSize(14);
    f.setBold(true);
    LabTitle->setFont(f);
    static_cast<QHBoxLayout*>(Panel2->layout())->insertWidget(0, LabTitle);

    // After an import, the list is read again through QueryClick with the current search.
    NImport = PopupMenu2->addAction(QStringLiteral("从Excel导入"));
    NImport->setObjectName(QStringLiteral("NImport"));
    connect(NImport, &QAction::triggered, this, [this] {
        ShowImportData(this, DBGrid1, &Data(), QStringLiteral("Share"), QStringLiteral("Goods"),
                       [this] { QueryClick(); });
    });

    connect(BtQuery, &QPushButton::clicked, this, &TFrmGoodsData::QueryClick);
    connect(EditFind, &QLineEdit::returnPressed, this, &TFrmGoodsData::QueryClick);
    connect(BtSort, &QPushButton::clicked, this, &TFrmGoodsData::SortClick);
    // A typed text no longer searches the chosen category.
    connect(EditFind, &QLineEdit::textEdited, this, [this] { EditFind->setToolTip(QString()); });
    resize(760, 460);
}

void TFrmGoodsData::InitForm() {
    TMDIBaseData::InitForm();
    // The first load is capped at 1000 rows ordered by code; a later query reads without that cap.
    OpenData(QStringLiteral("select * from Goods order by Id limit 1000"), {}, true);
    const QString price = DecimalDisplayFormat(Login().PriceDeci);
    const QString quantity = DecimalDisplayFormat(Login().QuantDeci);
    // Fields missing from the result are skipped.
    for (const char16_t* c : {u"MaxQuantity", u"MinQuantity"})
        if (data::Field* field = Data().findField(QString::fromUtf16(c))) {
            field->type = QMetaType::Double;
            field->displayFormat = quantity;
        }
    for (const char16_t* c :
         {u"InPrice", u"BatchPrice", u"SinglePrice", u"SalePrice1", u"SalePrice2"})
        if (data::Field* field = Data().findField(QString::fromUtf16(c))) {
            field->type = QMetaType::Double;
            field->displayFormat = price;
        }
    ReportFile = QStringLiteral("GoodsData.rmf");
    HelpTopic = QStringLiteral("spzl.htm");
    // The opening list carries no filter condition.
    SetListFilter({});
}

bool TFrmGoodsData::CanDelete() {
    // The checks run against the current row's code.
    return canDelete(DMData().Conn(), GoodsRecord::deleteChecks(),
                     Data().text(QStringLiteral("Id")));
}

void TFrmGoodsData::AddRecord() {
    openDialog(1);
}

void TFrmGoodsData::EditRecord() {
    // Changing needs a current row; adding does not.
    if (Data().isEmpty())
        return;
    openDialog(2);
}

void TFrmGoodsData::openDialog(int mode) {
    TFrmGoodsDataEdit dialog(this);
    dialog.EditMode = mode;
    dialog.AutoCode = ChkAdd->isChecked();
    // The dialog edits the list's own data set, so its saves show up in the list.
    dialog.DSEdit = &Data();
    ui::DialogRunner::instance().exec(&dialog);
}

void TFrmGoodsData::QueryClick() {
    // Without the browse right, the search does nothing.
    if (!DMSystem().CheckRight(ModuleCode(), QStringLiteral("RBrow"), true))
        return;
    // listCondition gets both the text and the category key held in the tooltip; an empty tooltip
    // means no category condition.
    const db::Condition c = GoodsSearch::listCondition(EditFind->text(), EditFind->toolTip());
    // The filter changes only when the read succeeds.
    if (OpenData(QStringLiteral("select * from Goods") + c.whereClause(), c.values()))
        SetListFilter(c);
}

void TFrmGoodsData::SortClick() {
    const CategoryChoice c = PickCategory(QStringLiteral("Goods"));
    // The category's name is shown to the user, its key goes to the tooltip for listCondition, and
    // the list is read at once.
    EditFind->setText(c.name);
    EditFind->setToolTip(c.key);
    QueryClick();
}
