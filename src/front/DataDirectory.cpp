#include "front/DataDirectory.h"

#include "base/PrivateFiles.h"
#include "front/DataDirectoryError.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString DataDirOption = u"data-dir"_s;
const QString UserDataOption = u"user-data"_s;

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

constexpr mode_t PrivateDirectoryMode = 0700;
constexpr mode_t PrivateFileMode = 0600;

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

DataDirectory::Ready DataDirectory::ready(const QCommandLineParser &parser,
                                          const QString &installedData)
{
    const std::optional<DataDirectory> chosen = fromCommandLine(parser);
    if (!chosen) {
        checkTrusted(QDir::currentPath());
        return {QDir::currentPath(), false, {}};
    }
    return {chosen->path(), true, chosen->prepare(installedData).notInstalled};
}

DataDirectory DataDirectory::perUser()
{
    // Without either Qt would pick a directory under / (a daemon's usual lot).
    if (qEnvironmentVariableIsEmpty("HOME") && qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        throw DataDirectoryError(u"--user-data: neither HOME nor XDG_DATA_HOME is set, so there "
                                 u"is no per-user data directory; name one with --data-dir DIR."_s);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        throw DataDirectoryError(
            u"There is no per-user data directory (is HOME set?); use --data-dir."_s);
    return DataDirectory(path);
}

DataDirectory::DataDirectory(const QString &path)
    : m_path(QDir::cleanPath(QDir::current().absoluteFilePath(path)))
{
}

void DataDirectory::checkTrusted(const QString &path)
{
    if (const QString problem = PrivateFiles::trustProblem(path); !problem.isEmpty())
        throw DataDirectoryError(problem);
}

DataDirectory::Preparation DataDirectory::prepare(const QString &installedData) const
{
    create();
    checkTrusted(m_path);
    checkWritable();
    Preparation done;
    const QDir here(m_path);
    const QDir installed(installedData);
    for (const QString &name : languageFiles()) {
        const QFileInfo target(here.filePath(name));
        if (target.exists() || target.isSymLink())
            continue;
        // The operator's own texts come back from their backup at the session's start.
        if (name == u"Language.ini" && QFileInfo(here.filePath(u"Language.bak"_s)).isFile())
            continue;
        const QString source = installed.filePath(name);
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
    if (info.isDir())
        return;
    if (info.exists())
        throw DataDirectoryError(
            u"Cannot use %1 as the data directory: it is not a directory."_s.arg(m_path));
    std::error_code error;
    const std::filesystem::path leaf = nativePath(m_path);
    std::filesystem::create_directories(leaf.parent_path(), error);
    // The directory itself is the user's alone, whatever the umask.
    if (!error && ::mkdir(leaf.c_str(), PrivateDirectoryMode) != 0 && errno != EEXIST)
        error = std::error_code(errno, std::generic_category());
    if (!error && ::chmod(leaf.c_str(), PrivateDirectoryMode) != 0)
        error = std::error_code(errno, std::generic_category());
    if (error)
        throw DataDirectoryError(u"Cannot create the data directory %1: %2."_s.arg(
            m_path, QString::fromLocal8Bit(error.message())));
}

void DataDirectory::checkWritable() const
{
    const QString problem = PrivateFiles::writeProblem(m_path);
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
