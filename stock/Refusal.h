#pragma once

#include <QString>
#include <stdexcept>

namespace stock {

// A rule refused an operation inside a transaction: the caller rolls back and shows the text
// (instead of the generic failure message).
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace stock
