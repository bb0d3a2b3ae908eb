#include "base/ReportPrint.h"

#include "base/KZReportFunctions.h"
#include "platform/db/Connection.h"

#include <QFile>

ReportPrintData::ReportPrintData() = default;
ReportPrintData::~ReportPrintData() = default;

data::DataSet& ReportPrintData::Add(const QString& name, const db::Connection& conn,
                                    const PrintQuery& query) {
    auto ds = std::make_unique<data::DataSet>();
    ds->load(conn, query.sql, query.values);
    ds->first();
    m_sources.add(name, ds.get());
    for (const QString& field : query.withheld)
        m_sources.withhold(name, field);
    m_sets.push_back(std::move(ds));
    return *m_sets.back();
}

void ReportPrintData::AddTitle(const db::Connection& system, const QString& acctName) {
    data::DataSet& title =
        Add(QStringLiteral("RTitle"), system, {QStringLiteral("select * from AcctInfo"), {}});
    title.locate(QStringLiteral("AcctName"), {acctName});
}

void ReportPrintData::OpenBill(const db::Connection& business, const db::Connection& system,
                               const PrintQuery& master, const PrintQuery& detail,
                               const QString& acctName) {
    // The lines come first: they are the rows the template's lines band repeats over.
    if (!detail.isEmpty())
        Add(QStringLiteral("Rprintdlt"), business, detail);
    if (!master.isEmpty())
        Add(QStringLiteral("RPrintmst"), business, master);
    AddTitle(system, acctName);
}

data::DataSet* ReportPrintData::Find(const QString& name) const {
    return const_cast<data::DataSet*>(m_sources.find(name));
}

void EnsureReportFunctions() {
    static const bool done = [] {
        RegisterReportFunctions(print::FunctionLibrary::standard());
        return true;
    }();
    (void)done;
}

std::unique_ptr<print::Report> MakeReport(const QString& file, const print::DataSources& sources,
                                          QString* error) {
    EnsureReportFunctions();
    if (!QFile::exists(file)) {
        if (error)
            *error = QStringLiteral("报表文件不存在: ") + file;
        return nullptr;
    }
    print::ReportTemplate t;
    if (!t.load(file, error))
        return nullptr;
    return std::make_unique<print::Report>(std::move(t), sources);
}
