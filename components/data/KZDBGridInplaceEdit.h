#pragma once

#include "components/data/KZGrids.h"

#include <QElapsedTimer>
#include <QListWidget>

class TKZCustomDBGrid;
class QToolButton;

// The drop-down list of a cell: searches its items as the user types.
class TPopupListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TPopupListbox(QWidget* parent);

Q_SIGNALS:
    void chosen();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString m_search;
    QElapsedTimer m_lastKey;
};

// The editor over the data grid's current cell: plain text, a button, a pick list, a look-up
// list, or a check box for Boolean fields.
class TKZDBGridInplaceEdit : public TKZInplaceEdit {
    Q_OBJECT
public:
    enum EditStyle { esSimple, esEllipsis, esPickList, esDataList };

    explicit TKZDBGridInplaceEdit(TKZCustomDBGrid* grid);

    EditStyle editStyle() const { return m_style; }
    void updateContents() override;
    void boundsChanged() override;
    void dropDown();
    void closeUp(bool accept) override;
    bool listVisible() const { return m_listVisible; }
    TPopupListbox* pickList() const { return m_list; }
    QToolButton* button() const { return m_button; }
    bool isBooleanCell() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TKZCustomDBGrid* dbGrid() const;
    void flipBoolean();
    void buttonPressed();

    EditStyle m_style = esSimple;
    TPopupListbox* m_list = nullptr;
    QToolButton* m_button;
    bool m_listVisible = false;
};
