#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The text of a language file, read and changed in memory: sections of
// "key=value" entries. Names match without regard to case; blanks and tabs
// around names and values are dropped; values are cut to 2047 characters.
// A change rewrites only the line it concerns and keeps the byte order mark,
// the line end style and the encoding the text came with: UTF-8 when the
// bytes are valid UTF-8, otherwise Windows-1252 (files of the older platform).
// Read once: lookups use an index, not the text.
class LangDocument final {
public:
    enum class Encoding { Utf8, Windows1252 };

    struct Entry {
        QString section;
        QString key;
        QString value;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    explicit LangDocument(QByteArray bytes = {});

    // The value of key in the first section of that name, or nothing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Every entry as value() sees the text: the first section of each name,
    // the first entry of each key in it, in text order.
    QList<Entry> entries() const;
    // Replaces the entry where it stands, appends it to its section, or
    // appends the section. A value is one line: line breaks become blanks;
    // in a Windows-1252 text a character it cannot hold becomes "?". False,
    // changing nothing, for a section or key that could not be read back as
    // written.
    bool setValue(const QString &section, const QString &key, const QString &value);

    struct Change {
        QString section;
        QString key;
        QString value;
    };
    // The changes in order, each as setValue makes it, up to the first whose
    // section or key could not be stored; the text is split and indexed once
    // for all of them. How many were made.
    qsizetype setValues(const QList<Change> &changes);

    // The form in which section and key names are matched: blanks and tabs
    // around them dropped, case folded.
    static QString matchedName(const QString &name);

    const QByteArray &bytes() const { return m_bytes; }
    Encoding encoding() const { return m_encoding; }

private:
    void buildIndex();

    QByteArray m_bytes;
    Encoding m_encoding;
    QList<Entry> m_entries;
    // Case-folded section name -> case-folded key -> index in m_entries.
    QHash<QString, QHash<QString, qsizetype>> m_index;
};
