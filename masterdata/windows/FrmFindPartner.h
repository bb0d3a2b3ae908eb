#pragma once

#include "forms/FrmFindCode.h"
#include "masterdata/PartnerRecord.h"
#include "platform/db/Condition.h"

#include <memory>

class QAction;
class QToolButton;

// The supplier or client picker: partners not stopped, narrowed by the search text in one of
// four modes (the mode last chosen is kept for every user) and optionally by a category; 增加
// adds a partner through the edit dialog so that it can be chosen at once.
class TFrmFindPartner : public TFrmFindCode {
    Q_OBJECT
public:
    TFrmFindPartner(PartnerRecord::Kind kind, QWidget* parent = nullptr);

    QToolButton* SpeedButton1;  // 选择类别(&S) / 取消类别(&S)
    QAction* N1;                // the search modes, in mode order
    QAction* N3;
    QAction* N4;
    QAction* N5;
    bool SortChosen = false;
    QString SortFilter;  // the chosen category's code; empty: no category condition

    PartnerRecord::Kind PartnerKind() const { return m_kind; }

    // A mode entry (also F6 with the current mode): sorts by the mode's column and keeps it.
    void SetSearchMode(int mode);
    void SpeedButton1Click();
    void BtAddClick();
    // In the mode last chosen, as the picker would search.
    QString OnlyMatch(const QString& text) override;

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Re-reads the rows under the category (while chosen) and the search condition.
    void load(const db::Condition& search);
    void textChanged();

    PartnerRecord::Kind m_kind;
    db::Condition m_search;
};

class TFrmFindSupplier : public TFrmFindPartner {
    Q_OBJECT
public:
    explicit TFrmFindSupplier(QWidget* parent = nullptr)
        : TFrmFindPartner(PartnerRecord::Kind::Supplier, parent) {}
};

class TFrmFindClient : public TFrmFindPartner {
    Q_OBJECT
public:
    explicit TFrmFindClient(QWidget* parent = nullptr)
        : TFrmFindPartner(PartnerRecord::Kind::Client, parent) {}
};

// The picker of one side's partners: the clients, else the suppliers.
std::unique_ptr<TFrmFindCode> MakePartnerPicker(bool clients, QWidget* parent);
