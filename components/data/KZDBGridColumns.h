#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <optional>

namespace data {
class DataSet;
struct Field;
}  // namespace data

class TKZCustomDBGrid;
class TKZColumn;
class TKZDBGridColumns;

enum TKZColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

// The title of a column. An unset caption follows the display label of the column's field.
class TKZColumnTitle {
public:
    explicit TKZColumnTitle(TKZColumn* column) : m_column(column) {}

    QString caption() const;
    void setCaption(const QString& caption) { m_caption = caption; }
    bool captionAssigned() const { return m_caption.has_value(); }
    // Stored with the column; the title row draws every caption centred.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a; }
    QColor color() const;
    void setColor(const QColor& c) { m_color = c; }

private:
    TKZColumn* m_column;
    std::optional<QString> m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    std::optional<QColor> m_color;
};

// One column of the data grid. Properties left unset follow the field or the grid.
class TKZColumn {
public:
    explicit TKZColumn(TKZDBGridColumns* collection, bool isDefault = false);
    ~TKZColumn();
    TKZColumn(const TKZColumn&) = delete;
    TKZColumn& operator=(const TKZColumn&) = delete;

    TKZDBGridColumns* collection() const { return m_collection; }
    TKZCustomDBGrid* grid() const;
    int index() const;
    bool isDefault() const { return m_default; }

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    // The bound field: its index in the grid's data set, -1 when none.
    int fieldIndex() const;
    const data::Field* field() const;

    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment a);
    TKZColumnButtonStyle buttonStyle() const { return m_buttonStyle; }
    void setButtonStyle(TKZColumnButtonStyle style);
    QColor color() const;
    void setColor(const QColor& c);
    int dropDownRows() const { return m_dropDownRows; }
    void setDropDownRows(int rows) { m_dropDownRows = rows; }
    QFont font() const;
    void setFont(const QFont& f);
    QStringList& pickList() { return m_pickList; }
    const QStringList& pickList() const { return m_pickList; }
    void setPickList(const QStringList& items);
    bool readOnly() const;
    void setReadOnly(bool ro);
    TKZColumnTitle* title() { return &m_title; }
    const TKZColumnTitle* title() const { return &m_title; }
    // The width in pixels; -1 while the column is not shown.
    int width() const;
    int storedWidth() const;  // the width it would have when shown
    void setWidth(int w);
    bool visible() const { return m_visible; }
    void setVisible(bool v);
    QPixmap glyph() const { return m_glyph; }
    void setGlyph(const QPixmap& p) { m_glyph = p; }
    bool tabStop() const { return m_tabStop; }
    void setTabStop(bool t);
    bool imeControl() const { return m_imeControl; }
    void setImeControl(bool on) { m_imeControl = on; }
    // The pick list's input type of the column; its cell button opens that list.
    QString inputType() const { return m_inputType; }
    void setInputType(const QString& type) { m_inputType = type; }

    // Copies every property of another column.
    void assign(const TKZColumn& other);
    void restoreDefaults();

private:
    friend class TKZDBGridColumns;
    int defaultWidth() const;
    void changed();

    TKZDBGridColumns* m_collection;
    bool m_default;
    QString m_fieldName;
    QString m_inputType;
    std::optional<Qt::Alignment> m_alignment;
    TKZColumnButtonStyle m_buttonStyle = cbsAuto;
    std::optional<QColor> m_color;
    int m_dropDownRows = 7;
    std::optional<QFont> m_font;
    QStringList m_pickList;
    std::optional<bool> m_readOnly;
    TKZColumnTitle m_title;
    std::optional<int> m_width;
    bool m_visible = true;
    QPixmap m_glyph;
    bool m_tabStop = true;
    bool m_imeControl = false;
};

// The columns of a data grid. Without columns of its own the grid shows default columns made
// from the data set's fields; adding a column replaces them.
class TKZDBGridColumns : public QObject {
    Q_OBJECT
public:
    explicit TKZDBGridColumns(TKZCustomDBGrid* grid);
    ~TKZDBGridColumns() override;

    TKZCustomDBGrid* grid() const { return m_grid; }
    TKZColumn* add();  // a new column at the end
    TKZColumn* item(int index) const { return m_items.value(index); }
    TKZColumn* operator[](int index) const { return item(index); }
    int count() const { return static_cast<int>(m_items.size()); }
    void remove(int index);
    void clear();
    int indexOf(const TKZColumn* c) const;
    void move(int from, int to);
    // True while the columns are the default ones made from the fields.
    bool isDefaultState() const;
    // Replaces default columns with one per visible field of the data set.
    void rebuildDefault();

    void beginUpdate() { ++m_updateLock; }
    void endUpdate();

Q_SIGNALS:
    void columnsChanged();

private:
    friend class TKZColumn;
    void notify();

    TKZCustomDBGrid* m_grid;
    QList<TKZColumn*> m_items;
    int m_updateLock = 0;
    bool m_pending = false;
};
