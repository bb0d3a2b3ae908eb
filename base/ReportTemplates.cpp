/*
 * Keeps the Reportbill rows of each bill kind and the .rmf files in the report folder that they
 * print with. Classes and codes must be plain names before they become file names. Add runs in one
 * transaction, and so do Delete's row removal and renumbering; files are touched only after the
 * rows are settled. RestoreDefault uses Damage, ShippedFile and KeepAside to decide everything
 * before a file moves, then sets damaged files aside under timestamped names and rewrites the
 * starting file from the program's resource copy.
 */
#include "base/ReportTemplates.h"

#include "platform/db/FileReplace.h"
#include "platform/db/Transaction.h"
#include "platform/print/ReportTemplate.h"
#include "platform/text/KZUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Classes and codes become file names: only plain names are accepted.
bool IsPlainName(const QString& name) {
    // The pattern is anchored, so an empty name or one with a dot, slash or space fails and no
    // path can leave the report folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch();
}

void CheckName(const QString& name) {
    if (!IsPlainName(name))
        throw db::DbError(QStringLiteral("报表类别或编码不正确: ") + name);
}

// As the installed templates are: the owner writes, everyone reads.
QFileDevice::Permissions templatePermissions() {
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
}

}  // namespace

ReportTemplates::ReportTemplates(const db::Connection& conn, QString reportDir)
    : m_conn(conn), m_dir(std::move(reportDir)) {
    // A trailing slash is added once so every file path is built by plain concatenation; an empty
    // folder stays empty and paths then resolve against the current directory.
    if (!m_dir.isEmpty() && !m_dir.endsWith(u'/'))
        m_dir += u'/';
}

QString ReportTemplates::DefaultReportDir() {
    return AppPath(QStringLiteral("Report/"));
}

QString ReportTemplates::FileOf(const QString& reportCode) const {
    CheckName(reportCode);
    return m_dir + reportCode + QStringLiteral(".rmf");
}

QString ReportTemplates::ClassFile(const QString& reportClass) const {
    CheckName(reportClass);
    return m_dir + reportClass + QStringLiteral(".rmf");
}

QList<ReportTemplateRow> ReportTemplates::List(const QString& reportClass) const {
    QList<ReportTemplateRow> rows;
    QSqlQuery q = m_conn.exec(QStringLiteral("select OrderId, ReportName, ReportClass, ReportCode "
                                             "from Reportbill where ReportClass = ? "
                                             "order by OrderId, ReportCode"),
                              {reportClass});
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString()});
    return rows;
}

ReportTemplateRow ReportTemplates::Add(const QString& reportClass, const QString& name) {
    CheckName(reportClass);
    db::Transaction tr(m_conn);
    ReportTemplateRow row;
    row.ReportClass = reportClass;
    row.ReportName = name;
    // The count is read inside the transaction, so with rows ordered 1..3 the new row gets 4.
    row.OrderId =
        m_conn
            .scalar(QStringLiteral("select count(*) from Reportbill where ReportClass = ?"),
                    {reportClass})
            .toInt() +
        1;
    // One more than the largest number the class's codes carry, skipping any code in use.
    int next = 0;
    QSqlQuery q = m_conn.exec(
        QStringLiteral("select ReportCode from Reportbill where ReportClass = ?"), {reportClass});
    while (q.next()) {
        const QString code = q.value(0).toString();
        // Codes are matched by prefix, ignoring case, and the rest must parse as an integer: for
        // class Sale, codes Sale2 and sale7 give 7 and SaleX is ignored, so the loop tries Sale8
        // first.
        if (code.startsWith(reportClass, Qt::CaseInsensitive)) {
            bool ok = false;
            const int n = code.mid(reportClass.size()).toInt(&ok);
            if (ok)
                next = std::max(next, n);
        }
    }
    // Each candidate is checked against codes and classes alike, since a class's starting file
    // follows the same name pattern; a match moves on to the next number.
    do {
        row.ReportCode = reportClass + QString::number(++next);
    } while (m_conn
                 .scalar(QStringLiteral("select count(*) from Reportbill "
                                        "where ReportCode = ? or ReportClass = ?"),
                         {row.ReportCode, row.ReportCode})
                 .toInt() > 0);
    m_conn.exec(QStringLiteral("insert into Reportbill (OrderId, ReportName, ReportClass, "
                               "ReportCode) values (?, ?, ?, ?)"),
                {row.OrderId, row.ReportName, row.ReportClass, row.ReportCode});
    tr.commit();
    return row;
}

void ReportTemplates::Rename(const QString& reportClass, const QString& reportCode,
                             const QString& name) {
    m_conn.exec(QStringLiteral("update Reportbill set ReportName = ? "
                               "where ReportClass = ? and ReportCode = ?"),
                {name, reportClass, reportCode});
}

int ReportTemplates::OrderOf(const QString& reportClass, const QString& reportCode) const {
    const QVariant v = m_conn.scalar(
        QStringLiteral("select OrderId from Reportbill where ReportClass = ? and ReportCode = ?"),
        {reportClass, reportCode});
    // An invalid result means no row matched and becomes -1, which lets Delete tell NotFound from
    // a real order.
    return v.isValid() ? v.toInt() : -1;
}

bool ReportTemplates::FileUsedElsewhere(const QString& reportCode) const {
    return m_conn
               .scalar(QStringLiteral("select count(*) from Reportbill "
                                      "where ReportCode = ? or ReportClass = ?"),
                       {reportCode, reportCode})
               .toInt() > 0;
}

ReportTemplates::DeleteResult ReportTemplates::Delete(const QString& reportClass,
                                                      const QString& reportCode) {
    const int order = OrderOf(reportClass, reportCode);
    if (order < 0)
        return DeleteResult::NotFound;
    // The first template is refused before anything changes.
    if (order == 1)
        return DeleteResult::FirstTemplate;
    {
        db::Transaction tr(m_conn);
        m_conn.exec(
            QStringLiteral("delete from Reportbill where ReportClass = ? and ReportCode = ?"),
            {reportClass, reportCode});
        // List returns the remaining rows by OrderId and then code, and renumbering closes the
        // gap: deleting order 2 of 1,2,3 leaves 1,2.
        const QList<ReportTemplateRow> rest = List(reportClass);
        for (int i = 0; i < rest.size(); ++i) {
            m_conn.exec(QStringLiteral("update Reportbill set OrderId = ? "
                                       "where ReportClass = ? and ReportCode = ?"),
                        {i + 1, reportClass, rest[i].ReportCode});
        }
        tr.commit();
    }
    // The row is gone; its file goes unless another template or a class still names it. A
    // code that is no plain name (stored by older data) never had a file of ours.
    if (IsPlainName(reportCode) && !FileUsedElsewhere(reportCode))
        QFile::remove(FileOf(reportCode));
    return DeleteResult::Deleted;
}

QString ReportTemplates::PrintFile(const ReportTemplateRow& row) const {
    const QString own = FileOf(row.ReportCode);
    // A template never designed has no own file yet and prints from the class file; FileOf and
    // ClassFile throw on a name that is not plain.
    return QFile::exists(own) ? own : ClassFile(row.ReportClass);
}

QString ReportTemplates::PrepareDesign(const ReportTemplateRow& row) const {
    const QString own = FileOf(row.ReportCode);
    const QString start = ClassFile(row.ReportClass);
    // This method copies only when the own file is missing, so it never overwrites a designed
    // template; with no class file either, the returned path does not exist yet.
    if (!QFile::exists(own) && QFile::exists(start)) {
        if (!QFile::copy(start, own))
            throw db::DbError(QStringLiteral("无法复制报表文件 ") + start);
        QFile(own).setPermissions(templatePermissions());
    }
    return own;
}

QString ReportTemplates::Damage(const QString& file) {
    QString error;
    print::ReportTemplate t;
    // A missing file counts as undamaged here. An empty load message is replaced by a generic one
    // naming the file.
    if (QFile::exists(file) && !t.load(file, &error))
        return error.isEmpty() ? QStringLiteral("报表文件格式错误: ") + file : error;
    return {};
}

QString ReportTemplates::ShippedFile(const QString& reportClass) {
    const QString shipped = QStringLiteral(":/report/") + reportClass + QStringLiteral(".rmf");
    // The class is checked before it forms a resource path; an unusable class gives an empty
    // string, as does a class with no shipped copy.
    return IsPlainName(reportClass) && QFile::exists(shipped) ? shipped : QString();
}

// <file>.<yyyyMMddHHmmss>[-n].bad beside the file: moved there, or copied when the file is
// written anew in its place.
QString ReportTemplates::KeepAside(const QString& file, bool copy) const {
    const QString stamp =
        file + u'.' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    // A second damage within the same second keeps the first file aside too.
    QString aside = stamp + QStringLiteral(".bad");
    // The first free name wins: <stamp>.bad, then <stamp>-2.bad, -3, and so on.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = stamp + u'-' + QString::number(n) + QStringLiteral(".bad");
    // Copying leaves the original in place for the rewrite that follows, while renaming moves it
    // out of the way; either failure throws with the native path.
    if (!(copy ? QFile::copy(file, aside) : QFile::rename(file, aside)))
        throw db::DbError(QStringLiteral("无法移走报表文件 ") + QDir::toNativeSeparators(file));
    return aside;
}

QStringList ReportTemplates::RestoreDefault(const ReportTemplateRow& row) const {
    const QString own = FileOf(row.ReportCode);
    const QString start = ClassFile(row.ReportClass);
    // When code and class share a name, the own file is the starting file itself, which is only
    // repaired, never moved away.
    const bool ownToGo = own != start && QFile::exists(own);
    const bool startBad = !QFile::exists(start) || !Damage(start).isEmpty();
    const QString shipped = ShippedFile(row.ReportClass);
    // Checked before anything moves: the template is either put right or left as it was.
    if (startBad && shipped.isEmpty())
        throw db::DbError(
            QStringLiteral("默认报表文件已损坏: %1\n程序中没有它的备份。请从安装程序的 "
                           "Report 文件夹中取回 %2, 复制到 %3 。")
                .arg(QDir::toNativeSeparators(start), QFileInfo(start).fileName(),
                     QDir::toNativeSeparators(m_dir)));
    // With no separate own file and a readable starting file there is nothing to do; the empty
    // list tells the caller no file was set aside.
    if (!ownToGo && !startBad)
        return {};
    QStringList aside;
    if (startBad) {
        if (QFile::exists(start))
            aside << KeepAside(start, true);
        QString error;
        // Damage is passed as the check the written copy must pass; a false return throws with
        // copyInPlace's error.
        if (!db::copyInPlace(
                shipped, start, [](const QString& copy) { return Damage(copy); }, {}, &error))
            throw db::DbError(QStringLiteral("无法恢复默认报表文件 ") +
                              QDir::toNativeSeparators(start) + u'\n' + error);
        // Written private like any copy put in place; a template is read by every user.
        QFile(start).setPermissions(templatePermissions());
    }
    // The own file is moved last, once the starting file is known to read, and it is listed first
    // among the kept files.
    if (ownToGo)
        aside.prepend(KeepAside(own, false));
    return aside;
}

QString ReportTemplates::RestoreQuestion(const QString& error) {
    return error + QStringLiteral("\n\n是否恢复默认报表？\n损坏的报表文件将改名保留,不会删除。");
}

QString ReportTemplates::RestoredText(const QStringList& keptAside) {
    QString text = QStringLiteral("已恢复默认报表。");
    if (!keptAside.isEmpty()) {
        text += QStringLiteral("\n损坏的报表文件保留为: ");
        for (const QString& f : keptAside)
            text += u'\n' + QDir::toNativeSeparators(f);
    }
    return text;
}
