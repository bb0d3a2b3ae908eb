#pragma once

#include "platform/data/DataSet.h"
#include "platform/print/ReportRenderer.h"

#include <QString>
#include <memory>

class TKZFooterGrid;

namespace reports {

// The page header and footer lines of a printed report grid.
struct GridPrintHead {
    QString title;       // the account set's report title
    QString reportName;  // the window's name
    QString period;      // the period caption
    QString footer;      // "操作员:" ... "  打印时间:" ...
};

// A report grid printed as shown: its visible columns in screen order with their widths (scaled
// down to the page when wider), the cell and footer texts as the grid draws them, and on every
// page the header lines and the column titles; the footer line at the bottom of every page.
class GridReport {
public:
    GridReport(const TKZFooterGrid* grid, const GridPrintHead& head);
    ~GridReport();

    const print::Report& report() const { return *m_report; }
    int columnCount() const { return m_columns; }

private:
    data::DataSet m_rows;
    std::unique_ptr<print::Report> m_report;
    int m_columns = 0;
};

}  // namespace reports
