#pragma once

#include <QString>
#include <QVariant>

namespace print {

// A value of the report expression language. The kinds follow what report expressions need:
// integers and floating-point numbers are told apart (several functions accept only one of them),
// an error carries its text and prints in place of the value.
class Value {
public:
    enum class Kind { Null, Integer, Float, String, Boolean, Error };

    Value() = default;
    static Value integer(qint64 v);
    static Value number(double v);
    static Value string(const QString& v);
    static Value boolean(bool v);
    static Value error(const QString& message = {});
    // Integers stay integers, reals become Float, everything else text; null stays null.
    static Value fromVariant(const QVariant& v);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isInteger() const { return m_kind == Kind::Integer; }
    bool isFloat() const { return m_kind == Kind::Float; }
    bool isNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Float; }
    bool isString() const { return m_kind == Kind::String; }
    bool isBoolean() const { return m_kind == Kind::Boolean; }
    bool isError() const { return m_kind == Kind::Error; }

    qint64 toInteger() const;
    double toDouble() const;
    bool toBool() const;
    // The printed form: numbers in the shortest decimal form, null as empty text.
    QString toText() const;
    const QString& errorText() const { return m_text; }

private:
    Kind m_kind = Kind::Null;
    qint64 m_int = 0;
    double m_float = 0;
    QString m_text;
};

// What an error prints as.
QString errorMark();

}  // namespace print
