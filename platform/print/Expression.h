#pragma once

#include "platform/print/FunctionLibrary.h"
#include "platform/print/Value.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace print {

// An expression of the report language:
//   literals      12  3.5  'text'  TRUE  FALSE
//   fields        Name  Dataset.Name  Dataset."name with blanks"
//   operators     + - * /   = <> < > <= >=   AND OR NOT   ( )
//   calls         NAME(arg, ...) or NAME for a function without arguments
// "+" adds numbers and joins texts. Parsing never throws: a text that does not parse gives an
// expression whose value is an error.
class Expression {
public:
    struct Node;

    Expression() = default;
    static Expression parse(const QString& text);

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Where the parse failed: the index of the character it stopped at (0-based).
    int errorPosition() const { return m_errorPos; }
    const QString& text() const { return m_text; }

    Value evaluate(const EvalContext& ctx,
                   const FunctionLibrary& library = FunctionLibrary::standard()) const;
    // The value as text; a field on its own as the field shows it (EvalContext::fieldText).
    QString text(const EvalContext& ctx,
                 const FunctionLibrary& library = FunctionLibrary::standard()) const;
    // Whether the expression reads a field the context withholds.
    bool readsWithheld(const EvalContext& ctx) const;

private:
    QString m_text;
    QString m_error;
    int m_errorPos = -1;
    std::shared_ptr<const Node> m_root;
};

// A text with expressions between square brackets: "第[PAGENUM]页". "[[" prints "[". An
// expression that reads a withheld field prints nothing.
class TextTemplate {
public:
    static TextTemplate parse(const QString& text);
    QString evaluate(const EvalContext& ctx,
                     const FunctionLibrary& library = FunctionLibrary::standard()) const;
    bool isValid() const;

private:
    struct Part {
        QString literal;
        std::optional<Expression> expression;
    };
    QList<Part> m_parts;
};

}  // namespace print
