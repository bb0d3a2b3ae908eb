#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failed statement or connection. The text is what the user is shown.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace db
