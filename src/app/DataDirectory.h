#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// The directory the client works in, holding Client.mdb, Language.ini and
// DefLang.dat. The command line may name one (--data-dir DIR) or ask for the
// operator's own (--user-data); without either the client works in its
// current directory, as it always has.
class DataDirectory final {
public:
    // What prepare() did with the language files.
    struct Preparation {
        // Copied in because the directory lacked them.
        QStringList copied;
        // Missing from the directory and not installed either.
        QStringList notInstalled;
    };

    // The files a new data directory receives from the installed ones, so a
    // new operator has every language and the editor's defaults.
    static const QStringList &languageFiles();

    // The options that choose a directory, for the program's parser.
    static QList<QCommandLineOption> options();
    // The directory the parsed command line asks for, or nothing for the
    // current directory. Throws DataDirectoryError when it asks for two or
    // for an empty path.
    static std::optional<DataDirectory> fromCommandLine(const QCommandLineParser &parser);
    // The operator's own data directory (QStandardPaths::AppDataLocation).
    static DataDirectory perUser();
    // Why no file can be created in `path` (the system's reason), or empty
    // when one can.
    static QString writeProblem(const QString &path);
    // The files the client and quorvel-page write in a data directory.
    static const QStringList &ownFiles();
    // Why the client must not work in `path`, or empty when it may: a
    // directory that is not the user's, or that others may write in, lets
    // them plant files or links the client would then write through; a
    // symbolic link among the client's own files is refused for the same
    // reason. The text names the path, the owner, the mode and the remedy.
    static QString trustProblem(const QString &path);
    // Throws DataDirectoryError with trustProblem(path) when there is one.
    static void checkTrusted(const QString &path);
    // Gives the client's files in `path` the mode 0600 and leaves everything
    // else alone: they hold recipients, page texts and the report.
    static void makeFilesPrivate(const QString &path);

    // `path` relative to the current directory, or absolute.
    explicit DataDirectory(const QString &path);

    const QString &path() const { return m_path; }

    // Makes the directory ready to work in: creates it (mode 0700) when
    // missing, checks that it can be trusted and written in, and copies each
    // language file it lacks from `installedData` (mode 0600), never over an
    // existing file and never Language.ini while its backup Language.bak lies
    // there: the session restores that one from the backup. Throws
    // DataDirectoryError naming the path and the reason.
    Preparation prepare(const QString &installedData) const;

private:
    void create() const;
    void checkWritable() const;
    void copyIn(const QString &name, const QString &source) const;

    QString m_path;
};
