#pragma once

#include "forms/FrmBaseD.h"
#include "forms/FrmBaseDataEdit.h"
#include "forms/MyEdit.h"
#include "masterdata/PartnerRecord.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The remarks of a supplier or client in a larger box: 确定 ends with the OK result.
class TFrmPartnerMemo : public TFrmBaseD {
    Q_OBJECT
public:
    TFrmPartnerMemo(PartnerRecord::Kind kind, QWidget* parent = nullptr);

    // A remarks box's text in the kind's memo window; 确定 writes it back into the box.
    static void EditRemarks(PartnerRecord::Kind kind, QPlainTextEdit* remarks, QWidget* parent);

    QPlainTextEdit* Memo1;
    QPushButton* BtOK;
    QPushButton* BtCancel;

protected:
    void InitForm() override;
};

class TFrmSupplierMemo : public TFrmPartnerMemo {
    Q_OBJECT
public:
    explicit TFrmSupplierMemo(QWidget* parent = nullptr)
        : TFrmPartnerMemo(PartnerRecord::Kind::Supplier, parent) {}
};

class TFrmClientMemo : public TFrmPartnerMemo {
    Q_OBJECT
public:
    explicit TFrmClientMemo(QWidget* parent = nullptr)
        : TFrmPartnerMemo(PartnerRecord::Kind::Client, parent) {}
};

// The edit dialog of a supplier or client: the partner's boxes, its category from the category
// tree, the copy of the partner saved last, and the rules of PartnerRecord (defaults, proposed
// code, checks, search codes, rename cascade).
class TFrmPartnerDataEdit : public TFrmBaseDataEdit {
    Q_OBJECT
public:
    TFrmPartnerDataEdit(PartnerRecord::Kind kind, QWidget* parent = nullptr);
    ~TFrmPartnerDataEdit() override;

    QLineEdit* EditCode;
    QLineEdit* EditName;
    QLineEdit* EditContact;
    TMyEdit* EditSort;  // the category's name; its code is SortCode()
    QToolButton* SpeedButton2;
    QLineEdit* EditTel;
    QLineEdit* EditAddr;
    QLineEdit* EditPostCode;
    QLineEdit* EditFax;
    QLineEdit* EditTaxNo;
    QLineEdit* EditBank;
    QLineEdit* EditBankNo;
    QLineEdit* EditEmail;
    QLineEdit* EditItlAdd;
    QLineEdit* EditFirstOwe;
    QLineEdit* EditBeliveSum;  // clients only; null for suppliers
    QPlainTextEdit* EditRemarks;
    QCheckBox* ChkStop;
    QCheckBox* ChkCopy;

    PartnerRecord::Kind PartnerKind() const { return m_kind; }
    // The code of the category shown in EditSort.
    QString SortCode() const;
    // The code the row had when its edit began; empty for a new row.
    QString OldCode() const;
    // AutoId of the row saved last in this dialog.
    QVariant LastAutoId() const;

    void SpeedButton2Click();
    void EditRemarksDblClick();

protected:
    void InitForm() override;
    void EditorCreated() override;
    void BeginRow(int mode) override;
    bool Save() override;
    bool SaveAndAdd() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit* addEdit(const QString& name, const QString& field, int maxLength);
    void showCategory();
    void codeExit();
    // Leaving an amount box empty puts 0 into it.
    void amountExit(QLineEdit* box);
    void refused();
    QString amountFormat() const;

    PartnerRecord::Kind m_kind;
    std::unique_ptr<PartnerRecord> m_record;
};

class TFrmSupplierDataEdit : public TFrmPartnerDataEdit {
    Q_OBJECT
public:
    explicit TFrmSupplierDataEdit(QWidget* parent = nullptr)
        : TFrmPartnerDataEdit(PartnerRecord::Kind::Supplier, parent) {}
};

class TFrmClientDataEdit : public TFrmPartnerDataEdit {
    Q_OBJECT
public:
    explicit TFrmClientDataEdit(QWidget* parent = nullptr)
        : TFrmPartnerDataEdit(PartnerRecord::Kind::Client, parent) {}
};

// The partner's amount columns (FirstOwe, Balance and for clients BeliveSum) shown with the
// account set's amount decimals.
void SetPartnerAmountFormats(data::DataSet& rows, PartnerRecord::Kind kind);
