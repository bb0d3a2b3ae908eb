/*
 * Collects the condition for the stock-take's batch fill. The constructor replaces the base's
 * accepting connection on 确定 with BtConfirmClick. It lays out a storage group with a storage
 * look-up, and a goods group with a category picker, code, name and least quantity. BtConfirmClick
 * builds a StockCheckCondition from the fields and rejects a quantity that is not a finite number.
 * It keeps the condition and accepts, and Condition() returns it afterwards.
 */
#include "stock/windows/FrmStockCheckCond.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "platform/text/NumberFormat.h"
#include "stock/windows/HeaderPickers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

TFrmStockCheckCond::TFrmStockCheckCond(QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(QStringLiteral("FrmStockCheckCond"));
    setWindowTitle(QStringLiteral("选择条件"));
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtCancel->setText(QStringLiteral("取消(&E)"));
    // Without the disconnect, 确定 would close the dialog before the quantity is checked.
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmStockCheckCond::BtConfirmClick);

    auto* layout = new QVBoxLayout(Panel1);
    auto* storageBox = new QGroupBox(QStringLiteral("选择仓库(必选)"), Panel1);
    auto* goodsBox = new QGroupBox(QStringLiteral("选择商品(空为所有)"), Panel1);
    layout->addWidget(storageBox);
    layout->addWidget(goodsBox);
    auto* storageGrid = new QGridLayout(storageBox);
    auto* goodsGrid = new QGridLayout(goodsBox);
    auto add = [](QGridLayout* grid, const QString& caption, QWidget* w) {
        // Each call puts the label in column 0 and the field in column 1 of the grid's next row.
        // The buddy lets the label's shortcut focus the field.
        const int row = grid->rowCount();
        auto* l = new QLabel(caption, w->parentWidget());
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
    };
    EditStorage = stock::lookupField("EditStorage", QStringLiteral("Storage"),
                                     stock::storagePicker(this), storageBox);
    add(storageGrid, QStringLiteral("仓   库："), EditStorage);
    EditGoods = new TMyEdit(goodsBox);
    EditGoods->setObjectName(QStringLiteral("EditGoods"));
    EditGoods->Picker = stock::goodsCategoryPicker();
    add(goodsGrid, QStringLiteral("商品类别："), EditGoods);
    EditCode = new QLineEdit(goodsBox);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    add(goodsGrid, QStringLiteral("商品编码："), EditCode);
    EditName = new QLineEdit(goodsBox);
    EditName->setObjectName(QStringLiteral("EditName"));
    add(goodsGrid, QStringLiteral("商品名称："), EditName);
    EditQty = new QLineEdit(goodsBox);
    EditQty->setObjectName(QStringLiteral("EditQty"));
    add(goodsGrid, QStringLiteral("库存数量>="), EditQty);
}

void TFrmStockCheckCond::BtConfirmClick() {
    // The storage is settled first so that its Hint matches the typed text when it is read.
    EditStorage->settle();
    stock::StockCheckCondition c;
    c.storageCode = EditStorage->Hint();
    // Cleared category text drops the category even if a Hint from an earlier pick remains.
    c.sortKey = EditGoods->text().isEmpty() ? QString() : EditGoods->Hint();
    c.goodsCode = EditCode->text().trimmed();
    c.goodsName = EditName->text().trimmed();
    const QString qty = EditQty->text().trimmed();
    // An empty quantity leaves minQuantity at the condition's default.
    if (!qty.isEmpty()) {
        double v = 0;
        // NaN and infinity are rejected along with unparsable text. The message quotes at most 40
        // characters, focus returns to the field, and the dialog stays open with m_condition
        // unchanged.
        if (!text::parseNumber(qty, &v) || !std::isfinite(v)) {
            ShowInfo(u'\'' + qty.left(40) + QStringLiteral("' 不是有效的数值"));
            EditQty->setFocus();
            return;
        }
        c.minQuantity = v;
    }
    m_condition = c;
    accept();
}
