/*
 * Collects the data sets a printout offers its template and loads template files over them. Add
 * runs each query into a data set owned by m_sets and registers it by name in m_sources. OpenBill
 * adds lines, header and title, then formats the bill's figures with the title row's decimals.
 * MakeReport registers the report functions once before loading a template.
 */
#include "base/ReportPrint.h"

#include "base/Function.h"
#include "base/KZReportFunctions.h"
#include "platform/db/Connection.h"

#include <QFile>

ReportPrintData::ReportPrintData() = default;
ReportPrintData::~ReportPrintData() = default;

data::DataSet& ReportPrintData::Add(const QString& name, const db::Connection& conn,
                                    const PrintQuery& query) {
    auto ds = std::make_unique<data::DataSet>();
    // The load comes first, so a failing query throws before anything is registered; first then
    // puts the set on its first row.
    ds->load(conn, query.sql, query.values);
    ds->first();
    m_sources.add(name, ds.get());
    for (const QString& field : query.withheld)
        m_sources.withhold(name, field);
    // m_sets owns the set, so the pointer handed to m_sources stays valid for this object's
    // lifetime.
    m_sets.push_back(std::move(ds));
    return *m_sets.back();
}

void ReportPrintData::AddTitle(const db::Connection& system, const QString& acctName) {
    data::DataSet& title =
        Add(QStringLiteral("RTitle"), system, {QStringLiteral("select * from AcctInfo"), {}});
    // The whole AcctInfo table is loaded; locate only positions it on the account set's row.
    title.locate(QStringLiteral("AcctName"), {acctName});
}

namespace {

// A slip's figure by its printed name: a quantity, a price or an amount (-1: none of them).
int FigureDecimals(const QString& name, int quantity, int price, int sum) {
    // The checks run in order: a name containing 数量 is a quantity even when it also ends in 价 or
    // 额.
    if (name.contains(QStringLiteral("数量")))
        return quantity;
    if (name.endsWith(u'价') || name.contains(QStringLiteral("单价")))
        return price;
    if (name.contains(QStringLiteral("金额")) || name.endsWith(u'额') || name.endsWith(u'款'))
        return sum;
    return -1;
}

}  // namespace

void ReportPrintData::ShowAccountDecimals(data::DataSet& ds, const data::DataSet& title) {
    const auto decimals = [&](const char* column) {
        const QVariant v =
            title.currentRow() >= 0 ? title.value(QString::fromLatin1(column)) : QVariant();
        // With no title row or a null column the figure gets 2 decimals; stored values are clamped
        // to 0..6, so 9 prints with 6.
        return v.isNull() || !v.isValid() ? 2 : std::clamp(v.toInt(), 0, 6);
    };
    const int quantity = decimals("QuantDeci");
    const int price = decimals("PriceDeci");
    const int sum = decimals("SumDeci");
    for (int i = 0; i < ds.fieldCount(); ++i) {
        data::Field& f = ds.field(i);
        const bool number = f.type == QMetaType::Double || f.type == QMetaType::Float ||
                            f.type == QMetaType::Int || f.type == QMetaType::LongLong;
        // Only numeric fields whose names match get a display format; every other field keeps its
        // own.
        if (const int d = FigureDecimals(f.name, quantity, price, sum); number && d >= 0)
            f.displayFormat = DecimalDisplayFormat(d);
    }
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
    // The slip's quantities, prices and amounts print with the account's decimals, as its
    // window shows them.
    const data::DataSet* title = Find(QStringLiteral("RTitle"));
    for (const char* name : {"Rprintdlt", "RPrintmst"})
        if (data::DataSet* ds = Find(QString::fromLatin1(name)); ds && title)
            ShowAccountDecimals(*ds, *title);
}

data::DataSet* ReportPrintData::Find(const QString& name) const {
    return const_cast<data::DataSet*>(m_sources.find(name));
}

void EnsureReportFunctions() {
    // A function-local static is initialised once, even across threads, so registration happens a
    // single time however many reports are made.
    static const bool done = [] {
        RegisterReportFunctions(print::FunctionLibrary::standard());
        return true;
    }();
    (void)done;
}

std::unique_ptr<print::Report> MakeReport(const QString& file, const print::DataSources& sources,
                                          QString* error) {
    EnsureReportFunctions();
    // A missing file is reported with its path before loading is tried; a failed load leaves error
    // as load set it.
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
