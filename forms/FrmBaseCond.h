#pragma once

#include "forms/FrmBaseD.h"
#include "platform/db/Condition.h"

class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;

// Base of the query-condition dialogs: a subclass places its fields on Panel1 and fills
// WhereClause when 确定 is pressed (an empty condition means none). Enter moves to the next
// field; it never confirms the dialog by itself.
class TFrmBaseCond : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmBaseCond(QWidget* parent = nullptr);

    db::Condition WhereClause;

    QLabel* Label1;
    QFrame* Panel1;
    QPushButton* BtConfirm;
    QPushButton* BtCancel;

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool enterMovesOn(QKeyEvent* e);
};
