#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"
#include "shell/PasswordGuard.h"
#include "shell/UserAdmin.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
namespace data {
class DataSetModel;
}

// The operator list with add, edit, delete and grant.
class TFrmRightSet : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmRightSet(QWidget* parent = nullptr);

    QTableView* DBGrid1;
    QPushButton* BtAdd;
    QPushButton* BtEdit;
    QPushButton* BtDelete;
    QPushButton* BtRight;
    QPushButton* BtUnlock;
    QPushButton* BtExit;
    data::DataSet Users;

    void reload(const QString& locateCode = {});
    QString currentCode() const;
    void addUser();
    void editUser();
    void deleteUser();
    void grantRights();
    // The PCs where the user's wrong passwords hold his tries: the owner picks one to start its
    // count afresh.
    void clearWrongTries();

protected:
    void InitForm() override;

private:
    data::DataSetModel* m_model;
};

class QListWidget;

// The PCs holding a user's tries, one picked.
class TFrmPcCounts : public QDialog {
    Q_OBJECT
public:
    TFrmPcCounts(const QString& user, const QList<login::PcCount>& counts,
                 QWidget* parent = nullptr);

    QListWidget* ListPc;
    QPushButton* BtOK;
    QPushButton* BtCancel;
    // The PC picked (its id), once 清除 is pressed.
    QString picked() const;

private:
    QList<login::PcCount> m_counts;
};

// Adds or changes one operator.
class TFrmUseradd : public QDialog {
    Q_OBJECT
public:
    // Edit mode when user is given: the fields are filled from it; the password field holds a
    // stand-in when the operator has a password, never the password itself.
    explicit TFrmUseradd(const std::optional<UserRow>& user, QWidget* parent = nullptr);

    QLineEdit* EditCode;
    QLineEdit* Editname;
    QComboBox* ComboBox1;
    QLineEdit* Editpassword;
    QLineEdit* EditPassword1;
    QPushButton* BtOK;
    QPushButton* BtCancel;
    QString SavedCode;  // empty unless the dialog saved

    void confirm();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // False while an operator's password field still holds its stand-in.
    bool passwordTyped() const;

    std::optional<UserRow> m_user;
};

// The rights of one operator.
class TFrmRightSetEdit : public TFrmBaseD {
    Q_OBJECT
public:
    TFrmRightSetEdit(const UserRow& user, QWidget* parent = nullptr);

    QTreeWidget* Tvtemp;
    QTableView* DBGrid1;
    QLabel* LbUser;
    QPushButton* BtSave;
    QPushButton* BtExit;
    QPushButton* BtAll;
    QPushButton* BtClear;
    RightsEditor Editor;
    data::DataSet Shown;

    // Shows the rows of a tree node (group empty: the root).
    void showNode(const QString& group, const QString& subgroup);
    // A click on a cell of the shown rows.
    void clickCell(int row, const QString& field);
    void save();

protected:
    void InitForm() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refill();
    data::DataSetModel* m_model;
    QList<int> m_shownRows;
    UserRow m_user;
};

// Changes the logged-in operator's own password.
class TFrmChangePassword : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmChangePassword(QWidget* parent = nullptr);

    QLineEdit* EditOld;
    QLineEdit* EditNew;
    QLineEdit* EditNew1;
    QPushButton* BtOK;
    QPushButton* BtCancel;

    void confirm();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;
};
