/*
 * Keeps an ordered list of named function entries, each pairing a ReportFunction with help text, a
 * vendor tag and an argument code, and fills it with the built-ins on construction. Lookup is a
 * linear scan that ignores case, and registration refuses a name already present, so the first
 * entry of a name wins. Most built-ins are lambdas wrapped by makeFunction. SUM and COUNT carry a
 * function that only returns an error, because the expression evaluator handles entries flagged
 * aggregate itself.
 */
#include "platform/print/FunctionLibrary.h"

#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"

#include <QDateTime>

namespace print {

namespace {

// Adapts a std::function to the ReportFunction interface, so built-ins can be written inline.
class LambdaFunction : public ReportFunction {
public:
    explicit LambdaFunction(std::function<Value(const QList<Value>&, const EvalContext&)> fn)
        : m_fn(std::move(fn)) {}
    Value calculate(const QList<Value>& args, const EvalContext& ctx) const override {
        return m_fn(args, ctx);
    }

private:
    std::function<Value(const QList<Value>&, const EvalContext&)> m_fn;
};

const QString vendor = QStringLiteral("jxc");

}  // namespace

std::shared_ptr<const ReportFunction> makeFunction(
    std::function<Value(const QList<Value>&, const EvalContext&)> fn) {
    return std::make_shared<LambdaFunction>(std::move(fn));
}

// The group is the first character of arguments read as a digit, so "7SN" gives 7. An empty or
// non-digit code gives 0, which groupName shows as the catch-all group.
int FunctionEntry::group() const {
    return arguments.isEmpty() || !arguments[0].isDigit() ? 0 : arguments[0].digitValue();
}

// Returns the description up to the first "|", or the whole description when it has none.
QString FunctionEntry::usage() const {
    return description.section(u'|', 0, 0);
}

// Returns everything after the first "|", or an empty string when there is none.
QString FunctionEntry::help() const {
    return description.section(u'|', 1);
}

FunctionLibrary::FunctionLibrary() {
    // The aggregates are evaluated by the evaluator over the rows; these entries list them.
    const auto notDirect =
        makeFunction([](const QList<Value>&, const EvalContext&) { return Value::error(); });
    // SUM and COUNT go first into the empty list, which is what lets the next lines flag them by
    // index 0 and 1.
    registerIfAbsent(notDirect, QStringLiteral("SUM"), QStringLiteral("SUM(<X>)|明细各行<X>的合计"),
                     vendor, QStringLiteral("3N"));
    registerIfAbsent(notDirect, QStringLiteral("COUNT"), QStringLiteral("COUNT|明细的行数"), vendor,
                     QStringLiteral("3"));
    m_entries[0].aggregate = true;
    m_entries[1].aggregate = true;

    // A wrong argument count gives an error. An error condition is passed on; otherwise the chosen
    // branch is returned unchanged, even if it is an error.
    registerIfAbsent(makeFunction([](const QList<Value>& a, const EvalContext&) {
                         if (a.size() != 3)
                             return Value::error();
                         if (a[0].isError())
                             return a[0];
                         return a[0].toBool() ? a[1] : a[2];
                     }),
                     QStringLiteral("IF"),
                     QStringLiteral("IF(<条件>,<值1>,<值2>)|条件成立取<值1>,否则取<值2>"), vendor,
                     QStringLiteral("7SSS"));
    // Needs exactly one argument that is not an error.
    registerIfAbsent(makeFunction([](const QList<Value>& a, const EvalContext&) {
                         if (a.size() != 1 || a[0].isError())
                             return Value::error();
                         return Value::string(a[0].toText());
                     }),
                     QStringLiteral("STR"), QStringLiteral("STR(<X>)|将<X>转换成字符串"), vendor,
                     QStringLiteral("7N"));
    registerIfAbsent(
        makeFunction([](const QList<Value>& a, const EvalContext&) {
            if (a.size() != 2 || !a[0].isString() || !(a[1].isNumber() || a[1].isNull()))
                return Value::error();
            return Value::string(text::formatFloat(a[0].toText(), a[1].toDouble()));
        }),
        QStringLiteral("FORMATNUMERIC"),
        QStringLiteral("FORMATNUMERIC(<F>,<X>)|用格式<F>(如 #,##0.00)格式化数字<X>"), vendor,
        QStringLiteral("7SN"));
    // Takes no arguments and formats today's local date with dateText.
    registerIfAbsent(makeFunction([](const QList<Value>& a, const EvalContext&) {
                         if (!a.isEmpty())
                             return Value::error();
                         return Value::string(text::dateText(QDate::currentDate()));
                     }),
                     QStringLiteral("DATE"), QStringLiteral("DATE|当前日期"), vendor,
                     QStringLiteral("1"));
    // Takes no arguments and gives the local time in 24-hour form.
    registerIfAbsent(
        makeFunction([](const QList<Value>& a, const EvalContext&) {
            if (!a.isEmpty())
                return Value::error();
            return Value::string(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        }),
        QStringLiteral("TIME"), QStringLiteral("TIME|当前时间"), vendor, QStringLiteral("1"));
}

// Built on first use as a function-local static. It is returned non-const so the program can
// register more functions into it.
FunctionLibrary& FunctionLibrary::standard() {
    static FunctionLibrary library;
    return library;
}

// Returns false and keeps the existing entry when the name, ignoring case, is already taken.
bool FunctionLibrary::registerIfAbsent(std::shared_ptr<const ReportFunction> function,
                                       const QString& name, const QString& description,
                                       const QString& vendorName, const QString& arguments) {
    if (find(name))
        return false;
    FunctionEntry e;
    e.name = name;
    e.description = description;
    e.vendor = vendorName;
    e.arguments = arguments;
    e.function = std::move(function);
    m_entries.push_back(std::move(e));
    return true;
}

// The pointer refers into m_entries, so it should not be held across a registration that may grow
// the list.
const FunctionEntry* FunctionLibrary::find(const QString& name) const {
    for (const FunctionEntry& e : m_entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

// Only the digits 1, 2, 3 and 7 have their own names; every other digit falls to the catch-all
// group.
QString FunctionLibrary::groupName(int group) {
    switch (group) {
        case 1:
            return QStringLiteral("日期 & 时间");
        case 2:
            return QStringLiteral("数学函数");
        case 3:
            return QStringLiteral("统计函数");
        case 7:
            return QStringLiteral("格式化函数");
        default:
            return QStringLiteral("其他函数");
    }
}

}  // namespace print
