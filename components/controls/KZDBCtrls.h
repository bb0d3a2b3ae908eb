#pragma once

#include "components/controls/KZComboBoxs.h"
#include "components/controls/KZEdits.h"

#include <QLabel>
#include <QPointer>
#include <functional>

namespace data {
class DataSet;
struct Field;
}  // namespace data

// What the data-aware controls share: a data set, a field name, and writing a text back.
class KZFieldLink {
public:
    data::DataSet* dataSource() const { return m_ds; }
    QString dataField() const { return m_field; }
    const data::Field* field() const;
    // The field's display text in the current row (empty without a row).
    QString fieldText() const;
    // Puts the data set in edit state and writes the text into the field; false when the text
    // is no value of the field's kind (nothing is written then).
    bool writeText(const QString& text) const;
    bool canEdit() const;

protected:
    // Takes a new data set; show runs now and on every change of the row the control shows.
    void link(data::DataSet* ds, QObject* control, const std::function<void()>& show);

    QPointer<data::DataSet> m_ds;
    QString m_field;
};

// The data-aware combo box: shows the field's text, writes the chosen text back.
class TKZDBComboBox : public TKZComboBox, public KZFieldLink {
    Q_OBJECT
public:
    enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed };
    explicit TKZDBComboBox(QWidget* parent = nullptr);

    void setDataSource(data::DataSet* ds);
    void setDataField(const QString& name);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool ro) { m_readOnly = ro; }
    TComboBoxStyle style() const { return m_style; }
    // csSimple while a data source is set throws std::logic_error("不能替换！！").
    void setStyle(TComboBoxStyle s);
    // Shows the field's value again.
    void refresh();
    // Writes the box's text into the field (on change and on leaving).
    bool updateRecord();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool m_readOnly = false;
    bool m_refreshing = false;
    TComboBoxStyle m_style = csOwnerDrawFixed;
};

// The look-up switch of a data-aware edit: the name shows, the code is edited.
struct TKZLookupField {
    QString CodeField;
    QString NameField;
    bool Enabled = false;
};

// The data-aware framed edit: shows the field's display text, typing puts the data set in edit
// state, leaving writes the value back (a value the field cannot take keeps the focus there).
class TKZDBEDIT : public TKZEdit, public KZFieldLink {
    Q_OBJECT
public:
    explicit TKZDBEDIT(QWidget* parent = nullptr);

    void setDataSource(data::DataSet* ds);
    void setDataField(const QString& name);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool ro);
    TKZLookupField& LookupField() { return m_lookup; }
    // After the settings were made: with the look-up switch on, the name field shows.
    void loaded();
    void refresh();
    bool updateRecord();
    bool CanModify() const override;
    void ButtonClick() override;

    // The look-up the button runs for a text edit; registered by the pick-list window.
    static std::function<void(TKZDBEDIT*)>& lookupHandler();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TKZLookupField m_lookup;
    bool m_readOnly = false;
    bool m_refreshing = false;
};

// The caption label to the left of a control: green, placed at the control's left minus its
// width and 2 pixels lower, following the control's parent, visibility and enabled state.
class KZEditLabel : public QObject {
    Q_OBJECT
public:
    explicit KZEditLabel(QWidget* control);
    QLabel* label() const { return m_label; }
    void setCaption(const QString& caption);
    void setColor(const QColor& c);
    QColor color() const;
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* m_control;
    QPointer<QLabel> m_label;
};

// What the two labelled controls add: the label, its caption and its colour.
class KZLabelledControl {
public:
    QLabel* EditLabel() const { return m_label->label(); }
    QString LabelCaption() const { return m_caption; }
    void setLabelCaption(const QString& caption) {
        m_caption = caption;
        m_label->setCaption(caption);
    }
    QColor LabelColor() const { return m_label->color(); }
    void setLabelColor(const QColor& c) { m_label->setColor(c); }

protected:
    explicit KZLabelledControl(QWidget* control) : m_label(new KZEditLabel(control)) {}

private:
    KZEditLabel* m_label;
    QString m_caption;
};

class tKZDBLabelEdit : public TKZDBEDIT, public KZLabelledControl {
    Q_OBJECT
public:
    explicit tKZDBLabelEdit(QWidget* parent = nullptr)
        : TKZDBEDIT(parent), KZLabelledControl(this) {}
};

class TKZDBLabelComboBox : public TKZDBComboBox, public KZLabelledControl {
    Q_OBJECT
public:
    explicit TKZDBLabelComboBox(QWidget* parent = nullptr)
        : TKZDBComboBox(parent), KZLabelledControl(this) {}
};
