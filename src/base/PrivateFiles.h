#pragma once

#include <QString>
#include <QStringList>

// The client's files in its data directory are the operator's alone: they
// hold recipients, page texts and the report. These rules decide whether a
// directory may be worked in and keep its files private.
class PrivateFiles final {
public:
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
    // Gives the client's files in `path` the mode 0600 and leaves everything
    // else alone: they hold recipients, page texts and the report.
    static void makeFilesPrivate(const QString &path);
    // The same for one file, a regular file or a socket of the user's own.
    static void makeFilePrivate(const QString &path);
};
