#include "base/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr mode_t PrivateFileMode = 0600;

QString userName(uid_t uid)
{
    if (const passwd *entry = getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

QString modeText(mode_t mode)
{
    return u"0"_s + QString::number(mode & 07777, 8);
}

} // namespace

const QStringList &PrivateFiles::ownFiles()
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

QString PrivateFiles::trustProblem(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat directory {};
    if (::stat(native.constData(), &directory) != 0 || !S_ISDIR(directory.st_mode))
        return {}; // not there yet, or not a directory: said elsewhere
    const uid_t user = geteuid();
    const bool othersWrite = (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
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

void PrivateFiles::makeFilesPrivate(const QString &path)
{
    const QDir here(path);
    for (const QString &name : ownFiles())
        makeFilePrivate(here.filePath(name));
}

void PrivateFiles::makeFilePrivate(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat info {};
    // Only the client's own regular files and its socket: never through a link.
    if (::lstat(file.constData(), &info) != 0 || S_ISLNK(info.st_mode) ||
        info.st_uid != geteuid() || (info.st_mode & 0777) == PrivateFileMode)
        return;
    if (S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode))
        ::chmod(file.constData(), PrivateFileMode);
}

QString PrivateFiles::writeProblem(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return u"it is not a directory"_s;
    // A real write answers for permissions, read-only mounts and ACLs alike.
    QTemporaryFile probe(QDir(path).filePath(u".write-check-XXXXXX"_s));
    return probe.open() ? QString() : probe.errorString();
}
