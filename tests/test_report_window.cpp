// The report panel of the main window against the simulated server: the
// panels and pickers, the range checks before frame H, the rows arriving in
// the grid, title clicks and their markers, message cells and the memo, and
// an operator's whole way from registering to the sent page in the report.
#include "ManualClock.h"
#include "RecordedServer.h"
#include "RecordingMessenger.h"
#include "SessionProbe.h"
#include "SimulatedServer.h"
#include "WindowsFixture.h"
#include "WorkingDirectory.h"
#include "link/ServerLink.h"
#include "store/ClientStore.h"
#include "ui/ClientWindows.h"
#include "ui/DataGrid.h"
#include "ui/TfmRegSer.h"
#include "wire/FrameFormat.h"
#include "wire/FrameType.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Drives the main window's report panel end to end, partly against a SimulatedServer that init
// starts and cleanup stops for each test. m_frames records every frame the server receives. Client
// seeds its own store before createWindows, with an optional registration and an earlier report,
// so the windows start from that state. signedOnClient waits for three frames, which the tests
// treat as the sign-on baseline before counting further frames. The tests cover which panel is in
// front, the date-range checks before frame H, rows filling the grid, title sorting, message
// truncation, the read-only memo, and a full run from registering to the sent page.
const QString ClientId = u"DESK01"_s;
// The client clock's fixed time, which the query pickers must show when the panel opens.
const QDateTime Now(QDate(2014, 1, 21), QTime(9, 5, 7));

// Builds rows R0 to R(count-1), all from ClientId at one time, with message i, so order can be
// read back from the text.
QList<ReportRecord> numbered(int count)
{
    QList<ReportRecord> records;
    for (int i = 0; i < count; ++i)
        records.append(
            {ClientId, u"R%1"_s.arg(i), u"2014-01-21 09:05:07"_s, u"OK"_s, u"message %1"_s.arg(i)});
    return records;
}

// One client in a working directory of its own; registered with the server
// at `port` when given, and with the report an earlier run left.
struct Client : WindowsFixture {
    // The seed store goes out of scope before createWindows opens the same directory. The clock is
    // set before the windows exist, so they see Now from the start.
    explicit Client(std::optional<quint16> port, const QList<ReportRecord> &earlierReport = {})
    {
        {
            ClientStore seed(directory.path());
            seed.open();
            if (port)
                seed.replaceRegistration({ClientId, u"127.0.0.1"_s, *port});
            seed.startReport(earlierReport);
            seed.finishReport();
        }
        clock.dateTime = Now;
        createWindows();
    }

    DataGrid *grid() { return widget<DataGrid>(u"DBGrid3"_s); }
    QDateTimeEdit *picker(const QString &name) { return widget<QDateTimeEdit>(name); }
    QString memo() { return widget<QPlainTextEdit>(u"DBMemo3"_s)->toPlainText(); }

    // Triggering Query1 brings the query panel forward and resets its pickers to the clock.
    void openQueryPanel()
    {
        form().show();
        widget<QAction>(u"Query1"_s)->trigger();
    }
    void query(const QDate &start, const QDate &end)
    {
        picker(u"StartDatePicker"_s)->setDate(start);
        picker(u"EndDatePicker"_s)->setDate(end);
        QTest::mouseClick(widget<QPushButton>(u"btnQuery"_s), Qt::LeftButton);
    }
    QStringList titles()
    {
        QStringList result;
        for (int k = 0; k < grid()->columnCount(); ++k)
            result.append(grid()->model()->headerData(k, Qt::Horizontal).toString());
        return result;
    }
    // Clicks the middle of the header section, found from its viewport position, so the header's
    // own click handling runs as it would for a user.
    void clickTitle(int column)
    {
        QHeaderView *header = grid()->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) +
                                header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
    // Clicks the centre of the cell's visual rectangle, so selection goes through the grid as a
    // user's click would.
    void clickCell(int row, int column)
    {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // What the grid's cells of one column show, row by row.
    QStringList shown(int column)
    {
        QStringList texts;
        // shownText is what the grid displays, which differs from the model data for truncated
        // messages and localised times.
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            texts.append(grid()->shownText(grid()->model()->index(row, column)));
        return texts;
    }
    // An invalid current index gives row -1.
    int currentRow() { return grid()->currentIndex().row(); }
};

// Whether the panel is the one the operator sees at the centre of the window.
bool inFront(TForm1 &form, QWidget *panel)
{
    // Hit-tests the centre of the central widget. A panel counts as in front only if it, or one of
    // its children, is the widget actually found there.
    QWidget *seen = form.centralWidget()->childAt(form.centralWidget()->rect().center());
    return seen && (seen == panel || panel->isAncestorOf(seen));
}

} // namespace

class TestReportWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedServer> m_server;
    // RecordedServer adds one entry per frame the server receives; tests compare its size to count
    // frames.
    std::unique_ptr<QSignalSpy> m_frames;

    // A client signed on to the simulated server, its lists in.
    std::unique_ptr<Client> signedOnClient()
    {
        // Registered at the server's port, so the client signs on once its form is shown.
        auto client = std::make_unique<Client>(m_server->serverPort());
        client->form().show();
        // QTRY_COMPARE returns from the enclosing function on failure, which a function returning
        // a pointer cannot do; the lambda gives it a void function to leave.
        [&] { QTRY_COMPARE(m_frames->size(), 3); }();
        return client;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(RecordedServer::start(m_server, m_frames));
        // Server time is fixed at 09:00 on the test day; it becomes the send time of pages the
        // server records.
        m_server->setClock([] { return QDateTime(QDate(2014, 1, 21), QTime(9, 0)); });
    }
    void cleanup() { RecordedServer::stop(m_server, m_frames); }

    // Switching panels keeps the picker values, but reopening the query panel resets both pickers
    // to the clock's current time.
    void menuBringsAPanelToTheFront()
    {
        Client client(std::nullopt);
        client.form().show();
        QWidget *panQuery = client.widget<QWidget>(u"panQuery"_s);
        QWidget *panSend = client.widget<QWidget>(u"panSend"_s);
        QVERIFY(inFront(client.form(), panSend));

        client.widget<QAction>(u"Query1"_s)->trigger();
        QVERIFY(inFront(client.form(), panQuery));
        QCOMPARE(client.picker(u"StartDatePicker"_s)->dateTime(), Now);
        QCOMPARE(client.picker(u"EndDatePicker"_s)->dateTime(), Now);

        client.picker(u"StartDatePicker"_s)->setDate(QDate(2014, 1, 2));
        // Quorvel1 brings the send panel back to the front.
        client.widget<QAction>(u"Quorvel1"_s)->trigger();
        QVERIFY(inFront(client.form(), panSend));
        QCOMPARE(client.picker(u"StartDatePicker"_s)->date(), QDate(2014, 1, 2));
        // Opened again, the pickers show today.
        client.clock.dateTime = Now.addDays(1);
        client.widget<QAction>(u"Query1"_s)->trigger();
        QCOMPARE(client.picker(u"StartDatePicker"_s)->dateTime(), Now.addDays(1));
    }

    // The end may equal the start but not come before it, and the span may be at most 121 days: 1
    // January to 2 May (31+28+31+30+1) passes, while 3 May is refused.
    void rangeIsCheckedBeforeTheQueryGoes_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("message"); // empty: frame H goes
        // clang-format off
        QTest::newRow("same day")     << QDate(2014, 1, 21) << QDate(2014, 1, 21) << QString();
        QTest::newRow("one day back") << QDate(2014, 1, 21) << QDate(2014, 1, 20) << u"Ending date must be later than starting date."_s;
        QTest::newRow("121 days")     << QDate(2014, 1, 1)  << QDate(2014, 5, 2)  << QString();
        QTest::newRow("122 days")     << QDate(2014, 1, 1)  << QDate(2014, 5, 3)  << u"Data latest three months is traceable."_s;
        // clang-format on
    }
    void rangeIsCheckedBeforeTheQueryGoes()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, message);
        const std::unique_ptr<Client> client = signedOnClient();
        // Messages from sign-on are counted first, so the final comparison sees only those caused
        // by the query.
        const qsizetype messagesBefore = client->messenger.messages.size();
        client->openQueryPanel();
        client->query(start, end);

        // On a refusal the message appears, and after a short wait only the three sign-on frames
        // exist, so no frame H went out.
        if (!message.isEmpty()) {
            QCOMPARE(client->messenger.lastText(), message);
            QTest::qWait(20);
            QCOMPARE(m_frames->size(), 3);
            return;
        }
        // Frame H is the fourth frame. It carries the dates as yyyyMMdd with a valid checksum, and
        // no message is shown.
        QTRY_COMPARE(m_frames->size(), 4);
        const ClientFrame frame = RecordedServer::received(*m_frames).last();
        QCOMPARE(frame.type, 'H');
        QCOMPARE(frame.clientId, ClientId);
        QCOMPARE(frame.startDate, start.toString(u"yyyyMMdd"));
        QCOMPARE(frame.endDate, end.toString(u"yyyyMMdd"));
        QVERIFY(frame.checksumOk);
        QCOMPARE(client->messenger.messages.size(), messagesBefore);
    }

    // The server sends its answer in parts, and the grid must grow with each part rather than once
    // at the end.
    void answerFillsTheGridAsItArrives()
    {
        const std::unique_ptr<Client> client = signedOnClient();
        QCOMPARE(client->grid()->model()->rowCount(), 0);
        m_server->state().report = numbered(85);
        m_server->setWriteMode(SimulatedServer::WriteMode::Split, 200, 1);
        QSignalSpy inserted(client->grid()->model(), &QAbstractItemModel::rowsInserted);
        client->openQueryPanel();
        client->query(QDate(2014, 1, 21), QDate(2014, 1, 21));

        QTRY_COMPARE(client->grid()->model()->rowCount(), 85);
        QCOMPARE(inserted.size(), 3); // 40, 40 and 5, as the parts came
        QCOMPARE(client->shown(1).last(), u"R84"_s);
        // Send times are shown in the system locale's short format, not as stored.
        QCOMPARE(client->shown(2).first(),
                 QLocale::system().toString(QDateTime(QDate(2014, 1, 21), QTime(9, 5, 7)),
                                            QLocale::ShortFormat));
        // Once rows arrive, the first row becomes current and its full message fills the memo.
        QCOMPARE(client->currentRow(), 0);
        QCOMPARE(client->memo(), u"message 0"_s);
    }

    // Each column sorts by its meaning, and the sorted title gets ▲ or ▼ while every other title
    // loses its marker.
    void titleClicksSortAndMark()
    {
        Client client(std::nullopt);
        client.form().show();
        client.store().startReport({
            {u"a"_s, u"Ann"_s, u"2014-01-21 10:00:00"_s, u"OK"_s, u"delta"_s},
            {u"b"_s, u"Ben"_s, u"21 Jan 2014 08:30"_s, u"Failed"_s, u"alpha"_s},
            {u"c"_s, u"Cy"_s, u"2014/01/20 23:00:00"_s, u"OK"_s, u"charlie"_s},
            {u"d"_s, u"Di"_s, u"never"_s, u"Pending"_s, u"bravo"_s},
        });
        client.store().finishReport();
        QCOMPARE(client.shown(0), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));

        // The first click sorts ascending by parsed time across several formats: c (20 Jan 23:00),
        // b (08:30), a (10:00), then d, whose time never parses.
        client.clickTitle(2);
        QCOMPARE(client.shown(0), (QStringList{u"c"_s, u"b"_s, u"a"_s, u"d"_s}));
        QCOMPARE(client.titles(), (QStringList{u"Sender"_s, u"Rrecipient"_s, u"Send Time \u25B2"_s,
                                               u"Status"_s, u"Message"_s}));

        // The direction belongs to the grid: the next column sorts descending.
        client.clickTitle(3);
        // Pending, OK, OK, Failed is descending text order, so the direction toggled on although
        // the column changed.
        QCOMPARE(client.shown(3), (QStringList{u"Pending"_s, u"OK"_s, u"OK"_s, u"Failed"_s}));
        QCOMPARE(client.titles(), (QStringList{u"Sender"_s, u"Rrecipient"_s, u"Send Time"_s,
                                               u"Status \u25BC"_s, u"Message"_s}));

        // The message column is read again, ordered; its first row becomes current.
        client.clickCell(3, 1);
        // Row 3 is made current first, so the check after sorting shows that the sort moves the
        // current row back to 0.
        QCOMPARE(client.currentRow(), 3);
        client.clickTitle(4);
        QCOMPARE(client.shown(4), (QStringList{u"alpha"_s, u"bravo"_s, u"charlie"_s, u"delta"_s}));
        QCOMPARE(client.titles().at(4), u"Message \u25B2"_s);
        QCOMPARE(client.titles().at(3), u"Status"_s);
        QCOMPARE(client.currentRow(), 0);
        QCOMPARE(client.memo(), u"alpha"_s);
        // sortDirection reads 1 after this third click, an ascending sort.
        QCOMPARE(SessionProbe::reportBrowser(client.session()).sortDirection(), 1);
    }

    // A message longer than 20 characters shows its first 20 followed by "...", while exactly 20
    // stays whole. The memo always shows the full text of the current row.
    void messageCellsShowTwentyCharactersAndTheMemoAll()
    {
        Client client(std::nullopt);
        client.form().show();
        const QString long25 = u"Meeting moved to room 7!!"_s;
        const QString exact20 = u"Call the front desk."_s;
        client.store().startReport(
            {{u"a"_s, u"Ann"_s, u"2014-01-21 10:00:00"_s, u"OK"_s, long25},
             {u"b"_s, u"Ben"_s, u"2014-01-21 10:00:00"_s, u"OK"_s, exact20}});
        client.store().finishReport();
        QCOMPARE(long25.size(), 25);
        QCOMPARE(exact20.size(), 20);

        // The first 20 characters of the 25-character text end at "roo".
        QCOMPARE(client.shown(4), (QStringList{u"Meeting moved to roo..."_s, exact20}));
        QCOMPARE(client.memo(), long25);
        client.clickCell(1, 4);
        QCOMPARE(client.memo(), exact20);

        // The memo shows the report; typing cannot change it.
        auto *memo = client.widget<QPlainTextEdit>(u"DBMemo3"_s);
        QVERIFY(memo->isReadOnly());
        memo->setFocus();
        // Typed keys are dropped, and the store's row keeps its text as well as the memo.
        QTest::keyClicks(memo, u"xyz"_s);
        QCOMPARE(client.memo(), exact20);
        QCOMPARE(client.store().adoQReport().value(1, ReportRows::Message).toString(), exact20);
    }

    // Before any query the grid is empty even though the store holds an earlier report. A title
    // click then only clears stale markers; it sorts nothing and posts no message.
    void titleClickBeforeAnyQueryOnlyStripsMarkers()
    {
        Client client(std::nullopt, numbered(3));
        client.form().show();
        QCOMPARE(client.grid()->model()->rowCount(), 0);
        // A stale marker is planted by hand so the click can be seen to remove it.
        client.grid()->setColumnTitle(3, u"Status \u25BC"_s);

        client.clickTitle(0);
        QCOMPARE(client.titles(), (QStringList{u"Sender"_s, u"Rrecipient"_s, u"Send Time"_s,
                                               u"Status"_s, u"Message"_s}));
        QCOMPARE(client.grid()->model()->rowCount(), 0);
        QCOMPARE(SessionProbe::reportBrowser(client.session()).sortDirection(), 0);
        QVERIFY(client.messenger.messages.isEmpty());
    }

    // Registers through the settings dialog, sends one page through the link the way the send
    // panel builds it, then queries and finds that page in the grid.
    void operatorRegistersPagesAndFindsThePageInTheReport()
    {
        Client client(std::nullopt);
        client.form().show();
        TfmRegSer &regSer = client.windows->fmRegSer();
        client.widget<QAction>(u"SettSetting1"_s)->trigger();
        QVERIFY(regSer.isVisible());
        const auto type = [&](const QString &name, const QString &text) {
            regSer.component<QLineEdit>(name)->clear();
            QTest::keyClicks(regSer.component<QLineEdit>(name), text);
        };
        type(u"txtIP"_s, u"127.0.0.1"_s);
        type(u"edtPort"_s, QString::number(m_server->serverPort()));
        type(u"edtClientID"_s, u"NEW01"_s);
        QTest::mouseClick(regSer.component<QPushButton>(u"btnReg"_s), Qt::LeftButton);
        // Registration has finished once the server's canned messages fill cboPreMsg.
        QTRY_COMPARE(client.widget<QComboBox>(u"cboPreMsg"_s)->count(),
                     m_server->state().data.canned.size());
        QCOMPARE(client.messenger.lastText(), u"Register Success!"_s);
        regSer.close();

        // A page to the first recipient, as the send panel builds it.
        const ListRecord to = m_server->state().data.recipients.first();
        const QString text = u"From NEW01:\r\nPlease call the front desk."_s;
        ClientState &state = SessionProbe::state(client.session());
        const QByteArray body = "0" + client.store().listVersion().toLatin1() +
                                to.serial.toLatin1() + '\xFE' + FrameFormat::textToWire(text) +
                                '\xFF';
        // The header takes the first 12 of the client's ID bytes.
        const QByteArray frame = FrameFormat::buildFrame(
            FrameFormat::ContentHeader, QByteArrayView(state.ClientIDBytes.data(), 12),
            FrameType::Page, body);
        std::copy(frame.cbegin(), frame.cend(), state.SendBuffer.begin());
        state.SendLength = static_cast<int>(frame.size());
        // sendFrame runs only after the frame sits in SendBuffer and SendLength holds its size.
        SessionProbe::link(client.session())->sendFrame();
        // The server records the page as one report row.
        QTRY_COMPARE(m_server->state().report.size(), 1);

        client.widget<QAction>(u"Query1"_s)->trigger();
        // No dates are set, so the pickers keep the clock's day, the same day the server stamped
        // the page.
        QTest::mouseClick(client.widget<QPushButton>(u"btnQuery"_s), Qt::LeftButton);
        QTRY_COMPARE(client.grid()->model()->rowCount(), 1);
        QCOMPARE(client.shown(0).first(), u"NEW01"_s);
        QCOMPARE(client.shown(1).first(), to.name);
        // The send time is the server's fixed clock, 09:00, shown in short locale format.
        QCOMPARE(client.shown(2).first(),
                 QLocale::system().toString(QDateTime(QDate(2014, 1, 21), QTime(9, 0)),
                                            QLocale::ShortFormat));
        // The cell turns the CR LF into two spaces before cutting at 20 characters ("From NEW01:"
        // is 11), while the memo shows it as a single LF.
        QCOMPARE(client.shown(4).first(), u"From NEW01:  Please ..."_s);
        QCOMPARE(client.memo(), u"From NEW01:\nPlease call the front desk."_s);
    }
};

QTEST_MAIN(TestReportWindow)
#include "test_report_window.moc"
