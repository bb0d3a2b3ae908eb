#pragma once

#include <QString>
#include <stdexcept>

namespace bill {

// A rule refused an operation inside a transaction: the caller rolls back and returns the text
// as a refusal (instead of the generic failure).
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace bill
