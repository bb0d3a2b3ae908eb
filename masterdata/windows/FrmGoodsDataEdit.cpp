/*
 * Builds the goods edit dialog: three groups of fields laid out as two label-field pairs per row,
 * category and supplier look-ups, and a copy option for adding. Plain text fields are bound to
 * DSEdit columns and moved by the base class. Number fields are kept in m_numbers and moved by
 * storeFields and showFields with the login's price or quantity decimals. A GoodsRecord, rebuilt
 * whenever the base editor changes, holds the category and supplier and carries out begin, code
 * checks and saves. BeginRow starts each row, Save and SaveAndAdd write it, and the focus filter
 * runs checks when the code or an empty number field is left.
 */
#include "masterdata/windows/FrmGoodsDataEdit.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/controls/KZNumberInput.h"
#include "forms/MyEdit.h"
#include "masterdata/GoodsRecord.h"
#include "masterdata/windows/FrmSortData.h"
#include "platform/data/DataSet.h"
#include "platform/text/NumberFormat.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

// This is a single function object shared by every goods dialog. While it is empty, the supplier
// look-up offers no choice; whoever installs it decides how a supplier is picked.
std::function<LookUp(const QString& code)>& SupplierPicker() {
    static std::function<LookUp(const QString&)> picker;
    return picker;
}

namespace {
const QString kLookUpHint = QStringLiteral("点击按钮或按+/F5键选择设定数据");

// A maxLength of 0 or less leaves the edit's default limit in place.
QLineEdit* MakeEdit(const QString& name, QWidget* parent, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A look-up field: the edit and its button side by side.
QWidget* LookUpField(QLineEdit* edit, QPushButton* button, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(edit, 1);
    row->addWidget(button);
    button->setToolTip(kLookUpHint);
    button->setFixedWidth(24);
    // Enter walks from field to field; the picker opens from the field (F5, "+") or by mouse.
    button->setFocusPolicy(Qt::NoFocus);
    return w;
}

// Label and field pairs, two pairs a row.
void AddPair(QGridLayout* grid, int index, const QString& label, QWidget* field) {
    // For example, index 5 goes to row 2, with its label in column 2 and its field in column 3.
    const int row = index / 2;
    const int col = (index % 2) * 2;
    auto* l = new QLabel(label, field->parentWidget());
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The buddy ties the label's shortcut to the field.
    l->setBuddy(field);
    grid->addWidget(l, row, col);
    grid->addWidget(field, row, col + 1);
}

}  // namespace

TFrmGoodsDataEdit::TFrmGoodsDataEdit(QWidget* parent)
    : TFrmBaseDataEdit(QStringLiteral("Goods"), parent) {
    setObjectName(QStringLiteral("FrmGoodsDataEdit"));
    setWindowTitle(QStringLiteral("商品信息"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* basic = new QGroupBox(QStringLiteral("基本信息"), Panel1);
    auto* basicGrid = new QGridLayout(basic);
    EditId = MakeEdit(QStringLiteral("EditId"), basic, 15);
    EditId1 = MakeEdit(QStringLiteral("EditId1"), basic, 16);
    EditName = MakeEdit(QStringLiteral("EditName"), basic, 100);
    EditUnit = MakeEdit(QStringLiteral("EditUnit"), basic, 10);
    EditPackage = MakeEdit(QStringLiteral("EditPackage"), basic, 50);
    EditPositions = MakeEdit(QStringLiteral("EditPositions"), basic, 50);
    EditFactory = MakeEdit(QStringLiteral("EditFactory"), basic, 30);
    EditSort = new TMyEdit(basic);
    EditSort->setObjectName(QStringLiteral("EditSort"));
    // The category look-up finds codes in GoodsSort by sKey and shows SortName.
    EditSort->TableName = QStringLiteral("GoodsSort");
    EditSort->CodeColumn = QStringLiteral("sKey");
    EditSort->NameColumn = QStringLiteral("SortName");
    // An empty category key means no choice and becomes nullopt; the bool argument is ignored.
    EditSort->Picker = [](const QString& text, bool) -> std::optional<LookUp> {
        const CategoryChoice c = PickCategory(QStringLiteral("Goods"), text);
        if (c.key.isEmpty())
            return std::nullopt;
        return LookUp{c.key, c.name};
    };
    BtSort = MakeButton(QStringLiteral("BtSort"), QStringLiteral("…"), basic);
    EditSupplier = new TMyEdit(basic);
    EditSupplier->setObjectName(QStringLiteral("EditSupplier"));
    EditSupplier->TableName = QStringLiteral("Supplier");
    EditSupplier->Picker = [](const QString& text, bool) -> std::optional<LookUp> {
        // With no installed picker, there is no choice.
        if (!SupplierPicker())
            return std::nullopt;
        const LookUp s = SupplierPicker()(text);
        if (s.code.isEmpty())
            return std::nullopt;
        return s;
    };
    BtSupplier = MakeButton(QStringLiteral("BtSupplier"), QStringLiteral("…"), basic);
    EditBarcode = MakeEdit(QStringLiteral("EditBarcode"), basic, 20);
    // A barcode is digits: a name typed on after the code does not land here unseen.
    EditBarcode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditBarcode));
    EditBarcode->setToolTip(QStringLiteral("条形码只能输入数字"));
    // Text the barcode cannot take is said, not dropped unseen.
    connect(EditBarcode, &QLineEdit::inputRejected, this,
            [] { ShowInfo(QStringLiteral("条形码只能输入数字,输入的文字没有放入条形码!")); });
    // The code and the name come first: a short code left empty is made from the name.
    int i = 0;
    // Index 0 puts the code on row 0 at the left; the name alone then takes row 1.
    AddPair(basicGrid, i++, QStringLiteral("商品编码:"), EditId);
    // The name spans the whole row.
    basicGrid->addWidget(new QLabel(QStringLiteral("商品名称及规格:"), basic), 1, 0,
                         Qt::AlignRight | Qt::AlignVCenter);
    basicGrid->addWidget(EditName, 1, 1, 1, 3);
    // Index 4 is row 2, the first row after the name's row; indexes 2 and 3 would have fallen on
    // row 1 under the name. Indexes 4 to 11 fill rows 2 to 5.
    i = 4;
    AddPair(basicGrid, i++, QStringLiteral("商品简码:"), EditId1);
    AddPair(basicGrid, i++, QStringLiteral("条形码:"), EditBarcode);
    AddPair(basicGrid, i++, QStringLiteral("计量单位:"), EditUnit);
    AddPair(basicGrid, i++, QStringLiteral("包装:"), EditPackage);
    AddPair(basicGrid, i++, QStringLiteral("货位:"), EditPositions);
    AddPair(basicGrid, i++, QStringLiteral("产地:"), EditFactory);
    AddPair(basicGrid, i++, QStringLiteral("商品类别:"), LookUpField(EditSort, BtSort, basic));
    AddPair(basicGrid, i++, QStringLiteral("供应商:"),
            LookUpField(EditSupplier, BtSupplier, basic));
    // Enter walks the fields as they read: from the code to the name.
    setTabOrder(EditId, EditName);
    setTabOrder(EditName, EditId1);
    setTabOrder(EditId1, EditBarcode);
    setTabOrder(EditBarcode, EditUnit);
    layout->addWidget(basic);

    auto* prices = new QGroupBox(QStringLiteral("价格信息"), Panel1);
    auto* priceGrid = new QGridLayout(prices);
    auto* others = new QGroupBox(QStringLiteral("其他信息"), Panel1);
    auto* otherGrid = new QGridLayout(others);
    // Each number edit is named after its column. It gets quantity decimals when the column ends
    // in Quantity and price decimals otherwise, and it is recorded in m_numbers for storeFields,
    // showFields and leaveNumber.
    auto number = [this](const QString& column, QWidget* box) {
        auto* e = MakeEdit(QStringLiteral("Edit") + column, box);
        const bool quantity = column.endsWith(QStringLiteral("Quantity"));
        SetNumberField(e, quantity ? Login().QuantDeci : Login().PriceDeci);
        m_numbers.append({e, column});
        return e;
    };
    EditInPrice = number(QStringLiteral("InPrice"), prices);
    EditBatchPrice = number(QStringLiteral("BatchPrice"), prices);
    EditSinglePrice = number(QStringLiteral("SinglePrice"), prices);
    EditSalePrice1 = number(QStringLiteral("SalePrice1"), prices);
    EditSalePrice2 = number(QStringLiteral("SalePrice2"), prices);
    i = 0;
    AddPair(priceGrid, i++, QStringLiteral("进货参考价:"), EditInPrice);
    AddPair(priceGrid, i++, QStringLiteral("批发参考价:"), EditBatchPrice);
    AddPair(priceGrid, i++, QStringLiteral("零售参考价:"), EditSinglePrice);
    AddPair(priceGrid, i++, QStringLiteral("销售参考价1:"), EditSalePrice1);
    AddPair(priceGrid, i++, QStringLiteral("销售参考价2:"), EditSalePrice2);
    layout->addWidget(prices);

    EditMaxQuantity = number(QStringLiteral("MaxQuantity"), others);
    EditMinQuantity = number(QStringLiteral("MinQuantity"), others);
    EditRemarks = MakeEdit(QStringLiteral("EditRemarks"), others, 200);
    ChkStop = new QCheckBox(QStringLiteral("停用"), others);
    ChkStop->setObjectName(QStringLiteral("ChkStop"));
    // The two stock limits share row 0; the remarks and the stop box fill row 1.
    AddPair(otherGrid, 0, QStringLiteral("最高库存:"), EditMaxQuantity);
    AddPair(otherGrid, 1, QStringLiteral("最低库存:"), EditMinQuantity);
    otherGrid->addWidget(new QLabel(QStringLiteral("备注:"), others), 1, 0,
                         Qt::AlignRight | Qt::AlignVCenter);
    otherGrid->addWidget(EditRemarks, 1, 1, 1, 2);
    otherGrid->addWidget(ChkStop, 1, 3);
    layout->addWidget(others);

    ChkCopy = new QCheckBox(QStringLiteral("新增时复制上一记录信息"), Panel1);
    ChkCopy->setObjectName(QStringLiteral("ChkCopy"));
    layout->addWidget(ChkCopy);

    // Only these text fields and the stop box are bound; numbers and look-ups go through
    // storeFields and showFields.
    Bind(EditId, QStringLiteral("Id"));
    Bind(EditId1, QStringLiteral("Id1"));
    Bind(EditName, QStringLiteral("Name"));
    Bind(EditUnit, QStringLiteral("Unit"));
    Bind(EditPackage, QStringLiteral("Package"));
    Bind(EditPositions, QStringLiteral("Positions"));
    Bind(EditFactory, QStringLiteral("Factory"));
    Bind(EditBarcode, QStringLiteral("Barcode"));
    Bind(EditRemarks, QStringLiteral("Remarks"));
    Bind(ChkStop, QStringLiteral("IsStop"));

    connect(BtSort, &QPushButton::clicked, this, &TFrmGoodsDataEdit::SortClick);
    connect(BtSupplier, &QPushButton::clicked, this, &TFrmGoodsDataEdit::SupplierClick);
    resize(600, 480);
}

TFrmGoodsDataEdit::~TFrmGoodsDataEdit() = default;

QString TFrmGoodsDataEdit::OldCode() const {
    return OldKey();
}

QVariant TFrmGoodsDataEdit::LastAutoId() const {
    // The result is empty until a record has been made.
    return m_record ? m_record->lastAutoId() : QVariant();
}

GoodsRecord& TFrmGoodsDataEdit::record() {
    // The editor is made anew at each show; the rules follow it.
    if (!m_record || m_recordEditor != &Editor()) {
        // The record works on DSEdit and the current editor, so DSEdit must be set before the
        // first call.
        m_record = std::make_unique<GoodsRecord>(Conn(), *DSEdit, Editor());
        m_recordEditor = &Editor();
    }
    return *m_record;
}

void TFrmGoodsDataEdit::InitForm() {
    TFrmBaseDataEdit::InitForm();
    // Codes are typed without the input method.
    for (QLineEdit* e : {EditId, EditId1, static_cast<QLineEdit*>(EditSupplier)})
        e->setProperty("imeName", QString());
    EditId->setFocus();
}

void TFrmGoodsDataEdit::BeginRow(int mode) {
    // Mode 1 begins a new row and any other mode an edited one; only mode 2 loads the existing
    // row's look-up values.
    record().begin(mode == 1 ? RecordEditor::AddMode : RecordEditor::EditMode, AutoCode);
    if (mode == 2)
        record().loadLookUps();
    // showFields runs after begin, so the number edits and look-ups show the row that was just
    // begun.
    showFields();
    EditId->setFocus();
}

bool TFrmGoodsDataEdit::Save() {
    // Fields are written into DSEdit and the record before the record saves.
    storeFields();
    if (record().save())
        return true;
    // A refused code may have been emptied or put back.
    EditId->setText(DSEdit->text(QStringLiteral("Id")));
    EditId->setFocus();
    return false;
}

bool TFrmGoodsDataEdit::SaveAndAdd() {
    storeFields();
    // ChkCopy is read at save time, so a tick made just before saving takes effect.
    if (!record().saveAndAdd(AutoCode, ChkCopy->isChecked())) {
        EditId->setText(DSEdit->text(QStringLiteral("Id")));
        EditId->setFocus();
        return false;
    }
    // On success, the next row is shown at once.
    showFields();
    EditId->setFocus();
    return true;
}

void TFrmGoodsDataEdit::storeFields() {
    EditSort->settle();
    EditSupplier->settle();
    StoreControls();
    for (const auto& [edit, column] : m_numbers) {
        // The text is trimmed before NumberFieldValue reads it.
        const QString t = edit->text().trimmed();
        DSEdit->setValue(column, NumberFieldValue(t));
    }
    record().category = EditSort->value();
    record().supplier = EditSupplier->value();
}

void TFrmGoodsDataEdit::showFields() {
    const QString price = DecimalDisplayFormat(Login().PriceDeci);
    const QString quantity = DecimalDisplayFormat(Login().QuantDeci);
    for (const auto& [edit, column] : m_numbers) {
        const QVariant v = DSEdit->value(column);
        // Quantity decimals apply only to the two stock limits; every other number uses price
        // decimals. A null or empty value shows as empty text.
        const bool isQuantity = edit == EditMaxQuantity || edit == EditMinQuantity;
        edit->setText(v.isNull() || v.toString().isEmpty()
                          ? QString()
                          : text::formatFloat(isQuantity ? quantity : price, v.toDouble()));
    }
    // The look-ups show the record's values, not DSEdit's.
    EditSort->setValue(record().category);
    EditSupplier->setValue(record().supplier);
}

void TFrmGoodsDataEdit::leaveCode() {
    // Nothing is checked while the dialog is hidden or no row is being edited.
    if (!isVisible() || !DSEdit->isEditing())
        return;
    // The typed code goes into DSEdit first because checkCode reads it there. When the code is
    // refused, the edit shows whatever code DSEdit then holds.
    DSEdit->setValue(QStringLiteral("Id"), EditId->text());
    if (!record().checkCode())
        EditId->setText(DSEdit->text(QStringLiteral("Id")));
}

void TFrmGoodsDataEdit::leaveNumber(QLineEdit* edit) {
    // Only an edit left empty during editing is handled here; a filled edit waits for storeFields.
    if (!edit->text().trimmed().isEmpty() || !DSEdit->isEditing())
        return;
    for (const auto& [e, column] : m_numbers) {
        if (e != edit)
            continue;
        // The column is nulled, zeroIfEmpty then decides its value, and the edit shows what DSEdit
        // holds as a number with the matching decimals.
        DSEdit->setValue(column, QVariant());
        record().zeroIfEmpty(column);
        const bool isQuantity = edit == EditMaxQuantity || edit == EditMinQuantity;
        edit->setText(text::formatFloat(
            DecimalDisplayFormat(isQuantity ? Login().QuantDeci : Login().PriceDeci),
            DSEdit->number(column)));
    }
}

void TFrmGoodsDataEdit::SortClick() {
    // Closing the tree without a choice keeps the category.
    EditSort->pick();
}

void TFrmGoodsDataEdit::SupplierClick() {
    EditSupplier->pick();
    // Focus returns to the supplier field after the pick.
    EditSupplier->setFocus();
}

bool TFrmGoodsDataEdit::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // Another window taking the focus is not leaving the field.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
            // Leaving the code field runs the code check. Any other line edit under this filter is
            // tried as a number field, and leaveNumber skips edits that are not in m_numbers.
            if (o == EditId)
                leaveCode();
            else if (auto* edit = qobject_cast<QLineEdit*>(o))
                leaveNumber(edit);
        }
    }
    // The event is always passed on; leaving a field is only observed here.
    return TFrmBaseDataEdit::eventFilter(o, e);
}
