#include "lang/UiTextEditor.h"

#include "lang/BoundedFile.h"
#include "lang/LangFile.h"
#include "lang/LanguageState.h"
#include "lang/LanguageView.h"
#include "lang/Languages.h"
#include "lang/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QByteArray EmptyText = QByteArrayLiteral("        ");

// The bytes of a file the editor reads, nothing when it is missing; a file
// that is there but cannot be used is refused with the reason.
std::optional<QByteArray> readBytes(const QString &path)
{
    BoundedFile::Content content = BoundedFile::read(path);
    if (!content.bytes && !content.problem.isEmpty())
        throw LangFileError(u"The file %1 cannot be used: %2."_s.arg(path, content.problem));
    return std::move(content.bytes);
}

QString decodeText(QByteArrayView bytes, LangDocument::Encoding encoding)
{
    return encoding == LangDocument::Encoding::Windows1252 ? Windows1252::decode(bytes)
                                                           : QString::fromUtf8(bytes);
}

QByteArray encodeText(const QString &text, LangDocument::Encoding encoding)
{
    return encoding == LangDocument::Encoding::Windows1252 ? Windows1252::encode(text)
                                                           : text.toUtf8();
}

} // namespace

UiTextEditor::UiTextEditor(LanguageState &state, const LangFile &file,
                           const QString &workingDirectory, LanguageView *mainWindow)
    : m_state(state)
    , m_file(file)
    , m_workingDirectory(workingDirectory)
    , m_mainWindow(mainWindow)
{
}

EditorTexts UiTextEditor::texts(const QString &language) const
{
    const auto read = [&](const QString &key, const QString &defaultText) {
        return m_file.readValue(language, key, defaultText);
    };
    return {read(u"frmLang"_s, u"UI Text Edit"_s),
            {read(u"NO"_s, u"No"_s), read(u"Command"_s, u"Command"_s),
             read(u"Original"_s, u"Original"_s), read(u"Current"_s, u"Current"_s)},
            read(u"btnLoad"_s, u"Load"_s),
            read(u"btnApply"_s, u"Apply"_s),
            read(u"btnSave"_s, u"Save As"_s),
            read(u"btnLoadDef"_s, u"Load Default"_s)};
}

QList<TextRow> UiTextEditor::rows(const QString &language) const
{
    QList<TextRow> result;
    for (int n = 1;; ++n) {
        const QString key = m_file.readValue(u"Command"_s, u"cmd"_s + QString::number(n), {});
        if (key.isEmpty())
            break;
        result.append(
            {key, m_file.readValue(u"English"_s, key, {}), m_file.readValue(language, key, {})});
    }
    return result;
}

void UiTextEditor::store(const QString &language, const QList<TextRow> &rows) const
{
    // One rewrite of the file for all of them: a file written and synced
    // once per row kept the window waiting for as many disk writes.
    QList<LangDocument::Change> changes{{u"Setting"_s, u"Language"_s, language}};
    for (const TextRow &row : rows) {
        if (!row.key.trimmed().isEmpty())
            changes.append({language, row.key, row.current});
    }
    m_file.writeValues(changes);
}

QStringList UiTextEditor::splitLangText(const QByteArray &content)
{
    // One encoding for the whole file, as for the language file.
    const LangDocument::Encoding encoding = LangDocument(content).encoding();
    QStringList texts;
    for (const QByteArray &piece : content.split('\n')) {
        for (const QByteArray &line : piece.split('\r')) {
            if (!line.isEmpty())
                texts.append(decodeText(line, encoding));
        }
    }
    return texts;
}

QByteArray UiTextEditor::joinLangText(const QStringList &texts, LangDocument::Encoding encoding)
{
    QByteArray content;
    for (const QString &text : texts)
        content += (text.isEmpty() ? EmptyText : encodeText(text, encoding) + '\t') + "\r\n";
    return content;
}

std::optional<QStringList> UiTextEditor::readLangFile(const QString &path)
{
    const std::optional<QByteArray> content = readBytes(path);
    if (!content)
        return std::nullopt;
    return splitLangText(*content);
}

QList<TextRow> UiTextEditor::withLoadedTexts(QList<TextRow> rows, const QStringList &texts)
{
    rows.resize(texts.size());
    for (qsizetype k = 0; k < texts.size(); ++k)
        rows[k].current = texts.at(k);
    return rows;
}

QString UiTextEditor::withLangSuffix(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + LangFiles::Suffix;
}

void UiTextEditor::saveLangFile(const QString &path, const QStringList &texts) const
{
    if (QFileInfo::exists(path)) {
        // The earlier file is kept under the .lang name, as a backup of sorts;
        // when that name is taken the save simply replaces it.
        const QString kept =
            startupPath(QFileInfo(path).completeBaseName() + u'.' + LangFiles::Suffix);
        if (QFileInfo(kept).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
            QFile::rename(path, kept);
    }
    if (!BoundedFile::writeWhole(path, joinLangText(texts, m_file.encoding())))
        throw LangFileError::unableToWrite(path);
}

bool UiTextEditor::loadDefault() const
{
    const std::optional<QByteArray> pristine = readBytes(startupPath(DefaultFileName));
    if (!pristine)
        return false;

    // The language file stays in place until the new one replaces it whole:
    // a kill at any moment leaves the old file or the new, never none.
    const QString languagePath = m_file.path();
    const QString backup =
        startupPath(QFileInfo(languagePath).completeBaseName() + u'.' + LangFile::BackupSuffix);
    if (!QFileInfo::exists(backup)) {
        // The first backup is kept; a file that cannot be read has nothing to keep.
        const BoundedFile::Content current = BoundedFile::read(languagePath);
        if (current.bytes && !BoundedFile::writeWhole(backup, *current.bytes))
            throw LangFileError::unableToWrite(backup);
    }
    if (!BoundedFile::writeWhole(languagePath, *pristine))
        throw LangFileError::unableToWrite(languagePath);

    m_state.CurrentLanguage = m_file.readValue(u"Setting"_s, u"Language"_s, u"English"_s);
    if (!m_mainWindow)
        return true;
    if (Languages::find(m_state.CurrentLanguage))
        m_mainWindow->checkLanguage(m_state.CurrentLanguage);
    m_mainWindow->applyCaptions(m_state.CurrentLanguage);
    return true;
}

QString UiTextEditor::startupPath(const QString &name) const
{
    return QDir(m_workingDirectory).filePath(name);
}
