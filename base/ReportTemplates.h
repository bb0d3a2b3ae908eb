#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

// One print template of a bill kind (a row of Reportbill). Its file is ReportCode + ".rmf" in
// the report folder; the class's starting template is ReportClass + ".rmf".
struct ReportTemplateRow {
    int OrderId = 0;
    QString ReportName;
    QString ReportClass;
    QString ReportCode;
};

// The templates of the bill kinds: listing, adding, renaming and deleting them, and the files
// they print with. Errors of the database throw db::DbError.
class ReportTemplates {
public:
    ReportTemplates(const db::Connection& conn, QString reportDir);

    // The program's report folder: AppDir() + "Report/".
    static QString DefaultReportDir();

    const QString& ReportDir() const { return m_dir; }
    QString FileOf(const QString& reportCode) const;
    QString ClassFile(const QString& reportClass) const;

    // The class's templates by OrderId.
    QList<ReportTemplateRow> List(const QString& reportClass) const;

    // A new last template of the class: OrderId is the count + 1, ReportCode the class followed
    // by a number no template uses yet (so that two rows never share one file).
    ReportTemplateRow Add(const QString& reportClass, const QString& name);
    void Rename(const QString& reportClass, const QString& reportCode, const QString& name);

    enum class DeleteResult { Deleted, FirstTemplate, NotFound };
    // Deletes the row and its file and renumbers the class 1..n (codes stay). The first template
    // of a class is kept. The file stays when another template or a class still uses its name.
    DeleteResult Delete(const QString& reportClass, const QString& reportCode);

    // The file a template prints with: its own, or the class's starting template while the
    // template was never designed.
    QString PrintFile(const ReportTemplateRow& row) const;
    // Before the designer opens: copies the class's starting template to the template's own file
    // when it has none. Returns the template's file.
    QString PrepareDesign(const ReportTemplateRow& row) const;

    // Why a template file that exists cannot be read; empty when it reads (or is not there).
    static QString Damage(const QString& file);
    // The copy of the class's starting template that ships inside the program (empty when the
    // program carries none for the class).
    static QString ShippedFile(const QString& reportClass);

    // The template prints with the class's starting template again, and that one is readable:
    // the template's own file (damaged, as a rule) is kept aside as
    // <file>.<yyyyMMddHHmmss>[-n].bad, and a starting template that cannot be read is kept
    // aside the same way and written anew from the program's copy. Returns the files kept
    // aside. Throws db::DbError, with what the user can do, when the starting template is
    // damaged and the program has no copy of it, or a file cannot be moved or written; nothing
    // is changed then.
    QStringList RestoreDefault(const ReportTemplateRow& row) const;
    // The message for a template file that cannot be read, with the offer to put the default
    // template back (the question RestoreDefault answers).
    static QString RestoreQuestion(const QString& error);
    // What RestoreDefault did, for the user.
    static QString RestoredText(const QStringList& keptAside);

private:
    QString KeepAside(const QString& file, bool copy) const;
    int OrderOf(const QString& reportClass, const QString& reportCode) const;
    bool FileUsedElsewhere(const QString& reportCode) const;

    const db::Connection& m_conn;
    QString m_dir;
};
