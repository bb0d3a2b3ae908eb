#pragma once

#include "base/AccountSetChooser.h"
#include "forms/FrmBaseD.h"
#include "shell/AccountSets.h"
#include "shell/windows/FrmUserCheck.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The account-set chooser: lists the catalogue, creates and deletes sets, returns the chosen one.
class TFrmSetAccount : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmSetAccount(AccountSetCatalog& catalog, QWidget* parent = nullptr);

    QTableWidget* DBGrid1;
    QPushButton* BtConfirm;
    QPushButton* BtCancel;
    QPushButton* BtNew;
    QPushButton* BtDelete;

    void reload();
    // The code of the set the list starts on.
    QString preferredSet() const;
    void choose();
    void newSet();
    void deleteSet();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AccountSetCatalog& m_catalog;
    QList<AccountSetRow> m_rows;
};

// Creates a set from the templates.
class TFrmNewAccount : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmNewAccount(AccountSetCatalog& catalog, QWidget* parent = nullptr);

    QLineEdit* EditCode;
    QLineEdit* EditAccount;
    QLineEdit* EditCorp;
    QLineEdit* EditTel;
    QLineEdit* EditAddr;
    QDateEdit* DTPDate;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void confirm();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AccountSetCatalog& m_catalog;
};

// The super-user check before a set is deleted, against that set's own users.
class TFrmAcctLogin : public TFrmUserCheck {
    Q_OBJECT
public:
    TFrmAcctLogin(AccountSetCatalog& catalog, QString setCode, QWidget* parent = nullptr);

    bool IsSuper = false;

    void confirm() override;

protected:
    QString UserName(const QString& code) const override;
    void InitForm() override;

private:
    AccountSetCatalog& m_catalog;
    QString m_code;
};

// The chooser as start-up and the re-login use it.
class AccountSetChooser : public IAccountSetChooser {
public:
    bool ChooseAccountSet() override;
};
