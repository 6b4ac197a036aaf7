// Reading and writing the language file: name matching, trimming, defaults,
// in-place rewrites that leave the rest of the file alone, and refused writes.
#include "WorkingDirectory.h"
#include "lang/LangFile.h"
#include "lang/UiTextEditor.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the whole file as raw bytes, so tests can compare exact on-disk content, line ends and
// byte order mark included. A file that cannot be opened gives an empty array, so a missing file
// compares equal to an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// init gives each test a fresh WorkingDirectory, and cleanup drops it, so no file written by one
// test is seen by the next. Unless a test names another path, every LangFile here is built on
// LangFile::FileName inside that directory.
class TestLangFile : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WorkingDirectory> m_dir;

    // The path is built whether or not the file exists yet; several tests construct a LangFile on
    // it before writing anything.
    QString languagePath() const { return m_dir->filePath(LangFile::FileName); }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<WorkingDirectory>(); }
    void cleanup() { m_dir.reset(); }

    // Each row pairs raw file bytes with a lookup and the value expected. Rows expecting "default"
    // are lookups that find nothing. Rows expecting an empty QString show that a value which is
    // present but blank comes back empty, not as the default.
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Setting comes before English so that a row can look up an English key under Setting and
        // get the default.
        const QByteArray english = "[Setting]\r\nLanguage=German\r\n\r\n"
                                   "[English]\r\nForm1_btnSend=Send\r\nForm1_btnExit=Exit\r\n";
        // clang-format off
        QTest::newRow("exact") << english << u"English"_s << u"Form1_btnExit"_s << u"Exit"_s;
        // Section names match regardless of case: ENGLISH finds [English].
        QTest::newRow("section case") << english << u"ENGLISH"_s << u"Form1_btnSend"_s << u"Send"_s;
        QTest::newRow("key case") << english << u"English"_s << u"form1_BTNSEND"_s << u"Send"_s;
        // A lookup stays inside the named section. Form1_btnSend exists only under English, so
        // asking Setting for it gives the default.
        QTest::newRow("key only in another section") << english << u"Setting"_s << u"Form1_btnSend"_s << u"default"_s;
        QTest::newRow("missing key") << english << u"English"_s << u"Form1_btnQuery"_s << u"default"_s;
        QTest::newRow("missing section") << english << u"German"_s << u"Form1_btnSend"_s << u"default"_s;
        QTest::newRow("value with trailing tab") << QByteArray("[English]\r\nForm1_btnSend=Send\t\r\n") << u"English"_s << u"Form1_btnSend"_s << u"Send"_s;
        // Blanks and tabs on both sides of a value are trimmed: "  Query\t" reads as "Query".
        QTest::newRow("value padded with blanks and tab") << QByteArray("[English]\r\nForm1_btnQuery=  Query\t\r\n") << u"English"_s << u"Form1_btnQuery"_s << u"Query"_s;
        // Whitespace before a header, before a key and on either side of '=' is trimmed as well.
        QTest::newRow("key and header padded") << QByteArray("\t[English]  \r\n \tForm1_btnQuery \t= Query\r\n") << u"English"_s << u"Form1_btnQuery"_s << u"Query"_s;
        QTest::newRow("eight blanks are empty") << QByteArray("[English]\r\nForm1_btnSend=        \r\n") << u"English"_s << u"Form1_btnSend"_s << QString();
        QTest::newRow("empty value is not the default") << QByteArray("[English]\r\nForm1_btnSend=\r\n") << u"English"_s << u"Form1_btnSend"_s << QString();
        // Only the first '=' separates key from value, so the value keeps "a=b".
        QTest::newRow("equals sign inside the value") << QByteArray("[English]\r\nMsg01=a=b\r\n") << u"English"_s << u"Msg01"_s << u"a=b"_s;
        // When two keys differ only in case, the first one in the file answers.
        QTest::newRow("first of two equal keys") << QByteArray("[English]\r\nMsg01=one\r\nmsg01=two\r\n") << u"English"_s << u"Msg01"_s << u"one"_s;
        // A line before any header belongs to no section and is never found.
        QTest::newRow("entry before any section ignored") << QByteArray("Msg01=stray\r\n[English]\r\n") << u"English"_s << u"Msg01"_s << u"default"_s;
        QTest::newRow("comment ignored") << QByteArray("[English]\r\n;Msg01=commented\r\n") << u"English"_s << u"Msg01"_s << u"default"_s;
        // A file with bare LF line ends reads the same, and the lower-case section name still
        // matches.
        QTest::newRow("bare LF line ends") << QByteArray("[Setting]\nLanguage=Dutch\n[English]\nMsg01=lf\n") << u"english"_s << u"Msg01"_s << u"lf"_s;
        // The byte order mark is not part of the first header, so [German] is found.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[German]\r\nForm1_btnSend=Senden\r\n") << u"German"_s << u"Form1_btnSend"_s << u"Senden"_s;
        QTest::newRow("UTF-8 text") << QByteArray("[German]\r\nForm1_GroupBox1=Empf\xC3\xA4nger\r\n") << u"German"_s << u"Form1_GroupBox1"_s << u"Empf\u00e4nger"_s;
        QTest::newRow("no line end at the end") << QByteArray("[English]\r\nMsg15=Unknow error.") << u"English"_s << u"Msg15"_s << u"Unknow error."_s;
        // clang-format on
    }

    // readValue and readText must agree on every row.
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        m_dir->write(LangFile::FileName, content);
        const LangFile file(languagePath());
        QCOMPARE(file.readValue(section, key, u"default"_s), expected);
        QCOMPARE(file.readText(section, key, u"default"_s), expected);
    }

    void readCutsLongValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // 2047 units is at the limit and comes back whole.
        const QString full(2047, u'x');
        // A character of two UTF-16 units straddling the limit is dropped whole.
        const QString straddling = QString(2046, u'z') + u"\U0001F4DF"_s + u"tail"_s;
        // clang-format off
        QTest::newRow("exactly 2047") << full << full;
        // 3000 characters come back as their first 2047.
        QTest::newRow("3000 cut to 2047") << QString(3000, u'y') << QString(2047, u'y');
        // 2046 z's are followed by a character stored as two UTF-16 units, at positions 2047 and
        // 2048. Keeping 2047 units would split that character, so only the 2046 z's remain.
        QTest::newRow("no half character") << straddling << QString(2046, u'z');
        // clang-format on
    }

    void readCutsLongValues()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The stored value is written as UTF-8 between "Msg01=" and CRLF.
        m_dir->write(LangFile::FileName, "[English]\r\nMsg01=" + stored.toUtf8() + "\r\n");
        QCOMPARE(LangFile(languagePath()).readValue(u"English"_s, u"Msg01"_s, {}), expected);
    }

    void missingFileGivesDefaultAndFirstWriteCreatesIt()
    {
        // Building a LangFile on a missing path creates nothing; reads give the default.
        const LangFile file(languagePath());
        QCOMPARE(file.readValue(u"Setting"_s, u"Language"_s, u"English"_s), u"English"_s);
        file.writeValue(u"Setting"_s, u"Language"_s, u"Italian"_s);
        // The first write creates the file holding just the one section and key, with CRLF line
        // ends.
        QCOMPARE(fileBytes(languagePath()), QByteArray("[Setting]\r\nLanguage=Italian\r\n"));
        QCOMPARE(file.readValue(u"Setting"_s, u"Language"_s, u"English"_s), u"Italian"_s);
    }

    // The LangFile exists before the file does. Each read reflects what is on disk at the time of
    // that read, so the object never serves an older copy.
    void readsTheFileAsItIsNow()
    {
        const LangFile file(languagePath());
        m_dir->write(LangFile::FileName, "[English]\r\nMsg01=before\r\n");
        QCOMPARE(file.readValue(u"English"_s, u"Msg01"_s, {}), u"before"_s);
        m_dir->write(LangFile::FileName, "[English]\r\nMsg01=after\r\n");
        QCOMPARE(file.readValue(u"English"_s, u"Msg01"_s, {}), u"after"_s);
    }

    // Anything but a small regular file is refused at once, with the reason,
    // and every text is its default.
    void unusableFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << u"fifo"_s << u"it is not a regular file"_s;
        QTest::newRow("link to /dev/zero") << u"zero"_s << u"it is not a regular file"_s;
        QTest::newRow("directory") << u"directory"_s << u"it is not a regular file"_s;
        QTest::newRow("over 4 MiB") << u"large"_s << u"it is larger than 4 MiB"_s;
    }
    void unusableFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray path = QFile::encodeName(languagePath());
        // Each kind is created at the language file's own path: a FIFO, a symlink to /dev/zero, a
        // directory, or a regular file pushed over 4 MiB by padding after a real entry.
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else if (kind == u"zero")
            QVERIFY(QFile::link(u"/dev/zero"_s, languagePath()));
        else if (kind == u"directory")
            QVERIFY(QDir(m_dir->path()).mkdir(LangFile::FileName));
        else
            m_dir->write(LangFile::FileName,
                         "[English]\r\nMsg01=big\r\n" + QByteArray(4 * 1024 * 1024, ';'));
        const LangFile file(languagePath());
        // Msg01=big is in the large file, yet the read still gives the default, because the whole
        // file is refused.
        QCOMPARE(file.readValue(u"English"_s, u"Msg01"_s, u"default"_s), u"default"_s);
        QCOMPARE(file.problem(), reason);
        // A refused file is refused for writing as well.
        QVERIFY_THROWS_EXCEPTION(LangFileError, file.writeValue(u"English"_s, u"Msg01"_s, u"x"_s));
    }

    // Read once: many reads of a large file cost nothing like as many reads
    // of the file, and a change on disk is still seen.
    void readOnceUntilTheFileChanges()
    {
        QByteArray content = "[English]\r\n";
        // 5000 keys make a file large enough that reading it 5000 times would exceed the time
        // limit below.
        for (int i = 0; i < 5000; ++i)
            content += "Key" + QByteArray::number(i) + "=Text " + QByteArray::number(i) + "\r\n";
        m_dir->write(LangFile::FileName, content);
        // As old as a file the operator has not touched for a while.
        QFile old(languagePath());
        QVERIFY(old.open(QIODevice::ReadWrite));
        // Backdated by a day, so the rewrite below changes the modification time as well as the
        // size and the content.
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                QFileDevice::FileModificationTime));
        old.close();
        const LangFile file(languagePath());
        QElapsedTimer timer;
        timer.start();
        // Each read asks for a different key, so no single answer can be reused.
        for (int i = 0; i < 5000; ++i)
            QCOMPARE(file.readValue(u"English"_s, u"Key%1"_s.arg(i), {}), u"Text %1"_s.arg(i));
        // A whole read of this file takes milliseconds; 5000 of them take far longer.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // A smaller file with a new value; the next read must see it, whatever the object kept
        // from earlier reads.
        m_dir->write(LangFile::FileName, "[English]\r\nKey1=changed\r\n");
        QCOMPARE(file.readValue(u"English"_s, u"Key1"_s, {}), u"changed"_s);
    }

    // Files of the older platform are Windows-1252; UTF-8 files (with or
    // without a byte order mark) stay UTF-8; each is written back as it came.
    void encodings_data()
    {
        // The columns are the file's bytes before, the value read from them, the value written,
        // and the whole file's bytes after.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("after");
        // clang-format off
        QTest::newRow("Windows-1252") << QByteArray("[German]\r\nLabel2=Empf\xe4nger\r\n") << u"Empfänger"_s << u"Grüße €"_s << QByteArray("[German]\r\nLabel2=Gr\xfc\xdf" "e \x80\r\n");
        // Ω has no byte in Windows-1252, so it is written as '?'.
        QTest::newRow("Windows-1252, no byte for it") << QByteArray("[German]\r\nLabel2=\x93x\x94\r\n") << u"\u201Cx\u201D"_s << u"Ω"_s << QByteArray("[German]\r\nLabel2=?\r\n");
        QTest::newRow("UTF-8") << QByteArray("[German]\r\nLabel2=Empf\xc3\xa4nger\r\n") << u"Empfänger"_s << u"Grüße"_s << QByteArray("[German]\r\nLabel2=Gr\xc3\xbc\xc3\x9f" "e\r\n");
        // The byte order mark survives the rewrite, and the value is written in UTF-8.
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf[German]\r\nLabel2=Empf\xc3\xa4nger\r\n") << u"Empfänger"_s << u"ä"_s << QByteArray("\xef\xbb\xbf[German]\r\nLabel2=\xc3\xa4\r\n");
        // clang-format on
    }
    // The whole file is compared after the write, so the encoding found when reading must be the
    // one used when writing.
    void encodings()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, read);
        QFETCH(QString, written);
        QFETCH(QByteArray, after);
        m_dir->write(LangFile::FileName, before);
        const LangFile file(languagePath());
        QCOMPARE(file.readValue(u"German"_s, u"Label2"_s, {}), read);
        file.writeValue(u"German"_s, u"Label2"_s, written);
        QCOMPARE(fileBytes(languagePath()), after);
    }

    // .lang files the editor exchanges: read in the encoding they are in,
    // written in the language file's; one that cannot be used is refused.
    void langFilesInBothEncodings()
    {
        // The same text splits to the same strings in either encoding. Each line keeps its
        // trailing tab; only the CRLF goes.
        QCOMPARE(UiTextEditor::splitLangText("Empf\xe4nger\t\r\n\x93Hi\x94\t\r\n"),
                 (QStringList{u"Empfänger\t"_s, u"\u201CHi\u201D\t"_s}));
        QCOMPARE(UiTextEditor::splitLangText("Empf\xc3\xa4nger\t\r\n"),
                 QStringList{u"Empfänger\t"_s});
        // Joining adds a tab and CRLF after each item and encodes in the encoding asked for.
        QCOMPARE(UiTextEditor::joinLangText({u"Grüße"_s}, LangDocument::Encoding::Windows1252),
                 QByteArray("Gr\xfc\xdf"
                            "e\t\r\n"));
        QCOMPARE(UiTextEditor::joinLangText({u"Grüße"_s}, LangDocument::Encoding::Utf8),
                 QByteArray("Gr\xc3\xbc\xc3\x9f"
                            "e\t\r\n"));
        const QString fifo = m_dir->filePath(u"texts.lang"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A FIFO given as a .lang file makes readLangFile throw a LangFileError whose text names
        // the path and the reason.
        try {
            UiTextEditor::readLangFile(fifo);
            QFAIL("a FIFO was read");
        } catch (const LangFileError &error) {
            QCOMPARE(error.text(),
                     u"The file %1 cannot be used: it is not a regular file."_s.arg(fifo));
        }
        // A missing .lang file is no error: the result is simply empty.
        QCOMPARE(UiTextEditor::readLangFile(m_dir->filePath(u"missing.lang"_s)), std::nullopt);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // The file has a comment, a value with a trailing blank and tab, a padded key and two
        // blank lines before German, so each row shows which bytes a write leaves alone. A
        // replacement keeps "  Msg02 =" as it was and changes only what follows '='.
        const QByteArray file = "[Setting]\r\nLanguage=English\r\n\r\n"
                                "[English]\r\n; texts\r\nMsg01=one \t\r\n  Msg02 = two\r\n\r\n\r\n"
                                "[German]\r\nMsg01=eins\r\n";
        // clang-format off
        QTest::newRow("replace in place") << file << u"english"_s << u"MSG02"_s << u"zwei"_s << QByteArray("[Setting]\r\nLanguage=English\r\n\r\n" "[English]\r\n; texts\r\nMsg01=one \t\r\n  Msg02 =zwei\r\n\r\n\r\n" "[German]\r\nMsg01=eins\r\n");
        // A new key goes after the last entry of its section. The two blank lines then follow it,
        // before [German].
        QTest::newRow("new key at the end of its section") << file << u"English"_s << u"Msg03"_s << u"three"_s << QByteArray("[Setting]\r\nLanguage=English\r\n\r\n" "[English]\r\n; texts\r\nMsg01=one \t\r\n  Msg02 = two\r\nMsg03=three\r\n" "\r\n\r\n[German]\r\nMsg01=eins\r\n");
        // In a section with no entries, the new key goes directly under the header, ahead of the
        // comment.
        QTest::newRow("new key in a section without entries") << QByteArray("[English]\r\n; none yet\r\n[German]\r\nMsg01=eins\r\n") << u"English"_s << u"Msg01"_s << u"one"_s << QByteArray("[English]\r\nMsg01=one\r\n; none yet\r\n[German]\r\nMsg01=eins\r\n");
        // An unknown section is appended at the end of the file with its one key.
        QTest::newRow("new section at the end") << file << u"Dutch"_s << u"Msg01"_s << u"een"_s << file + "[Dutch]\r\nMsg01=een\r\n";
        // The unterminated last line first gets a CRLF, so [Dutch] starts on a line of its own.
        QTest::newRow("new section after an unterminated last line") << QByteArray("[German]\r\nMsg01=eins") << u"Dutch"_s << u"Msg01"_s << u"een"_s << QByteArray("[German]\r\nMsg01=eins\r\n[Dutch]\r\nMsg01=een\r\n");
        // Only the first of two equal keys is rewritten; the later one keeps "b".
        QTest::newRow("only the first of two equal keys") << QByteArray("[English]\r\nMsg01=a\r\nMsg01=b\r\n") << u"English"_s << u"Msg01"_s << u"c"_s << QByteArray("[English]\r\nMsg01=c\r\nMsg01=b\r\n");
        // An empty value is written as the key and '=' alone.
        QTest::newRow("empty value written") << QByteArray("[English]\r\nMsg01=a\r\n") << u"English"_s << u"Msg01"_s << QString() << QByteArray("[English]\r\nMsg01=\r\n");
        // New lines follow the file's own line-end style, LF here.
        QTest::newRow("LF file stays LF") << QByteArray("[Setting]\nLanguage=German\n[English]\nMsg01=a\n") << u"English"_s << u"Msg02"_s << u"b"_s << QByteArray("[Setting]\nLanguage=German\n[English]\nMsg01=a\nMsg02=b\n");
        QTest::newRow("byte order mark kept") << QByteArray("\xEF\xBB\xBF[Setting]\r\nLanguage=German\r\n") << u"Setting"_s << u"Language"_s << u"Dutch"_s << QByteArray("\xEF\xBB\xBF[Setting]\r\nLanguage=Dutch\r\n");
        // Each line break becomes one blank: "fit \n" gives two blanks, while "\r\n" and "\r" give
        // one each, so the value stays on one line.
        QTest::newRow("line break in a value stays on one line") << QByteArray("[English]\r\n") << u"English"_s << u"Msg09"_s << u"fit \ninto\r\nhere\rnow"_s << QByteArray("[English]\r\nMsg09=fit  into here now\r\n");
        // A file that is plain ASCII gets a non-ASCII value in UTF-8.
        QTest::newRow("UTF-8 value") << QByteArray("[German]\r\n") << u"German"_s << u"Form1_btnExit"_s << u"Schlie\u00dfen"_s << QByteArray("[German]\r\nForm1_btnExit=Schlie\xC3\x9F" "en\r\n");
        // clang-format on
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        m_dir->write(LangFile::FileName, before);
        const LangFile file(languagePath());
        file.writeValue(section, key, value);
        QCOMPARE(fileBytes(languagePath()), after);
    }

    // A value written with a trailing tab reads back trimmed. Eight blanks read back empty, not as
    // the default "x".
    void writtenValueReadsBack()
    {
        const LangFile file(languagePath());
        m_dir->write(LangFile::FileName, "[English]\r\nForm1_btnSend=Send\r\n");
        file.writeValue(u"English"_s, u"Form1_btnSend"_s, u"Send\t"_s);
        QCOMPARE(file.readValue(u"English"_s, u"Form1_btnSend"_s, {}), u"Send"_s);
        file.writeValue(u"English"_s, u"Form1_btnSend"_s, u"        "_s);
        QCOMPARE(file.readValue(u"English"_s, u"Form1_btnSend"_s, u"x"_s), QString());
    }

    // Found by fuzzing: what was read before a write of another key reads the same after it.
    void writesKeepEveryOtherEntry_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        // clang-format off
        QTest::newRow("last line ends in a bare CR")   << QByteArray("[English]\r\nMsg01=v\r")                 << u"Msg02"_s;
        // The bytes of U+FEFF in the middle of the file are part of that line's key. A new key
        // starting with U+FEFF must still leave the existing entry as it read.
        QTest::newRow("key begins with U+FEFF")        << QByteArray("[English]\r\n\xEF\xBB\xBFMsg01=v\r\n") << u"\uFEFFMsg03"_s;
        QTest::newRow("two CRs end an LF file")        << QByteArray("[English]\nMsg01=v\r\r")                 << u"Msg02"_s;
        QTest::newRow("bare CR inside a line")         << QByteArray("[English]\r\nMsg01=a\rb\r\n")          << u"Msg02"_s;
        // clang-format on
    }
    // entries() must be the old list plus one entry, added last, so the write disturbed no other
    // entry and the new key is also found by name.
    void writesKeepEveryOtherEntry()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        m_dir->write(LangFile::FileName, content);
        const LangFile file(languagePath());
        const QList<LangFile::Entry> before = file.entries();
        file.writeValue(u"English"_s, key, u"new"_s);
        QList<LangFile::Entry> after = file.entries();
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after.takeLast(), (LangFile::Entry{u"English"_s, key, u"new"_s}));
        QCOMPARE(after, before);
        QCOMPARE(file.readValue(u"English"_s, key, {}), u"new"_s);
    }

    // Many values in one rewrite: the file ends as the same values written
    // one after another would leave it.
    void batchWritesAsOneAfterAnother_data()
    {
        using Changes = QList<LangDocument::Change>;
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<Changes>("changes");
        const QByteArray file =
            "[Setting]\r\nLanguage=English\r\n\r\n"
            "[English]\r\nMsg01=one\r\n  Msg02 = two\r\n\r\n[German]\r\nMsg01=eins\r\n";
        // clang-format off
        QTest::newRow("two new keys in one section") << file << Changes{{u"English"_s, u"Msg03"_s, u"three"_s}, {u"English"_s, u"Msg04"_s, u"four"_s}};
        // The first change creates [Dutch]; "dutch" in the second must land in that same section,
        // and German gets a new key.
        QTest::newRow("a new section, then a second key in it") << file << Changes{{u"Dutch"_s, u"Msg01"_s, u"een"_s}, {u"dutch"_s, u"Msg02"_s, u"twee"_s}, {u"German"_s, u"Msg02"_s, u"zwei"_s}};
        // A key changed and then changed back, named in different case, must end as two single
        // writes would leave it.
        QTest::newRow("a key changed and changed back") << file << Changes{{u"English"_s, u"msg02"_s, u"2"_s}, {u"English"_s, u"Msg02"_s, u"two"_s}};
        QTest::newRow("the file's own values") << file << Changes{{u"Setting"_s, u"Language"_s, u"English"_s}, {u"English"_s, u"Msg02"_s, u"two"_s}};
        // Blanks around the section and key names still reach the key the first change added.
        QTest::newRow("a new key written twice") << file << Changes{{u"English"_s, u"Msg05"_s, u"a"_s}, {u" English"_s, u"MSG05 "_s, u"a"_s}};
        QTest::newRow("sections after an unterminated line") << QByteArray("[German]\r\nMsg01=eins") << Changes{{u"Dutch"_s, u"Msg01"_s, u"een"_s}, {u"Italian"_s, u"Msg01"_s, u"uno"_s}};
        // Only the first [English] takes the changes, as reading ignores the later [english]; C
        // therefore goes in as a new key there.
        QTest::newRow("only the first section of a name") << QByteArray("[English]\r\nA=1\r\n[German]\r\nB=2\r\n[english]\r\nC=3\r\n") << Changes{{u"english"_s, u"D"_s, u"4"_s}, {u"English"_s, u"C"_s, u"5"_s}, {u"English"_s, u"A"_s, u"9"_s}};
        QTest::newRow("last line ends in a bare CR") << QByteArray("[English]\r\nMsg01=v\r") << Changes{{u"English"_s, u"Msg02"_s, u"a"_s}, {u"English"_s, u"Msg03"_s, u"b"_s}};
        QTest::newRow("LF file") << QByteArray("[English]\nMsg01=a\n") << Changes{{u"German"_s, u"Msg01"_s, u"b"_s}, {u"English"_s, u"Msg02"_s, u"c"_s}, {u"German"_s, u"Msg02"_s, u"d"_s}};
        // clang-format on
    }

    // Two copies of the same file: one gets all changes in a single writeValues call, the other
    // gets them one writeValue at a time, and bytes and entries must match.
    void batchWritesAsOneAfterAnother()
    {
        using Changes = QList<LangDocument::Change>;
        QFETCH(QByteArray, before);
        QFETCH(Changes, changes);
        m_dir->write(LangFile::FileName, before);
        m_dir->write(u"OneByOne.ini"_s, before);
        const LangFile batch(languagePath());
        const LangFile oneByOne(m_dir->filePath(u"OneByOne.ini"_s));
        batch.writeValues(changes);
        for (const LangDocument::Change &change : changes)
            oneByOne.writeValue(change.section, change.key, change.value);
        QCOMPARE(fileBytes(languagePath()), fileBytes(oneByOne.path()));
        QCOMPARE(batch.entries(), oneByOne.entries());
    }

    // The second of three changes has a key containing '='. The expected file shows the changes
    // before it stored and the one after it not, and the batch throws.
    void batchStopsAtTheFirstKeyItCannotStore()
    {
        m_dir->write(LangFile::FileName, "[English]\r\nMsg01=one\r\n");
        const LangFile file(languagePath());
        QVERIFY_THROWS_EXCEPTION(LangFileError,
                                 file.writeValues({{u"English"_s, u"Msg02"_s, u"two"_s},
                                                   {u"English"_s, u"a=b"_s, u"x"_s},
                                                   {u"English"_s, u"Msg03"_s, u"three"_s}}));
        QCOMPARE(fileBytes(languagePath()), QByteArray("[English]\r\nMsg01=one\r\nMsg02=two\r\n"));
        QCOMPARE(file.readValue(u"English"_s, u"Msg02"_s, {}), u"two"_s);
    }

    void entriesAsReadingSeesThem()
    {
        // Stray precedes any section, a=2 repeats A, and [ENGLISH] repeats a section already seen.
        // So only English A=1 and german A=3 are read, with each section named as its header first
        // spells it.
        m_dir->write(LangFile::FileName, "Stray=1\r\n[English]\r\nA=1\r\na=2\r\n[german]\r\nA=3\r\n"
                                         "[ENGLISH]\r\nB=4\r\n");
        const QList<LangFile::Entry> expected{{u"English"_s, u"A"_s, u"1"_s},
                                              {u"german"_s, u"A"_s, u"3"_s}};
        QCOMPARE(LangFile(languagePath()).entries(), expected);
    }

    void unwritable_data()
    {
        QTest::addColumn<QString>("place");
        // clang-format off
        QTest::newRow("missing folder") << u"missing folder"_s;
        QTest::newRow("folder is a file") << u"folder is a file"_s;
        QTest::newRow("read-only file") << u"read-only file"_s;
        // clang-format on
    }

    void unwritable()
    {
        QFETCH(QString, place);
        const QByteArray content = "[Setting]\r\nLanguage=English\r\n";
        QString path;
        // The parent folder does not exist.
        if (place == u"missing folder") {
            path = m_dir->filePath(u"gone/Language.ini"_s);
        } else if (place == u"folder is a file") {
            // A plain file stands where the parent folder would be.
            m_dir->write(u"plain"_s, content);
            path = m_dir->filePath(u"plain/Language.ini"_s);
        } else {
            path = languagePath();
            m_dir->write(LangFile::FileName, content);
            // Read-only for everyone; a user who may still write is skipped below.
            QVERIFY(QFile::setPermissions(path,
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            // Root may write anything; the file's protection only holds where
            // the access rights say so.
            if (QFileInfo(path).isWritable())
                QSKIP("the access rights allow writing a read-only file here");
        }

        const LangFile file(path);
        try {
            file.writeValue(u"Setting"_s, u"Language"_s, u"German"_s);
            QFAIL("the write was not refused");
        } catch (const LangFileError &error) {
            // The refusal names the full path it could not write.
            QCOMPARE(error.text(), u"Unable to write to "_s + path);
        }
        // Only the read-only case has a readable file left, still saying English; the others have
        // no file, so the default "none" comes back.
        QCOMPARE(file.readValue(u"Setting"_s, u"Language"_s, u"none"_s),
                 place == u"read-only file" ? u"English"_s : u"none"_s);
        // After any of these refusals, the working directory holds no file matching *.ini.*.
        QVERIFY(QDir(m_dir->path()).entryList({u"*.ini.*"_s}, QDir::Files).isEmpty());
    }

    void sameValueAgainLeavesTheFile()
    {
        m_dir->write(LangFile::FileName, "[Setting]\r\nLanguage=German\r\n");
        const QByteArray path = QFile::encodeName(languagePath());
        // The inode tells whether the file was replaced rather than left alone; a failed stat
        // gives 0.
        const auto inode = [&path] {
            struct stat status {};
            return ::stat(path.constData(), &status) == 0 ? status.st_ino : 0;
        };
        const LangFile file(languagePath());
        const ino_t before = inode();
        file.writeValue(u"Setting"_s, u"Language"_s, u"German"_s);
        // Writing the value the file already holds leaves the same inode, so the file was not
        // rewritten.
        QCOMPARE(inode(), before);
        // A change still replaces the file.
        file.writeValue(u"Setting"_s, u"Language"_s, u"Dutch"_s);
        // A different value gives a new inode, so the file was replaced by another, not edited
        // where it stood.
        QVERIFY(inode() != before);
        QCOMPARE(fileBytes(languagePath()), QByteArray("[Setting]\r\nLanguage=Dutch\r\n"));
    }

    void unstorableNamesRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // clang-format off
        QTest::newRow("key with equals sign") << u"English"_s << u"a=b"_s;
        // The line break would split the key across two lines, the second holding its own '='.
        QTest::newRow("key with line break") << u"English"_s << u"a\r\nb=c"_s;
        QTest::newRow("key like a comment") << u"English"_s << u";a"_s;
        QTest::newRow("key like a header") << u"English"_s << u"[German]"_s;
        // A key of blanks and a tab trims to nothing.
        QTest::newRow("empty key") << u"English"_s << u" \t"_s;
        QTest::newRow("section with bracket") << u"Eng]lish"_s << u"a"_s;
        // A line break would start the rest of the name as a header of its own.
        QTest::newRow("section with line break") << u"English\n[German"_s << u"a"_s;
        // clang-format on
    }

    // Every such name throws, and the file's bytes stay exactly as they were.
    void unstorableNamesRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        const QByteArray content = "[English]\r\nMsg01=one\r\n";
        m_dir->write(LangFile::FileName, content);
        QVERIFY_THROWS_EXCEPTION(LangFileError,
                                 LangFile(languagePath()).writeValue(section, key, u"x"_s));
        QCOMPARE(fileBytes(languagePath()), content);
    }
};

// Runs on a QCoreApplication; these tests show no window.
QTEST_GUILESS_MAIN(TestLangFile)
#include "test_lang_file.moc"
