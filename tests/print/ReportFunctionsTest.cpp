/*
 * Tests the report expression functions by parsing expression text and evaluating it against a
 * context and the report function library. Most cases are tables of expressions with the text each
 * must print, or a null meaning an error value; Check runs every table. Separate checks cover
 * result types that the text alone cannot show, page numbers under the process-wide span state,
 * and how RegisterReportFunctions adds its entries to a FunctionLibrary that already holds some.
 */
#include "PrintSupport.h"
#include "base/KZReportFunctions.h"
#include "platform/print/Expression.h"

#include <gtest/gtest.h>

using print::Expression;
using print::FunctionLibrary;
using print::Value;

namespace {

// Every call parses the text anew and evaluates it with ReportLibrary(); the default context is a
// fresh MapContext with no page set.
Value Eval(const QString& text, const print::EvalContext& ctx = MapContext()) {
    return Expression::parse(text).evaluate(ctx, ReportLibrary());
}

struct Case {
    const char* expr;
    const char* want;  // nullptr: the error result
};

// Walks the half-open range [begin, end). Comparing toText() means integers and floats are checked
// only by their printed form; tests that care about the type check it separately.
void Check(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        const Value v = Eval(QString::fromUtf8(c->expr));
        // An error case also streams what was produced instead, so a failure shows the wrong
        // value.
        if (!c->want)
            EXPECT_TRUE(v.isError()) << c->expr << " gave " << v.toText().toStdString();
        else
            EXPECT_EQ(v.toText(), QString::fromUtf8(c->want)) << c->expr;
    }
}

}  // namespace

// The cases show a fixed layout of ten positions, each a digit slot followed by its unit. Unused
// high positions print a space before the unit, and the mark takes the digit slot just above the
// leading digit. In 1234.56 the leading 壹 is at 仟, so the mark sits in the 万 slot and 仟, 佰 and 拾
// above it print blank. 99999999.99 fills all ten slots and leaves no room for the mark. An exact
// zero and amounts of 亿 or more give an empty string, while 0.001 rounds to nothing and still
// prints the layout.
TEST(ReportFunctions, CapitalAmount) {
    const Case cases[] = {
        {"RMBDX(1234.56)", " 仟 佰 拾￥万壹仟贰佰叁拾肆元伍角陆分"},
        {"RMBDX(100)", " 仟 佰 拾 万￥仟壹佰零拾零元零角零分"},
        {"RMBDX(0)", ""},
        {"RMBDX(0.0)", ""},
        {"RMBDX(0.001)", " 仟 佰 拾 万 仟 佰 拾 元￥角零分"},
        {"RMBDX(0.125)", " 仟 佰 拾 万 仟 佰 拾￥元壹角叁分"},   // ties away from zero
        {"RMBDX(1.005)", " 仟 佰 拾 万 仟 佰￥拾壹元零角壹分"},  // on the decimal form
        {"RMBDX(99999999.99)", "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"RMBDX(100000000)", ""},
        // A negative amount: the mark where a positive one has it, 负 right after it in place
        // of that position's unit (no empty unit between mark and sign).
        {"RMBDX(-12.3)", " 仟 佰 拾 万 仟￥负壹拾贰元叁角零分"},
        {"RMBDX(-12.70)", " 仟 佰 拾 万 仟￥负壹拾贰元柒角零分"},
        {"RMBDX(-2.91)", " 仟 佰 拾 万 仟 佰￥负贰元玖角壹分"},
        {"RMBDX(-0.05)", " 仟 佰 拾 万 仟 佰 拾 元￥负伍分"},
        {"RMBDX(-1234567.8)", "￥负壹佰贰拾叁万肆仟伍佰陆拾柒元捌角零分"},
        {"RMBDX(-0.004)", " 仟 佰 拾 万 仟 佰 拾 元￥角零分"},  // rounds to no fen: no sign
        {"RMBDX(-99999999.99)", "负玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {"RMBDX(-100000000)", ""},
        // Whole yuan keep their zero jiao and fen; 万 and the last amount under 亿.
        {"RMBDX(7)", " 仟 佰 拾 万 仟 佰￥拾柒元零角零分"},
        {"RMBDX(-7)", " 仟 佰 拾 万 仟 佰￥负柒元零角零分"},
        {"RMBDX(12345)", " 仟 佰￥拾壹万贰仟叁佰肆拾伍元零角零分"},
        {"RMBDX(-50000)", " 仟 佰￥负伍万零仟零佰零拾零元零角零分"},
        {"RMBDX(12345678.9)", "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角零分"},
        {"RMBDX('12')", nullptr},
        {"RMBDX(1, 2)", nullptr},
    };
    // After the table, the same amount is passed straight to RmbCapitalAmount, so the expression
    // function and the C++ helper must agree.
    Check(std::begin(cases), std::end(cases));
    EXPECT_EQ(RmbCapitalAmount(1234.56), QStringLiteral(" 仟 佰 拾￥万壹仟贰佰叁拾肆元伍角陆分"));
}

// 2.675 must give 2.68, which rounding the nearest double (just below 2.675) would not, so
// rounding works on the decimal form. A negative digit count rounds to tens. An integer first
// argument, a fractional digit count or a missing count is an error.
TEST(ReportFunctions, RoundingTiesToEven) {
    const Case cases[] = {
        {"ROUND(2.5, 0)", "2"},
        {"ROUND(3.5, 0)", "4"},
        {"ROUND(126.12, 1)", "126.1"},
        {"ROUND(126.12, -1)", "130"},
        {"ROUND(2.675, 2)", "2.68"},
        {"ROUND(-2.5, 0)", "-2"},
        {"ROUND(125.0, -1)", "120"},
        {"ROUND(125, -1)", nullptr},
        {"ROUND(2.5, 0.5)", nullptr},
        {"ROUND(2.5)", nullptr},
        {"ABS(-3)", "3"},
        {"ABS(-2.5)", "2.5"},
        {"ABS('x')", nullptr},
    };
    Check(std::begin(cases), std::end(cases));
    // ABS keeps an integer argument an integer, while ROUND returns a float even with zero digits,
    // although it prints as 2.
    EXPECT_TRUE(Eval(QStringLiteral("ABS(-3)")).isInteger());
    EXPECT_TRUE(Eval(QStringLiteral("ROUND(2.5, 0)")).isFloat());
}

// CALCDATE takes days, months and years. Day overflow runs on: 31 Jan plus one month is 31 Feb
// 2026, which is 3 days past 28 Feb, giving 3 Mar. The time part is dropped, and dates outside the
// accepted range or fractional counts are errors. CALCTIME wraps around midnight and accepts a
// time without seconds. LongDate and LongDate1 print blanks of the same width for unreadable text
// but reject a number. FORMATDATETIME takes mm as minutes after h, nn as minutes, and prints / as
// -.
TEST(ReportFunctions, DatesAndTimes) {
    const Case cases[] = {
        {"CALCDATE('2026-01-31', 0, 1, 0)", "2026-03-03"},
        {"CALCDATE('2026-01-15', 0, -12, 0)", "2025-01-15"},
        {"CALCDATE('2026-03-01', -1, 0, 0)", "2026-02-28"},
        {"CALCDATE('2024-02-28', 1, 0, 0)", "2024-02-29"},
        {"CALCDATE('2026-11-30', 0, 3, 1)", "2028-03-01"},  // 30 Feb runs on into March
        {"CALCDATE('2026-05-05 08:30:00', 10, 0, 0)", "2026-05-15"},
        {"CALCDATE('1899-12-31', 0, 0, 0)", nullptr},
        {"CALCDATE('2079-06-06', 1, 0, 0)", nullptr},
        {"CALCDATE('abc', 0, 0, 0)", nullptr},
        {"CALCDATE('2026-01-01', 1.5, 0, 0)", nullptr},
        {"DATEDIFF('2026-02-25', '2026-03-01')", "4"},
        {"DATEDIFF('2026-03-01', '2026-02-25')", "-4"},
        {"DATEDIFF('x', '2026-03-01')", nullptr},
        {"CALCTIME('23:59:30', 0, 0, 30)", "00:00:00"},
        {"CALCTIME('10:00:00', 0, 0, -1)", "09:59:59"},
        {"CALCTIME('01:00:00', -2, 0, 0)", "23:00:00"},
        {"CALCTIME('10:15', 1, 50, 0)", "12:05:00"},
        {"CALCTIME('x', 0, 0, 0)", nullptr},
        {"LongDate('2026-03-05')", "2026年03月05日"},
        {"LongDate('abc')", "    年  月  日"},
        {"LongDate1('2026-3-5')", "2026-03-05"},
        {"LongDate1('abc')", "          "},
        {"LongDate(20260305)", nullptr},
        {"EXTRACTYEAR('2026-03-05')", "2026"},
        {"EXTRACTMONTH('2026-03-05')", "3"},
        {"EXTRACTDAY('2026-03-05 10:11:12')", "5"},
        {"EXTRACTDAY('2026-02-30')", nullptr},
        {"DAYOFWEEK('2026-03-01')", "1"},  // a Sunday
        {"DAYOFWEEK('2026-03-07')", "7"},
        {"DAYSTRING(DAYOFWEEK('2026-03-02'))", "星期一"},
        {"DAYSTRING(1)", "星期日"},
        {"DAYSTRING(0)", nullptr},
        {"DAYSTRING(1.0)", nullptr},
        {"MONTHSTRING(12)", "十二月"},
        {"MONTHSTRING(13)", nullptr},
        {"FORMATDATETIME('2026-03-05 14:07:09', 'yyyy\"年\"mm\"月\"dd\"日\" hh:nn:ss')",
         "2026年03月05日 14:07:09"},
        {"FORMATDATETIME('2026-03-05 14:07:09', 'yy/m/d h:mm')", "26-3-5 14:07"},
        {"FORMATDATETIME('2026-03-05', 'yyyy\"年')", nullptr},
        {"FORMATDATETIME('bad', 'yyyy')", nullptr},
    };
    Check(std::begin(cases), std::end(cases));
    // DATEDIFF returns a float even for a whole number of days.
    EXPECT_TRUE(Eval(QStringLiteral("DATEDIFF('2026-02-25', '2026-03-01')")).isFloat());
}

// RMB adds the mark, thousands separators and two decimals. STRLEN and the PAD functions count
// each of the two CJK characters as 2: 螺丝 is width 4, so padding to 6 adds two spaces. CHR(321)
// gives A because 321 - 256 = 65. STRETCHSTR puts n spaces between characters. INSERTSTR fills
// each %s and turns %% into %; a count mismatch or another specifier is an error.
TEST(ReportFunctions, TextsAndNumbers) {
    const Case cases[] = {
        {"RMB(-1234.5)", "￥-1,234.50"},
        {"RMB(1234567)", "￥1,234,567.00"},
        {"RMB(0)", "￥0.00"},
        {"RMB('1')", "#错误"},
        {"CURRENCY", "￥"},
        {"STRTOINT(' 42')", "42"},
        {"STRTOINT('4.2')", nullptr},
        {"STRTOINT('99999999999')", nullptr},
        {"STRTONUM('')", "0"},
        {"STRTONUM('3.25')", "3.25"},
        {"STRTONUM('3,25')", nullptr},
        {"TRIM('  a b \t ')", "a b \t"},
        {"STRLEN('螺丝ab')", "6"},
        {"STRETCHSTR('ab', 2)", "a  b"},
        {"STRETCHSTR('金额', 1)", "金 额"},
        {"STRETCHSTR('ab', 'x')", nullptr},
        {"CHR(65)", "A"},
        {"CHR(321)", "A"},
        {"PADLEFT('abc', 2)", "abc"},
        {"PADLEFT('abc', 5)", "  abc"},
        {"PADLEFT(12, 4)", "  12"},
        {"PADLEFT(1.5, 4)", " 1.5"},
        {"PADLEFT('螺丝', 6)", "  螺丝"},
        {"PADLEFT('abc', 5.0)", nullptr},
        {"PADRIGHT('ab', 4) + '|'", "ab  |"},
        {"PADLEFTZERO(7, 3)", "007"},
        {"PADLEFTZERO('42', 5)", "00042"},
        {"PADLEFTZERO(7.0, 3)", nullptr},
        {"INSERTSTR('共%s页', '3')", "共3页"},
        {"INSERTSTR('100%% %s', 'ok')", "100% ok"},
        {"INSERTSTR('%s and %s', 'x')", nullptr},
        {"INSERTSTR('%d', 'x')", nullptr},
    };
    Check(std::begin(cases), std::end(cases));
    // The error value prints as the error mark in the table above, while errorText carries the
    // type message.
    EXPECT_TRUE(Eval(QStringLiteral("RMB('1')")).isError());
    EXPECT_EQ(Eval(QStringLiteral("RMB('1')")).errorText(),
              QStringLiteral("数据类型必须为整数或浮点数"));
}

// A bare name and an empty argument list evaluate alike, and with no page set every page function
// gives 1.
TEST(ReportFunctions, PageNumbers) {
    MapContext ctx;
    // Without a page being printed.
    EXPECT_EQ(Eval(QStringLiteral("PAGENUM"), ctx).toInteger(), 1);
    EXPECT_EQ(Eval(QStringLiteral("PAGECOUNT"), ctx).toInteger(), 1);
    EXPECT_EQ(Eval(QStringLiteral("SPANPAGENUM"), ctx).toInteger(), 1);
    EXPECT_EQ(Eval(QStringLiteral("SPANPAGECOUNT"), ctx).toInteger(), 1);
    ctx.setPage(3, 4);
    EXPECT_EQ(Eval(QStringLiteral("PAGENUM()"), ctx).toInteger(), 3);
    EXPECT_EQ(Eval(QStringLiteral("PAGECOUNT"), ctx).toInteger(), 4);
    // Two sheets per logical page.
    SpanState().SpanCount = 1;
    SpanState().SpanIndex = 1;
    EXPECT_EQ(Eval(QStringLiteral("PAGENUM"), ctx).toInteger(), 2);
    EXPECT_EQ(Eval(QStringLiteral("PAGECOUNT"), ctx).toInteger(), 2);
    EXPECT_EQ(Eval(QStringLiteral("SPANPAGENUM"), ctx).toInteger(), 2);
    EXPECT_EQ(Eval(QStringLiteral("SPANPAGECOUNT"), ctx).toInteger(), 2);
    // Restores the defaults so tests that run later see no span.
    SpanState() = TSpanState();
    // The page functions take no arguments; passing one is an error.
    EXPECT_TRUE(Eval(QStringLiteral("PAGENUM(1)"), ctx).isError());
}

// Lookups ignore case: the entry registered as Abs answers ABS, and rmbdx finds RMBDX.
TEST(ReportFunctions, RegisteredInOrderWithoutReplacingEarlierOnes) {
    FunctionLibrary lib;
    const auto mine = print::makeFunction([](const QList<Value>&, const print::EvalContext&) {
        return Value::string(QStringLiteral("mine"));
    });
    ASSERT_TRUE(RegisterIfAbsent(lib, mine, QStringLiteral("Abs"), QStringLiteral("Abs|x"),
                                 QStringLiteral("other"), QStringLiteral("2N")));
    const int before = static_cast<int>(lib.entries().size());
    RegisterReportFunctions(lib);
    // The count must grow by exactly 30, and ABS(-1) must still use the earlier entry.
    EXPECT_EQ(lib.entries().size(), before + 30);
    EXPECT_EQ(Expression::parse(QStringLiteral("ABS(-1)")).evaluate(MapContext(), lib).toText(),
              QStringLiteral("mine"));
    const print::FunctionEntry* rmbdx = lib.find(QStringLiteral("rmbdx"));
    ASSERT_NE(rmbdx, nullptr);
    EXPECT_EQ(rmbdx->vendor, QStringLiteral("RivEzo"));
    // Each entry carries its group number, usage text and description; groupName turns the group
    // number into its display caption.
    EXPECT_EQ(rmbdx->group(), 3);
    EXPECT_EQ(rmbdx->usage(), QStringLiteral("RMBDx(<F>)"));
    const print::FunctionEntry* round = lib.find(QStringLiteral("ROUND"));
    ASSERT_NE(round, nullptr);
    EXPECT_TRUE(round->description.endsWith(QStringLiteral("130 ")));
    EXPECT_EQ(FunctionLibrary::groupName(round->group()), QStringLiteral("格式化函数"));
    // The first of the added functions follows the ones already there, in the listed order.
    EXPECT_EQ(lib.entries()[before].name, QStringLiteral("PAGENUM"));
    EXPECT_EQ(lib.entries().last().name, QStringLiteral("ROUND"));
    // Registering again changes nothing.
    RegisterReportFunctions(lib);
    EXPECT_EQ(lib.entries().size(), before + 30);
}
