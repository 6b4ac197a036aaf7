/*
 * Opens the client's SQLite file through a uniquely named Qt SQL connection, builds the schema
 * when the file did not exist, and checks that every table and column the client uses is there.
 * The constructor only registers the connection; open() does the opening, schema creation and
 * checks, then sets write-ahead logging. A failed creation removes the half-made file. Each
 * failure throws DatabaseError naming the file.
 */
#include "store/DatabaseConnection.h"

#include "store/DatabaseError.h"
#include "store/Statements.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace {

// Each connection gets a name of its own ("ADOConnection1-0", then "-1", and so on), so several
// connections can be registered at once.
QAtomicInt connectionCounter;

// The tables and columns the client reads and writes.
const std::pair<const char16_t *, QStringList> RequiredTables[] = {
    {u"ClientID",
     {QStringLiteral("ClientName"), QStringLiteral("ServerIP"), QStringLiteral("ServerPort")}},
    {u"Version", {QStringLiteral("version_num")}},
    {u"recipients", {QStringLiteral("SerialNum"), QStringLiteral("Recipient")}},
    {u"group_list", {QStringLiteral("SerialNum"), QStringLiteral("GroupName")}},
    {u"canned", {QStringLiteral("content")}},
    {u"report",
     {QStringLiteral("sender"), QStringLiteral("recipient"), QStringLiteral("sendtime"),
      QStringLiteral("status"), QStringLiteral("message")}},
};

} // namespace

DatabaseConnection::DatabaseConnection(const QString &filePath)
    : m_name(QStringLiteral("ADOConnection1-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , m_filePath(filePath)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(filePath);
    // The window thread waits this long at most for a file another program
    // holds locked; what could not be stored is tried again later.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
}

// The inner scope releases this handle before removeDatabase(), which Qt expects to find no copies
// of the connection still in use.
DatabaseConnection::~DatabaseConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void DatabaseConnection::open()
{
    const QFileInfo file(m_filePath);
    // SQLite's own answer for a directory names no reason the operator can use.
    if (file.exists() && !file.isFile())
        throw DatabaseError(
            QStringLiteral("The database file %1 cannot be opened: it is not a regular file.")
                .arg(m_filePath));
    // Whether the file exists is taken before db.open(), because opening creates it.
    const bool fresh = !file.exists();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.open())
        throw DatabaseError(QStringLiteral("The database file %1 cannot be opened: %2")
                                .arg(m_filePath, db.lastError().text()));
    // Only a new file gets the schema; an existing one is checked as it stands.
    if (fresh)
        createSchema();
    verifySchema();

    // Commits without a disk flush each: a report of thousands of parts
    // stays fast, and the write-ahead log keeps the file consistent.
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

void DatabaseConnection::createSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    const QStringList statements = Statements::schema();
    QSqlQuery query(db);
    // An empty schema leaves `ok` false without a transaction; the loop stops at the first
    // statement that fails.
    bool ok = !statements.isEmpty() && db.transaction();
    for (const QString &statement : statements) {
        if (!ok)
            break;
        ok = query.exec(statement);
    }
    if (ok && db.commit())
        return;
    // The error text comes from the connection, unless the schema is empty or a statement failed,
    // whose own error is more specific.
    QString problem = db.lastError().text();
    if (statements.isEmpty())
        problem = QStringLiteral("the client carries no schema");
    else if (query.lastError().isValid())
        problem = query.lastError().text();
    db.rollback();
    db.close();
    // Removing the half-made file means the next open() finds no file and tries to create the
    // schema again.
    QFile::remove(m_filePath);
    throw DatabaseError(
        QStringLiteral("The database file %1 cannot be created: %2").arg(m_filePath, problem));
}

void DatabaseConnection::verifySchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery probe(db);
    // This probe rejects a file that is not a database before any table is looked up; finish()
    // releases the statement afterwards.
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw DatabaseError(QStringLiteral("The file %1 is not a readable database: %2")
                                .arg(m_filePath, probe.lastError().text()));
    probe.finish();

    for (const auto &[table, columns] : RequiredTables) {
        const QString tableName = QString::fromUtf16(table);
        const QSqlRecord record = db.record(tableName);
        // db.record() gives an empty record for a table that does not exist.
        if (record.isEmpty())
            throw DatabaseError(
                QStringLiteral("The database file %1 has no table %2.").arg(m_filePath, tableName));
        for (const QString &column : columns) {
            bool found = false;
            // Names are compared case-insensitively, so a column stored as "Version_Num" satisfies
            // "version_num".
            for (int i = 0; i < record.count() && !found; ++i)
                found = record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0;
            if (!found)
                throw DatabaseError(QStringLiteral("The table %2 of the database file %1 has no "
                                                   "column %3.")
                                        .arg(m_filePath, tableName, column));
        }
    }
}
