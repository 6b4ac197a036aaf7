#pragma once

#include "base/OperatorError.h"
#include "lang/BoundedFile.h"
#include "lang/LangDocument.h"

#include <QList>
#include <QString>

// A write to the language file that could not be done. text() is
// "Unable to write to <path>".
class LangFileError final : public OperatorError {
public:
    using OperatorError::OperatorError;

    static LangFileError unableToWrite(const QString &path)
    {
        return LangFileError(QStringLiteral("Unable to write to ") + path);
    }
};

// The sections-and-entries text file that holds the UI texts of every
// language (Language.ini). Read once into a document and read again only
// when the file changes on disk; every write goes straight through and
// updates the document. A file that cannot be used (not a regular file, too
// large, unreadable) reads as empty, so every text is its default.
class LangFile final {
public:
    static inline const QString FileName = QStringLiteral("Language.ini");
    static inline const QString BackupSuffix = QStringLiteral("bak");

    explicit LangFile(const QString &path);
    const QString &path() const { return m_path; }

    // The value of key in section (both matched without regard to case,
    // surrounding blanks and tabs dropped, cut to 2047 characters), or
    // defaultValue when the key or its section is missing.
    QString readValue(const QString &section, const QString &key,
                      const QString &defaultValue) const;

    // Every entry as readValue sees the file (LangDocument::entries()).
    using Entry = LangDocument::Entry;
    QList<Entry> entries() const;

    // Replaces the entry where it stands, appends it to its section, or
    // appends the section, in the file's own encoding; creates a missing
    // file. Throws LangFileError.
    void writeValue(const QString &section, const QString &key, const QString &value) const;
    // The values in order, as writeValue would write them one after
    // another, in one rewrite of the file. Throws LangFileError, having
    // written the values before the first whose section or key cannot be
    // stored, or none when the file itself could not be written.
    void writeValues(const QList<LangDocument::Change> &changes) const;

    // A text of the current language: readValue(language, key, defaultValue).
    QString readText(const QString &language, const QString &key, const QString &defaultValue) const
    {
        return readValue(language, key, defaultValue);
    }

    // Why the file as it now is cannot be used, or empty (a missing file is
    // no problem: every text has its default).
    QString problem() const;
    LangDocument::Encoding encoding() const;

    // The backup beside the file: Language.bak for Language.ini.
    QString backupPath() const;
    // A missing file with its backup beside it is copied back from the
    // backup. True when it was; throws LangFileError when it could not be.
    bool restoreFromBackup() const;
    // Leftovers of a write that was killed before it replaced the file.
    void removeStaleTemporaries() const;

private:
    const LangDocument &document() const;
    // Writes the changed document as the whole file and keeps it as read.
    void store(LangDocument changed) const;
    // Those of the changes that would change the file.
    QList<LangDocument::Change> changesToWrite(const LangDocument &current,
                                               const QList<LangDocument::Change> &changes) const;

    QString m_path;
    mutable LangDocument m_document;
    mutable BoundedFile::Stamp m_stamp;
    mutable QString m_problem;
    mutable qint64 m_readAtNs = 0;
    mutable bool m_loaded = false;
};
