#pragma once

#include "forms/FrmBaseD.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A supplier's or client's card from a bill: the partner's details, read-only, and its remarks,
// which 保存 stores at once.
class TFrmPartnerDetail : public TFrmBaseD {
    Q_OBJECT
public:
    // table: Supplier or Client.
    TFrmPartnerDetail(QString table, QString code, QWidget* parent = nullptr);

    QLineEdit* EditName;
    QLineEdit* EditContact;
    QLineEdit* EditTel;
    QLineEdit* EditFax;
    QLineEdit* EditAddr;
    QLineEdit* EditBank;
    QLineEdit* EditBankNo;
    QLineEdit* EditTaxNo;
    QPlainTextEdit* EditRemarks;
    QPushButton* BtSave;  // 保存
    QPushButton* BtExit;  // 退出(&E)

    void SaveClick();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_table;
    QString m_code;
};

// 供应商资料.
class TFrmSupplierDetail : public TFrmPartnerDetail {
    Q_OBJECT
public:
    explicit TFrmSupplierDetail(QString code, QWidget* parent = nullptr);
    static void ShowFor(const QString& code, QWidget* parent);
};

// 客户资料.
class TFrmClientDetail : public TFrmPartnerDetail {
    Q_OBJECT
public:
    explicit TFrmClientDetail(QString code, QWidget* parent = nullptr);
    static void ShowFor(const QString& code, QWidget* parent);
};
