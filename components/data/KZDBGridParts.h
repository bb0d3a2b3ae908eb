#pragma once

// Internal parts of the data grid: its table model, title row, indicator column, cell painting
// and the view of the frozen columns.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

class TKZCustomDBGrid;

class KZGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KZGridModel(TKZCustomDBGrid* grid);

    void reset();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void rowInserted(int row);
    void rowsAppended(int first, int last);
    void rowRemoved(int row);
    void rowChanged(int row);
    void allRowsChanged();  // the same rows, other values at their places

private:
    TKZCustomDBGrid* m_grid;
    int m_rows = 0;
    int m_cols = 0;
};

// The title row, drawn from the grid's title tree.
class KZTitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit KZTitleHeader(TKZCustomDBGrid* grid, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TKZCustomDBGrid* m_grid;
};

// The indicator column: the current record's state and the marked records.
class KZIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit KZIndicatorHeader(TKZCustomDBGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    TKZCustomDBGrid* m_grid;
};

class KZCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KZCellDelegate(TKZCustomDBGrid* grid);
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    static void drawCheckBox(QPainter* p, const QRect& cell, bool checked);

private:
    TKZCustomDBGrid* m_grid;
};

// The frozen leading columns, laid over the left of the grid.
class KZFrozenView : public QTableView {
    Q_OBJECT
public:
    explicit KZFrozenView(TKZCustomDBGrid* grid);
    KZTitleHeader* titleHeader() const { return m_header; }

protected:
    bool viewportEvent(QEvent* e) override;
    void scrollTo(const QModelIndex&, ScrollHint) override {}

private:
    TKZCustomDBGrid* m_grid;
    KZTitleHeader* m_header;
};

// Small pictures drawn in code: the indicator marks and the cell button glyphs.
namespace kzpix {
enum Indicator { Arrow, Edit, Insert, MultiDot, MultiArrow };
QPixmap indicator(Indicator which);
QPixmap glyph(const QString& name);  // "KZDATEBMP", "KZMEMOBMP", "KZBUTTONBMP"
}  // namespace kzpix
