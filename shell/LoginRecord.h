#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

// What this PC remembers of its logins, per account set and user: the wrong passwords typed in a
// row, which make the next try wait longer and longer, and whether a user without a password was
// offered to set one. Kept in a file of the PC's own (never in the shared set), or in memory
// only when no file is given (then nobody is offered a password: the offer is made only once,
// and only a file remembers that).
class LoginRecord {
public:
    using Clock = std::function<QDateTime()>;
    explicit LoginRecord(QString file = {}, Clock now = {});

    // Seconds before the next try of the user is taken; 0: now.
    int waitSeconds(const QString& setPath, const QString& userCode) const;
    // A wrong password: the next try waits delayAfter(failures in a row).
    void failed(const QString& setPath, const QString& userCode);
    // A good one: the count starts again.
    void succeeded(const QString& setPath, const QString& userCode);
    // Seconds after so many failures in a row: none for the first two, then 2, 4, 8, ... up to
    // five minutes.
    static int delayAfter(int failures);

    // True once the user was asked to set a password (or when there is no file to remember it).
    bool passwordOffered(const QString& setPath, const QString& userCode) const;
    void setPasswordOffered(const QString& setPath, const QString& userCode);

private:
    struct Entry {
        int failures = 0;
        QDateTime until;  // UTC; no try is taken before it
        bool offered = false;
    };
    static QString key(const QString& setPath, const QString& userCode);
    void load();
    void save() const;

    QString m_file;
    Clock m_now;
    QHash<QString, Entry> m_entries;
};

// The running program's record; the program gives it its file at start-up, tests their own.
LoginRecord& PcLoginRecord();
void SetPcLoginRecord(LoginRecord record);
// The record's file in the user's own data folder of this PC.
QString PcLoginRecordFile();
