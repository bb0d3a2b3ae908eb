#pragma once

#include <QHash>
#include <QString>

// What this PC remembers of its logins, per account set and user: whether a user without a
// password was offered to set one. Kept in a file of the PC's own, or in memory only when no
// file is given (then nobody is offered a password: the offer is made only once, and only a file
// remembers that). The wrong passwords are counted in the set itself (PasswordGuard).
class LoginRecord {
public:
    explicit LoginRecord(QString file = {});

    // True once the user was asked to set a password (or when there is no file to remember it).
    bool passwordOffered(const QString& setPath, const QString& userCode) const;
    void setPasswordOffered(const QString& setPath, const QString& userCode);

private:
    static QString key(const QString& setPath, const QString& userCode);
    void load();
    void save() const;

    QString m_file;
    QHash<QString, bool> m_offered;
};

// The running program's record; the program gives it its file at start-up, tests their own.
LoginRecord& PcLoginRecord();
void SetPcLoginRecord(LoginRecord record);
// The record's file in the user's own data folder of this PC.
QString PcLoginRecordFile();
