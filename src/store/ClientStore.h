#pragma once

#include "store/ClientIdRow.h"
#include "store/DatabaseConnection.h"
#include "store/QueryObject.h"
#include "store/ReportRows.h"
#include "store/Transaction.h"
#include "wire/WireRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Client.mdb in the working directory, its four query objects and every
// operation the client performs on it. Every failure throws DatabaseError.
class ClientStore final {
public:
    static inline const QString FileName = QStringLiteral("Client.mdb");

    explicit ClientStore(const QString &workingDirectory);
    ~ClientStore();
    Q_DISABLE_COPY_MOVE(ClientStore)

    // Opens (or creates) the file; throws DatabaseError naming the file and the problem.
    void open();
    const QString &filePath() const { return m_connection.filePath(); }
    // The Qt SQL connection, for tools and tests that run their own statements.
    QString connectionName() const { return m_connection.name(); }

    QueryObject &ADOQuery2() { return m_query2; }
    QueryObject &ADOQuery3() { return m_query3; }
    QueryObject &adoQClientID() { return m_queryClientId; }
    ReportRows &adoQReport() { return m_queryReport; }

    // Registration: read when the main window and the settings window are
    // shown, replaced whole when the server accepts a registration.
    std::optional<ClientIdRow> readRegistration();
    std::optional<ClientIdRow> readRegistrationForSettings();
    void replaceRegistration(const ClientIdRow &registration);

    // List version: the first three characters of version_num, read afresh
    // each time; empty when the table has no row. Setting it gives the table
    // its one row, whatever it held.
    QString listVersion();
    std::optional<QString> listVersionForSettings();
    void setListVersion(const QString &version);

    // Whole-table replacements, each in one transaction.
    void replaceRecipients(const QList<ListRecord> &records);
    void replaceGroups(const QList<ListRecord> &records);
    void replaceCanned(const QStringList &texts);
    // The recipients and groups of one answer together: a failure or a kill
    // in between leaves both old. Groups only when given. The version stays.
    void replaceLists(const QList<ListRecord> &recipients,
                      const std::optional<QList<ListRecord>> &groups);
    // The canned texts that end an exchange and, last, the version its lists
    // brought, in one transaction: a stored version means its whole set is
    // there. Until then the old version stays, so the next sign-on asks again.
    void completeListSet(const QStringList &canned, const QString &version);

    // The pick lists of the send panel.
    QStringList recipientNames();
    QStringList groupNames();
    QStringList cannedTexts();

    // Serial number of the first row of that name, or nothing.
    std::optional<QString> recipientSerial(const QString &name);
    std::optional<QString> groupSerial(const QString &name);

    // The delivery report, which adoQReport keeps open for the grid. The parts
    // of one answer replace the stored report in one transaction, kept by
    // finishReport() (after the last part, or when the answer is cut off). A
    // failure undoes the whole answer and shows the report as it was.
    void startReport(const QList<ReportRecord> &firstRecords);
    void appendReport(const QList<ReportRecord> &records);
    // The same for rows as they lie in the frames (the path answers take).
    void startWireReport(const QList<ReportFields> &firstRows);
    void appendWireReport(const QList<ReportFields> &rows);
    void finishReport();
    void clearReport();
    void reopenReportOrderedBy(const QString &column, bool ascending);
    void markOfflineReportRows(const QDateTime &now);

    // Send times are stored as "yyyy-MM-dd HH:mm:ss" so that they order
    // chronologically; a text that is no date is kept as it came (SendTime).
    static QString storedDateTime(const QDateTime &dateTime);

private:
    // Deletes every row, then appends `rows` (values in `columns` order), all
    // in one transaction.
    void replaceTable(const QString &deleteStatement, const QString &selectStatement,
                      const QStringList &columns, const QList<QVariantList> &rows);
    void replaceList(const QString &deleteStatement, const QString &selectStatement,
                     const QString &nameColumn, const QList<ListRecord> &records);
    QStringList columnValues(const QString &statement, const QString &column);
    std::optional<QString> firstSerial(const QString &statement, const QString &name);
    std::optional<ClientIdRow> registrationFrom(QueryObject &query, const QString &statement);
    template <typename Operation> void inReportTransaction(Operation operation);

    DatabaseConnection m_connection;
    QueryObject m_query2;
    QueryObject m_query3;
    QueryObject m_queryClientId;
    ReportRows m_queryReport;
    std::unique_ptr<Transaction> m_reportTransaction;
};
