// The report leaves the client: the CSV writer's bytes (RFC 4180, UTF-8,
// the header, ISO send times), and Export… on the report panel, which
// writes the rows as sorted through the file dialog, in slices, and leaves
// no file behind when it fails.
#include "ScriptedFileChooser.h"
#include "WindowsFixture.h"
#include "report/ReportCsvWriter.h"
#include "store/ReportRows.h"
#include "ui/DataGrid.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Checks the CSV export from two sides. ReportCsvWriter::field quotes single values, and writeAll
// renders a store's report model into a buffer. The panel's Export button drives the same writing
// through a scripted file chooser. Client builds the windows over a finished report and runs
// Query1Click, so the grid holds rows before any export. Odd mixes an ISO time, a slashed short
// time and an unparsable one, an empty status, and messages with CR LF, quotes and a comma, so one
// small report meets each quoting rule and the time conversion.
const QList<ReportRecord> Odd = {
    {u"DESK01"_s, u"Ann Baker"_s, u"2014-01-21 09:05:07"_s, u"OK"_s, u"From DESK01:\r\nplain"_s},
    {u"DESK01"_s, u"Müller, Jörg"_s, u"2014/1/2 8:00"_s, QString(), u"Say \"hi\""_s},
    {u"DESK01"_s, u"Zoe"_s, u"--"_s, u"Failed"_s, u"a,b"_s},
};

// A file that cannot be opened, such as one never written, reads as an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The constructor's order matters: the windows exist before the store is filled, the scripted
// chooser is installed before any button is clicked, and Query1Click runs last so the panel shows
// the stored rows.
struct Client : WindowsFixture {
    // The report as a query's answer leaves it.
    explicit Client(const QList<ReportRecord> &report)
    {
        createWindows();
        store().startReport(report);
        store().finishReport();
        form().setFileChooser(files);
        form().Query1Click();
    }
    QPushButton *exportButton() { return widget<QPushButton>(u"btnExport"_s); }
    // Answers the Export dialog: answer is the path handed back, with empty meaning cancelled, and
    // requests records each dialog's filter, default suffix and directory.
    ScriptedFileChooser files;
};

} // namespace

class TestReportExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a value with its expected bytes. Only a comma, a double quote, CR or LF
    // forces quoting, and quotes inside are doubled. Surrounding spaces stay unquoted, and
    // non-ASCII text comes out as UTF-8.
    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");
        // clang-format off
        QTest::newRow("plain")      << u"Ann Baker"_s << QByteArray("Ann Baker");
        // A null string gives an empty field, not a pair of quotes.
        QTest::newRow("empty")      << QString() << QByteArray();
        QTest::newRow("comma")      << u"a,b"_s << QByteArray("\"a,b\"");
        QTest::newRow("quote")      << u"say \"hi\""_s << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("line break") << u"a\r\nb"_s << QByteArray("\"a\r\nb\"");
        // A lone LF forces quoting on its own, not only a full CR LF.
        QTest::newRow("lone LF")    << u"a\nb"_s << QByteArray("\"a\nb\"");
        QTest::newRow("UTF-8")      << u"Jörg €"_s << QByteArray("J\xc3\xb6rg \xe2\x82\xac");
        QTest::newRow("spaces")     << u"  x  "_s << QByteArray("  x  ");
        // clang-format on
    }
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        QCOMPARE(ReportCsvWriter::field(text), field);
    }

    // Writes straight from the store's adoQReport model, with no window, to pin the exact bytes:
    // the header, CR LF row ends, and send times rewritten to ISO form where they parse.
    void writesTheRowsInTheResultsOrder()
    {
        WorkingDirectory directory;
        ClientStore store(directory.path());
        store.open();
        store.startReport(Odd);
        store.finishReport();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ReportCsvWriter writer(buffer);
        QVERIFY(writer.writeAll(store.adoQReport()));
        // The second row shows the time normalisation: 2014/1/2 8:00 gains zero padding and
        // seconds as 2014-01-02T08:00:00, while the unparsable -- is written unchanged.
        const QByteArray expected =
            "sender,recipient,sendtime,status,message\r\n"
            "DESK01,Ann Baker,2014-01-21T09:05:07,OK,\"From DESK01:\r\nplain\"\r\n"
            "DESK01,\"M\xc3\xbcller, J\xc3\xb6rg\",2014-01-02T08:00:00,,\"Say \"\"hi\"\"\"\r\n"
            "DESK01,Zoe,--,Failed,\"a,b\"\r\n";
        QCOMPARE(buffer.data(), expected);

        // Sorting by recipient, descending, must change the next output, so writeAll follows the
        // model's current order. Zoe comes before Müller and Ann.
        store.adoQReport().sort(ReportRows::Recipient, false);
        QBuffer sorted;
        sorted.open(QIODevice::WriteOnly);
        ReportCsvWriter again(sorted);
        QVERIFY(again.writeAll(store.adoQReport()));
        // Splitting on LF leaves the header at index 0, so index 1 is the first data row.
        const QList<QByteArray> lines = sorted.data().split('\n');
        QVERIFY(lines.at(1).startsWith("DESK01,Zoe,"));
    }

    void exportButtonWritesTheSortedRows()
    {
        Client client(Odd);
        QVERIFY(client.exportButton()->isEnabled());
        // Sorted by recipient, descending: a second click on its title.
        client.form().DBGrid3TitleClick(ReportRows::Recipient);
        client.form().DBGrid3TitleClick(ReportRows::Recipient);
        // A failure in red stands before: the export's notice replaces it in black.
        SessionProbe::state(client.session()).StatusKind = StatusKind::Failure;
        const QString path = client.directory.filePath(u"out.csv"_s);
        client.files.answer = path;
        QTest::mouseClick(client.exportButton(), Qt::LeftButton);
        // Each click opens exactly one dialog, asking for CSV files with csv as the default suffix
        // and starting in the client's working directory.
        QCOMPARE(client.files.requests.size(), 1);
        QCOMPARE(client.files.requests.first().filter, u"CSV files (*.csv)"_s);
        QCOMPARE(client.files.requests.first().defaultSuffix, u"csv"_s);
        QCOMPARE(client.files.requests.first().directory, client.directory.path());
        // Waits because the writing finishes after the click returns. The notice counts data rows
        // only and shows the path with native separators.
        QTRY_COMPARE(client.form().statusMessage(),
                     u"3 rows exported to %1."_s.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(client.form().statusMessageColor(), QColor(0, 0, 0));
        const QList<QByteArray> lines = fileBytes(path).split('\n');
        // Splitting on LF keeps the CR of each CR LF ending, hence the trailing \r.
        QCOMPARE(lines.at(0), QByteArray("sender,recipient,sendtime,status,message\r"));
        QVERIFY(lines.at(1).startsWith("DESK01,Zoe,--,Failed,"));
        QVERIFY(lines.at(2).startsWith("DESK01,\"M\xc3\xbcller, J\xc3\xb6rg\","));
        // A successful export reports only through the status line; the messenger records nothing.
        QVERIFY(client.messenger.messages.isEmpty());
    }

    // An empty answer counts as a cancel: the button stays enabled and no export is left running.
    // A path inside a directory that does not exist must fail through the messenger and create no
    // file.
    void cancelledOrFailedLeavesNoFile()
    {
        Client client(Odd);
        client.files.answer.clear(); // cancelled
        QTest::mouseClick(client.exportButton(), Qt::LeftButton);
        QCOMPARE(client.files.requests.size(), 1);
        QVERIFY(client.exportButton()->isEnabled());
        QVERIFY(!client.session().isExportingReport());

        const QString path = client.directory.filePath(u"missing/out.csv"_s);
        client.files.answer = path;
        QTest::mouseClick(client.exportButton(), Qt::LeftButton);
        QCOMPARE(client.messenger.messages.size(), 1);
        QVERIFY(client.messenger.lastText().startsWith(QDir::toNativeSeparators(path) +
                                                       u" cannot be written: "_s));
        // No partial file may remain after the failed write.
        QVERIFY(!QFile::exists(path));
        QVERIFY(client.exportButton()->isEnabled());
    }

    // A report longer than two slices must be written over several event-loop turns, with Export
    // and Query disabled until it finishes.
    void longReportIsWrittenBetweenOtherWork()
    {
        QList<ReportRecord> rows;
        // Two full slices plus 17 rows forces at least three slices, the last one partial.
        const int count = 2 * ReportBrowser::ExportSlice + 17;
        for (int i = 0; i < count; ++i)
            rows.append({u"DESK01"_s, u"R%1"_s.arg(i), u"2014-01-21 09:05:07"_s, u"OK"_s,
                         u"message %1"_s.arg(i)});
        Client client(rows);
        const QString path = client.directory.filePath(u"long.csv"_s);
        client.files.answer = path;
        QSignalSpy finished(&client.session(), &ClientSession::reportExportFinished);
        bool otherWorkRan = false;
        QTest::mouseClick(client.exportButton(), Qt::LeftButton);
        // Export… has returned with the file still being written; meanwhile
        // the rows keep their order and the query waits.
        QVERIFY(client.session().isExportingReport());
        QVERIFY(!client.exportButton()->isEnabled());
        QVERIFY(!client.widget<QPushButton>(u"btnQuery"_s)->isEnabled());
        // Queued with zero delay right after the click, this runs on a later event-loop turn. It
        // records true only if the export has not yet finished, which shows that the writing
        // yields between slices.
        QTimer::singleShot(0, &client.form(), [&] { otherWorkRan = finished.isEmpty(); });
        QVERIFY(finished.wait(10000));
        QVERIFY(otherWorkRan);
        // The finished signal carries the number of rows written.
        QCOMPARE(finished.first().at(0).value<qsizetype>(), count);
        const QByteArray bytes = fileBytes(path);
        // One LF ends each data row, plus one for the header.
        QCOMPARE(bytes.count('\n'), count + 1);
        QVERIFY(
            bytes.endsWith(u"R%1,2014-01-21T09:05:07,OK,message %1\r\n"_s.arg(count - 1).toUtf8()));
        QVERIFY(client.widget<QPushButton>(u"btnQuery"_s)->isEnabled());
    }
};

QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
