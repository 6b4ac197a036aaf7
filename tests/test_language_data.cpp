// The shipped language file and its pristine copy: same keys in every
// language, a gap-free editor list of exactly those keys, no empty text.
#include "lang/LangFile.h"

#include <QFile>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Row names for the data-driven tests. Each must also be a section name in the file. The Setting
// section is not among them, so it is never checked for keys or texts.
const QStringList Languages = {u"English"_s, u"German"_s, u"Dutch"_s, u"Italian"_s};

QString dataPath(const QString &name)
{
    // QUORVEL_DATA_DIR is a string-literal macro, so it joins "/" at compile time into one
    // literal.
    return QStringLiteral(QUORVEL_DATA_DIR "/") + name;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, just as an empty file does, so
    // initTestCase's isEmpty check catches both.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sections of the file in their order, each with its keys in their order;
// only what this test needs, the reading rules themselves are LangFile's.
struct Section {
    QString name;
    QStringList keys;
};

// Lines are split on CRLF only. A bare LF would leave two lines joined, which is why
// utf8WithCrLfLineEnds checks the line ends separately. A key is the text before the first '=',
// trimmed, with its case kept.
QList<Section> listSections(const QByteArray &bytes)
{
    QList<Section> sections;
    const QString text = QString::fromUtf8(bytes);
    for (const QString &line : text.split(u"\r\n"_s)) {
        // A line opening with '[' starts a new section named by the text up to the first ']'. Key
        // lines before any section are dropped by the isEmpty check below.
        if (line.startsWith(u'['))
            sections.append({line.mid(1, line.indexOf(u']') - 1), {}});
        else if (line.contains(u'=') && !sections.isEmpty())
            sections.last().keys.append(line.section(u'=', 0, 0).trimmed());
    }
    return sections;
}

// Exact, case-sensitive match; the first section with that name wins. The pointer is only valid
// while the list is left unchanged.
const Section *findSection(const QList<Section> &sections, const QString &name)
{
    for (const Section &section : sections) {
        if (section.name == name)
            return &section;
    }
    return nullptr;
}

} // namespace

class TestLanguageData : public QObject {
    Q_OBJECT

private:
    // Filled once by initTestCase and shared, read-only, by every test function after it.
    QByteArray m_bytes;
    QList<Section> m_sections;
    QStringList m_englishKeys;

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in initTestCase aborts the whole run, so no later test runs on missing
        // data.
        m_bytes = fileBytes(dataPath(LangFile::FileName));
        QVERIFY(!m_bytes.isEmpty());
        m_sections = listSections(m_bytes);
        const Section *english = findSection(m_sections, u"English"_s);
        QVERIFY(english);
        m_englishKeys = english->keys;
    }

    void defaultCopyIsIdentical() { QCOMPARE(fileBytes(dataPath(u"DefLang.dat"_s)), m_bytes); }

    void utf8WithCrLfLineEnds()
    {
        // The decoder catches invalid UTF-8. The two counts below then forbid a bare LF or CR: for
        // "a\r\nb\n", '\n' counts 2 but "\r\n" only 1.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(m_bytes);
        QVERIFY(!decoder.hasError());
        QVERIFY(!text.isEmpty());
        QVERIFY(m_bytes.endsWith("\r\n"));
        QCOMPARE(m_bytes.count('\n'), m_bytes.count("\r\n"));
        QCOMPARE(m_bytes.count('\r'), m_bytes.count("\r\n"));
    }

    void sectionsOnceEach()
    {
        QStringList names;
        for (const Section &section : m_sections)
            names.append(section.name.toLower());
        // Names were lowered, so "[SETTING]" passes as the first section just as "[Setting]" does.
        QCOMPARE(names.first(), u"setting"_s);
        // A set only matches the list's size without duplicates. "[German]" and "[german]" give
        // two names but one set entry.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    }

    void languageIsEnglish()
    {
        const LangFile file(dataPath(LangFile::FileName));
        QCOMPARE(file.readValue(u"Setting"_s, u"Language"_s, {}), u"English"_s);
    }

    void sameKeysInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : Languages)
            QTest::newRow(qPrintable(language)) << language;
    }

    void sameKeysInEveryLanguage()
    {
        QFETCH(QString, language);
        const Section *section = findSection(m_sections, language);
        QVERIFY(section);
        QSet<QString> keys;
        for (const QString &key : section->keys)
            keys.insert(key.toLower());
        // Checks for keys that differ only by case inside one section. The set comparison below
        // would hide such keys.
        QCOMPARE(keys.size(), section->keys.size());
        QSet<QString> englishKeys;
        for (const QString &key : m_englishKeys)
            englishKeys.insert(key.toLower());
        QCOMPARE(keys, englishKeys);
    }

    void commandListsEveryKeyWithoutGaps()
    {
        const LangFile file(dataPath(LangFile::FileName));
        QStringList listed;
        // Reads cmd1, cmd2, … and stops at the first empty value. A missing key and an empty one
        // both end the list.
        for (int n = 1;; ++n) {
            const QString key = file.readValue(u"Command"_s, u"cmd"_s + QString::number(n), {});
            if (key.isEmpty())
                break;
            listed.append(key);
        }
        // Every entry of the section is one of cmd1..cmdN: nothing after a gap.
        const Section *command = findSection(m_sections, u"Command"_s);
        QVERIFY(command);
        // An entry past a gap is counted here but not in listed. With cmd1, cmd2 and cmd4, listed
        // holds 2 while the section holds 3.
        QCOMPARE(command->keys.size(), listed.size());
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()).size(), listed.size());
        // The listed values, compared case-sensitively with the English keys, make sure the list
        // names each key exactly once.
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()),
                 QSet<QString>(m_englishKeys.cbegin(), m_englishKeys.cend()));
    }

    void noEmptyText_data() { sameKeysInEveryLanguage_data(); }

    void noEmptyText()
    {
        QFETCH(QString, language);
        const LangFile file(dataPath(LangFile::FileName));
        // std::as_const keeps the range-for from detaching the shared member list.
        for (const QString &key : std::as_const(m_englishKeys)) {
            const QString text = file.readValue(language, key, {});
            QVERIFY2(!text.isEmpty(), qPrintable(language + u'/' + key));
        }
    }
};

// A QCoreApplication is enough here, since no widgets are created.
QTEST_GUILESS_MAIN(TestLanguageData)
#include "test_language_data.moc"
