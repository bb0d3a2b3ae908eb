#pragma once

#include "forms/FrmBaseDataEdit.h"
#include "forms/MyEdit.h"
#include "masterdata/MasterRecord.h"

#include <functional>
#include <memory>

class GoodsRecord;
class QCheckBox;
class QLineEdit;
class QPushButton;

// Opens the supplier picker with a code preset and returns the chosen supplier (an empty code
// when none was chosen). Registered at start-up by the supplier windows; while unset the
// supplier button of the goods dialog does nothing.
std::function<LookUp(const QString& code)>& SupplierPicker();

// 商品信息: adds or changes goods items of the goods list. The category and the supplier are
// chosen through look-up fields (name as text, code as hint); the rules live in GoodsRecord.
class TFrmGoodsDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    explicit TFrmGoodsDataEdit(QWidget* parent = nullptr);
    ~TFrmGoodsDataEdit() override;

    QLineEdit* EditId;
    QLineEdit* EditId1;
    QLineEdit* EditName;
    QLineEdit* EditUnit;
    QLineEdit* EditPackage;
    QLineEdit* EditPositions;
    QLineEdit* EditFactory;
    TMyEdit* EditSort;  // category name; its key in the hint
    QPushButton* BtSort;
    TMyEdit* EditSupplier;  // supplier name; its code in the hint
    QPushButton* BtSupplier;
    QLineEdit* EditBarcode;
    QLineEdit* EditInPrice;
    QLineEdit* EditBatchPrice;
    QLineEdit* EditSinglePrice;
    QLineEdit* EditSalePrice1;
    QLineEdit* EditSalePrice2;
    QLineEdit* EditMaxQuantity;
    QLineEdit* EditMinQuantity;
    QLineEdit* EditRemarks;
    QCheckBox* ChkStop;
    QCheckBox* ChkCopy;  // 新增时复制上一记录信息

    // The row's code when its edit began; empty for a new row.
    QString OldCode() const;
    // AutoId of the row saved last.
    QVariant LastAutoId() const;

    void SortClick();
    void SupplierClick();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool Save() override;
    void BeginRow(int mode) override;
    bool SaveAndAdd() override;

private:
    GoodsRecord& record();
    void storeFields();
    void showFields();
    void leaveCode();
    void leaveNumber(QLineEdit* edit);

    std::unique_ptr<GoodsRecord> m_record;
    const RecordEditor* m_recordEditor = nullptr;
    QList<QPair<QLineEdit*, QString>> m_numbers;  // number edits and their columns
};
