#pragma once

#include "components/data/KZDBGrid.h"
#include "components/data/KZDBSumList.h"

#include <QMap>

class KZFooterStrip;

// The grid of the bill, report and picker windows: the data grid with a footer row under its
// columns that follows their widths and the horizontal scrolling. A footer shows the sum of its
// column's field (through the grid's sum list) or a fixed text.
class TKZFooterGrid : public TKZCustomDBGrid {
    Q_OBJECT
public:
    enum FooterKind { fvNone, fvSum, fvStaticText };

    explicit TKZFooterGrid(QWidget* parent = nullptr);

    TKZDBSumList* sumList() const { return m_sumList; }
    bool footerVisible() const { return m_footerVisible; }
    void setFooterVisible(bool on);
    // A sum footer under the column of that field; false when no column shows it.
    bool setFooterSum(const QString& fieldName);
    void setFooterText(int column, const QString& text);
    void clearFooters();
    FooterKind footerKind(int column) const;
    // The text the footer cell of a column shows.
    QString footerText(int column) const;
    // Where the footer cell of a column lies, in grid coordinates (empty when not shown).
    QRect footerRect(int column) const;
    int footerHeight() const;
    // The font a footer cell's text is drawn in: the grid's, made smaller for a sum too wide for
    // its cell, so that a figure is never cut (a cut sum reads as another number).
    QFont footerFont(int column) const;

protected:
    void updateGeometries() override;

private:
    struct Footer {
        FooterKind kind = fvNone;
        QString text;
    };
    void syncSumFields();

    TKZDBSumList* m_sumList;
    KZFooterStrip* m_strip;
    QMap<int, Footer> m_footers;  // by column position, so default columns keep them
    bool m_footerVisible = true;
};
