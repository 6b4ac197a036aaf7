/*
 * Chooses and readies the directory the client works in. fromCommandLine takes it from --data-dir
 * or --user-data, or gives nothing when neither is set, and the constructor turns the path into a
 * clean absolute one. prepare() then creates the directory with owner-only access, refuses it
 * unless the current user owns it and no one else can write in it, proves that a real write works,
 * and copies in the language files it lacks from the installed data. ownFiles names the files the
 * client keeps there: trustProblem refuses the directory when any of them is a symbolic link, and
 * makeFilesPrivate narrows the user's own to 0600. Failures are thrown as DataDirectoryError, with
 * text meant for the operator.
 */
#include "app/DataDirectory.h"

#include "app/DataDirectoryError.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString DataDirOption = u"data-dir"_s;
const QString UserDataOption = u"user-data"_s;

std::filesystem::path nativePath(const QString &path)
{
    // encodeName gives the local file-system bytes, so non-ASCII names reach std::filesystem as
    // the OS stores them.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

constexpr mode_t PrivateDirectoryMode = 0700;
constexpr mode_t PrivateFileMode = 0600;

QString userName(uid_t uid)
{
    // Without a passwd entry the numeric uid is shown instead.
    if (const passwd *entry = getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

QString modeText(mode_t mode)
{
    // Keeps the permission and special bits in octal with a leading 0: a directory mode of 040755
    // shows as "0755".
    return u"0"_s + QString::number(mode & 07777, 8);
}

} // namespace

const QStringList &DataDirectory::languageFiles()
{
    static const QStringList files{u"Language.ini"_s, u"DefLang.dat"_s};
    return files;
}

QList<QCommandLineOption> DataDirectory::options()
{
    return {
        QCommandLineOption(DataDirOption,
                           u"Work in DIR, which holds Client.mdb, Language.ini and DefLang.dat; "
                           u"created when missing."_s,
                           u"DIR"_s),
        QCommandLineOption(UserDataOption,
                           u"Work in the per-user data directory, created when missing."_s),
    };
}

std::optional<DataDirectory> DataDirectory::fromCommandLine(const QCommandLineParser &parser)
{
    const bool named = parser.isSet(DataDirOption);
    // Both options at once are an error, --user-data alone picks the per-user directory, and
    // neither gives no directory.
    if (named && parser.isSet(UserDataOption))
        throw DataDirectoryError(u"Use either --data-dir or --user-data, not both."_s);
    if (parser.isSet(UserDataOption))
        return perUser();
    if (!named)
        return std::nullopt;
    const QString path = parser.value(DataDirOption);
    if (path.isEmpty())
        throw DataDirectoryError(u"--data-dir needs the path of a directory."_s);
    return DataDirectory(path);
}

DataDirectory DataDirectory::perUser()
{
    // Without either Qt would pick a directory under / (a daemon's usual lot).
    if (qEnvironmentVariableIsEmpty("HOME") && qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        throw DataDirectoryError(u"--user-data: neither HOME nor XDG_DATA_HOME is set, so there "
                                 u"is no per-user data directory; name one with --data-dir DIR."_s);
    // Can still come back empty, and that is refused too.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        throw DataDirectoryError(
            u"There is no per-user data directory (is HOME set?); use --data-dir."_s);
    return DataDirectory(path);
}

// A relative path is resolved against the current directory once, here, and cleaned: "a/../b"
// becomes "<cwd>/b".
DataDirectory::DataDirectory(const QString &path)
    : m_path(QDir::cleanPath(QDir::current().absoluteFilePath(path)))
{
}

const QStringList &DataDirectory::ownFiles()
{
    static const QStringList files{
        u"Language.ini"_s,           u"DefLang.dat"_s,
        u"Language.bak"_s,           u"Client.mdb"_s,
        u"Client.mdb-wal"_s,         u"Client.mdb-shm"_s,
        u"Client.mdb-journal"_s,     u"Client.mdb.lock"_s,
        u"Client.mdb.turn"_s,        u"Client.mdb.turn.rmlock"_s,
        u"Client.mdb.lock.rmlock"_s, u"Client.mdb.sock"_s,
    };
    return files;
}

QString DataDirectory::trustProblem(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat directory {};
    // stat follows links, so a directory reached through a symlink is judged by its target.
    if (::stat(native.constData(), &directory) != 0 || !S_ISDIR(directory.st_mode))
        return {}; // not there yet, or not a directory: said elsewhere
    const uid_t user = geteuid();
    const bool othersWrite = (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A wrong owner or group or other write permission refuses the directory; the message blames
    // the owner in the first case and other users in the second.
    if (directory.st_uid != user || othersWrite) {
        const QString shown = QDir::toNativeSeparators(path);
        return u"Refusing the data directory %1: it belongs to %2 and has the mode %3, so "
               u"%4 could plant files or links in it that the client would write through. "
               u"Use a directory of your own that only you can write in (mkdir -m 700), or "
               u"make this one so: chown %5 %1; chmod go-w %1."_s.arg(
                   shown, userName(directory.st_uid), modeText(directory.st_mode),
                   directory.st_uid != user ? u"its owner"_s : u"other users"_s, userName(user));
    }
    const QDir here(path);
    // isSymLink is true for dangling links as well, so a link to a file that is not there yet also
    // refuses the directory.
    for (const QString &name : ownFiles()) {
        const QFileInfo file(here.filePath(name));
        if (file.isSymLink())
            return u"Refusing the data directory %1: %2 is a symbolic link (to %3), and the "
                   u"client never writes through one. Remove the link (rm %2) or put the "
                   u"file itself there."_s.arg(QDir::toNativeSeparators(path),
                                               QDir::toNativeSeparators(file.filePath()),
                                               file.symLinkTarget());
    }
    return {};
}

void DataDirectory::checkTrusted(const QString &path)
{
    if (const QString problem = trustProblem(path); !problem.isEmpty())
        throw DataDirectoryError(problem);
}

void DataDirectory::makeFilesPrivate(const QString &path)
{
    const QDir here(path);
    for (const QString &name : ownFiles()) {
        const QByteArray file = QFile::encodeName(here.filePath(name));
        struct stat info {};
        // Only the client's own regular files and its socket: never through a link.
        if (::lstat(file.constData(), &info) != 0 || S_ISLNK(info.st_mode) ||
            info.st_uid != geteuid() || (info.st_mode & 0777) == PrivateFileMode)
            continue;
        if (S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode))
            ::chmod(file.constData(), PrivateFileMode);
    }
}

DataDirectory::Preparation DataDirectory::prepare(const QString &installedData) const
{
    // Created first, so a new directory is judged by the trust check; the write probe comes after
    // it, so nothing is written into a refused directory.
    create();
    checkTrusted(m_path);
    checkWritable();
    Preparation done;
    const QDir here(m_path);
    const QDir installed(installedData);
    for (const QString &name : languageFiles()) {
        const QFileInfo target(here.filePath(name));
        // An existing file, or a dangling link in its place, is never overwritten.
        if (target.exists() || target.isSymLink())
            continue;
        // The operator's own texts come back from their backup at the session's start.
        if (name == u"Language.ini" && QFileInfo(here.filePath(u"Language.bak"_s)).isFile())
            continue;
        const QString source = installed.filePath(name);
        // A file missing from the installed data is reported in notInstalled rather than thrown.
        if (!QFileInfo(source).isFile()) {
            done.notInstalled.append(name);
            continue;
        }
        copyIn(name, source);
        done.copied.append(name);
    }
    return done;
}

void DataDirectory::create() const
{
    const QFileInfo info(m_path);
    // An existing directory is left as it is; its owner and mode are for checkTrusted to judge.
    if (info.isDir())
        return;
    if (info.exists())
        throw DataDirectoryError(
            u"Cannot use %1 as the data directory: it is not a directory."_s.arg(m_path));
    std::error_code error;
    const std::filesystem::path leaf = nativePath(m_path);
    // Parents get the umask's usual modes; only the leaf is made private.
    std::filesystem::create_directories(leaf.parent_path(), error);
    // The directory itself is the user's alone, whatever the umask.
    if (!error && ::mkdir(leaf.c_str(), PrivateDirectoryMode) != 0 && errno != EEXIST)
        error = std::error_code(errno, std::generic_category());
    // mkdir's mode is narrowed by the umask, and a leaf made at the same moment by another call
    // (EEXIST) was not made by it at all, so chmod sets 0700 in both cases.
    if (!error && ::chmod(leaf.c_str(), PrivateDirectoryMode) != 0)
        error = std::error_code(errno, std::generic_category());
    if (error)
        throw DataDirectoryError(u"Cannot create the data directory %1: %2."_s.arg(
            m_path, QString::fromLocal8Bit(error.message())));
}

QString DataDirectory::writeProblem(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return u"it is not a directory"_s;
    // A real write answers for permissions, read-only mounts and ACLs alike.
    QTemporaryFile probe(QDir(path).filePath(u".write-check-XXXXXX"_s));
    // The probe file is removed when it goes out of scope; a failed open gives its error text as
    // the problem.
    return probe.open() ? QString() : probe.errorString();
}

void DataDirectory::checkWritable() const
{
    const QString problem = writeProblem(m_path);
    if (!problem.isEmpty())
        throw DataDirectoryError(
            u"Cannot write in the data directory %1: %2."_s.arg(m_path, problem));
}

void DataDirectory::copyIn(const QString &name, const QString &source) const
{
    const QString target = QDir(m_path).filePath(name);
    QFile file(source);
    // Another call preparing the same directory at the same moment may have
    // put it there first; that copy is as good as ours.
    if (!file.copy(target) && !QFileInfo::exists(target))
        throw DataDirectoryError(u"Cannot copy %1 into the data directory %2: %3."_s.arg(
            name, m_path, file.errorString()));
    // The copy keeps the installed file's mode, which may be read-only or
    // readable by all; the client writes its language choice into Language.ini.
    ::chmod(QFile::encodeName(target).constData(), PrivateFileMode);
}
