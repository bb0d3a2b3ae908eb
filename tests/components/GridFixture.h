#pragma once

// Bill lines shared by the footer grid, export and screenshot tests.
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

namespace gridfixture {
inline QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}

// The rows appended and posted to an open data set, the first one current after.
inline void appendRows(data::DataSet& ds, const QList<QVariantList>& rows) {
    for (const QVariantList& r : rows) {
        ds.append();
        for (int c = 0; c < r.size(); ++c)
            ds.setValue(c, r[c]);
        ds.post();
    }
    ds.first();
}

inline void fillLines(data::DataSet& ds) {
    ds.setFields({{S(u"GoodsId"), S(u"商品_编号")},
                  {S(u"GoodsName"), S(u"商品_名称")},
                  {S(u"Quantity"), S(u"数量"), QMetaType::Double, S(u"0.00")},
                  {S(u"Sums"), S(u"金额"), QMetaType::Double, S(u"0.00")},
                  {S(u"Dates"), S(u"日期"), QMetaType::QDate},
                  {S(u"Paid"), S(u"已付"), QMetaType::Bool},
                  {S(u"Remark"), S(u"备注")}});
    ds.open();
    appendRows(ds, {{S(u"A01"), S(u"铅笔"), 10.0, 25.5, S(u"2024-03-01"), true, S(u"=SUM(A1:A2)")},
                    {S(u"A02"), S(u"橡皮擦"), 3.0, 4.5, S(u"2024-03-02"), false, S(u"普通")},
                    {S(u"B01"), S(u"笔记本"), 2.0, 30.0, QVariant(), false, QVariant()}});
}

// A grid of the given class over ds, laid into window, shown, active and focused.
template <class Grid>
Grid* placeGrid(QWidget& window, data::DataSet& ds, QSize size) {
    auto* lay = new QVBoxLayout(&window);
    auto* grid = new Grid(&window);
    lay->addWidget(grid);
    grid->setDataSource(&ds);
    window.resize(size);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    return grid;
}

}  // namespace gridfixture
