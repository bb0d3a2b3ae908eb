#pragma once

#include <QLineEdit>

namespace db {
class Connection;
}

// The header field of bills that names a supplier, client, storage, employee or account: the
// user types a code or a name; on leaving, the field shows the row's name and keeps its code in
// the tooltip (the "hint"); on entering again it shows the code.
class TMyEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TBorderType { btNone, btUnder, btSingle };
    enum TFieldType { ftString, ftBoolean, ftInteger, ftNumeric };

    explicit TMyEdit(QWidget* parent = nullptr);

    QString TableName;  // master table looked up on leaving; empty: a plain edit
    QString TableKey;
    QString FieldName;
    TFieldType FieldType = ftString;
    int FieldLength = 0;
    int DecimalLength = 0;

    void setAConnection(db::Connection* conn) { m_conn = conn; }
    db::Connection* AConnection() const { return m_conn; }
    void setBorderType(TBorderType t);
    TBorderType BorderType() const { return m_border; }

    // The code of the row found last (empty when none).
    QString Hint() const { return toolTip(); }
    void setHint(const QString& code) { setToolTip(code); }

    // Runs the look-up of leaving the field on the current text.
    void lookUp();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    db::Connection* m_conn = nullptr;
    TBorderType m_border = btNone;
};
