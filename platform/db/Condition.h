#pragma once

#include <QString>
#include <QVariantList>

namespace db {

// A WHERE fragment with its bound values, built by condition dialogs. The text never holds a
// value: each value is a "?" placeholder bound in order.
class Condition {
public:
    Condition() = default;
    Condition(QString sql, QVariantList values = {})
        : m_sql(std::move(sql)), m_values(std::move(values)) {}

    const QString& sql() const { return m_sql; }
    const QVariantList& values() const { return m_values; }
    bool isEmpty() const { return m_sql.trimmed().isEmpty(); }

    // Joins with " and " / " or "; an empty side is left out.
    Condition& andWith(const Condition& other);
    Condition& orWith(const Condition& other);

    // "column like ?" with the value wrapped in % and its own %, _ and \ escaped.
    static Condition contains(const QString& column, const QString& text);
    // With mayUseIndex the statement is planned for each text, so that an index on the column can
    // serve the prefix; without, where none can (no index, or beside tests that scan anyway), it
    // keeps one plan and runs without being prepared again.
    static Condition startsWith(const QString& column, const QString& text,
                                bool mayUseIndex = true);
    static Condition endsWith(const QString& column, const QString& text);
    static Condition equals(const QString& column, const QVariant& value);
    static Condition compare(const QString& column, const QString& op, const QVariant& value);

    // " where <sql>" or empty.
    QString whereClause() const;

private:
    Condition& join(const Condition& other, const char* op);

    QString m_sql;
    QVariantList m_values;
};

// Escapes %, _ and the escape character itself for a LIKE pattern with ESCAPE '\'.
QString escapeLike(const QString& text);

}  // namespace db
