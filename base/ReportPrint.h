#pragma once

#include "platform/data/DataSet.h"
#include "platform/print/ReportRenderer.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// A print query: SQL with bound values.
struct PrintQuery {
    QString sql;
    QVariantList values;
    // Columns the statement selects empty because the user may not see them (a cost without
    // the 查看成本价 right): a template prints nothing for them.
    QStringList withheld = {};
    bool isEmpty() const { return sql.trimmed().isEmpty(); }
};

// The datasets a printout offers to its template, by the names templates use: a bill's
// "RPrintmst" (header) and "Rprintdlt" (lines), a list's "RPrint", and "RTitle", the account
// set's parameters (company name, report title, ...). Failed queries throw db::DbError.
class ReportPrintData {
public:
    ReportPrintData();
    ~ReportPrintData();

    // Runs the query on the connection and offers its rows under the name.
    data::DataSet& Add(const QString& name, const db::Connection& conn, const PrintQuery& query);
    // "RTitle": every AcctInfo row of the system database, positioned on the account set's.
    void AddTitle(const db::Connection& system, const QString& acctName);
    // A bill: the header query as RPrintmst and the line query as Rprintdlt (each when given),
    // and RTitle.
    void OpenBill(const db::Connection& business, const db::Connection& system,
                  const PrintQuery& master, const PrintQuery& detail, const QString& acctName);

    const print::DataSources& Sources() const { return m_sources; }
    // The figures of a bill's dataset (quantities, prices and amounts, by their printed names)
    // are shown with the decimals of the title's account set (QuantDeci, PriceDeci, SumDeci).
    static void ShowAccountDecimals(data::DataSet& ds, const data::DataSet& title);
    data::DataSet* Find(const QString& name) const;

private:
    std::vector<std::unique_ptr<data::DataSet>> m_sets;
    print::DataSources m_sources;
};

// Makes sure the report functions are registered in the standard library.
void EnsureReportFunctions();

// Loads a template file and lays it out over the data. Null with the reason when the file is
// missing or is no template.
std::unique_ptr<print::Report> MakeReport(const QString& file, const print::DataSources& sources,
                                          QString* error);
