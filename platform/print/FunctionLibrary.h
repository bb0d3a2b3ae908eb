#pragma once

#include "platform/print/Value.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace print {

// Page numbers as the renderer knows them while it paints a page.
struct PageState {
    int pageNumber = 1;  // 1-based
    int pageCount = 1;
    bool hasDataset = false;  // the report runs over a dataset
};

// What an expression reads while it is evaluated: fields of the report's datasets and the page.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    // The value of dataset.name (dataset empty: searched in the context's own order); false when
    // there is no such field.
    virtual bool field(const QString& dataset, const QString& name, Value* out) const = 0;
    // A field whose value this printout may not show: whatever reads it prints nothing.
    virtual bool withheld(const QString& dataset, const QString& name) const {
        (void)dataset;
        (void)name;
        return false;
    }
    // The text of dataset.name as its field shows it (its display format), for a field that has
    // one; false otherwise.
    virtual bool fieldText(const QString& dataset, const QString& name, QString* out) const {
        (void)dataset;
        (void)name;
        (void)out;
        return false;
    }
    virtual const PageState* page() const { return nullptr; }
    // Runs fn once per row of the rows the aggregates (SUM, COUNT) cover.
    virtual void forEachRow(const std::function<void(const EvalContext&)>& fn) const { (void)fn; }
};

// One function of the expression language: reads its evaluated arguments, returns a value.
class ReportFunction {
public:
    virtual ~ReportFunction() = default;
    virtual Value calculate(const QList<Value>& args, const EvalContext& ctx) const = 0;
};

struct FunctionEntry {
    QString name;
    QString description;  // "Name(<args>)|help text"
    QString vendor;
    QString arguments;  // first character: group; then one letter per parameter (N, S)
    std::shared_ptr<const ReportFunction> function;
    bool aggregate = false;  // evaluated over the rows by the evaluator itself (SUM, COUNT)

    int group() const;
    QString usage() const;  // the part of the description before "|"
    QString help() const;   // the part after "|"
};

// The functions expressions can call, looked up by name without regard to case.
class FunctionLibrary {
public:
    // Holds the evaluator's own functions (SUM, COUNT, IF, STR, FORMATNUMERIC, DATE, TIME).
    FunctionLibrary();

    // The library the reports of the running program use.
    static FunctionLibrary& standard();

    // Adds the function unless the library already has one of that name (which then stays).
    bool registerIfAbsent(std::shared_ptr<const ReportFunction> function, const QString& name,
                          const QString& description, const QString& vendor,
                          const QString& arguments);
    const FunctionEntry* find(const QString& name) const;
    const QList<FunctionEntry>& entries() const { return m_entries; }

    // "日期 & 时间", "数学函数", "统计函数", "格式化函数", ... by the group digit.
    static QString groupName(int group);

private:
    QList<FunctionEntry> m_entries;
};

// Shorthand for a function written as a lambda.
std::shared_ptr<const ReportFunction> makeFunction(
    std::function<Value(const QList<Value>&, const EvalContext&)> fn);

}  // namespace print
