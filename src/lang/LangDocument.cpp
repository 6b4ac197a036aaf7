#include "lang/LangDocument.h"

#include "lang/Windows1252.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringView>

namespace {

// Longer values are cut, as the operator's texts were always read into a
// buffer of this size.
constexpr qsizetype MaxValueLength = 2047;

const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray CrLf = QByteArrayLiteral("\r\n");
const QByteArray Lf = QByteArrayLiteral("\n");
const QByteArray Cr = QByteArrayLiteral("\r");

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Only blanks and tabs surround a name or value; other white space belongs to it.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Names are compared, and looked up, by their case-folded form.
QString nameKey(QStringView name)
{
    return name.toString().toCaseFolded();
}

QString cutValue(QStringView value)
{
    if (value.size() <= MaxValueLength)
        return value.toString();
    qsizetype length = MaxValueLength;
    // Never keep half of a character that needs two UTF-16 units.
    if (value[length - 1].isHighSurrogate())
        --length;
    return value.first(length).toString();
}

// One line as stored: its text without the line end, and the line end itself
// (empty only for an unterminated last line).
struct Line {
    QByteArray content;
    QByteArray ending;
};

enum class LineKind { Other, Section, Entry };

// What a line means to a reader: a section header with its name, an entry
// with its key and value, or anything else (blank, comment, stray text).
struct LineMeaning {
    LineKind kind = LineKind::Other;
    QString name;
    QString value;
};

using Encoding = LangDocument::Encoding;

// A line's text. A byte order mark at its start is a character of the line
// (a key may begin with U+FEFF); only the file's first bytes can be its mark.
QString decodeLine(const QByteArray &content, Encoding encoding)
{
    if (encoding == Encoding::Windows1252)
        return Windows1252::decode(content);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(content);
}

QByteArray encodeText(QStringView text, Encoding encoding)
{
    return encoding == Encoding::Windows1252 ? Windows1252::encode(text) : text.toUtf8();
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    Q_UNUSED(text)
    return !decoder.hasError();
}

LineMeaning meaningOf(const Line &line, Encoding encoding)
{
    const QString text = decodeLine(line.content, encoding);
    const QStringView body = trimBlanks(text);
    if (body.isEmpty() || body.startsWith(u';'))
        return {};
    if (body.startsWith(u'[')) {
        const qsizetype close = body.indexOf(u']');
        const QStringView name = close < 0 ? body.sliced(1) : body.sliced(1, close - 1);
        return {LineKind::Section, trimBlanks(name).toString(), {}};
    }
    const qsizetype equals = body.indexOf(u'=');
    if (equals < 0)
        return {};
    return {LineKind::Entry, trimBlanks(body.first(equals)).toString(),
            trimBlanks(body.sliced(equals + 1)).toString()};
}

// The file split into lines, with the byte order mark and line end style it
// came with, so that a rewrite changes nothing but the line it writes.
struct LangText {
    QByteArray prefix;
    QList<Line> lines;
    QByteArray newLine = CrLf;
    Encoding encoding = Encoding::Utf8;
};

LangText splitLines(QByteArray bytes, Encoding encoding)
{
    LangText text;
    text.encoding = encoding;
    if (bytes.startsWith(Bom)) {
        text.prefix = Bom;
        bytes.remove(0, Bom.size());
    }
    const qsizetype firstEnd = bytes.indexOf('\n');
    if (firstEnd >= 0 && (firstEnd == 0 || bytes[firstEnd - 1] != '\r'))
        text.newLine = Lf;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            // A last line ending in a bare CR ends there: the CR is not part of
            // its value, as it would not be once a line is written after it.
            QByteArray last = bytes.sliced(start);
            QByteArray ending;
            if (last.endsWith('\r')) {
                last.chop(1);
                ending = Cr;
            }
            text.lines.append({last, ending});
            break;
        }
        const bool crlf = end > start && bytes[end - 1] == '\r';
        const qsizetype contentEnd = crlf ? end - 1 : end;
        text.lines.append({bytes.sliced(start, contentEnd - start), crlf ? CrLf : Lf});
        start = end + 1;
    }
    return text;
}

QByteArray joinLines(const LangText &text)
{
    QByteArray bytes = text.prefix;
    for (const Line &line : text.lines)
        bytes += line.content + line.ending;
    return bytes;
}

// What each line of a text names, kept beside its lines while changes are
// made: the kind and the case-folded section or key name. Found once, so a
// batch of changes does not decode the whole text again for each one.
struct NamedLine {
    LineKind kind = LineKind::Other;
    QString name;
};

QList<NamedLine> namesOf(const LangText &text)
{
    QList<NamedLine> names;
    names.reserve(text.lines.size());
    for (const Line &line : text.lines) {
        const LineMeaning meaning = meaningOf(line, text.encoding);
        names.append(
            {meaning.kind, meaning.kind == LineKind::Other ? QString() : nameKey(meaning.name)});
    }
    return names;
}

// Where a section lies: its header line, the first entry of the wanted key
// in it and its last entry line. Only the first section of a name counts.
struct SectionPlace {
    qsizetype header = -1;
    qsizetype entry = -1;
    qsizetype lastEntry = -1;
};

SectionPlace findEntry(const QList<NamedLine> &names, const QString &section, const QString &key)
{
    SectionPlace place;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const NamedLine &line = names[i];
        if (line.kind == LineKind::Section) {
            if (place.header >= 0)
                break;
            if (line.name == section)
                place.header = i;
        } else if (line.kind == LineKind::Entry && place.header >= 0) {
            place.lastEntry = i;
            if (place.entry < 0 && line.name == key)
                place.entry = i;
        }
    }
    return place;
}

// A section or key that the file could not give back as written: it would be
// read as another line kind, would break the line structure, or has a
// character the file's encoding cannot hold.
bool isStorable(QStringView section, QStringView key, Encoding encoding)
{
    const auto hasLineBreak = [](QStringView text) {
        return text.contains(u'\r') || text.contains(u'\n');
    };
    const auto encodable = [encoding](QStringView text) {
        return encoding != Encoding::Windows1252 || Windows1252::canEncode(text);
    };
    return !section.isEmpty() && !key.isEmpty() && !hasLineBreak(section) && !hasLineBreak(key) &&
           !section.contains(u']') && !key.contains(u'=') && !key.startsWith(u'[') &&
           !key.startsWith(u';') && encodable(section) && encodable(key);
}

// A value is one line: a line break in it would end the entry and start a
// line of its own, so each one becomes a blank.
QByteArray oneLine(const QString &value, Encoding encoding)
{
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return encodeText(text, encoding);
}

// A line that others will follow needs a full line end: without one, or
// with a bare CR, the next line would run on in it. A bare CR becomes CR LF
// whatever the file's style, so that a CR at the end of the line's own text
// stays part of it.
void ensureTerminated(LangText &text, qsizetype index)
{
    if (index < 0)
        return;
    QByteArray &ending = text.lines[index].ending;
    if (ending == Cr)
        ending = CrLf;
    else if (ending.isEmpty())
        ending = text.newLine;
}

// The text and what its lines name, changed together.
struct NamedText {
    LangText text;
    QList<NamedLine> names;

    void insert(qsizetype index, Line line, NamedLine named)
    {
        text.lines.insert(index, std::move(line));
        names.insert(index, std::move(named));
    }
};

void setEntry(NamedText &named, QStringView section, QStringView key, const QByteArray &value)
{
    LangText &text = named.text;
    const QString keyName = nameKey(key);
    const SectionPlace place = findEntry(named.names, nameKey(section), keyName);
    if (place.entry >= 0) {
        // Keep the key as the file spells it; only the value changes.
        Line &line = text.lines[place.entry];
        line.content = line.content.first(line.content.indexOf('=') + 1) + value;
        return;
    }
    const QByteArray entry = encodeText(key, text.encoding) + '=' + value;
    if (place.header >= 0) {
        const qsizetype after = place.lastEntry >= 0 ? place.lastEntry : place.header;
        ensureTerminated(text, after);
        named.insert(after + 1, {entry, text.newLine}, {LineKind::Entry, keyName});
        return;
    }
    ensureTerminated(text, text.lines.size() - 1);
    const qsizetype end = text.lines.size();
    named.insert(end, {'[' + encodeText(section, text.encoding) + ']', text.newLine},
                 {LineKind::Section, nameKey(section)});
    named.insert(end + 1, {entry, text.newLine}, {LineKind::Entry, keyName});
}

} // namespace

LangDocument::LangDocument(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_encoding(
          isValidUtf8(QByteArrayView(m_bytes).sliced(m_bytes.startsWith(Bom) ? Bom.size() : 0))
              ? Encoding::Utf8
              : Encoding::Windows1252)
{
    buildIndex();
}

void LangDocument::buildIndex()
{
    // Only the first section of a name is ever read, and in it the first
    // entry of each key; entries keep their text order.
    m_entries.clear();
    m_index.clear();
    const LangText text = splitLines(m_bytes, m_encoding);
    QString sectionKey;
    QString sectionName;
    bool reading = false;
    for (const Line &line : text.lines) {
        const LineMeaning meaning = meaningOf(line, m_encoding);
        if (meaning.kind == LineKind::Section) {
            sectionKey = nameKey(meaning.name);
            sectionName = meaning.name;
            reading = !m_index.contains(sectionKey);
            if (reading)
                m_index.insert(sectionKey, {});
        } else if (meaning.kind == LineKind::Entry && reading) {
            QHash<QString, qsizetype> &section = m_index[sectionKey];
            const QString key = nameKey(meaning.name);
            if (section.contains(key))
                continue;
            section.insert(key, m_entries.size());
            m_entries.append({sectionName, meaning.name, cutValue(meaning.value)});
        }
    }
}

std::optional<QString> LangDocument::value(const QString &section, const QString &key) const
{
    const auto found = m_index.constFind(matchedName(section));
    if (found == m_index.cend())
        return std::nullopt;
    const auto entry = found->constFind(matchedName(key));
    if (entry == found->cend())
        return std::nullopt;
    return m_entries.at(*entry).value;
}

QList<LangDocument::Entry> LangDocument::entries() const
{
    return m_entries;
}

QString LangDocument::matchedName(const QString &name)
{
    return nameKey(trimBlanks(name));
}

bool LangDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    return setValues({{section, key, value}}) == 1;
}

qsizetype LangDocument::setValues(const QList<Change> &changes)
{
    NamedText named;
    qsizetype made = 0;
    for (const Change &change : changes) {
        const QStringView sectionName = trimBlanks(change.section);
        const QStringView keyName = trimBlanks(change.key);
        if (!isStorable(sectionName, keyName, m_encoding))
            break;
        if (made == 0) {
            named.text = splitLines(m_bytes, m_encoding);
            named.names = namesOf(named.text);
        }
        setEntry(named, sectionName, keyName, oneLine(change.value, m_encoding));
        ++made;
    }
    if (made > 0) {
        m_bytes = joinLines(named.text);
        buildIndex();
    }
    return made;
}
