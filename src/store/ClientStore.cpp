/*
 * Keeps the client's SQLite store behind one connection and four named query objects, and turns
 * each client operation into statements run on them. Most reads and all whole-table writes share
 * m_query3, so each call's result set replaces the previous one; the main window's registration
 * read has its own query, and the delivery report lives in adoQReport. Whole-table writes delete,
 * then append, inside a Transaction. A report answer keeps one Transaction open across its parts
 * until finishReport() commits it.
 */
#include "store/ClientStore.h"

#include "store/DatabaseError.h"
#include "store/SendTime.h"
#include "store/Statements.h"
#include "store/Transaction.h"

#include <QDir>
#include <optional>

// The query objects are bound to the connection by its name, which works only because m_connection
// is declared, and so built, before them.
ClientStore::ClientStore(const QString &workingDirectory)
    : m_connection(QDir(workingDirectory).filePath(FileName))
    , m_query2(QStringLiteral("ADOQuery2"), m_connection.name())
    , m_query3(QStringLiteral("ADOQuery3"), m_connection.name())
    , m_queryClientId(QStringLiteral("adoQClientID"), m_connection.name())
    , m_queryReport(QStringLiteral("adoQReport"), m_connection.name())
{
}

// A destructor must not throw, so a failed commit of a report still being received is swallowed
// here.
ClientStore::~ClientStore()
{
    try {
        finishReport();
    } catch (const DatabaseError &) {
        // The rows of an unfinished answer are lost with the failed connection.
    }
}

void ClientStore::open()
{
    m_connection.open();
}

// Only the first row is read; an empty ClientID table gives no registration rather than an error.
std::optional<ClientIdRow> ClientStore::registrationFrom(QueryObject &query,
                                                         const QString &statement)
{
    RunSql(query, statement);
    if (query.recordCount() == 0)
        return std::nullopt;
    query.first();
    return ClientIdRow{query.fieldText(QStringLiteral("ClientName")),
                       query.fieldText(QStringLiteral("ServerIP")),
                       query.fieldInt(QStringLiteral("ServerPort"))};
}

// The two reads differ only in query object and statement: the main window's uses adoQClientID,
// the settings window's m_query3.
std::optional<ClientIdRow> ClientStore::readRegistration()
{
    return registrationFrom(m_queryClientId, Statements::SelectClientIdOnShow);
}

std::optional<ClientIdRow> ClientStore::readRegistrationForSettings()
{
    return registrationFrom(m_query3, Statements::SelectClientIdOnSettings);
}

// The whole table becomes this single row, so at most one registration is ever written here.
void ClientStore::replaceRegistration(const ClientIdRow &registration)
{
    replaceTable(
        Statements::DeleteClientId, Statements::SelectAllClientId,
        {QStringLiteral("ClientName"), QStringLiteral("ServerIP"), QStringLiteral("ServerPort")},
        {{registration.clientName, registration.serverIp, registration.serverPort}});
}

QString ClientStore::listVersion()
{
    RunSql(m_query3, Statements::SelectVersion);
    m_query3.first();
    // first() on an empty result leaves eof() true, giving the empty string; otherwise a stored
    // "12345" yields "123".
    return m_query3.eof() ? QString() : m_query3.fieldText(QStringLiteral("version_num")).left(3);
}

// Unlike listVersion(), the full stored text is returned, and an empty table gives nothing instead
// of an empty string.
std::optional<QString> ClientStore::listVersionForSettings()
{
    RunSql(m_query3, Statements::SelectVersionOnSettings);
    if (m_query3.recordCount() == 0)
        return std::nullopt;
    m_query3.first();
    return m_query3.fieldText(QStringLiteral("Version_Num"));
}

void ClientStore::setListVersion(const QString &version)
{
    // An update alone would store nothing in a table without its row.
    Transaction transaction(m_connection.name());
    RunSql(m_query3, Statements::DeleteVersion);
    RunSql(m_query3, Statements::InsertVersion, {version});
    transaction.commit();
}

// The delete runs before the select, so the select opens m_query3 on the emptied table before the
// rows are appended. A DatabaseError from any step skips commit() and leaves the open transaction
// to its destructor; m_query3 is closed only after a successful commit.
void ClientStore::replaceTable(const QString &deleteStatement, const QString &selectStatement,
                               const QStringList &columns, const QList<QVariantList> &rows)
{
    Transaction transaction(m_connection.name());
    RunSql(m_query3, deleteStatement);
    RunSql(m_query3, selectStatement);
    m_query3.appendRows(columns, rows);
    transaction.commit();
    m_query3.close();
}

// Each record becomes a row of serial then name, matching the column list {SerialNum, nameColumn}.
void ClientStore::replaceList(const QString &deleteStatement, const QString &selectStatement,
                              const QString &nameColumn, const QList<ListRecord> &records)
{
    QList<QVariantList> rows;
    rows.reserve(records.size());
    for (const ListRecord &record : records)
        rows.append({record.serial, record.name});
    replaceTable(deleteStatement, selectStatement, {QStringLiteral("SerialNum"), nameColumn}, rows);
}

void ClientStore::replaceRecipients(const QList<ListRecord> &records)
{
    replaceList(Statements::DeleteRecipients, Statements::SelectAllRecipients,
                QStringLiteral("Recipient"), records);
}

void ClientStore::replaceGroups(const QList<ListRecord> &records)
{
    replaceList(Statements::DeleteGroups, Statements::SelectAllGroups, QStringLiteral("GroupName"),
                records);
}

void ClientStore::replaceLists(const QList<ListRecord> &recipients,
                               const std::optional<QList<ListRecord>> &groups)
{
    // The outer transaction spans both replacements, each of which opens its own inside it.
    Transaction transaction(m_connection.name());
    replaceRecipients(recipients);
    if (groups)
        replaceGroups(*groups);
    transaction.commit();
}

// The canned texts are replaced before the version is set, so the version is the last write of the
// set.
void ClientStore::completeListSet(const QStringList &canned, const QString &version)
{
    Transaction transaction(m_connection.name());
    replaceCanned(canned);
    setListVersion(version);
    transaction.commit();
}

void ClientStore::replaceCanned(const QStringList &texts)
{
    QList<QVariantList> rows;
    rows.reserve(texts.size());
    for (const QString &text : texts)
        rows.append({text});
    replaceTable(Statements::DeleteCanned, Statements::SelectAllCanned, {QStringLiteral("content")},
                 rows);
}

// Rows are read from first() until eof(), so an empty result gives an empty list.
QStringList ClientStore::columnValues(const QString &statement, const QString &column)
{
    RunSql(m_query3, statement);
    QStringList values;
    values.reserve(m_query3.recordCount());
    for (m_query3.first(); !m_query3.eof(); m_query3.next())
        values.append(m_query3.fieldText(column));
    return values;
}

QStringList ClientStore::recipientNames()
{
    return columnValues(Statements::SelectRecipientsByName, QStringLiteral("Recipient"));
}

QStringList ClientStore::groupNames()
{
    return columnValues(Statements::SelectGroups, QStringLiteral("GroupName"));
}

QStringList ClientStore::cannedTexts()
{
    return columnValues(Statements::SelectCanned, QStringLiteral("content"));
}

// The name is passed as a bound value, not spliced into the statement; when several rows share the
// name, only the first row's serial is returned.
std::optional<QString> ClientStore::firstSerial(const QString &statement, const QString &name)
{
    RunSql(m_query3, statement, {name});
    if (m_query3.recordCount() == 0)
        return std::nullopt;
    m_query3.first();
    return m_query3.fieldText(QStringLiteral("SerialNum"));
}

std::optional<QString> ClientStore::recipientSerial(const QString &name)
{
    return firstSerial(Statements::SelectRecipientNamed, name);
}

std::optional<QString> ClientStore::groupSerial(const QString &name)
{
    return firstSerial(Statements::SelectGroupNamed, name);
}

namespace {

// Records made in the program (tools, tests) as the single-byte text an
// answer carries, so that they are stored the one way answers are.
class WireRows {
public:
    // QString::toLatin1() turns characters outside Latin-1 into '?', so such records are stored as
    // answers with those bytes would be. The object is a temporary in startReport() and
    // appendReport() and lives until the wire call returns.
    explicit WireRows(const QList<ReportRecord> &records)
    {
        m_bytes.reserve(records.size());
        for (const ReportRecord &record : records)
            m_bytes.append({record.sender.toLatin1(), record.recipient.toLatin1(),
                            record.sendTime.toLatin1(), record.status.toLatin1(),
                            record.message.toLatin1()});
        m_fields.reserve(m_bytes.size());
        for (const std::array<QByteArray, 5> &bytes : std::as_const(m_bytes))
            m_fields.append({bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]});
    }
    const QList<ReportFields> &fields() const { return m_fields; }

private:
    QList<std::array<QByteArray, 5>> m_bytes;
    QList<ReportFields> m_fields;
};

} // namespace

// The first part of an answer opens the report transaction; later parts reuse it. On a
// DatabaseError the transaction is dropped, undoing every part so far, adoQReport is reopened on
// the stored rows, and the error is rethrown.
template <typename Operation> void ClientStore::inReportTransaction(Operation operation)
{
    try {
        if (!m_reportTransaction)
            m_reportTransaction = std::make_unique<Transaction>(m_connection.name());
        operation();
    } catch (const DatabaseError &) {
        m_reportTransaction.reset();
        m_queryReport.openAll();
        throw;
    }
}

void ClientStore::startReport(const QList<ReportRecord> &firstRecords)
{
    startWireReport(WireRows(firstRecords).fields());
}

// finishReport() first commits any earlier answer still open, so the new answer gets a transaction
// of its own before its delete and first rows.
void ClientStore::startWireReport(const QList<ReportFields> &firstRows)
{
    finishReport();
    inReportTransaction([&] {
        m_queryReport.execute(Statements::DeleteReport);
        m_queryReport.openAll();
        m_queryReport.appendWireRows(firstRows);
    });
}

void ClientStore::appendWireReport(const QList<ReportFields> &rows)
{
    inReportTransaction([&] {
        // A further part without a first one in this run adds to the stored rows.
        if (!m_queryReport.isOpen())
            m_queryReport.openAll();
        m_queryReport.appendWireRows(rows);
    });
}

void ClientStore::appendReport(const QList<ReportRecord> &records)
{
    appendWireReport(WireRows(records).fields());
}

// The pointer is moved out before commit(), so m_reportTransaction is empty afterwards even when
// commit() throws; the moved transaction is destroyed on leaving.
void ClientStore::finishReport()
{
    if (!m_reportTransaction)
        return;
    const std::unique_ptr<Transaction> transaction = std::move(m_reportTransaction);
    transaction->commit();
}

// A pending answer is committed first, so the delete runs outside the report transaction.
void ClientStore::clearReport()
{
    finishReport();
    m_queryReport.execute(Statements::DeleteReport);
}

// An unknown column name throws instead of being cast; a found index is used as the
// ReportRows::Column to order by.
void ClientStore::reopenReportOrderedBy(const QString &column, bool ascending)
{
    const int known = m_queryReport.columnIndex(column);
    if (known < 0)
        throw DatabaseError(QStringLiteral("The report has no column '%1'.").arg(column));
    m_queryReport.openOrderedBy(static_cast<ReportRows::Column>(known), ascending);
}

// An open report answer is committed first, so this update is not part of it; `now` is stored in
// the same text form as send times.
void ClientStore::markOfflineReportRows(const QDateTime &now)
{
    finishReport();
    RunSql(m_query2, Statements::MarkOfflineReportRows, {storedDateTime(now)});
}

QString ClientStore::storedDateTime(const QDateTime &dateTime)
{
    return SendTime::stored(dateTime);
}
