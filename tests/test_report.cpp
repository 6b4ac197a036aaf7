// The delivery report without windows: the date range a query may ask for
// and its frame H, send times as they are stored and shown, the report's
// rows read from the store as they are asked for, its sorting, and what the
// grid's cells show.
#include "GoldenFrames.h"
#include "WorkingDirectory.h"
#include "report/ReportBrowser.h"
#include "report/ReportQuery.h"
#include "report/ReportTableModel.h"
#include "store/ClientStore.h"
#include "store/SendTime.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Seconds are always 7, so the rangeChecks rows differ only in date, hour and minute.
QDateTime at(int year, int month, int day, int hour = 9, int minute = 5)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 7));
}

// The recipient is always Ann. Callers vary the sender, send time, status and message.
ReportRecord row(const QString &sender, const QString &sendTime, const QString &status,
                 const QString &message)
{
    return {sender, u"Ann"_s, sendTime, status, message};
}

// Senders DESK0, DESK1 and on, with messages "message 0", "message 1" and on, in index order.
// Every row has the same send time, so rows are told apart by index alone.
QList<ReportRecord> numbered(int count)
{
    QList<ReportRecord> records;
    for (int i = 0; i < count; ++i)
        records.append(
            row(u"DESK%1"_s.arg(i), u"2014-01-21 09:05:07"_s, u"OK"_s, u"message %1"_s.arg(i)));
    return records;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private:
    // Made by openStore for each test. cleanup resets the store before the directory, so the store
    // is gone before its directory is removed.
    std::unique_ptr<WorkingDirectory> m_dir;
    std::unique_ptr<ClientStore> m_store;

    // Replaces any earlier directory and store with new ones, then opens the store in the new
    // directory.
    ClientStore &openStore()
    {
        m_dir = std::make_unique<WorkingDirectory>();
        m_store = std::make_unique<ClientStore>(m_dir->path());
        m_store->open();
        return *m_store;
    }
    // The senders of the open result, in its order.
    QStringList senders() const
    {
        QStringList result;
        ReportRows &rows = m_store->adoQReport();
        for (int i = 0; i < rows.recordCount(); ++i)
            result.append(rows.value(i, ReportRows::Sender).toString());
        return result;
    }

private Q_SLOTS:
    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
    }

    // Every start is 9:05:07. The same moment is allowed, but one minute back is refused. From
    // January 1, May 2 is 31+28+31+30+1 = 121 days and is allowed, while May 3 at the same hour is
    // refused. The limit lies between 121 days 17 hours (May 3, 2:05) and 121 days 18 hours (May
    // 3, 3:05).
    void rangeChecks_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("message"); // empty: the query may go
        const QString endFirst = u"Ending date must be later than starting date."_s;
        const QString tooLong = u"Data latest three months is traceable."_s;
        // clang-format off
        QTest::newRow("same day")               << at(2014, 1, 21) << at(2014, 1, 21)         << QString();
        QTest::newRow("one day back")           << at(2014, 1, 21) << at(2014, 1, 20)         << endFirst;
        QTest::newRow("a minute back")          << at(2014, 1, 21) << at(2014, 1, 21, 9, 4)   << endFirst;
        QTest::newRow("121 days")               << at(2014, 1, 1)  << at(2014, 5, 2)          << QString();
        QTest::newRow("122 days")               << at(2014, 1, 1)  << at(2014, 5, 3)          << tooLong;
        QTest::newRow("121 days 17 hours")      << at(2014, 1, 1)  << at(2014, 5, 3, 2, 5)    << QString();
        QTest::newRow("121 days 18 hours")      << at(2014, 1, 1)  << at(2014, 5, 3, 3, 5)    << tooLong;
        // clang-format on
    }
    // An empty message means rangeProblem returned no value. Otherwise the problem's default
    // string is compared.
    void rangeChecks()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, message);
        const std::optional<Message> problem = ReportQuery::rangeProblem(start, end);
        QCOMPARE(problem ? problem->defaultString() : QString(), message);
    }

    // The buffer is first filled with x, so the zero checks show that buildReportQuery clears what
    // lies past FrameSize. The frame itself must match the golden frame H byte for byte.
    void queryFrameIsFortySevenBytes()
    {
        FrameBuffer buffer;
        buffer.SendBuffer.fill('x');
        // Aggregate initialisation gives DESK01 followed by six zero bytes.
        std::array<char, 12> clientId{'D', 'E', 'S', 'K', '0', '1'};
        ReportQuery::buildReportQuery(buffer, clientId, QDate(2014, 1, 1), QDate(2014, 3, 31));
        QCOMPARE(buffer.SendLength, ReportQuery::FrameSize);
        QCOMPARE(QByteArray(buffer.SendBuffer.data(), buffer.SendLength), GoldenFrames::H);
        // The rest of the buffer is cleared, not left from an earlier frame.
        QCOMPARE(buffer.SendBuffer.at(ReportQuery::FrameSize), '\0');
        QCOMPARE(buffer.SendBuffer.back(), '\0');
    }

    // The locale alone decides the day order: under en_US, 01/05/2014 becomes 2014-01-05, and
    // under it_IT it becomes 2014-05-01. A missing time becomes 00:00:00, a missing second becomes
    // 00, and a fraction of a second is dropped. Day-first text under en_US and month-first text
    // under de_DE stay as they came.
    void sendTimesAreStoredInOneForm_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("stored");
        // clang-format off
        // The locale's own forms, day and month where the locale puts them.
        QTest::newRow("us, 24 hours")           << u"en_US"_s << u"01/05/2014 08:00:00"_s      << u"2014-01-05 08:00:00"_s;
        QTest::newRow("us, 12 hours")           << u"en_US"_s << u"1/6/2014 8:00:00 PM"_s      << u"2014-01-06 20:00:00"_s;
        QTest::newRow("us, short form")         << u"en_US"_s << u"1/6/14 8:00 PM"_s           << u"2014-01-06 20:00:00"_s;
        QTest::newRow("us, date only")          << u"en_US"_s << u"1/6/2014"_s                 << u"2014-01-06 00:00:00"_s;
        QTest::newRow("us, long form")          << u"en_US"_s << u"Monday, January 6, 2014 8:00:00 AM"_s << u"2014-01-06 08:00:00"_s;
        QTest::newRow("us, day first")          << u"en_US"_s << u"21/01/2014 09:05:07"_s      << u"21/01/2014 09:05:07"_s;
        QTest::newRow("de, short form")         << u"de_DE"_s << u"06.01.14 20:00"_s           << u"2014-01-06 20:00:00"_s;
        QTest::newRow("de, seconds, no zeros")  << u"de_DE"_s << u"6.1.2014 8:00:00"_s         << u"2014-01-06 08:00:00"_s;
        QTest::newRow("de, month first")        << u"de_DE"_s << u"1/6/2014 8:00:00 PM"_s      << u"1/6/2014 8:00:00 PM"_s;
        QTest::newRow("nl, dashes")             << u"nl_NL"_s << u"06-01-2014 09:30:00"_s      << u"2014-01-06 09:30:00"_s;
        QTest::newRow("nl, 12 hours")           << u"nl_NL"_s << u"6-1-2014 8:00 p.m."_s       << u"2014-01-06 20:00:00"_s;
        QTest::newRow("it, slashes")            << u"it_IT"_s << u"01/05/2014 08:00:00"_s      << u"2014-05-01 08:00:00"_s;
        QTest::newRow("it, date only")          << u"it_IT"_s << u"21/01/14"_s                 << u"2014-01-21 00:00:00"_s;
        // Year first reads the same everywhere.
        QTest::newRow("stored form")            << u"en_US"_s << u"2014-01-21 09:05:07"_s     << u"2014-01-21 09:05:07"_s;
        QTest::newRow("year first, slashes")    << u"en_US"_s << u"2014/01/06 09:30:00"_s     << u"2014-01-06 09:30:00"_s;
        QTest::newRow("ISO with T")             << u"de_DE"_s << u"2014-01-06T09:30:00"_s     << u"2014-01-06 09:30:00"_s;
        QTest::newRow("short parts, points")    << u"it_IT"_s << u"2014.1.21 9:05"_s          << u"2014-01-21 09:05:00"_s;
        QTest::newRow("fraction of a second")   << u"nl_NL"_s << u"2014-01-21 09:05:07.250"_s << u"2014-01-21 09:05:07"_s;
        QTest::newRow("blanks around")          << u"en_US"_s << u" 2014-01-21 09:05:07 "_s   << u"2014-01-21 09:05:07"_s;
        // What no form reads stays as it came.
        QTest::newRow("no such month")          << u"en_US"_s << u"2014/13/01 10:00"_s        << u"2014/13/01 10:00"_s;
        QTest::newRow("no such day")            << u"de_DE"_s << u"31.02.2014"_s              << u"31.02.2014"_s;
        QTest::newRow("hour 24")                << u"en_US"_s << u"2014-01-21 24:00"_s        << u"2014-01-21 24:00"_s;
        QTest::newRow("mixed separators")       << u"en_US"_s << u"2014-01/21"_s              << u"2014-01/21"_s;
        QTest::newRow("no date")                << u"it_IT"_s << u"not a time"_s              << u"not a time"_s;
        QTest::newRow("empty")                  << u"en_US"_s << u""_s                        << u""_s;
        // clang-format on
    }
    // The locale is passed in, so the result does not depend on the machine's locale.
    void sendTimesAreStoredInOneForm()
    {
        QFETCH(QString, locale);
        QFETCH(QString, wire);
        QFETCH(QString, stored);
        QCOMPARE(SendTime::fromWire(wire, QLocale(locale)), stored);
    }

    void sendTimesAreShownInTheLocalesShortForm_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en_US") << u"en_US"_s << u"1/6/14 8:05 PM"_s;
        QTest::newRow("de_DE") << u"de_DE"_s << u"06.01.14 20:05"_s;
        QTest::newRow("nl_NL") << u"nl_NL"_s << u"06-01-2014 20:05"_s;
        QTest::newRow("it_IT") << u"it_IT"_s << u"06/01/14 20:05"_s;
    }
    // The stored time 2014-01-06 20:05:07 shows without seconds in each locale's short form. en_US
    // gives 1/6/14 8:05 PM, while nl_NL keeps the four-digit year.
    void sendTimesAreShownInTheLocalesShortForm()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QCOMPARE(SendTime::shown(u"2014-01-06 20:05:07"_s, QLocale(locale)), shown);
        // A text that is no date is shown as stored.
        QCOMPARE(SendTime::shown(u"not a time"_s, QLocale(locale)), u"not a time"_s);
    }

    // Rows 0, 63, 64 and 129 are read: the first and last rows and a neighbouring pair between
    // them. Row 130 and the column ColumnCount lie outside the result and give an invalid
    // QVariant.
    void rowsAreReadAsAsked()
    {
        ClientStore &store = openStore();
        store.startReport(numbered(130));
        ReportRows &rows = store.adoQReport();
        QCOMPARE(rows.recordCount(), 130);
        for (const int i : {0, 63, 64, 129})
            QCOMPARE(rows.value(i, ReportRows::Message).toString(), u"message %1"_s.arg(i));
        QVERIFY(!rows.value(130, 0).isValid());
        QVERIFY(!rows.value(0, ReportRows::ColumnCount).isValid());

        // A row appended after its block was read is there too.
        store.appendReport({row(u"LAST"_s, u"2014-01-22 10:00:00"_s, u"OK"_s, u"m"_s)});
        QCOMPARE(rows.value(130, ReportRows::Sender).toString(), u"LAST"_s);
        QCOMPARE(rows.value(129, ReportRows::Sender).toString(), u"DESK129"_s);
        store.finishReport();

        // clearReport closes the rows and leaves a count of 0.
        store.clearReport();
        QVERIFY(!rows.isOpen());
        QCOMPARE(rows.recordCount(), 0);
    }

    // By send time ascending, B (Jan 20, 23:59:59) comes before D (Jan 21, 9:05:07) and a (Jan 21,
    // 10:00). The texts that are no date, e and c, come last in both directions, and their order
    // flips. Within equal statuses, rows keep their input order both ways: a before d, b before e.
    // The empty status of c sorts first when ascending.
    void sortOrders_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("order");
        // clang-format off
        QTest::newRow("send time ascending")  << int(ReportRows::SendTime) << true  << QStringList{u"b"_s, u"d"_s, u"a"_s, u"e"_s, u"c"_s};
        QTest::newRow("send time descending") << int(ReportRows::SendTime) << false << QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s, u"e"_s};
        QTest::newRow("status ascending")     << int(ReportRows::Status)   << true  << QStringList{u"c"_s, u"b"_s, u"e"_s, u"a"_s, u"d"_s};
        QTest::newRow("status descending")    << int(ReportRows::Status)   << false << QStringList{u"a"_s, u"d"_s, u"b"_s, u"e"_s, u"c"_s};
        QTest::newRow("sender, any case")     << int(ReportRows::Sender)   << true  << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
        // clang-format on
    }
    void sortOrders()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QStringList, order);
        ClientStore &store = openStore();
        // Send times in three forms (one the system locale's), and two that are no date (one of
        // them a number to the database); one row with an empty status.
        store.startReport({row(u"a"_s, u"21 Jan 2014 10:00"_s, u"OK"_s, u"m1"_s),
                           row(u"B"_s, u"2014/01/20 23:59:59"_s, u"Failed"_s, u"m2"_s),
                           row(u"c"_s, u"unknown"_s, QString(), u"m3"_s),
                           row(u"D"_s, u"2014-01-21 09:05:07"_s, u"OK"_s, u"m4"_s),
                           row(u"e"_s, u"0815"_s, u"Failed"_s, u"m5"_s)});
        store.finishReport();
        // Sorted after finishReport, once every row is in.
        store.adoQReport().sort(ReportRows::Column(column), ascending);
        // Lowered before comparing, since B and D are stored in upper case.
        QCOMPARE(senders().join(u',').toLower(), order.join(u','));
    }

    // startReport emits one reset and one rowsInserted. Appending 5 rows to 40 inserts rows 40 to
    // 44, passed as the signal's second and third arguments. Row 44 comes from the second batch,
    // so its message is "message 4". The send time cell shows the system locale's short form,
    // without seconds. clearReport brings a second reset.
    void modelFollowsTheStoredRows()
    {
        ClientStore &store = openStore();
        ReportTableModel model(store.adoQReport());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 5);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        store.startReport(numbered(40));
        QCOMPARE(model.rowCount(), 40);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(inserted.size(), 1);
        store.appendReport(numbered(5));
        QCOMPARE(model.rowCount(), 45);
        QCOMPARE(inserted.last().at(1).toInt(), 40);
        QCOMPARE(inserted.last().at(2).toInt(), 44);
        QCOMPARE(model.index(44, ReportRows::SendTime).data().toString(),
                 QLocale::system().toString(at(2014, 1, 21), QLocale::ShortFormat));
        QCOMPARE(model.message(44), u"message 4"_s);
        store.finishReport();

        store.clearReport();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.size(), 2);
    }

    // Only Message cells are cut: more than 20 characters are shown as the first 20 plus "...", so
    // 21 characters are cut while exactly 20 stay whole. A CR LF pair shows as two blanks.
    void cellTexts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("25 characters")    << int(ReportRows::Message) << u"ABCDEFGHIJKLMNOPQRSTUVWXY"_s << u"ABCDEFGHIJKLMNOPQRST..."_s;
        QTest::newRow("20 characters")    << int(ReportRows::Message) << u"ABCDEFGHIJKLMNOPQRST"_s      << u"ABCDEFGHIJKLMNOPQRST"_s;
        QTest::newRow("21 characters")    << int(ReportRows::Message) << u"ABCDEFGHIJKLMNOPQRSTU"_s     << u"ABCDEFGHIJKLMNOPQRST..."_s;
        QTest::newRow("sender line")      << int(ReportRows::Message) << u"From Ann:\r\nHi"_s           << u"From Ann:  Hi"_s;
        QTest::newRow("long other column") << int(ReportRows::Recipient) << u"ABCDEFGHIJKLMNOPQRSTUVWXY"_s << u"ABCDEFGHIJKLMNOPQRSTUVWXY"_s;
        // clang-format on
    }
    void cellTexts()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ReportTitles::cellText(column, text), shown);
    }

    // The up and down triangles mark the sort direction in a column title. withoutMarker drops the
    // marker and trims blanks, so a title made only of the marker becomes empty.
    void titleMarkers_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("plain");
        // clang-format off
        QTest::newRow("ascending")      << u"Send Time \u25B2"_s << u"Send Time"_s;
        QTest::newRow("descending")     << u"Status \u25BC "_s   << u"Status"_s;
        QTest::newRow("no marker")      << u" Sender "_s         << u"Sender"_s;
        QTest::newRow("marker alone")   << u"\u25B2"_s           << QString();
        // clang-format on
    }
    void titleMarkers()
    {
        QFETCH(QString, title);
        QFETCH(QString, plain);
        QCOMPARE(ReportTitles::withoutMarker(title), plain);
    }
};

// QTEST_GUILESS_MAIN builds only a QCoreApplication, since these tests show no windows.
QTEST_GUILESS_MAIN(TestReport)
#include "test_report.moc"
