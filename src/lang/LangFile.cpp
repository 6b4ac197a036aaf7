#include "lang/LangFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

LangFile::LangFile(const QString &path)
    : m_path(path)
{
}

namespace {

// File times move in coarse steps: a file changed within this span of the
// moment it was read may change again without a new time, so it is read
// afresh until it has been still that long.
constexpr qint64 SettleNs = 1'000'000'000;

qint64 wallClockNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000;
}

bool settled(const BoundedFile::Stamp &stamp, qint64 readAtNs)
{
    return readAtNs - std::max(stamp.modifiedNs, stamp.changedNs) > SettleNs;
}

} // namespace

const LangDocument &LangFile::document() const
{
    // One stat per read; the text is read again only when the file changed.
    const BoundedFile::Stamp now = BoundedFile::stampOf(m_path);
    if (m_loaded && now == m_stamp && settled(m_stamp, m_readAtNs))
        return m_document;
    m_readAtNs = wallClockNs();
    const BoundedFile::Content content = BoundedFile::read(m_path);
    m_document = LangDocument(content.bytes.value_or(QByteArray()));
    m_problem = content.problem;
    m_stamp = content.bytes ? content.stamp : now;
    m_loaded = true;
    return m_document;
}

QString LangFile::readValue(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    return document().value(section, key).value_or(defaultValue);
}

QList<LangFile::Entry> LangFile::entries() const
{
    return document().entries();
}

QString LangFile::problem() const
{
    document();
    return m_problem;
}

LangDocument::Encoding LangFile::encoding() const
{
    return document().encoding();
}

void LangFile::writeValue(const QString &section, const QString &key, const QString &value) const
{
    writeValues({{section, key, value}});
}

QList<LangDocument::Change>
LangFile::changesToWrite(const LangDocument &current,
                         const QList<LangDocument::Change> &changes) const
{
    // The same value again changes nothing: the file is left as it is (each
    // start stores the language it was started in). A key written earlier in
    // the same batch is written again: a second write gives the same line.
    QList<LangDocument::Change> needed;
    QSet<std::pair<QString, QString>> written;
    for (const LangDocument::Change &change : changes) {
        const std::pair<QString, QString> name{LangDocument::matchedName(change.section),
                                               LangDocument::matchedName(change.key)};
        const bool writtenBefore = written.contains(name);
        written.insert(name);
        if (writtenBefore || current.value(change.section, change.key) != change.value)
            needed.append(change);
    }
    return needed;
}

void LangFile::writeValues(const QList<LangDocument::Change> &changes) const
{
    const LangDocument &current = document();
    // Never written over a file that could not be read: its texts would be lost.
    if (!m_problem.isEmpty() && !changes.isEmpty())
        throw LangFileError::unableToWrite(m_path);
    const QList<LangDocument::Change> needed = changesToWrite(current, changes);
    if (needed.isEmpty())
        return;
    // A read-only language file is the operator's protection: refuse before
    // anything is written rather than rely on a rename over it failing.
    const QFileInfo info(m_path);
    if (info.exists() && !info.isWritable())
        throw LangFileError::unableToWrite(m_path);
    LangDocument changed = current;
    const qsizetype made = changed.setValues(needed);
    if (made > 0)
        store(std::move(changed));
    if (made < needed.size())
        throw LangFileError::unableToWrite(m_path);
}

void LangFile::store(LangDocument changed) const
{
    if (!BoundedFile::writeWhole(m_path, changed.bytes()))
        throw LangFileError::unableToWrite(m_path);
    m_document = std::move(changed);
    m_stamp = BoundedFile::stampOf(m_path);
    m_readAtNs = wallClockNs();
}

QString LangFile::backupPath() const
{
    const QFileInfo info(m_path);
    return info.dir().filePath(info.completeBaseName() + u'.' + BackupSuffix);
}

bool LangFile::restoreFromBackup() const
{
    const QFileInfo info(m_path);
    if (info.exists() || info.isSymLink() || !QFileInfo(backupPath()).isFile())
        return false;
    const BoundedFile::Content backup = BoundedFile::read(backupPath());
    if (!backup.bytes || !BoundedFile::writeWhole(m_path, *backup.bytes))
        throw LangFileError::unableToWrite(m_path);
    return true;
}

void LangFile::removeStaleTemporaries() const
{
    // QSaveFile writes beside the file, under its name and six more characters.
    const QFileInfo info(m_path);
    const QRegularExpression temporary(u"^"_s + QRegularExpression::escape(info.fileName()) +
                                       u"\\.[A-Za-z0-9]{6}$"_s);
    const QDir dir = info.dir();
    // A suffix of small letters only is more likely a word the operator chose
    // ("Language.ini.backup") than a random one: such files are left alone.
    const QRegularExpression word(u"\\.[a-z]{6}$"_s);
    for (const QString &name :
         dir.entryList({info.fileName() + u".*"_s}, QDir::Files | QDir::Hidden)) {
        if (temporary.match(name).hasMatch() && !word.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}
