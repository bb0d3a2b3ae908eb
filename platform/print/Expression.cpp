/*
 * Parses report-language text by recursive descent into an immutable tree of shared nodes, then
 * evaluates that tree against an EvalContext and a FunctionLibrary. Expression::parse keeps the
 * root only when the parser recorded no error, so evaluating a failed parse returns the stored
 * message as an error value. Evaluation recurses once per node and short-circuits AND and OR. It
 * runs SUM and COUNT itself over the context's rows, and resolves a bare name to a field first and
 * to an argumentless function second. TextTemplate splits text into literal runs and bracketed
 * expressions, and skips any expression that reads a withheld field.
 */
#include "platform/print/Expression.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace print {

// Which members matter depends on type: Literal uses literal; Field uses dataset and name; Call
// uses name and kids as its arguments; Unary has one kid and Binary two, with the operator in
// name.
struct Expression::Node {
    enum class Type { Literal, Field, Call, Unary, Binary };
    Type type = Type::Literal;
    // withKids sets this to one more than the tallest kid, so depth is known while the tree is
    // built.
    int height = 1;  // levels below and including this node
    Value literal;
    QString dataset;      // Field
    QString name;         // Field name, function name or operator
    bool parens = false;  // Call written with parentheses
    std::vector<std::shared_ptr<const Node>> kids;
};

namespace {

using NodePtr = std::shared_ptr<const Expression::Node>;
using Node = Expression::Node;

// Parsing, evaluating and freeing recurse once per level; a template from outside must not be
// able to exhaust the stack.
constexpr int kMaxDepth = 200;
const QString kTooDeep = QStringLiteral("表达式嵌套太深(最多200层)");
const QString kOverflow = QStringLiteral("整数运算超出范围");

// Names start with a letter or underscore; digits may only follow.
bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Holds a reference to the text and a cursor, and each rule advances m_pos past what it consumed.
// Precedence from loosest to tightest is OR, AND, NOT, comparison, + and -, * and /, unary sign,
// then primary.
class Parser {
public:
    explicit Parser(const QString& text) : m_s(text) {}

    // The length check runs before any recursion. After the top-level expression, any unconsumed
    // tail is an error: "1 2" stops after 1 and reports "2" as extra characters.
    NodePtr parseAll() {
        if (m_s.size() > 100000) {
            fail(QStringLiteral("表达式太长"));
            return std::make_shared<Node>();
        }
        NodePtr n = parseOr();
        skipBlanks();
        if (m_pos < m_s.size())
            fail(QStringLiteral("多余的字符: ") + m_s.mid(m_pos));
        return n;
    }
    const QString& error() const { return m_error; }
    int errorPosition() const { return m_errorPos; }

private:
    // Only the first message and its position are kept. Moving m_pos to the end makes later takes
    // fail and later primaries stop, so the parse unwinds without overwriting the first error.
    void fail(const QString& message) {
        if (m_error.isEmpty()) {
            m_error = message;
            m_errorPos = m_pos;
        }
        m_pos = m_s.size();
    }
    void skipBlanks() {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
    }
    // The match ignores case, so "and" matches AND. The run-on check stops "ORDER" from being read
    // as OR followed by DER. It applies only to tokens that start with a letter, so "<" still
    // matches in "<x".
    bool take(const QString& token) {
        skipBlanks();
        if (!m_s.mid(m_pos, token.size()).compare(token, Qt::CaseInsensitive)) {
            // A keyword must not run on into an identifier.
            if (isIdentStart(token[0]) && m_pos + token.size() < m_s.size() &&
                isIdentChar(m_s[m_pos + token.size()]))
                return false;
            m_pos += token.size();
            return true;
        }
        return false;
    }
    // Counts the nesting of the recursive rules; past the limit the parse fails.
    struct Level {
        // The destructor decrements even on an early return, so sibling subtrees start from the
        // right count.
        explicit Level(Parser& p) : m_p(p) {
            if (++m_p.m_depth > kMaxDepth)
                m_p.fail(kTooDeep);
        }
        ~Level() { --m_p.m_depth; }
        // Callers check this right after construction and return a blank node instead of recursing
        // further.
        bool tooDeep() const { return m_p.m_depth > kMaxDepth; }
        Parser& m_p;
    };
    // Height also catches depth that Level does not count, such as the left-leaning chain
    // parseLeft builds in a loop. In 1+1+...+1, the 200th "+" gives height 201 and fails.
    NodePtr withKids(std::shared_ptr<Node> n, std::vector<NodePtr> kids) {
        for (const NodePtr& k : kids)
            n->height = std::max(n->height, k->height + 1);
        n->kids = std::move(kids);
        if (n->height > kMaxDepth) {
            fail(kTooDeep);
            return std::make_shared<Node>();  // frees the chain while it is still shallow
        }
        return n;
    }
    NodePtr binary(const QString& op, NodePtr a, NodePtr b) {
        auto n = std::make_shared<Node>();
        n->type = Node::Type::Binary;
        n->name = op;
        return withKids(std::move(n), {std::move(a), std::move(b)});
    }
    // Operators of one precedence, applied left to right over operands of the next.
    NodePtr parseLeft(std::initializer_list<const char*> ops, NodePtr (Parser::*operand)()) {
        // The first operand is parsed before any operator is sought. find_if stops at the first
        // operator in list order that take accepts.
        NodePtr n = (this->*operand)();
        for (;;) {
            const auto op = std::find_if(ops.begin(), ops.end(), [this](const char* o) {
                return take(QString::fromLatin1(o));
            });
            if (op == ops.end())
                return n;
            // The tree built so far becomes the left kid, so 8-3-2 is (8-3)-2 = 3.
            n = binary(QString::fromLatin1(*op), n, (this->*operand)());
        }
    }
    // Top level, parentheses and call arguments all enter here, so counting a level here bounds
    // the recursion through nesting.
    NodePtr parseOr() {
        Level level(*this);
        if (level.tooDeep())
            return std::make_shared<Node>();
        return parseLeft({"OR"}, &Parser::parseAnd);
    }
    NodePtr parseAnd() { return parseLeft({"AND"}, &Parser::parseNot); }
    // NOT binds looser than comparison: NOT a = b means NOT (a = b). Each repeated NOT counts one
    // level.
    NodePtr parseNot() {
        if (take(QStringLiteral("NOT"))) {
            Level level(*this);
            if (level.tooDeep())
                return std::make_shared<Node>();
            auto n = std::make_shared<Node>();
            n->type = Node::Type::Unary;
            n->name = QStringLiteral("NOT");
            return withKids(std::move(n), {parseNot()});
        }
        return parseCompare();
    }
    NodePtr parseCompare() {
        NodePtr n = parseAdd();
        // Two-character operators are tried before their one-character prefixes, so "<=" is not
        // read as "<" then "=". After one comparison the rule returns, so in 1 < 2 < 3 the "< 3"
        // is left for parseAll to report.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            const QString o = QString::fromLatin1(op);
            if (take(o))
                return binary(o, n, parseAdd());
        }
        return n;
    }
    NodePtr parseAdd() { return parseLeft({"+", "-"}, &Parser::parseMul); }
    NodePtr parseMul() { return parseLeft({"*", "/"}, &Parser::parseUnary); }
    // A sign binds tighter than * and /, so -2*3 is (-2)*3. A leading + adds no node but still
    // counts a level.
    NodePtr parseUnary() {
        if (take(QStringLiteral("-"))) {
            Level level(*this);
            if (level.tooDeep())
                return std::make_shared<Node>();
            auto n = std::make_shared<Node>();
            n->type = Node::Type::Unary;
            n->name = QStringLiteral("-");
            return withKids(std::move(n), {parseUnary()});
        }
        if (take(QStringLiteral("+"))) {
            Level level(*this);
            if (level.tooDeep())
                return std::make_shared<Node>();
            return parseUnary();
        }
        return parsePrimary();
    }
    // Double quotes allow blanks and dots in a name, with no escape for a quote inside. An
    // unquoted name comes back empty when the cursor is not on a name character.
    QString identifier() {
        skipBlanks();
        if (m_pos < m_s.size() && m_s[m_pos] == u'"') {
            const int end = m_s.indexOf(u'"', m_pos + 1);
            if (end < 0) {
                fail(QStringLiteral("缺少右引号"));
                return {};
            }
            QString id = m_s.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return id;
        }
        const int start = m_pos;
        while (m_pos < m_s.size() && isIdentChar(m_s[m_pos]))
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }
    NodePtr parsePrimary() {
        skipBlanks();
        auto n = std::make_shared<Node>();
        if (m_pos >= m_s.size()) {
            fail(QStringLiteral("表达式不完整"));
            return n;
        }
        const QChar c = m_s[m_pos];
        // Parentheses make no node of their own; the inner tree is returned as is.
        if (c == u'(') {
            ++m_pos;
            NodePtr inner = parseOr();
            if (!take(QStringLiteral(")")))
                fail(QStringLiteral("缺少右括号"));
            return inner;
        }
        // Single-quoted text, where a doubled quote stands for one quote: 'it''s' gives it's.
        if (c == u'\'') {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_s.size()) {
                    fail(QStringLiteral("缺少右引号"));
                    break;
                }
                if (m_s[m_pos] == u'\'') {
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'\'') {
                        s += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_s[m_pos++];
            }
            n->literal = Value::string(s);
            return n;
        }
        // Both ".5" and "5." are accepted. Only the first dot is consumed, so "1.2.3" reads 1.2
        // and leaves ".3" unparsed.
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_s.size() && m_s[m_pos + 1].isDigit())) {
            const int start = m_pos;
            bool dot = false;
            while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || (m_s[m_pos] == u'.' && !dot))) {
                dot |= m_s[m_pos] == u'.';
                ++m_pos;
            }
            const QString num = m_s.mid(start, m_pos - start);
            bool ok = false;
            // A dot makes a double; otherwise the value is a 64-bit integer, so
            // 9223372036854775808 fails toLongLong and reports out of range.
            if (dot) {
                n->literal = Value::number(num.toDouble(&ok));
            } else {
                n->literal = Value::integer(num.toLongLong(&ok));
            }
            if (!ok)
                fail(QStringLiteral("数字超出范围: ") + num);
            return n;
        }
        if (!isIdentStart(c) && c != u'"') {
            fail(QStringLiteral("无法识别的字符: ") + c);
            return n;
        }
        // Quoted names are never keywords or calls, so "TRUE" in double quotes is a field.
        const bool quoted = c == u'"';
        const QString first = identifier();
        if (!quoted && (!first.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) ||
                        !first.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive))) {
            n->literal =
                Value::boolean(!first.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive));
            return n;
        }
        skipBlanks();
        // Dataset.field, where the part after the dot may itself be quoted.
        if (m_pos < m_s.size() && m_s[m_pos] == u'.') {
            ++m_pos;
            n->type = Node::Type::Field;
            n->dataset = first;
            n->name = identifier();
            if (n->name.isEmpty())
                fail(QStringLiteral("缺少字段名"));
            return n;
        }
        if (!quoted && m_pos < m_s.size() && m_s[m_pos] == u'(') {
            ++m_pos;
            n->type = Node::Type::Call;
            n->name = first;
            n->parens = true;
            std::vector<NodePtr> args;
            if (!take(QStringLiteral(")"))) {
                // The loop stops early after an error, because fail has already moved the cursor
                // to the end.
                do {
                    args.push_back(parseOr());
                } while (take(QStringLiteral(",")) && m_error.isEmpty());
                if (!take(QStringLiteral(")")))
                    fail(QStringLiteral("缺少右括号"));
            }
            return withKids(std::move(n), std::move(args));
        }
        // A bare name: a field when the context has one, else a function without arguments.
        n->type = Node::Type::Field;
        n->name = first;
        return n;
    }

    const QString& m_s;
    int m_pos = 0;
    int m_depth = 0;
    QString m_error;
    int m_errorPos = -1;
};

// Numbers and nulls compare as doubles. Anything else compares by text, case-sensitively, so 10
// against '9' compares "10" with "9" and finds it smaller.
Value compare(const QString& op, const Value& a, const Value& b) {
    int c;
    if ((a.isNumber() || a.isNull()) && (b.isNumber() || b.isNull())) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        c = QString::compare(a.toText(), b.toText());
    }
    if (op == u"=")
        return Value::boolean(c == 0);
    if (op == u"<>")
        return Value::boolean(c != 0);
    if (op == u"<")
        return Value::boolean(c < 0);
    if (op == u">")
        return Value::boolean(c > 0);
    if (op == u"<=")
        return Value::boolean(c <= 0);
    // The only operator left is ">=".
    return Value::boolean(c >= 0);
}

// "+" joins texts when either side is not numeric, so 'a' + 1 gives "a1"; other operators on text
// give an error.
Value arithmetic(const QString& op, const Value& a, const Value& b) {
    const bool numeric = (a.isNumber() || a.isNull()) && (b.isNumber() || b.isNull());
    if (op == u"+" && !numeric)
        return Value::string(a.toText() + b.toText());
    if (!numeric)
        return Value::error(QStringLiteral("运算的数据不是数字"));
    auto real = [](double r) {
        return std::isfinite(r) ? Value::number(r) : Value::error(QStringLiteral("数值超出范围"));
    };
    // Division is always done in double, so 7/2 is 3.5. A zero divisor is rejected before
    // dividing.
    if (op == u"/") {
        if (b.toDouble() == 0)
            return Value::error(QStringLiteral("除数为零"));
        return real(a.toDouble() / b.toDouble());
    }
    // When neither side is a float, the compiler's overflow builtins compute the result in qint64.
    // For example, 2^62 * 2 returns the overflow error instead of a negative number.
    if (!a.isFloat() && !b.isFloat()) {
        // Exact, or an error: never a wrapped result.
        const qint64 x = a.toInteger();
        const qint64 y = b.toInteger();
        qint64 r = 0;
        const bool overflow = op == u"+"   ? __builtin_add_overflow(x, y, &r)
                              : op == u"-" ? __builtin_sub_overflow(x, y, &r)
                                           : __builtin_mul_overflow(x, y, &r);
        if (overflow)
            return Value::error(kOverflow);
        return Value::integer(r);
    }
    // This path covers mixed and float operands. real() turns an infinite or NaN result, such as
    // 1e308*10, into an error.
    const double x = a.toDouble();
    const double y = b.toDouble();
    if (op == u"+")
        return real(x + y);
    if (op == u"-")
        return real(x - y);
    return real(x * y);
}

Value eval(const Node& n, const EvalContext& ctx, const FunctionLibrary& lib) {
    switch (n.type) {
        case Node::Type::Literal:
            return n.literal;
        case Node::Type::Field: {
            Value v;
            // The context is asked first, so a field shadows a function of the same name.
            if (ctx.field(n.dataset, n.name, &v))
                return v;
            // Only an undotted name falls back to a function. It is run as a call with no kids, so
            // a bare DATE behaves as DATE().
            if (n.dataset.isEmpty()) {
                if (const FunctionEntry* f = lib.find(n.name)) {
                    Node call;
                    call.type = Node::Type::Call;
                    call.name = f->name;
                    return eval(call, ctx, lib);
                }
            }
            // The message names the field as it was written, with its dataset when one was given.
            return Value::error(QStringLiteral("没有字段 ") +
                                (n.dataset.isEmpty() ? n.name : n.dataset + u'.' + n.name));
        }
        case Node::Type::Unary: {
            const Value v = eval(*n.kids[0], ctx, lib);
            if (v.isError())
                return v;
            if (n.name == u"NOT")
                return Value::boolean(!v.toBool());
            // The minimum qint64 has no positive counterpart, so negating it is an error.
            if (v.isInteger()) {
                if (v.toInteger() == std::numeric_limits<qint64>::min())
                    return Value::error(kOverflow);
                return Value::integer(-v.toInteger());
            }
            if (v.isFloat() || v.isNull())
                return Value::number(-v.toDouble());
            return Value::error(QStringLiteral("运算的数据不是数字"));
        }
        case Node::Type::Binary: {
            const Value a = eval(*n.kids[0], ctx, lib);
            if (a.isError())
                return a;
            // The right side is not evaluated once the left decides, so an error on the right
            // never surfaces then.
            if (n.name == u"AND" && !a.toBool())
                return Value::boolean(false);
            if (n.name == u"OR" && a.toBool())
                return Value::boolean(true);
            const Value b = eval(*n.kids[1], ctx, lib);
            if (b.isError())
                return b;
            // When the left side does not decide, the result is the right side's truth value.
            if (n.name == u"AND" || n.name == u"OR")
                return Value::boolean(b.toBool());
            if (n.name == u"+" || n.name == u"-" || n.name == u"*" || n.name == u"/")
                return arithmetic(n.name, a, b);
            // Every remaining operator is one of the six comparisons.
            return compare(n.name, a, b);
        }
        case Node::Type::Call: {
            const FunctionEntry* f = lib.find(n.name);
            if (!f)
                return Value::error(QStringLiteral("没有函数 ") + n.name);
            // Aggregates are computed here over ctx.forEachRow, and their registered function is
            // never called.
            if (f->aggregate) {
                // COUNT accepts no argument and counts the rows forEachRow visits.
                if (!f->name.compare(QStringLiteral("COUNT"), Qt::CaseInsensitive)) {
                    if (!n.kids.empty())
                        return Value::error();
                    qint64 count = 0;
                    ctx.forEachRow([&](const EvalContext&) { ++count; });
                    return Value::integer(count);
                }
                if (n.kids.size() != 1)
                    return Value::error();
                Value total = Value::integer(0);
                ctx.forEachRow([&](const EvalContext& row) {
                    if (total.isError())
                        return;
                    const Value v = eval(*n.kids[0], row, lib);
                    if (v.isError())
                        total = v;
                    else if (!v.isNull())
                        total = arithmetic(QStringLiteral("+"), total,
                                           v.isNumber() ? v : Value::number(v.toDouble()));
                });
                return total;
            }
            // Every argument is evaluated before the call, errors included, and the function
            // receives them as values; IF therefore sees both branches already evaluated.
            QList<Value> args;
            args.reserve(static_cast<qsizetype>(n.kids.size()));
            for (const auto& k : n.kids)
                args.push_back(eval(*k, ctx, lib));
            return f->function->calculate(args, ctx);
        }
    }
    return Value::error();
}

}  // namespace

Expression Expression::parse(const QString& text) {
    Expression e;
    e.m_text = text;
    Parser p(e.m_text);
    // The parser references e.m_text, which outlives the parse.
    NodePtr root = p.parseAll();
    e.m_error = p.error();
    e.m_errorPos = p.errorPosition();
    // A partial tree is dropped on error, so evaluate reports the parse error instead of running
    // half a tree.
    if (e.m_error.isEmpty())
        e.m_root = std::move(root);
    return e;
}

Value Expression::evaluate(const EvalContext& ctx, const FunctionLibrary& library) const {
    // A default-constructed expression has no root and no error, so it reports an empty
    // expression.
    if (!m_root)
        return Value::error(m_error.isEmpty() ? QStringLiteral("空表达式") : m_error);
    return eval(*m_root, ctx, library);
}

// Uses an explicit stack and returns at the first withheld field it meets.
bool Expression::readsWithheld(const EvalContext& ctx) const {
    if (!m_root)
        return false;
    // Parsing bounds the depth, so this walk stays within the stack.
    std::vector<const Node*> todo = {m_root.get()};
    while (!todo.empty()) {
        const Node* n = todo.back();
        todo.pop_back();
        if (n->type == Node::Type::Field && ctx.withheld(n->dataset, n->name))
            return true;
        for (const NodePtr& k : n->kids)
            todo.push_back(k.get());
    }
    return false;
}

// Builds alternating parts: runs of plain text, and one Expression for each bracketed span. "[["
// adds a single "[" to the text. A single "[" opens an expression, so "第[PAGENUM]页" gives text,
// expression and text.
TextTemplate TextTemplate::parse(const QString& text) {
    TextTemplate t;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // The expression runs to the matching "]" outside quotes.
        int j = i + 1;
        // Nested brackets and brackets inside quotes do not close the span: in [IF(a,'x]','y')]
        // the quoted "]" is skipped.
        int depth = 0;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == u'\'' || d == u'"') {
                quote = d;
            } else if (d == u'[') {
                ++depth;
            } else if (d == u']') {
                if (depth == 0)
                    break;
                --depth;
            }
        }
        if (j >= text.size()) {  // no closing bracket: the rest is plain text
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty())
            t.m_parts.push_back({literal, std::nullopt});
        literal.clear();
        // Parse errors stay inside the part's Expression, where isValid finds them.
        t.m_parts.push_back({QString(), Expression::parse(text.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.m_parts.push_back({literal, std::nullopt});
    return t;
}

QString Expression::text(const EvalContext& ctx, const FunctionLibrary& library) const {
    // A field on its own prints as the field shows it: a quantity with its decimals.
    QString shown;
    // Only a root that is itself a field uses fieldText; [Qty*1] goes through evaluate and toText
    // instead.
    if (m_root && m_root->type == Node::Type::Field &&
        ctx.fieldText(m_root->dataset, m_root->name, &shown))
        return shown;
    return evaluate(ctx, library).toText();
}

// Literal parts are copied as they are. An expression that reads a withheld field adds nothing.
QString TextTemplate::evaluate(const EvalContext& ctx, const FunctionLibrary& library) const {
    QString out;
    for (const Part& p : m_parts)
        if (!p.expression)
            out += p.literal;
        else if (!p.expression->readsWithheld(ctx))
            out += p.expression->text(ctx, library);
    return out;
}

// Literal parts always count as valid, so an invalid template has at least one expression that
// failed to parse.
bool TextTemplate::isValid() const {
    return std::all_of(m_parts.begin(), m_parts.end(),
                       [](const Part& p) { return !p.expression || p.expression->isValid(); });
}

}  // namespace print
