// The client with nobody watching: a box nobody has answered holds up
// neither the start, nor the link, nor a script that pages through the
// window; scripts and the operator take turns on the one connection.
#include "PageCalls.h"
#include "RecordedServer.h"
#include "RecordingMessenger.h"
#include "SignedOnSession.h"
#include "SimulatedServer.h"
#include "WorkingDirectory.h"
#include "base/Clock.h"
#include "lang/LangFile.h"
#include "session/ClientSession.h"
#include "store/ClientStore.h"
#include "ui/MessageBoxMessenger.h"

#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString ClientId = u"DESK01"_s;

// quorvel-page calls started at once in `directory`, each with its arguments.
QList<PageCalls::Outcome> pagesAtOnce(const QString &directory, const QList<QStringList> &calls)
{
    QList<QStringList> inDirectory;
    for (const QStringList &arguments : calls)
        inDirectory.append(QStringList{u"--data-dir"_s, directory, u"-q"_s} + arguments);
    return PageCalls::atOnce(QStringLiteral(QUORVEL_PAGE_BINARY), inDirectory);
}

QStringList pageTexts(const QList<ClientFrame> &frames)
{
    QStringList texts;
    for (const ClientFrame &frame : frames)
        if (frame.type == 'A')
            texts.append(frame.pageText);
    return texts;
}

} // namespace

class TestUnattended : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkingDirectory> m_dir;
    std::unique_ptr<SimulatedServer> m_server;
    std::unique_ptr<QSignalSpy> m_frames;
    SystemClock m_clock;

    QList<ClientFrame> frames() const { return RecordedServer::received(*m_frames); }
    int framesOf(char type) const
    {
        const QList<ClientFrame> all = frames();
        return static_cast<int>(std::count_if(
            all.begin(), all.end(), [type](const auto &frame) { return frame.type == type; }));
    }
    void seed()
    {
        ClientStore store(m_dir->path());
        store.open();
        store.replaceRegistration({ClientId, u"127.0.0.1"_s, m_server->serverPort()});
        store.setListVersion(u"010"_s);
    }

    std::unique_ptr<ScriptedSession> signedOn(Messenger &messenger)
    {
        return signedOnSession(messenger, m_clock, m_dir->path());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<WorkingDirectory>();
        QVERIFY(RecordedServer::start(m_server, m_frames));
        DataSet data = DataSet::demo();
        data.failing.clear();
        m_server->setDataSet(data);
    }
    void cleanup()
    {
        RecordedServer::stop(m_server, m_frames);
        m_dir.reset();
    }

    // A language file that cannot be used says so in a box; the client signs
    // on and fetches its lists all the same, with nobody to press OK, and the
    // program answers a script through its own channel (no second sign-on).
    void startIsNotHeldByItsBox()
    {
        seed();
        const QByteArray fifo = QFile::encodeName(m_dir->filePath(LangFile::FileName));
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        QProcess client;
        client.setWorkingDirectory(m_dir->path());
        client.start(QStringLiteral(QUORVEL_CLIENT_BINARY), {});
        QTRY_VERIFY_WITH_TIMEOUT(framesOf('C') == 1, 30000);
        QCOMPARE(frames().first().type, 'R');
        const QList<PageCalls::Outcome> outcomes = pagesAtOnce(
            m_dir->path(), {{u"--lock-wait"_s, u"10"_s, u"-t"_s, u"Ann Baker"_s, u"Hi"_s}});
        QVERIFY2(outcomes.first().status == 0, outcomes.first().err.constData());
        QCOMPARE(framesOf('A'), 1);
        QCOMPARE(framesOf('R'), 1);
        client.kill();
        client.waitForFinished();
    }

    // The start's "Register Success!" stays in front of the operator while
    // the lists come and a script's page gets its real outcome.
    void pageThroughAWindowWhoseBoxIsOpen()
    {
        seed();
        QWidget window;
        window.show();
        MessageBoxMessenger messenger;
        messenger.showOver(&window);
        const std::unique_ptr<ScriptedSession> session = signedOn(messenger);
        QVERIFY(session);
        QVERIFY(messenger.currentBox() && messenger.currentBox()->isVisible());
        QCOMPARE(messenger.currentBox()->text(), u"Register Success!"_s);
        // No language chosen in this directory: the box still names the product.
        QCOMPARE(messenger.currentBox()->windowTitle(), u"Quorvel Client"_s);

        const QList<PageCalls::Outcome> outcomes =
            pagesAtOnce(m_dir->path(), {{u"-t"_s, u"Ann Baker"_s, u"Hi"_s}});
        QVERIFY2(outcomes.first().status == 0, outcomes.first().err.constData());
        QCOMPARE(framesOf('A'), 1);
        QVERIFY(messenger.currentBox() && messenger.currentBox()->isVisible());
    }

    // Several scripts at once and the operator's Send in the middle of one
    // of them: each gets its own answer, and every page arrives once.
    void scriptsAndOperatorTakeTurns()
    {
        seed();
        RecordingMessenger messenger;
        const std::unique_ptr<ScriptedSession> window = signedOn(messenger);
        QVERIFY(window);
        ClientSession &session = window->session;
        QSignalSpy reported(&session, &ClientSession::transmissionReported);
        bool operatorSent = false;
        connect(
            m_server.get(), &SimulatedServer::frameReceived, this, [&](const ClientFrame &frame) {
                if (frame.type != 'A' || std::exchange(operatorSent, true))
                    return;
                // A script's answer is due on the open connection now.
                QCOMPARE(
                    session.sendPage({{{u"Ben Carter"_s}}, false, u"Desk"_s, u"Typed"_s, ClientId}),
                    PageOutcome::Sent);
            });
        QList<QStringList> calls;
        for (int i = 0; i < 5; ++i)
            calls.append({u"-t"_s, u"Ann Baker"_s, u"Alert %1"_s.arg(i)});
        for (const PageCalls::Outcome &outcome : pagesAtOnce(m_dir->path(), calls))
            QVERIFY2(outcome.status == 0, outcome.err.constData());
        QTRY_COMPARE(reported.size(), 6);
        const QStringList texts = pageTexts(frames());
        QCOMPARE(texts.size(), 6);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(texts.filter(u"Alert %1"_s.arg(i)).size(), 1);
        QCOMPARE(texts.filter(u"Typed"_s).size(), 1);
    }
};

QTEST_MAIN(TestUnattended)
#include "test_unattended.moc"
