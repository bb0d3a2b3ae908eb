/*
 * Builds LIKE and comparison fragments and joins them with and/or, each side parenthesised so that
 * precedence holds; the values stay in a list bound in placeholder order.
 */
#include "platform/db/Condition.h"

namespace db {

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

Condition& Condition::join(const Condition& other, const char* op) {
    // Joining never adds empty parentheses: an empty side leaves the other as it is, values
    // included.
    if (other.isEmpty())
        return *this;
    if (isEmpty()) {
        *this = other;
        return *this;
    }
    // The other side's values come after this side's, matching the order of the ? placeholders in
    // the joined text.
    m_sql = u'(' + m_sql + u") " + QLatin1String(op) + u" (" + other.m_sql + u')';
    m_values += other.m_values;
    return *this;
}

Condition& Condition::andWith(const Condition& other) {
    return join(other, "and");
}
Condition& Condition::orWith(const Condition& other) {
    return join(other, "or");
}

namespace {
// A bare bound LIKE pattern makes SQLite prepare the whole statement again each time the pattern
// changes, in case an index can serve its prefix; "(? || '')" keeps one plan.
Condition like(const QString& column, const QString& pattern, bool planByPattern) {
    // planByPattern picks the bare placeholder; otherwise the concatenation hides the pattern from
    // the planner.
    return Condition(column + (planByPattern ? QStringLiteral(" like ? escape '\\'")
                                             : QStringLiteral(" like (? || '') escape '\\'")),
                     {pattern});
}
}  // namespace

Condition Condition::contains(const QString& column, const QString& text) {
    // A pattern starting with % can use no index.
    return like(column, u'%' + escapeLike(text) + u'%', false);
}

Condition Condition::startsWith(const QString& column, const QString& text, bool mayUseIndex) {
    return like(column, escapeLike(text) + u'%', mayUseIndex);
}

Condition Condition::endsWith(const QString& column, const QString& text) {
    // A leading % rules out an index, so the form that keeps one plan is used.
    return like(column, u'%' + escapeLike(text), false);
}

Condition Condition::equals(const QString& column, const QVariant& value) {
    return compare(column, QStringLiteral("="), value);
}

Condition Condition::compare(const QString& column, const QString& op, const QVariant& value) {
    return Condition(column + u' ' + op + QStringLiteral(" ?"), {value});
}

QString Condition::whereClause() const {
    return isEmpty() ? QString() : QStringLiteral(" where ") + m_sql;
}

}  // namespace db
