#pragma once

#include "forms/MDIBaseData.h"
#include "masterdata/PartnerRecord.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

// The supplier or client list: the list base with a quick search by code, name or category,
// the partner edit dialog for 新增 and 修改, and the delete check against the partner's bills.
class TFrmPartnerData : public TMDIBaseData {
    Q_OBJECT
public:
    TFrmPartnerData(PartnerRecord::Kind kind, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* EditFind;
    QToolButton* SbtSort;
    QToolButton* SbtFind;
    QAction* Excel2;  // 从Excel导入

    PartnerRecord::Kind PartnerKind() const { return m_kind; }
    // The category chosen for the quick search; typing in EditFind drops it.
    const QString& FindSortCode() const { return m_findSort; }

    void SbtSortClick();
    void SbtFindClick();

protected:
    void InitForm() override;
    bool CanDelete() override;
    void AddRecord() override;
    void EditRecord() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void openDialog(int mode);

    PartnerRecord::Kind m_kind;
    QString m_findSort;
};

class TFrmSupplierData : public TFrmPartnerData {
    Q_OBJECT
public:
    explicit TFrmSupplierData(QWidget* parent = nullptr)
        : TFrmPartnerData(PartnerRecord::Kind::Supplier, parent) {}
};

class TFrmClientData : public TFrmPartnerData {
    Q_OBJECT
public:
    explicit TFrmClientData(QWidget* parent = nullptr)
        : TFrmPartnerData(PartnerRecord::Kind::Client, parent) {}
};
