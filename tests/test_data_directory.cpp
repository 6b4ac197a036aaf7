// Choosing the data directory on the command line and preparing it: created
// private when missing, checked for writing and for others who could write
// in it, language files copied in once and never over the operator's own.
#include "ManualClock.h"
#include "RecordingMessenger.h"
#include "WorkingDirectory.h"
#include "front/DataDirectory.h"
#include "front/DataDirectoryError.h"
#include "front/ScriptChannel.h"
#include "session/ClientSession.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the whole content, or an empty array when the file cannot be opened, so a missing copy
// compares equal only to a source that is also missing or empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or truncates the file. A failed open is recorded as a test failure but returns only from
// this helper, so the calling test goes on to its own checks.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The directory the parsed arguments choose; empty for the current one.
QString chosenPath(const QStringList &arguments)
{
    // Parses only the data-directory options, with a program name in front because
    // QCommandLineParser skips the first argument. A parse error, such as --data-dir without a
    // value, is thrown as the same DataDirectoryError that a refused choice throws, so the test
    // sees one kind of refusal.
    QCommandLineParser parser;
    parser.addOptions(DataDirectory::options());
    if (!parser.parse(QStringList{u"quorvel-client"_s} + arguments))
        throw DataDirectoryError(parser.errorText());
    const std::optional<DataDirectory> chosen = DataDirectory::fromCommandLine(parser);
    return chosen ? chosen->path() : QString();
}

// Installed language files that the build points at. Tests that need a missing or read-only source
// make their own installed directory instead.
const QString installedData = QStringLiteral(QUORVEL_DATA_DIR);

// Gives the permission bits plus setuid, setgid and sticky (mask 07777), or -1 when the path
// cannot be examined, which never matches an expected mode. lstat reports a symbolic link itself,
// not what it points at.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0
               ? static_cast<int>(info.st_mode & 07777)
               : -1;
}

} // namespace

class TestDataDirectory : public QObject {
    Q_OBJECT

private:
    // Serves as XDG_DATA_HOME for the whole run, so --user-data resolves inside it and the real
    // per-user directory is never touched.
    QTemporaryDir m_userData;

private Q_SLOTS:
    // Runs once before all tests. The environment and the application name must be set before any
    // DataDirectory is built, because the --user-data row expects this directory joined with the
    // application name.
    void initTestCase()
    {
        QVERIFY(m_userData.isValid());
        // The per-user directory follows the XDG base directories.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_userData.path()));
        QCoreApplication::setApplicationName(u"quorvel-client"_s);
    }

    void commandLineChoosesTheDirectory_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("refused");

        // For example, with XDG_DATA_HOME at /tmp/x this row expects /tmp/x/quorvel-client.
        const QString user = m_userData.path() + u"/quorvel-client"_s;
        // clang-format off
        QTest::newRow("none: current directory") << QStringList{} << QString() << false;
        QTest::newRow("--data-dir absolute") << QStringList{u"--data-dir"_s, u"/srv/paging/desk"_s} << u"/srv/paging/desk"_s << false;
        // The path is cleaned: ".." removes the component before it and the trailing slash is
        // dropped, so /srv/paging/../desk/ gives /srv/desk.
        QTest::newRow("--data-dir= with dots") << QStringList{u"--data-dir=/srv/paging/../desk/"_s} << u"/srv/desk"_s << false;
        // "@cwd" is replaced at run time with the current directory, so the relative desk becomes
        // an absolute path under it.
        QTest::newRow("--data-dir relative") << QStringList{u"--data-dir"_s, u"desk"_s} << u"@cwd/desk"_s << false;
        QTest::newRow("--user-data") << QStringList{u"--user-data"_s} << user << false;
        // Asking for both the per-user directory and an explicit one is refused, rather than
        // letting one of them win.
        QTest::newRow("both") << QStringList{u"--user-data"_s, u"--data-dir"_s, u"/tmp"_s} << QString() << true;
        QTest::newRow("empty --data-dir") << QStringList{u"--data-dir="_s} << QString() << true;
        // Refused by the parser itself, because the option takes a value. chosenPath turns that
        // parse error into a DataDirectoryError.
        QTest::newRow("--data-dir without value") << QStringList{u"--data-dir"_s} << QString() << true;
        // clang-format on
    }

    void commandLineChoosesTheDirectory()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QFETCH(bool, refused);

        // The placeholder is resolved after cwd exists, so it names whatever directory is current
        // during the check.
        const WorkingDirectory cwd;
        expected.replace(u"@cwd"_s, QDir::currentPath());
        // The refused flag is checked after the comparison because refused rows expect an empty
        // path. For "both", an accepted command line that returned an empty path would pass the
        // comparison and fail only here.
        try {
            QCOMPARE(chosenPath(arguments), expected);
            QVERIFY2(!refused, "the command line was accepted");
        } catch (const DataDirectoryError &error) {
            QVERIFY2(refused, qPrintable(error.text()));
        }
    }

    // Both programs take their directory from here: the current one is only
    // checked, a chosen one is prepared, and either way a refusal says why.
    void commandLineDirectoryIsMadeReady_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("currentMode");
        QTest::addColumn<QString>("expected"); // empty: refused
        // clang-format off
        QTest::newRow("none: the current directory as it is") << QStringList{} << 0700 << u"@cwd"_s;
        // With no option the current directory is used as it is. At 0777 others can write in it,
        // so it is refused instead.
        QTest::newRow("none, others write in it")             << QStringList{} << 0777 << QString();
        QTest::newRow("--data-dir: made and prepared")        << QStringList{u"--data-dir"_s, u"desk"_s} << 0700 << u"@cwd/desk"_s;
        QTest::newRow("both options")                          << QStringList{u"--user-data"_s, u"--data-dir=desk"_s} << 0700 << QString();
        // clang-format on
    }
    void commandLineDirectoryIsMadeReady()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, currentMode);
        QFETCH(QString, expected);
        const WorkingDirectory cwd;
        // Sets the current directory's mode for this row. The chmod must succeed, so that a
        // refusal below comes from DataDirectory and not from a failed chmod.
        QCOMPARE(
            ::chmod(QFile::encodeName(cwd.path()).constData(), static_cast<mode_t>(currentMode)),
            0);
        expected.replace(u"@cwd"_s, QDir::currentPath());
        const QTemporaryDir installed;
        // The installed directory holds only Language.ini, so a prepared directory must report
        // DefLang.dat among the files not installed.
        writeFile(installed.filePath(u"Language.ini"_s), "[Setting]\r\n");
        QCommandLineParser parser;
        parser.addOptions(DataDirectory::options());
        QVERIFY(parser.parse(QStringList{u"quorvel-page"_s} + arguments));
        try {
            // ready picks the directory and, for a chosen one, prepares it. With no option it only
            // checks the current directory, so chosen is false and nothing is copied or reported
            // missing.
            const DataDirectory::Ready ready = DataDirectory::ready(parser, installed.path());
            QVERIFY2(!expected.isEmpty(), "the command line was accepted");
            QCOMPARE(ready.path, expected);
            // chosen is true exactly when an option was given. The "both options" row never gets
            // here because it throws.
            QCOMPARE(ready.chosen, !arguments.isEmpty());
            // The current directory gets nothing; a chosen one its language files.
            QCOMPARE(QFileInfo::exists(QDir(expected).filePath(u"Language.ini"_s)), ready.chosen);
            QCOMPARE(ready.notInstalled,
                     ready.chosen ? QStringList{u"DefLang.dat"_s} : QStringList());
        } catch (const DataDirectoryError &error) {
            QVERIFY2(expected.isEmpty(), qPrintable(error.text()));
        }
        ::chmod(QFile::encodeName(cwd.path()).constData(), 0700);
    }

    void newDirectoryIsCreatedWithTheLanguageFiles()
    {
        const QTemporaryDir root;
        // Neither "operators" nor "desk 1" exists yet, so preparing must create both levels and
        // keep the blank in the name.
        const DataDirectory dir(root.filePath(u"operators/desk 1"_s));

        const DataDirectory::Preparation done = dir.prepare(installedData);

        // Every language file is copied, in the order languageFiles() lists them, and each copy
        // matches its installed source byte for byte.
        QCOMPARE(done.copied, DataDirectory::languageFiles());
        QVERIFY(done.notInstalled.isEmpty());
        for (const QString &name : DataDirectory::languageFiles()) {
            const QString copy = QDir(dir.path()).filePath(name);
            QCOMPARE(fileBytes(copy), fileBytes(QDir(installedData).filePath(name)));
        }
        // Nothing but the two files: the write check leaves no trace.
        QCOMPARE(QDir(dir.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 2);
    }

    void existingFilesAreNeverReplaced()
    {
        const QTemporaryDir dir;
        const QByteArray own = "[Setting]\r\nLanguage=Dutch\r\n";
        writeFile(dir.filePath(u"Language.ini"_s), own);
        // Both files hold the same operator bytes. What matters is that neither is overwritten,
        // not whether the content suits the file.
        writeFile(dir.filePath(u"DefLang.dat"_s), own);

        const DataDirectory::Preparation done = DataDirectory(dir.path()).prepare(installedData);

        QVERIFY(done.copied.isEmpty());
        QCOMPARE(fileBytes(dir.filePath(u"Language.ini"_s)), own);
        QCOMPARE(fileBytes(dir.filePath(u"DefLang.dat"_s)), own);
    }

    // The operator's edited texts come back from their backup at the
    // session's start; the installed default must not take their place first.
    void backupIsRestoredBeforeAnyDefault()
    {
        const WorkingDirectory cwd;
        const QTemporaryDir dir;
        const QByteArray edited = "[Setting]\r\nLanguage=Dutch\r\n[Dutch]\r\nMsg01=Eigen tekst\r\n";
        // Only the backup exists here: there is no Language.ini and no DefLang.dat.
        writeFile(dir.filePath(u"Language.bak"_s), edited);

        const DataDirectory::Preparation done = DataDirectory(dir.path()).prepare(installedData);
        // Language.ini is not copied while its backup is present. Only DefLang.dat comes from the
        // installed files.
        QCOMPARE(done.copied, QStringList{u"DefLang.dat"_s});
        RecordingMessenger messenger;
        ManualClock clock;
        ClientSession session(messenger, clock, {.discoveryPort = 0});
        // Starting the session brings the backup's content into Language.ini, and that content
        // then selects the Dutch texts.
        QVERIFY(session.start(dir.path()));

        QCOMPARE(fileBytes(dir.filePath(u"Language.ini"_s)), edited);
        QCOMPARE(session.currentLanguage(), u"Dutch"_s);
    }

    // Whatever the umask: the directory the client makes is 0700, and its
    // files, those the session creates too, 0600.
    void directoryAndFilesArePrivate()
    {
        // With umask 022, plain creation would give 0755 directories and 0644 files, so the modes
        // checked below show that the code sets them itself. The previous mask is put back at the
        // end.
        const mode_t before = ::umask(022);
        const QTemporaryDir root;
        const DataDirectory dir(root.filePath(u"operators/desk 1"_s));
        // Creates "desk 1" and its parent. The session below then creates its own files in it.
        dir.prepare(installedData);
        {
            RecordingMessenger messenger;
            ManualClock clock;
            // The session and the channel live in this inner scope, so they are destroyed before
            // the umask is put back.
            ClientSession session(messenger, clock, {.discoveryPort = 0});
            const ScriptChannel channel(session);
            QVERIFY(session.start(dir.path()));
            session.storedRegistration();
            QCOMPARE(modeOf(dir.path()), 0700);
            // QDir::System also lists sockets, which Client.mdb.sock needs, and Hidden catches any
            // dot-file left in the directory.
            const QStringList files =
                QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
            for (const QString &name : {u"Language.ini"_s, u"DefLang.dat"_s, u"Client.mdb"_s,
                                        u"Client.mdb.lock"_s, u"Client.mdb.sock"_s})
                QVERIFY2(files.contains(name), qPrintable(files.join(u' ')));
            // Every file found, not only the five named, must be 0600. Because modeOf uses lstat,
            // a link would show its own mode and fail.
            for (const QString &name : files)
                QVERIFY2(modeOf(QDir(dir.path()).filePath(name)) == 0600, qPrintable(name));
        }
        ::umask(before);
    }

    // OpenSSH's StrictModes: a directory others may write in, or that is not
    // the user's, is refused before anything is read or written in it.
    void sharedDirectoryIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("foreignOwner");
        QTest::addColumn<QString>("said");
        // clang-format off
        QTest::newRow("0777") << 0777 << false << u"mode 0777"_s;
        QTest::newRow("0770: the group writes") << 0770 << false << u"mode 0770"_s;
        QTest::newRow("1777: sticky does not help") << 01777 << false << u"mode 01777"_s;
        QTest::newRow("another user's, 0700") << 0700 << true << u"belongs to nobody"_s;
        // clang-format on
    }
    void sharedDirectoryIsRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, foreignOwner);
        QFETCH(QString, said);
        const QTemporaryDir root;
        // The test makes the directory and then sets its mode with chmod, which ignores the umask,
        // so 0770 and 01777 are exactly what the check sees.
        const QString path = root.filePath(u"shared"_s);
        QVERIFY(QDir().mkdir(path));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
        if (foreignOwner) {
            // The foreign-owner row needs root for chown and an account named nobody. Without them
            // it is skipped, not failed.
            const passwd *other = getpwnam("nobody");
            if (geteuid() != 0 || !other)
                QSKIP("a directory of another user needs root and the user nobody");
            QCOMPARE(::chown(QFile::encodeName(path).constData(), other->pw_uid, other->pw_gid), 0);
        }
        try {
            DataDirectory(path).prepare(installedData);
            QFAIL("a shared directory was accepted");
        } catch (const DataDirectoryError &error) {
            // For every row, including the foreign-owner one, the message must name the directory,
            // the mode or owner at fault, and the chmod go-w remedy.
            for (const QString &part : {path, said, u"chmod go-w"_s})
                QVERIFY2(error.text().contains(part), qPrintable(error.text()));
        }
        RecordingMessenger messenger;
        ManualClock clock;
        ClientSession session(messenger, clock, {.discoveryPort = 0});
        // The session applies the same check: start fails, and the messenger's last text names the
        // directory.
        QVERIFY(!session.start(path));
        QVERIFY2(messenger.lastText().contains(path), qPrintable(messenger.lastText()));
        // Listing with System and Hidden shows that neither prepare nor the failed start left any
        // file, socket or dot-file behind.
        QVERIFY(
            QDir(path)
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
    }

    // A link planted among the client's files, to a file of the operator or
    // to nowhere: refused and named, its target untouched, nothing created.
    void plantedLinkIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dangling");
        // clang-format off
        QTest::newRow("Language.ini") << u"Language.ini"_s << false;
        // For a dangling link the target is never written, so a file appearing there would show
        // that something was created through the link.
        QTest::newRow("DefLang.dat, dangling") << u"DefLang.dat"_s << true;
        QTest::newRow("Language.bak") << u"Language.bak"_s << false;
        QTest::newRow("Client.mdb, dangling") << u"Client.mdb"_s << true;
        QTest::newRow("Client.mdb-wal") << u"Client.mdb-wal"_s << false;
        QTest::newRow("Client.mdb-journal, dangling") << u"Client.mdb-journal"_s << true;
        QTest::newRow("Client.mdb.lock") << u"Client.mdb.lock"_s << false;
        QTest::newRow("Client.mdb.turn, dangling") << u"Client.mdb.turn"_s << true;
        QTest::newRow("Client.mdb.sock") << u"Client.mdb.sock"_s << false;
        // clang-format on
    }
    void plantedLinkIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, dangling);
        const QTemporaryDir elsewhere;
        const QTemporaryDir dir;
        // The target lives in another temporary directory, so following the link would reach
        // outside the data directory.
        const QString target = elsewhere.filePath(u"operator's file"_s);
        const QByteArray own = "the operator's own file\n";
        if (!dangling)
            writeFile(target, own);
        // Plants a symbolic link inside the data directory under one of the client's own file
        // names.
        QVERIFY(QFile::link(target, dir.filePath(name)));

        try {
            DataDirectory(dir.path()).prepare(installedData);
            QFAIL("a planted link was accepted");
        } catch (const DataDirectoryError &error) {
            // The message must give the link's full path and say that it is a symbolic link.
            QVERIFY2(error.text().contains(dir.filePath(name)), qPrintable(error.text()));
            QVERIFY2(error.text().contains(u"symbolic link"_s), qPrintable(error.text()));
        }
        RecordingMessenger messenger;
        ManualClock clock;
        ClientSession session(messenger, clock, {.discoveryPort = 0});
        QVERIFY(!session.start(dir.path()));
        QVERIFY2(messenger.lastText().contains(dir.filePath(name)),
                 qPrintable(messenger.lastText()));

        // Afterwards the directory holds only the planted link. Nothing was copied or created
        // beside it, not even files whose names differ from the link's.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{name});
        // A dangling target must still be absent and an existing one unchanged, which shows
        // nothing was written through the link.
        if (dangling)
            QVERIFY(!QFileInfo::exists(target));
        else
            QCOMPARE(fileBytes(target), own);
    }

    void missingInstalledFileIsReportedNotFatal()
    {
        // The installed directory lacks DefLang.dat. Preparing must still succeed: it copies what
        // exists and lists the rest in notInstalled instead of throwing.
        const QTemporaryDir installed;
        writeFile(installed.filePath(u"Language.ini"_s), "[Setting]\r\n");
        const QTemporaryDir dir;

        const DataDirectory::Preparation done = DataDirectory(dir.path()).prepare(installed.path());

        QCOMPARE(done.copied, QStringList{u"Language.ini"_s});
        QCOMPARE(done.notInstalled, QStringList{u"DefLang.dat"_s});
    }

    void copyOfReadOnlyInstalledFileIsWritable()
    {
        const QTemporaryDir installed;
        const QString source = installed.filePath(u"Language.ini"_s);
        writeFile(source, "[Setting]\r\n");
        // The source may only be read, by owner, group and others.
        QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
        const QTemporaryDir dir;

        DataDirectory(dir.path()).prepare(installed.path());

        // The copy must still let its owner write, so a read-only installed file does not become a
        // read-only file in the data directory.
        QVERIFY(QFile::permissions(dir.filePath(u"Language.ini"_s)) & QFileDevice::WriteOwner);
    }

    void unusablePathIsRefusedWithPathAndReason_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QString>("reason");

        // clang-format off
        QTest::newRow("a file") << u"file"_s << u"not a directory"_s;
        // A regular file at the path itself gets the code's own lower-case wording. A path below a
        // file fails in the system with its ENOTDIR text, capitalised, so that message carries the
        // system's reason.
        QTest::newRow("below a file") << u"file/desk"_s << u"Not a directory"_s;
        // clang-format on
    }

    void unusablePathIsRefusedWithPathAndReason()
    {
        QFETCH(QString, relativePath);
        QFETCH(QString, reason);

        const QTemporaryDir root;
        // "file" is created for both rows: the first row points at it, the second below it.
        writeFile(root.filePath(u"file"_s), "x");
        const DataDirectory dir(root.filePath(relativePath));
        try {
            dir.prepare(installedData);
            QFAIL("an unusable directory was accepted");
        } catch (const DataDirectoryError &error) {
            QVERIFY2(error.text().contains(dir.path()), qPrintable(error.text()));
            QVERIFY2(error.text().contains(reason), qPrintable(error.text()));
        }
    }

    void readOnlyDirectoryIsRefused()
    {
        // Root passes permission checks whatever the mode, so the refusal cannot be provoked.
        if (geteuid() == 0)
            QSKIP("root writes in read-only directories");
        const QTemporaryDir dir;
        // The owner may read and enter the directory but not write in it (0500).
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        try {
            DataDirectory(dir.path()).prepare(installedData);
            QFAIL("a read-only directory was accepted");
        } catch (const DataDirectoryError &error) {
            QVERIFY2(error.text().contains(dir.path()), qPrintable(error.text()));
            // "Permission denied" is the system's EACCES text, so the message must carry the
            // reason reported when the write check failed.
            QVERIFY2(error.text().contains(u"Permission denied"_s), qPrintable(error.text()));
        }
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    }
};

// Uses QCoreApplication, because these tests need no widgets and no display.
QTEST_GUILESS_MAIN(TestDataDirectory)
#include "test_data_directory.moc"
