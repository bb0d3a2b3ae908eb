#pragma once

#include "base/ColumnLayout.h"
#include "forms/FrmBaseD.h"

class QLabel;
class QTableWidget;
class QPushButton;

// The layout dialog: caption, visibility, width and order of the columns a layout offers. The
// cost columns of a user without 查看成本价 (known by their field, whatever their caption) are
// listed as not available and keep their setting, caption included.
class TFrmSetInterface : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmSetInterface(const QString& tableCode, QWidget* parent = nullptr);

    QTableWidget* DBGrid1;
    QPushButton* BtOK;
    QPushButton* BtCancel;

    // The rows as edited so far.
    QList<LayoutColumn> editedRows() const;

protected:
    void InitForm() override;

private:
    void confirm();
    // A cost column the user logged in may not see: offered, but not to be shown.
    bool withheld(const LayoutColumn& c) const;
    QString m_table;
    QList<LayoutColumn> m_rows;
    QWidget* m_bottom;
    QLabel* m_note;  // why some columns cannot be shown
};

// The layout of the module's single (or detail) table; true when confirmed and written.
bool ShowSetInterface(const QString& moduleCode);
// The layout named directly.
bool ShowSetInterfaceT(const QString& tableCode);
