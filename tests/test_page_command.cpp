// quorvel-page: the command against the simulated server, through a proxy
// that keeps every byte the client sent; its local-socket path to a running
// session; the report's CSV; how names are matched.
#include "GoldenFrames.h"
#include "ManualClock.h"
#include "PageCalls.h"
#include "RecordingMessenger.h"
#include "ServerFrameBuilder.h"
#include "SessionProbe.h"
#include "SignedOnSession.h"
#include "SimulatedServer.h"
#include "WorkingDirectory.h"
#include "front/ReportJob.h"
#include "front/ScriptChannel.h"
#include "front/ScriptRequest.h"
#include "front/ScriptResult.h"
#include "lang/LangFile.h"
#include "paging/NameMatch.h"
#include "report/ReportCsvWriter.h"
#include "session/ClientSession.h"
#include "store/ClientStore.h"
#include "wire/FrameFormat.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The client ID that seed() registers. Frames and report rows carry it as the default sender, as
// in "From DESK01:" and the report's "DESK01,Ann Baker," prefix.
const QString ClientId = u"DESK01"_s;

// Stands between the client and the simulated server and keeps, per
// connection, the bytes the client sent.
class RecordingProxy final : public QObject {
public:
    // The listener opens here, so port() is valid as soon as the proxy exists. Each accepted
    // connection is then forwarded to the upstream port given here.
    explicit RecordingProxy(quint16 upstream)
        : m_upstream(upstream)
    {
        // Port 0 lets the system pick a free loopback port. seed() and the registering tests put
        // that port into the registration, so the command talks to the proxy and never straight to
        // the server.
        m_listener.listen(QHostAddress::LocalHost, 0);
        connect(&m_listener, &QTcpServer::newConnection, this, &RecordingProxy::accept);
    }
    // This is only meaningful after the listen in the constructor has succeeded.
    quint16 port() const { return m_listener.serverPort(); }
    // The client frames in the order their connections opened.
    QList<QByteArray> sent;
    // Gives one character per recorded connection: the byte at FrameFormat::TypeOffset of the
    // bytes that connection sent, or '?' when it sent too few. Tests compare whole sequences such
    // as {'R','P','C','A','O'}, one entry per connection in opening order.
    QList<char> types() const
    {
        QList<char> found;
        for (const QByteArray &bytes : sent)
            found.append(bytes.size() > FrameFormat::TypeOffset ? bytes[FrameFormat::TypeOffset]
                                                                : '?');
        return found;
    }
    // Returns the complete bytes of the first connection whose type byte matches. It returns an
    // empty array when none matches, which tests read as "no such frame was sent".
    QByteArray frameOf(char type) const
    {
        for (const QByteArray &bytes : sent)
            if (bytes.size() > FrameFormat::TypeOffset && bytes[FrameFormat::TypeOffset] == type)
                return bytes;
        return {};
    }

private:
    // Drains nextPendingConnection until it returns null, so connections that arrive together in
    // one signal are all forwarded and each gets its own slot.
    void accept()
    {
        while (QTcpSocket *client = m_listener.nextPendingConnection()) {
            // The slot is reserved before any byte arrives, so the order in sent follows the order
            // connections opened, not the order their data came in. The lambda keeps the index,
            // not a reference, because sent keeps growing.
            const qsizetype index = sent.size();
            sent.append(QByteArray());
            // The upstream socket is a child of the client socket, so deleting the client later
            // also deletes it.
            auto *server = new QTcpSocket(client);
            server->connectToHost(QHostAddress::LocalHost, m_upstream);
            // Every chunk the client writes is appended to its slot and then passed upstream
            // unchanged. That is why sent holds exactly what the command put on the wire.
            connect(client, &QTcpSocket::readyRead, this, [this, client, server, index] {
                const QByteArray bytes = client->readAll();
                sent[index] += bytes;
                server->write(bytes);
            });
            // Replies are copied back to the client. The client is the context object, so this
            // connection ends when the client is deleted.
            connect(server, &QTcpSocket::readyRead, client,
                    [client, server] { client->write(server->readAll()); });
            // When the server side closes, pending reply bytes are flushed before the client is
            // disconnected. The command therefore receives the whole answer before it sees the
            // close.
            connect(server, &QTcpSocket::disconnected, client, [client] {
                client->flush();
                client->disconnectFromHost();
            });
            // deleteLater rather than delete, since the disconnected signal is still being
            // delivered from this very socket.
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    }

    // The simulated server's port, which every accepted connection is forwarded to.
    quint16 m_upstream;
    QTcpServer m_listener;
};

using Outcome = PageCalls::Outcome;

// lstat does not follow a final symlink, so the mode is that of the path itself. Masking with
// 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type. For example,
// a directory with st_mode 040700 gives 0700. A path that cannot be examined gives -1, which never
// equals an expected mode.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0
               ? static_cast<int>(info.st_mode & 07777)
               : -1;
}

} // namespace

// Drives the command-line client as a child process. init() gives each test its own directory, a
// server and a recording proxy, and cleanup() tears them down again.
class TestPageCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkingDirectory> m_dir;
    // The server answers frames from a DataSet that tests change before or during a call.
    std::unique_ptr<SimulatedServer> m_server;
    // This sits in front of m_server. Tests clear its sent list to count only later calls, or
    // reset it to make the registered port dead.
    std::unique_ptr<RecordingProxy> m_proxy;
    // The clock handed to sessions that run inside the test process.
    ManualClock m_clock;

    // Client.mdb registered as DESK01 at the proxy, with the lists of an older version.
    void seed(bool registered = true)
    {
        // Writes the store directly, without any exchange with the server. The version "010" is
        // replaced by "017" once lists are fetched, as headlessExchangeInOrderAndKnownFrame
        // checks.
        ClientStore store(m_dir->path());
        store.open();
        // seed(false) leaves no registration; notRegisteredSendsNothing relies on that.
        if (registered)
            store.replaceRegistration({ClientId, u"127.0.0.1"_s, m_proxy->port()});
        store.setListVersion(u"010"_s);
    }

    // QUORVEL_PAGE_BINARY is a build-time macro holding the command's path. This only starts the
    // process; callers choose how to wait.
    static void start(QProcess &process, const QStringList &arguments)
    {
        process.setProgram(QStringLiteral(QUORVEL_PAGE_BINARY));
        process.setArguments(arguments);
        process.start();
    }

    // Runs the command in the fixture's directory while the simulator and the proxy answer.
    Outcome page(const QStringList &arguments, const QByteArray &input = {},
                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        // page() waits through a QSignalSpy, because its wait() runs an event loop. A blocking
        // waitForFinished would stop the proxy and server, which live in this same thread, so the
        // command would wait on answers that never come.
        QProcess process;
        process.setProcessEnvironment(environment);
        QSignalSpy finished(&process, &QProcess::finished);
        // --data-dir with the fixture's directory always comes first. newDirectoryIsPrivate passes
        // a second one after it and expects the files in that later directory.
        start(process, QStringList{u"--data-dir"_s, m_dir->path()} + arguments);
        // If the process cannot start, a default Outcome is returned, so the status assertions of
        // the caller fail.
        if (!process.waitForStarted())
            return {};
        process.write(input);
        // Closing the write channel gives the command end-of-input. A call that reads its message
        // from standard input, like messageOnStandardInput, can then finish.
        process.closeWriteChannel();
        // After 60 s the command is killed. kill() makes exitStatus CrashExit, so the status
        // reported below is -1.
        if (!finished.wait(60000))
            process.kill();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // `count` calls started at once; each one's outcome.
    QList<Outcome> pagesAtOnce(int count)
    {
        // Every call uses -q, the same directory and the same recipient, with a distinct text
        // "Alert 0", "Alert 1" and so on. That lets callsAtOnceAllPage tell the pages apart
        // afterwards.
        QList<QStringList> calls;
        for (int i = 0; i < count; ++i)
            calls.append({u"--data-dir"_s, m_dir->path(), u"-q"_s, u"-t"_s, u"Ann Baker"_s,
                          u"Alert %1"_s.arg(i)});
        return PageCalls::atOnce(QStringLiteral(QUORVEL_PAGE_BINARY), calls);
    }

    // Delegates to signedOnSession with this fixture's clock and directory. Tests use the returned
    // session as the running window whose socket the command finds.
    std::unique_ptr<ScriptedSession> signedOnWindow(Messenger &messenger)
    {
        return signedOnSession(messenger, m_clock, m_dir->path());
    }

private Q_SLOTS:
    // The server must listen before the proxy is built, since the proxy takes its port.
    void init()
    {
        m_dir = std::make_unique<WorkingDirectory>();
        m_server = std::make_unique<SimulatedServer>();
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
        // Every delivery succeeds unless a test says otherwise.
        DataSet data = DataSet::demo();
        // failing is emptied; failedTransmissions and throughTheRunningWindow refill it when they
        // need refused deliveries.
        data.failing.clear();
        m_server->setDataSet(data);
        m_proxy = std::make_unique<RecordingProxy>(m_server->serverPort());
    }
    // Resets in the reverse order of init(). Resetting a unique_ptr that a test already emptied,
    // as serverUnreachable does, does nothing.
    void cleanup()
    {
        m_proxy.reset();
        m_server.reset();
        m_dir.reset();
    }

    // This is the full standalone exchange, one connection per frame: R, P and C while signing on
    // and fetching lists, A for the page, and O to sign off.
    void headlessExchangeInOrderAndKnownFrame()
    {
        seed();
        const Outcome done = page({u"-t"_s, u"Ann Baker"_s, u"-f"_s, u"Ann"_s, u"Hi"_s});
        QCOMPARE(done.status, 0);
        QVERIFY2(done.err.isEmpty(), done.err.constData());
        QCOMPARE(done.out, QByteArray("The page was sent.\n"));
        QCOMPARE(m_proxy->types(), (QList<char>{'R', 'P', 'C', 'A', 'O'}));
        // This checks the same byte of the R frame that registerWithoutWindow expects to be '1'
        // for a registering call.
        QCOMPARE(m_proxy->frameOf('R')[22], '0');
        // The page frame has to equal the stored golden bytes exactly, not merely contain the
        // text.
        QCOMPARE(m_proxy->frameOf('A'), GoldenFrames::A);
        // The lists came and were stored, and the report had its closing update.
        ClientStore store(m_dir->path());
        store.open();
        // "017" replacing seed's "010" shows that the lists were fetched and stored during the
        // call.
        QCOMPARE(store.listVersion(), u"017"_s);
        QCOMPARE(store.recipientSerial(u"Ann Baker"_s), u"0012"_s);
    }

    // Frame A is the one the window's session builds for the same composition.
    void frameEqualsTheWindowsFrame_data()
    {
        // Each row pairs command-line arguments with the picks, everybody flag, sender and message
        // a window session would be given for the same page.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<RecipientEntry>>("picked");
        QTest::addColumn<bool>("everybody");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("message");
        QTest::newRow("person, sender")
            << QStringList{u"-t"_s, u"Ann Baker"_s, u"-f"_s, u"Ann"_s, u"Hi"_s}
            << QList<RecipientEntry>{{u"Ann Baker"_s}} << false << u"Ann"_s << u"Hi"_s;
        // Several points are covered here. The lower-case "night shift" resolves to the stored
        // "Night shift". The --to= form is accepted. Picks keep command-line order. The words
        // "Door" and "open" join with one space into "Door open". An empty sender falls back to
        // the client ID.
        QTest::newRow("group and person in command-line order, client ID as sender")
            << QStringList{u"-g"_s, u"night shift"_s, u"--to=Iris Jones"_s, u"Door"_s, u"open"_s}
            << QList<RecipientEntry>{{u"Night shift"_s, RecipientKind::Group}, {u"Iris Jones"_s}}
            << false << QString() << u"Door open"_s;
        // With --all there are no picks, and everybody is true.
        QTest::newRow("all") << QStringList{u"--all"_s, u"Fire drill"_s} << QList<RecipientEntry>{}
                             << true << QString() << u"Fire drill"_s;
    }
    // The command runs first and its frame A is kept. Then a ClientSession is started in the same
    // directory, after the command has exited, signs on and sends the same page. Its frame A must
    // be identical.
    void frameEqualsTheWindowsFrame()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QList<RecipientEntry>, picked);
        QFETCH(bool, everybody);
        QFETCH(QString, sender);
        QFETCH(QString, message);
        seed();
        QCOMPARE(page(arguments).status, 0);
        const QByteArray scripted = m_proxy->frameOf('A');

        // The window: its session signed on, the send panel holding the same page.
        m_proxy->sent.clear();
        RecordingMessenger messenger;
        ManualClock clock;
        ClientSession session(messenger, clock, {.discoveryPort = 0});
        QVERIFY(session.start(m_dir->path()));
        QSignalSpy stored(&session, &ClientSession::listsStored);
        session.signOn();
        // sendPage is called only after listsStored, so the session resolves the same stored names
        // the command used.
        QVERIFY(stored.wait());
        QCOMPARE(session.sendPage({picked, everybody, sender, message, ClientId}),
                 PageOutcome::Sent);
        // The frame reaches the proxy through the event loop after sendPage returns, so the check
        // retries until it appears.
        QTRY_VERIFY(!m_proxy->frameOf('A').isEmpty());
        QCOMPARE(m_proxy->frameOf('A'), scripted);
    }

    void messageOnStandardInput()
    {
        seed();
        // No message arguments follow the recipient, so the text comes from standard input. The
        // lower-case "ann baker" still matches the stored "Ann Baker". -q leaves standard output
        // empty.
        const Outcome done = page({u"-q"_s, u"-t"_s, u"ann baker"_s}, "Disk full on db1\n");
        QCOMPARE(done.status, 0);
        QVERIFY(done.out.isEmpty());
        // The input's final newline does not reach the frame; the text ends right after "db1".
        QVERIFY(m_proxy->frameOf('A').contains("From DESK01:\r\nDisk full on db1\xff"));
    }

    // The text as a monitoring system gives it: changed to what a page
    // carries, and standard error shows the result in one line.
    void alertTextIsSaidAsSent_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("said");
        // The inner "\n" and "\r\n" each become a single space, and the final newline is dropped.
        // The non-ASCII letters arrive as the spellings in the expected frame. The converted text
        // is echoed on standard error.
        QTest::newRow("line breaks and letters")
            << QStringList{u"-t"_s, u"Ann Baker"_s}
            << QByteArray("St\xc3\xb6rung:\ndb1\r\n5 \xe2\x82\xac\n")
            << QByteArray("From DESK01:\r\nStoerung: db1 5 EUR\xff")
            << QByteArray("changed to what a page can carry: Stoerung: db1 5 EUR\n");
        // A sender with a letter outside what a page carries is converted the same way, and the
        // changed sender is reported.
        QTest::newRow("sender") << QStringList{u"-a"_s, u"-f"_s, u"M\u00f6nitor"_s, u"Hi"_s}
                                << QByteArray() << QByteArray("From Moenitor:\r\nHi\xff")
                                << QByteArray(
                                       "sender was changed to what a page can carry: Moenitor\n");
        // With --truncate, 300 characters are cut to 256, and 300 - 256 = 44 is the count the
        // message must give. Without it, 257 characters are refused; see badInput.
        QTest::newRow("truncated")
            << QStringList{u"-a"_s, u"--truncate"_s, QString(300, u'x')} << QByteArray()
            << QByteArray(QByteArray(256, 'x') + '\xff') << QByteArray("44 characters were cut");
    }
    void alertTextIsSaidAsSent()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, said);
        seed();
        const Outcome done = page(arguments, input);
        // Each row exits 0: converting or cutting the text is reported, never a refusal.
        QCOMPARE(done.status, 0);
        QVERIFY2(done.err.contains(said), done.err.constData());
        QVERIFY2(m_proxy->frameOf('A').contains(sent), m_proxy->frameOf('A').constData());
    }

    // Refused before any frame: each reason its status and its line.
    void badInput_data()
    {
        // Each row is a refusal. It must exit 1 with exactly one line on standard error naming the
        // reason, and no page frame may have gone out.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("no recipient") << QStringList{u"Hi"_s} << QByteArray("No recipient");
        // A name not found is refused with the nearest stored name offered, here Ann Baker for Ann
        // Bakr.
        QTest::newRow("unknown name") << QStringList{u"-t"_s, u"Ann Bakr"_s, u"Hi"_s}
                                      << QByteArray("\"Ann Bakr\". Nearest: Ann Baker");
        QTest::newRow("unknown group")
            << QStringList{u"-g"_s, u"shift"_s, u"Hi"_s} << QByteArray("No stored group");
        QTest::newRow("blank message") << QStringList{u"-a"_s, u"   "_s} << QByteArray("empty");
        QTest::newRow("too long") << QStringList{u"-a"_s, QString(257, u'x')}
                                  << QByteArray("257 characters");
        // "Thirteen char" is 13 characters, so the sender limit named in the refusal is 12.
        QTest::newRow("sender too long")
            << QStringList{u"-a"_s, u"-f"_s, u"Thirteen char"_s, u"Hi"_s} << QByteArray("12");
        QTest::newRow("bad wait") << QStringList{u"-a"_s, u"-w"_s, u"x"_s, u"Hi"_s}
                                  << QByteArray("--wait");
        // Bounded before any arithmetic: 3000000 s once overflowed into a negative timer.
        for (const char *wait : {"0", "3601", "3000000", "99999999999", "-5"})
            QTest::addRow("wait %s", wait)
                << QStringList{u"-a"_s, u"-w"_s, QString::fromLatin1(wait), u"Hi"_s}
                << QByteArray("--wait takes a number of seconds from 1 to 3600.");
        // --lock-wait accepts 0, unlike --wait, so only -1 and values above 3600 are refused.
        for (const char *wait : {"-1", "3601", "3000000"})
            QTest::addRow("lock-wait %s", wait)
                << QStringList{u"-a"_s, u"--lock-wait"_s, QString::fromLatin1(wait), u"Hi"_s}
                << QByteArray("--lock-wait takes a number of seconds from 0 to 3600.");
    }
    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, said);
        seed();
        const Outcome refused = page(arguments);
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(said), refused.err.constData());
        // Exactly one newline means the refusal is a single line, with no usage text or second
        // message.
        QCOMPARE(refused.err.count('\n'), 1);
        QVERIFY(m_proxy->frameOf('A').isEmpty());
    }

    // The server serves either an empty groups list or an empty recipients list. The refusal has
    // to be worded in the language set in the copied language file.
    void emptyStoredListIsSaid_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("groups, English") << u"-g"_s << u"Night shift"_s << u"English"_s
                                         << QByteArray("stored groups list is empty");
        // The whole sentence in the operator's language, the list's name too.
        QTest::newRow("recipients, German")
            << u"-t"_s << u"Ann Baker"_s << u"German"_s
            << QByteArray("Die gespeicherte Empf\xC3\xA4ngerliste ist leer");
    }
    void emptyStoredListIsSaid()
    {
        QFETCH(QString, option);
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QByteArray, said);
        seed();
        // The language file is copied into the directory first, and then its Setting/Language
        // value is rewritten for this row.
        m_dir->copyData(LangFile::FileName);
        LangFile(m_dir->filePath(LangFile::FileName))
            .writeValue(u"Setting"_s, u"Language"_s, language);
        DataSet data = DataSet::demo();
        if (option == u"-g")
            data.groups.clear();
        else
            data.recipients.clear();
        m_server->setDataSet(data);
        const Outcome refused = page({option, name, u"Hi"_s});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(said), refused.err.constData());
        // The sign-off came, and no page before it.
        QCOMPARE(m_proxy->types(), (QList<char>{'R', 'P', 'C', 'O'}));
    }

    // Without a registration the call must not open any connection at all, not even R. It exits 2,
    // with the reason worded in the German set in the language file.
    void notRegisteredSendsNothing()
    {
        seed(false);
        m_dir->copyData(LangFile::FileName);
        LangFile(m_dir->filePath(LangFile::FileName))
            .writeValue(u"Setting"_s, u"Language"_s, u"German"_s);
        const Outcome refused = page({u"-a"_s, u"Hi"_s});
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains("nicht registriert"), refused.err.constData());
        QVERIFY(m_proxy->sent.isEmpty());
    }

    void signOnRefused_data()
    {
        QTest::addColumn<char>("result");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("r 0") << '0' << QByteArray("(r \"0\")");
        QTest::newRow("r 2") << '2' << QByteArray("(r \"2\")");
    }
    // The server's answer to R is replaced so that it carries the refusing value. Standard error
    // must quote that value, and nothing follows the R.
    void signOnRefused()
    {
        QFETCH(char, result);
        QFETCH(QByteArray, said);
        seed();
        // setNextAnswer swaps the server's reply to the next frame of the given type.
        m_server->setNextAnswer('R', ServerFrameBuilder::registrationResult(ClientId, result));
        const Outcome refused = page({u"-a"_s, u"Hi"_s});
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains(said), refused.err.constData());
        QCOMPARE(m_proxy->types(), QList<char>{'R'});
    }

    // This test process holds the directory lock while no window answers on the socket. With
    // --lock-wait 1 the command gives up with status 2 and sends nothing.
    void lockedDirectoryWhoseOwnerDoesNotAnswer()
    {
        seed();
        QLockFile lock(m_dir->filePath(ClientSession::LockFileName));
        QVERIFY(lock.tryLock());
        const Outcome refused = page({u"--lock-wait"_s, u"1"_s, u"-a"_s, u"Hi"_s});
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains("does not answer"), refused.err.constData());
        QVERIFY(m_proxy->sent.isEmpty());
    }

    void serverUnreachable()
    {
        seed();
        // The registration still names the proxy's port, so nothing accepts the connection and the
        // call exits 3.
        m_proxy.reset(); // its port no longer listens
        const Outcome failed = page({u"-a"_s, u"Hi"_s});
        QCOMPARE(failed.status, 3);
        QVERIFY2(failed.err.contains("cannot be reached"), failed.err.constData());
    }

    void noAnswerWithinTheWait()
    {
        seed();
        // The A frame gets an empty answer. With -w 1 the command stops waiting after one second,
        // says so, and still sends O.
        m_server->setNextAnswer('A', {});
        const Outcome failed = page({u"-w"_s, u"1"_s, u"-a"_s, u"Hi"_s});
        QCOMPARE(failed.status, 3);
        QVERIFY2(failed.err.contains("within 1 seconds"), failed.err.constData());
        // The close handshake still ran.
        QCOMPARE(m_proxy->types().last(), 'O');
    }

    // Lists out of date are fetched and the page sent once more, unless the
    // lists are out of date again or a name is gone from them.
    void listsOutOfDate_data()
    {
        // A "lists out of date" notice answers the first A. The command then fetches lists again
        // (P, C) and sends A once more. At the refetch, a row may make the answer stale again or
        // drop Ann Baker from the lists; either way the call ends with status 4.
        QTest::addColumn<char>("notice");
        QTest::addColumn<QString>("atRefetch");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QList<char>>("frames");
        const QList<char> resent{'R', 'P', 'C', 'A', 'P', 'C', 'A', 'O'};
        QTest::newRow("a 1, sent again") << '1' << QString() << 0 << QByteArray() << resent;
        QTest::newRow("a 2, sent again") << '2' << QString() << 0 << QByteArray() << resent;
        QTest::newRow("out of date again")
            << '1' << u"again"_s << 4 << QByteArray("out of date again") << resent;
        QTest::newRow("name gone")
            << '1' << u"gone"_s << 4 << QByteArray("No stored recipient is named \"Ann Baker\"")
            << QList<char>{'R', 'P', 'C', 'A', 'P', 'C', 'O'};
    }
    void listsOutOfDate()
    {
        QFETCH(char, notice);
        QFETCH(QString, atRefetch);
        QFETCH(int, status);
        QFETCH(QByteArray, said);
        QFETCH(QList<char>, frames);
        seed();
        const QByteArray stale = ServerFrameBuilder::listVersionNotice(ClientId, notice);
        m_server->setNextAnswer('A', stale, true);
        // Counts P frames only. The || stops before ++lists for every other type, so the first P
        // makes lists 1 and returns, and the second P, the refetch, makes it 2 and changes what
        // the server will answer. The lambda captures by reference, which stays valid because
        // page() returns before this test does.
        int lists = 0;
        connect(m_server.get(), &SimulatedServer::frameReceived, this,
                [&](const ClientFrame &frame) {
                    if (frame.type != 'P' || ++lists != 2)
                        return;
                    if (atRefetch == u"again")
                        m_server->setNextAnswer('A', stale, true);
                    if (atRefetch == u"gone") {
                        DataSet data = DataSet::demo();
                        data.recipients.removeIf(
                            [](const auto &entry) { return entry.name == u"Ann Baker"; });
                        m_server->setDataSet(data);
                    }
                });
        const Outcome done = page({u"-t"_s, u"Ann Baker"_s, u"Hi"_s});
        QCOMPARE(done.status, status);
        QVERIFY2(done.err.contains(said), done.err.constData());
        QCOMPARE(m_proxy->types(), frames);
    }

    void failedTransmissions()
    {
        seed();
        DataSet data = DataSet::demo();
        // The server fails deliveries to the serials listed in failing. With two serials listed
        // and two recipients paged, the call exits 5 and reports 2 failed.
        data.failing = QStringList{u"0012"_s, u"0013"_s};
        m_server->setDataSet(data);
        const Outcome failed = page({u"-t"_s, u"Ann Baker"_s, u"-t"_s, u"Ben Carter"_s, u"x"_s});
        QCOMPARE(failed.status, 5);
        QVERIFY2(failed.err.contains("reported 2 failed"), failed.err.constData());
    }

    // A storm of alerts: calls in one directory take turns, and every page arrives once.
    void callsAtOnceAllPage()
    {
        seed();
        // --update-lists fills the store before the storm, so the ten calls start from the same
        // stored lists.
        QCOMPARE(page({u"--update-lists"_s}).status, 0);
        for (const Outcome &outcome : pagesAtOnce(10))
            QVERIFY2(outcome.status == 0, outcome.err.constData());
        // Exactly ten A frames must arrive, one per call.
        QCOMPARE(m_proxy->types().count('A'), 10);
        QStringList texts;
        for (const QByteArray &bytes : std::as_const(m_proxy->sent))
            if (bytes.size() > FrameFormat::TypeOffset && bytes[FrameFormat::TypeOffset] == 'A')
                texts.append(QString::fromLatin1(bytes.sliced(bytes.indexOf("Alert "), 8)));
        texts.sort();
        QCOMPARE(texts.removeDuplicates(), 0);
    }

    // A monitoring host sets up its directory without a window.
    void registerWithoutWindow_data()
    {
        QTest::addColumn<char>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("accepted") << '1' << 0 << QByteArray("Registered as MON01");
        QTest::newRow("ID taken") << '0' << 2 << QByteArray("has been used");
        QTest::newRow("server full") << '2' << 2 << QByteArray("maximum number");
    }
    void registerWithoutWindow()
    {
        QFETCH(char, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, said);
        // For '1' the server's own answer is used unchanged; only the refusing answers are
        // injected.
        if (answer != '1')
            m_server->setNextAnswer('R',
                                    ServerFrameBuilder::registrationResult(u"MON01"_s, answer));
        // No seed(): the directory starts empty, and the server address and client ID come only
        // from these options.
        const QStringList registering{u"--register"_s, u"--server"_s,
                                      u"127.0.0.1:%1"_s.arg(m_proxy->port()), u"--client-id"_s,
                                      u"MON01"_s};
        const Outcome done = page(registering);
        QCOMPARE(done.status, status);
        // Standard output and standard error are searched together, since the success text and the
        // refusals are not checked for a particular stream.
        const QByteArray told = done.out + done.err;
        QVERIFY2(told.contains(said), told.constData());
        ClientStore store(m_dir->path());
        store.open();
        // A registration is stored exactly when the call succeeded.
        QCOMPARE(store.readRegistration().has_value(), status == 0);
        if (status != 0) {
            QCOMPARE(m_proxy->types(), QList<char>{'R'});
            return;
        }
        QCOMPARE(m_proxy->frameOf('R')[22], '1');
        // A successful registration goes on to fetch lists (P, C) and signs off, so recipients are
        // stored without any page.
        QCOMPARE(m_proxy->types(), (QList<char>{'R', 'P', 'C', 'O'}));
        QCOMPARE(store.recipientSerial(u"Ann Baker"_s), u"0012"_s);
        // Registered once: a second call changes nothing and sends nothing.
        m_proxy->sent.clear();
        // The second call finds the stored registration and refuses with status 2, naming the
        // existing ID and server. It sends nothing.
        const Outcome again = page(registering);
        QCOMPARE(again.status, 2);
        QVERIFY2(again.err.contains("registered already (MON01 with 127.0.0.1:"),
                 again.err.constData());
        QVERIFY(m_proxy->sent.isEmpty());
    }

    // Whatever the umask: the directory a call makes is 0700, every file in it 0600.
    void newDirectoryIsPrivate()
    {
        // umask 022 would normally give 0755 directories and 0644 files, so 0700 and 0600 show the
        // command sets the modes itself. The old umask is restored right after the call, so the
        // rest of the test process is unaffected.
        const mode_t before = ::umask(022);
        const QString desk = m_dir->filePath(u"operators/desk"_s);
        const Outcome done =
            page({u"--data-dir"_s, desk, u"--register"_s, u"--server"_s,
                  u"127.0.0.1:%1"_s.arg(m_proxy->port()), u"--client-id"_s, u"MON01"_s});
        ::umask(before);
        QCOMPARE(done.status, 0);
        QCOMPARE(modeOf(desk), 0700);
        // System and Hidden make the listing include sockets and dot-files, so every entry is
        // checked, not only ordinary files.
        const QStringList files = QDir(desk).entryList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QString &name : {u"Language.ini"_s, u"DefLang.dat"_s, u"Client.mdb"_s})
            QVERIFY2(files.contains(name), qPrintable(files.join(u' ')));
        for (const QString &name : files)
            QVERIFY2(modeOf(QDir(desk).filePath(name)) == 0600, qPrintable(name));
    }

    // Another user's program listening where the client's socket belongs
    // gets nothing, and the call says whose it is instead of trusting its answer.
    void socketOfAnotherUserGetsNothing()
    {
        // The test runs as root so that a child process can switch to nobody. Without root or that
        // user it is skipped rather than failed.
        const passwd *other = getpwnam("nobody");
        if (geteuid() != 0 || !other)
            QSKIP("a listener of another user needs root and the user nobody");
        seed();
        const QByteArray path = QFile::encodeName(m_dir->filePath(u"Client.mdb.sock"_s));
        int heard[2];
        QCOMPARE(::pipe(heard), 0);
        const uid_t uid = other->pw_uid;
        const gid_t gid = other->pw_gid;
        // The child plays the foreign listener and reports through the pipe how many bytes the
        // command sent it.
        const pid_t listener = ::fork();
        if (listener == 0) {
            // Bound here, then listening as the other user: the kernel records that user.
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The copy is capped one byte short of sun_path, so the zeroed last byte still ends
            // the path.
            std::memcpy(address.sun_path, path.constData(),
                        std::min<size_t>(path.size(), sizeof address.sun_path - 1));
            // setgid must come before setuid, because a process that has already dropped root can
            // no longer change its group. _exit keeps the forked child from running the parent's
            // exit-time cleanup.
            if (::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
                ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::listen(server, 4) != 0)
                ::_exit(1);
            // The fake answer imitates a window's "turn" line and then a success result. The
            // command must neither believe it nor print its text.
            const int call = ::accept(server, nullptr, nullptr);
            const char fake[] = "turn\n{\"status\":0,\"output\":\"The page was sent.\\n\"}\n";
            [[maybe_unused]] const ssize_t written = ::write(call, fake, sizeof fake - 1);
            char buffer[4096];
            long total = 0;
            // The loop reads until the peer hangs up, counting bytes. The parent expects "0",
            // meaning the command wrote nothing, not even its request.
            for (ssize_t got; (got = ::read(call, buffer, sizeof buffer)) > 0;)
                total += got;
            // After the caller hung up: how many bytes it sent.
            const std::string count = std::to_string(total);
            [[maybe_unused]] const ssize_t told = ::write(heard[1], count.data(), count.size());
            ::_exit(0);
        }
        ::close(heard[1]);
        QVERIFY(QTest::qWaitFor([&path] { return QFileInfo::exists(QFile::decodeName(path)); }));
        // The socket file exists once bind succeeds, but listening starts only after the user
        // switch. The short pause covers that gap.
        QTest::qWait(100);

        const Outcome refused = page({u"-t"_s, u"Ann Baker"_s, u"secret text from root"_s});

        // The buffer is zeroed and read() fills at most 31 bytes, so the count stays a terminated
        // string for the QByteArray comparison.
        char count[32] = {};
        QVERIFY(::read(heard[0], count, sizeof count - 1) > 0);
        ::close(heard[0]);
        int childStatus = 0;
        ::waitpid(listener, &childStatus, 0);
        QCOMPARE(QByteArray(count), QByteArray("0"));
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains("belongs to a program of another user (nobody)"),
                 refused.err.constData());
        QVERIFY(refused.out.isEmpty());
        // The refused call reached no server either; the proxy saw no connection.
        QVERIFY(m_proxy->sent.isEmpty());
    }

    // A stored list needs no server: with it down the list still prints.
    void listWithServerDown()
    {
        seed();
        // The lists are stored first; afterwards both the proxy and the server are destroyed, so
        // --list can only read the store.
        QCOMPARE(page({u"--update-lists"_s}).status, 0);
        m_proxy.reset();
        m_server.reset();
        const Outcome listed = page({u"--list"_s, u"recipients"_s});
        QCOMPARE(listed.status, 0);
        // Each recipient line is the serial, a tab and the name.
        QVERIFY2(listed.out.contains("0012\tAnn Baker\n"), listed.err.constData());
    }

    // Server texts reach the terminal with their control characters as visible escapes.
    void listIsTerminalSafe()
    {
        seed();
        DataSet data = DataSet::demo();
        // The server sends a recipient name and a canned text with escape, bell and
        // carriage-return characters in them.
        data.recipients.first().name = u"Ann\x1b[31mRed\x07"_s;
        data.canned.first() = u"Call\r\x1b[2J"_s;
        m_server->setDataSet(data);
        QCOMPARE(page({u"--update-lists"_s}).status, 0);
        const Outcome listed = page({u"--list"_s, u"recipients"_s});
        // Control characters are printed as backslash, x and two lower-case hex digits. The escape
        // byte becomes \x1b, the bell \x07 and the carriage return \x0d, so no raw control byte
        // reaches the terminal.
        QVERIFY2(listed.out.contains("\tAnn\\x1b[31mRed\\x07\n"), listed.out.constData());
        const Outcome canned = page({u"--list"_s, u"canned"_s});
        QVERIFY2(canned.out.startsWith("Call\\x0d\\x1b[2J\n"), canned.out.constData());
        // A name typed with an escape byte is refused as unknown, and the refusal echoes it
        // escaped, not raw.
        const Outcome unknown = page({u"-t"_s, u"Ann\x1b[2J"_s, u"Hi"_s});
        QCOMPARE(unknown.status, 1);
        QVERIFY2(!unknown.err.contains('\x1b') && unknown.err.contains("Ann\\x1b[2J"),
                 unknown.err.constData());
    }

    void userDataWithoutHome()
    {
        // HOME and XDG_DATA_HOME are removed, leaving --user-data no place to resolve. start() is
        // used instead of page(), because page() would add --data-dir.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"HOME"_s);
        environment.remove(u"XDG_DATA_HOME"_s);
        QProcess process;
        process.setProcessEnvironment(environment);
        start(process, {u"--user-data"_s, u"--list"_s, u"groups"_s});
        // waitForFinished is enough here: the call needs no server, so nothing in this process has
        // to keep running.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(process.readAllStandardError().contains("--data-dir"), "names --data-dir");
    }

    void listsAndReport()
    {
        seed();
        QCOMPARE(page({u"--update-lists"_s}).status, 0);
        const Outcome groups = page({u"--list"_s, u"groups"_s});
        QCOMPARE(groups.status, 0);
        // Group lines have the same form as recipient lines: the ID, a tab and the name.
        QVERIFY(groups.out.startsWith("G001\tNight shift\n"));
        QCOMPARE(page({u"-t"_s, u"Ann Baker"_s, u"Hi, \"all\""_s}).status, 0);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const Outcome report = page({u"--report"_s, today, today});
        QCOMPARE(report.status, 0);
        const QList<QByteArray> lines = report.out.split('\n');
        // Records end in "\r\n" and the output is split on '\n', so the header line keeps its
        // trailing '\r'.
        QCOMPARE(lines.first(), QByteArray("sender,recipient,sendtime,status,message\r"));
        // The text Hi, "all" reaches the report as "From DESK01:\r\nHi, ""all""". It is quoted
        // because of the comma, the quotes and the line break, its inner quotes are doubled, and
        // the record's own "\r\n" follows.
        QVERIFY2(report.out.contains(",OK,\"From DESK01:\r\nHi, \"\"all\"\"\"\r\n"),
                 report.out.constData());
        // The send time starts with today's date and a 'T', the form csvSendTimes checks.
        QVERIFY(report.out.contains(QByteArray("DESK01,Ann Baker," + today.toLatin1() + 'T')));
    }

    // A long report goes to the script as it is read: through a window in
    // slices that hold only a bounded part of it at a time, and byte for
    // byte as the call without a window writes it.
    void longReportStreamedThroughTheWindowAsAlone()
    {
        // Every 1000th row, 200 of the 200,000, carries quotes and an embedded "\r\n". The
        // expected count of "\r\n" is 200,000 record ends, plus 1 for the header, plus 200
        // embedded = 200,201.
        constexpr int Rows = 200000;
        seed();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The rows are put straight into the server's state rather than produced by pages.
        QList<ReportRecord> &report = m_server->state().report;
        report.reserve(Rows);
        for (int i = 0; i < Rows; ++i)
            report.append({u"Desk"_s, u"Ann Baker"_s, today + u" 08:00:00"_s, u"OK"_s,
                           i % 1000 == 0 ? u"Row %1, \"quoted\"\r\nand broken"_s.arg(i)
                                         : u"Report row %1"_s.arg(i)});
        const Outcome alone = page({u"--report"_s, today, today});
        QCOMPARE(alone.status, 0);
        QCOMPARE(alone.out.count("\r\n"), Rows + 1 + Rows / 1000);
        QVERIFY(alone.out.contains("\"Row 1000, \"\"quoted\"\"\r\nand broken\"\r\n"));

        RecordingMessenger messenger;
        const std::unique_ptr<ScriptedSession> signedOn = signedOnWindow(messenger);
        QVERIFY(signedOn);
        // The largest-held measure is reset just before the call, so the bound below covers only
        // the report that goes through the window.
        ReportJob::resetLargestHeldOutput();
        const Outcome through = page({u"--report"_s, today, today});
        QCOMPARE(through.status, 0);
        // Output through the window must match the standalone output byte for byte.
        QVERIFY(through.out == alone.out);
        // The whole CSV is about 9 MB; the window never held more than a slice and a backlog.
        const qint64 held = ReportJob::largestHeldOutput();
        QVERIFY2(held > 0 && held < 2 * 1024 * 1024, QByteArray::number(held).constData());

        // A script that goes away in the middle of the CSV ends its job: the next call is served.
        ScriptRequest request;
        request.kind = ScriptRequest::Kind::Report;
        request.from = request.to = QDate::currentDate();
        QLocalSocket quitter;
        quitter.connectToServer(ScriptChannel::socketPath(m_dir->path()));
        QVERIFY(quitter.waitForConnected());
        quitter.write(request.toJson() + '\n');
        QTRY_VERIFY(quitter.canReadLine());
        QCOMPARE(quitter.readLine(), QByteArray("turn\n"));
        quitter.write("go\n");
        // peek does not consume, so this only waits until the answer has begun with "csv ". The
        // timeout is 30 s to allow for the large report.
        QTRY_VERIFY_WITH_TIMEOUT(quitter.peek(4) == "csv ", 30000);
        quitter.abort();
        // If the aborted job had not ended and released its turn, this call would be refused after
        // its 10 s lock wait instead of succeeding.
        QCOMPARE(page({u"--lock-wait"_s, u"10"_s, u"--list"_s, u"groups"_s}).status, 0);
    }

    // Another program holds Client.mdb while a script's lists come: the lists
    // are fetched again until the wait is out, and the script hears why.
    void busyDatabaseIsSaid()
    {
        seed();
        RecordingMessenger messenger;
        const std::unique_ptr<ScriptedSession> signedOn = signedOnWindow(messenger);
        QVERIFY(signedOn);
        const QString other = u"other-program"_s;
        {
            // A second, named SQLite connection to Client.mdb. BEGIN EXCLUSIVE keeps the file
            // locked against the window's writes. The connection and its transaction outlive this
            // block because they stay registered under the name "other".
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, other);
            db.setDatabaseName(m_dir->filePath(u"Client.mdb"_s));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(u"BEGIN EXCLUSIVE"_s));
        }
        // The record and the messages are cleared after sign-on, so the checks below count only
        // this call.
        m_proxy->sent.clear();
        messenger.messages.clear();
        const Outcome busy = page({u"--update-lists"_s, u"-w"_s, u"2"_s});
        QCOMPARE(busy.status, 3);
        QVERIFY2(busy.err.contains("Another program held the database"), busy.err.constData());
        // At least two P frames show the lists were fetched again while the database stayed busy,
        // until the 2-second wait ran out with status 3.
        QVERIFY(m_proxy->types().count('P') >= 2);
        // Said to the script only: nothing opened in the operator's window.
        QVERIFY2(messenger.messages.isEmpty(), qPrintable(messenger.lastText()));
        // Ends the held transaction and drops the named connection, so the directory is free again
        // before cleanup.
        QSqlDatabase::database(other).rollback();
        QSqlDatabase::removeDatabase(other);
    }

    // A window runs in the directory: the page goes through it, the server
    // sees its one sign-on, and its status panel shows the result. A second
    // client the directory lock turns away leaves the window's socket alone.
    void throughTheRunningWindow()
    {
        seed();
        RecordingMessenger messenger;
        const std::unique_ptr<ScriptedSession> signedOn = signedOnWindow(messenger);
        QVERIFY(signedOn);
        ClientSession &window = signedOn->session;
        RecordingMessenger turnedAway;
        ScriptedSession second(turnedAway, m_clock);
        // The running window holds the directory, so a second session in the same directory fails
        // to start.
        QVERIFY(!second.session.start(m_dir->path()));
        QSignalSpy notices(&window, &ClientSession::statusNotice);
        const Outcome done = page({u"-t"_s, u"Ann Baker"_s, u"-f"_s, u"Ann"_s, u"Hi"_s});
        QCOMPARE(done.status, 0);
        // R, P and C are the window's own sign-on from signedOnWindow. The call added only A and
        // no sign-off, because the page went through the window's existing connection.
        QCOMPARE(m_proxy->types(), (QList<char>{'R', 'P', 'C', 'A'}));
        QCOMPARE(m_proxy->frameOf('A'), GoldenFrames::A);
        // The window's status panel gets exactly one notice for the script's page.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), u"A page from a script was sent."_s);

        DataSet data = DataSet::demo();
        // Ann Baker's serial 0012 now fails. The call exits 5, and the window reports the failure
        // once.
        data.failing = QStringList{u"0012"_s};
        m_server->setDataSet(data);
        QSignalSpy failures(&window, &ClientSession::statusFailure);
        QCOMPARE(page({u"-t"_s, u"Ann Baker"_s, u"Hi"_s}).status, 5);
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().first().toString().contains(u"1 data transmission failed"_s));
        // The first line of the canned list is checked; page() returns it while the window is
        // running.
        QCOMPARE(page({u"--list"_s, u"canned"_s}).out.split('\n').first(),
                 QByteArray("Please call the front desk."));
    }

    // A request on the window's socket with a wait out of range is refused
    // with the reason, and the channel goes on serving the next call.
    void windowRefusesAWaitOutOfRange_data()
    {
        // Each value falls outside 1 to 3600. The command itself refuses these before connecting
        // (see badInput), so the request is written by hand to reach the window's own check.
        QTest::addColumn<QByteArray>("wait");
        QTest::newRow("0") << QByteArray("0");
        QTest::newRow("3000000") << QByteArray("3000000");
        QTest::newRow("beyond int") << QByteArray("1e12");
        QTest::newRow("negative") << QByteArray("-3000000");
    }
    void windowRefusesAWaitOutOfRange()
    {
        QFETCH(QByteArray, wait);
        seed();
        RecordingMessenger messenger;
        const std::unique_ptr<ScriptedSession> signedOn = signedOnWindow(messenger);
        QVERIFY(signedOn);

        QLocalSocket script;
        script.connectToServer(m_dir->filePath(u"Client.mdb.sock"_s));
        QVERIFY(script.waitForConnected());
        // A hand-made JSON request for a page to everybody, with the raw wait value spliced in.
        script.write(R"({"kind":"page","all":true,"message":"Hi","wait":)" + wait + "}\n");
        QVERIFY(QTest::qWaitFor([&script] { return script.canReadLine(); }));
        QCOMPARE(script.readLine(), QByteArray("turn\n"));
        script.write("go\n");
        QVERIFY(QTest::qWaitFor([&script] { return script.canReadLine(); }));
        const std::optional<ScriptResult> refused = ScriptResult::fromJson(script.readLine());
        QVERIFY(refused);
        QCOMPARE(refused->status, 1);
        // Status 1 with the range in the reason. The frames stay R, P and C from sign-on, so no A
        // was sent.
        QVERIFY2(refused->error.contains(u"1 to 3600 seconds"_s), qPrintable(refused->error));
        QCOMPARE(m_proxy->types(), (QList<char>{'R', 'P', 'C'}));

        // The channel is still serving: an ordinary page right after the refusal succeeds.
        QCOMPARE(page({u"-t"_s, u"Ann Baker"_s, u"Hi"_s}).status, 0);
    }

    // Each failure says its reason on standard error, standalone and through
    // a window, and a script's request opens no box in the operator's window.
    void failureSaysItsReason_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("dropReport");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<bool>("throughWindow");
        // Each case runs twice, standalone and with a window running, and must give the same
        // status and line.
        for (const bool window : {false, true}) {
            const char *how = window ? "window" : "standalone";
            // A range of six months is refused before any request, with status 1.
            QTest::addRow("report over more than three months, %s", how)
                << QStringList{u"--report"_s, u"2001-01-01"_s, u"2001-06-30"_s} << false << 1
                << QByteArray("Data latest three months is traceable.") << window;
            // The server gives an empty answer to the report's H frame, so no rows arrive, and the
            // call exits 3.
            QTest::addRow("report dropped before its first part, %s", how)
                << QStringList{u"--report"_s, QDate::currentDate().toString(Qt::ISODate),
                               QDate::currentDate().toString(Qt::ISODate)}
                << true << 3 << QByteArray("The report is incomplete: only 0 rows arrived.")
                << window;
        }
    }
    void failureSaysItsReason()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, dropReport);
        QFETCH(int, status);
        QFETCH(QByteArray, said);
        QFETCH(bool, throughWindow);
        seed();
        RecordingMessenger messenger;
        ManualClock clock;
        // Both are optional, so the standalone rows construct neither.
        std::optional<ClientSession> window;
        std::optional<ScriptChannel> channel;
        if (throughWindow) {
            window.emplace(messenger, clock, SessionOptions{.discoveryPort = 0});
            // The channel is emplaced on the window before start() and sign-on.
            channel.emplace(*window);
            QVERIFY(window->start(m_dir->path()));
            QSignalSpy stored(&*window, &ClientSession::listsStored);
            window->signOn();
            QVERIFY(stored.wait());
            // Messages are cleared after sign-on, so the final check covers only the script's
            // call.
            messenger.messages.clear();
        }
        if (dropReport)
            m_server->setNextAnswer('H', QByteArray(), true);
        // -w 20 is added to every row's arguments.
        const Outcome failed = page(arguments + QStringList{u"-w"_s, u"20"_s});
        QCOMPARE(failed.status, status);
        QVERIFY2(failed.err.contains(said), failed.err.constData());
        QCOMPARE(failed.err.count('\n'), 1);
        // A script's failure must not open any message in the operator's window.
        QVERIFY2(messenger.messages.isEmpty(), qPrintable(messenger.lastText()));
    }

    void csvQuoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << u"Ann Baker"_s << u"Ann Baker"_s;
        // A comma, a quote or a line break makes the field quoted, and inner quotes are doubled.
        // The result is compared as UTF-8 bytes.
        QTest::newRow("comma") << u"a,b"_s << u"\"a,b\""_s;
        QTest::newRow("quote") << u"say \"hi\""_s << u"\"say \"\"hi\"\"\""_s;
        QTest::newRow("line break") << u"From A:\r\nHi"_s << u"\"From A:\r\nHi\""_s;
        // An empty value stays empty rather than becoming two quote marks.
        QTest::newRow("empty") << QString() << QString();
    }
    void csvQuoting()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(ReportCsvWriter::field(value), field.toUtf8());
    }

    void csvSendTimes()
    {
        // "YYYY-MM-DD hh:mm:ss" becomes the ISO form with 'T'. Text not in that form passes
        // through unchanged.
        QCOMPARE(ReportCsvWriter::sendTime(u"2014-01-02 03:04:05"_s), u"2014-01-02T03:04:05"_s);
        QCOMPARE(ReportCsvWriter::sendTime(u"soon"_s), u"soon"_s);
    }

    void nameMatching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("nearest");
        // The candidates are Ann, ann and Ben. An exact match wins even when a case-folded match
        // also exists: "ann" picks "ann", not "Ann".
        QTest::newRow("exact before folded") << u"ann"_s << u"ann"_s << QString();
        QTest::newRow("unique folded") << u"BEN"_s << u"Ben"_s << QString();
        // "ANN" folds to both Ann and ann, so nothing is picked, and both are offered as nearest
        // in their list order.
        QTest::newRow("two folded: none") << u"ANN"_s << QString() << u"Ann,ann"_s;
        // With no match, Ben, one letter away from "Bem", comes first among the nearest.
        QTest::newRow("unknown") << u"Bem"_s << QString() << u"Ben,Ann,ann"_s;
    }
    void nameMatching()
    {
        QFETCH(QString, name);
        QFETCH(QString, match);
        QFETCH(QString, nearest);
        const NameMatch::Result found = NameMatch::find(name, {u"Ann"_s, u"ann"_s, u"Ben"_s});
        // An empty optional is compared as an empty string, matching the rows with no match.
        QCOMPARE(found.match.value_or(QString()), match);
        QCOMPARE(found.nearest.join(u','), nearest);
    }
};

// Runs every private slot with a QCoreApplication and no GUI, which is enough for the sockets and
// processes used here.
QTEST_GUILESS_MAIN(TestPageCommand)
#include "test_page_command.moc"
