#pragma once

#include <QString>
#include <stdexcept>

namespace bill {

// A rule refused an operation inside a transaction: the caller rolls back and returns the text
// as a refusal (instead of the generic failure).
class Refusal : public std::runtime_error {
public:
    // errorBox: shown in an error box, as a refusal of the stock is.
    explicit Refusal(const QString& message, bool errorBox = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_errorBox(errorBox) {}
    const QString& message() const { return m_message; }
    bool errorBox() const { return m_errorBox; }

private:
    QString m_message;
    bool m_errorBox = false;
};

}  // namespace bill
