/*
 * Tests the print expression language. Eval parses a string and evaluates it against a MapContext,
 * using one shared FunctionLibrary. The cases check result kinds and text, errors returned as
 * error values instead of thrown, refusal of deep nesting at parse time, exact integer arithmetic,
 * field and row lookups, bracketed expressions inside text templates, and case-insensitive
 * function registration.
 */
#include "PrintSupport.h"
#include "platform/print/Expression.h"

#include <gtest/gtest.h>

using print::Expression;
using print::FunctionLibrary;
using print::TextTemplate;
using print::Value;

namespace {

// The library is built on the first call and shared by every Eval; the default context has no
// fields and no rows.
Value Eval(const QString& text, const print::EvalContext& ctx = MapContext()) {
    static const FunctionLibrary lib;
    return Expression::parse(text).evaluate(ctx, lib);
}

}  // namespace

TEST(Expression, OperatorsAndKinds) {
    struct Case {
        const char* expr;
        Value::Kind kind;
        const char* text;
    };
    // 7 / 2 gives a Float even though both operands are integers, while + and * of integers stay
    // Integer. A string on either side of + turns the result into text, working left to right.
    const Case cases[] = {
        {"1 + 2 * 3", Value::Kind::Integer, "7"},
        {"(1 + 2) * 3", Value::Kind::Integer, "9"},
        {"7 / 2", Value::Kind::Float, "3.5"},
        {"1.5 + 1", Value::Kind::Float, "2.5"},
        {"-2 - -3", Value::Kind::Integer, "1"},
        {"'单号: ' + 'JH001'", Value::Kind::String, "单号: JH001"},
        {"'It''s'", Value::Kind::String, "It's"},
        {"'共' + 3 + '行'", Value::Kind::String, "共3行"},
        {"2 > 1 and not (1 = 2)", Value::Kind::Boolean, "True"},
        {"'abc' <> 'abd' or 1 > 2", Value::Kind::Boolean, "True"},
        {"IF(3 >= 3, 'yes', 'no')", Value::Kind::String, "yes"},
        {"FORMATNUMERIC('#,##0.00', 1234.5)", Value::Kind::String, "1,234.50"},
        {"STR(2.50)", Value::Kind::String, "2.5"},
    };
    for (const Case& c : cases) {
        const Value v = Eval(QString::fromUtf8(c.expr));
        EXPECT_EQ(v.kind(), c.kind) << c.expr;
        EXPECT_EQ(v.toText(), QString::fromUtf8(c.text)) << c.expr;
    }
}

TEST(Expression, ErrorsBecomeErrorValuesNotExceptions) {
    // One failure each: a missing operand, an unclosed bracket, an unclosed quote, division by
    // zero, a string times a number, an unknown function, an unknown field, two values with no
    // operator, and IF with too few arguments.
    for (const char* bad : {"1 +", "(1 + 2", "'open", "1 / 0", "'a' * 2", "NOSUCH(1)",
                            "Missing.Field", "1 2", "IF(1, 2)"}) {
        const Value v = Eval(QString::fromUtf8(bad));
        EXPECT_TRUE(v.isError()) << bad;
        EXPECT_EQ(v.toText(), print::errorMark()) << bad;
    }
    // A parse error already shows in isValid, before anything is evaluated.
    EXPECT_FALSE(Expression::parse(QStringLiteral("(1")).isValid());
    EXPECT_TRUE(Expression::parse(QStringLiteral("RPrint.\"商品 名称\"")).isValid());
}

TEST(Expression, DeepNestingIsRefusedWithAMessage) {
    // Five ways to nest deeply: brackets, unary minus, NOT, a chain of 20000 additions, and nested
    // calls. The parser must refuse each one with the nesting message.
    for (const QString& deep :
         QStringList{QString(6016, u'(') + u'1' + QString(6016, u')'), QString(50000, u'-') + u'1',
                     QStringLiteral("NOT ").repeated(5000) + QStringLiteral("TRUE"),
                     QStringLiteral("1").append(QStringLiteral("+1").repeated(20000)),
                     QStringLiteral("ABS(").repeated(3000) + u'1' + QString(3000, u')')}) {
        const Expression e = Expression::parse(deep);
        EXPECT_FALSE(e.isValid()) << deep.left(20).toStdString();
        EXPECT_TRUE(e.error().contains(QStringLiteral("嵌套太深"))) << e.error().toStdString();
        // Evaluating a refused expression gives an error value.
        EXPECT_TRUE(Eval(deep).isError());
    }
    // Ordinary nesting stays well inside the limit.
    EXPECT_EQ(Eval(QString(50, u'(') + u'7' + QString(50, u')')).toInteger(), 7);
}

TEST(Expression, IntegerArithmeticIsExactOrAnError) {
    struct Case {
        const char* expr;
        const char* text;  // empty: an error
    };
    // 3037000499 squared, 9223372030926249001, lies just below the int64 maximum
    // 9223372036854775807 and stays exact; 9223372036854775807 + 1 and -9223372036854775807 - 2
    // pass the limits and must be errors.
    const Case cases[] = {
        {"3000000000 * 4000000000", ""},
        {"9223372036854775807 + 1", ""},
        {"-9223372036854775807 - 2", ""},
        {"3037000499 * 3037000499", "9223372030926249001"},
        {"9223372036854775807 - 1", "9223372036854775806"},
        {"1e308", ""},  // no exponent in the language: a parse error, not a silent value
        {"1.0 * 10.0", "10"},
    };
    for (const Case& c : cases) {
        const Value v = Eval(QString::fromUtf8(c.expr));
        if (*c.text) {
            EXPECT_EQ(v.toText(), QString::fromUtf8(c.text)) << c.expr;
        } else {
            EXPECT_TRUE(v.isError()) << c.expr << " gave " << v.toText().toStdString();
        }
    }
    // A literal above the int64 range is refused at parse time with a range message.
    const Expression huge = Expression::parse(QStringLiteral("99999999999999999999"));
    EXPECT_FALSE(huge.isValid());
    EXPECT_TRUE(huge.error().contains(QStringLiteral("超出范围")));
    // A real product too large for a double is an error, never inf.
    const QString big = QStringLiteral("1") + QString(300, u'0') + QStringLiteral(".0");
    EXPECT_TRUE(Eval(big + u'*' + big).isError());
}

TEST(Expression, FieldsIncludingQuotedCaptionsAndBareNames) {
    // The first argument maps full field names, including a caption that contains a space, to
    // their values.
    const MapContext ctx({{QStringLiteral("RPrintmst.单号"), QStringLiteral("JH260301001")},
                          {QStringLiteral("RPrint.商品 名称"), QStringLiteral("螺丝")},
                          {QStringLiteral("数量"), 12.5},
                          {QStringLiteral("Empty"), QVariant()}});
    EXPECT_EQ(Eval(QStringLiteral("RPrintmst.单号"), ctx).toText(), QStringLiteral("JH260301001"));
    EXPECT_EQ(Eval(QStringLiteral("RPrint.\"商品 名称\""), ctx).toText(), QStringLiteral("螺丝"));
    EXPECT_DOUBLE_EQ(Eval(QStringLiteral("数量 * 2"), ctx).toDouble(), 25.0);
    // An empty field prints empty and counts as zero.
    EXPECT_EQ(Eval(QStringLiteral("Empty"), ctx).toText(), QString());
    EXPECT_EQ(Eval(QStringLiteral("Empty + 1"), ctx).toText(), QStringLiteral("1"));
    // A bare name that is no field calls the function of that name.
    EXPECT_EQ(Eval(QStringLiteral("COUNT"), ctx).toText(), QStringLiteral("0"));
}

TEST(Expression, AggregatesRunOverTheRows) {
    // The second argument lists the rows; the third row's Sums is null.
    const MapContext ctx({}, {{{QStringLiteral("Sums"), 10.25}, {QStringLiteral("Qty"), 2}},
                              {{QStringLiteral("Sums"), 4.75}, {QStringLiteral("Qty"), 3}},
                              {{QStringLiteral("Sums"), QVariant()}, {QStringLiteral("Qty"), 1}}});
    // 10.25 + 4.75 + the null, which counts as zero, gives 15.
    EXPECT_DOUBLE_EQ(Eval(QStringLiteral("SUM(Sums)"), ctx).toDouble(), 15.0);
    // (2 + 3 + 1) * 2 = 12, and a sum of integers stays an Integer.
    const Value qty = Eval(QStringLiteral("SUM(Qty * 2)"), ctx);
    EXPECT_TRUE(qty.isInteger());
    EXPECT_EQ(qty.toInteger(), 12);
    EXPECT_EQ(Eval(QStringLiteral("COUNT()"), ctx).toInteger(), 3);
    // Nothing is neither a field of the rows nor a function.
    EXPECT_TRUE(Eval(QStringLiteral("SUM(Nothing)"), ctx).isError());
}

TEST(TextTemplate, ExpressionsInBrackets) {
    const MapContext ctx(
        {{QStringLiteral("Bill.No"), QStringLiteral("XS001")}, {QStringLiteral("Bill.Sum"), 99.5}});
    struct Case {
        const char* text;
        const char* want;
    };
    // [[ gives a literal bracket, a bracket inside a quoted string does not end the expression, an
    // unclosed bracket stays as written, and a bad expression prints the error text.
    const Case cases[] = {
        {"单号:[Bill.No] 金额:[Bill.Sum]", "单号:XS001 金额:99.5"},
        {"[[备注]", "[备注]"},
        {"[IF(Bill.Sum > 50, '[大额]', '')]", "[大额]"},
        {"未闭合 [Bill.No", "未闭合 [Bill.No"},
        {"[1 +]", "#错误"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextTemplate::parse(QString::fromUtf8(c.text)).evaluate(ctx),
                  QString::fromUtf8(c.want))
            << c.text;
    // A template that holds a bad expression reports itself as invalid.
    EXPECT_FALSE(TextTemplate::parse(QStringLiteral("a [1 +] b")).isValid());
}

TEST(FunctionLibrary, RegisterIfAbsentKeepsTheFirstAndIgnoresCase) {
    FunctionLibrary lib;
    const auto one = print::makeFunction(
        [](const QList<Value>&, const print::EvalContext&) { return Value::integer(1); });
    const auto two = print::makeFunction(
        [](const QList<Value>&, const print::EvalContext&) { return Value::integer(2); });
    EXPECT_TRUE(lib.registerIfAbsent(one, QStringLiteral("Foo"), QStringLiteral("Foo|一"),
                                     QStringLiteral("v"), QStringLiteral("7")));
    // The second name differs from the first only in case, so it is refused and the first function
    // stays.
    EXPECT_FALSE(lib.registerIfAbsent(two, QStringLiteral("FOO"), QStringLiteral("FOO|二"),
                                      QStringLiteral("v"), QStringLiteral("7")));
    const print::FunctionEntry* e = lib.find(QStringLiteral("foo"));
    ASSERT_NE(e, nullptr);
    // help() gives the part after '|' in the second argument of the registration that was kept.
    EXPECT_EQ(e->help(), QStringLiteral("一"));
    EXPECT_EQ(Expression::parse(QStringLiteral("foo()")).evaluate(MapContext(), lib).toInteger(),
              1);
}
