// The language file's reader and writer (the document the file holds) on any
// text, UTF-8 or Windows-1252 (any bytes that are not valid UTF-8): writing a
// value back changes no entry, a written value reads back as the reader gives
// values, in the encoding the text came in, a write of one key changes no
// other key's value, and changes made at once equal them made one by one.
#include "FuzzInput.h"
#include "lang/LangDocument.h"
#include "lang/Windows1252.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString expectedValue(QString value, LangDocument::Encoding encoding)
{
    // One line, in the text's encoding (a character Windows-1252 has no byte
    // for is "?"), blanks and tabs around it dropped, at most 2047 characters.
    value.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    if (encoding == LangDocument::Encoding::Windows1252)
        value = Windows1252::decode(Windows1252::encode(value));
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && (value[begin] == u' ' || value[begin] == u'\t'))
        ++begin;
    while (end > begin && (value[end - 1] == u' ' || value[end - 1] == u'\t'))
        --end;
    QString trimmed = value.sliced(begin, end - begin);
    if (trimmed.size() > 2047)
        trimmed.truncate(trimmed[2046].isHighSurrogate() ? 2046 : 2047);
    return trimmed;
}

QList<LangDocument::Entry> without(QList<LangDocument::Entry> entries, const QString &section,
                                   const QString &key)
{
    entries.removeIf([&](const LangDocument::Entry &entry) {
        return entry.section.compare(section, Qt::CaseInsensitive) == 0 &&
               entry.key.compare(key, Qt::CaseInsensitive) == 0;
    });
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const QString section = QString::fromUtf8(input.field()).trimmed();
    const QString key = QString::fromUtf8(input.field()).trimmed();
    const QString value = QString::fromUtf8(input.field());
    LangDocument document(input.rest().toByteArray());
    const QList<LangDocument::Entry> before = document.entries();

    // Read, written back and read again: the same entries. (A value that
    // holds a bare CR cannot be written as it was read: a written value is
    // one line.)
    const auto writable =
        std::find_if(before.cbegin(), before.cend(), [](const LangDocument::Entry &entry) {
            return !entry.value.contains(u'\r') && !entry.value.contains(u'\n');
        });
    if (writable != before.cend()) {
        LangDocument rewritten = document;
        if (rewritten.setValue(writable->section, writable->key, writable->value)) {
            FUZZ_CHECK(rewritten.encoding() == document.encoding());
            FUZZ_CHECK(LangDocument(rewritten.bytes()).entries() == before);
        }
    }

    // Changes made at once leave the text as the same changes one after
    // another, up to the first that cannot be made.
    QList<LangDocument::Change> batch{{section, key, value}};
    if (writable != before.cend())
        batch.append({writable->section, writable->key, value});
    batch.append({section, key.toUpper(), value.left(1)});
    LangDocument oneByOne = document;
    qsizetype made = 0;
    while (made < batch.size() &&
           oneByOne.setValue(batch[made].section, batch[made].key, batch[made].value))
        ++made;
    LangDocument atOnce = document;
    FUZZ_CHECK(atOnce.setValues(batch) == made);
    FUZZ_CHECK(atOnce.bytes() == oneByOne.bytes());

    const LangDocument::Encoding encoding = document.encoding();
    const QByteArray original = document.bytes();
    if (!document.setValue(section, key, value)) {
        FUZZ_CHECK(document.bytes() == original);
        return 0;
    }
    const LangDocument reread(document.bytes());
    // A Windows-1252 text whose only bytes that are not UTF-8 were in the
    // line just written reads as UTF-8 from then on; the bytes cannot say
    // otherwise. Real files (letters, not "Ã¤") never meet it.
    if (reread.encoding() != encoding)
        return 0;
    FUZZ_CHECK(reread.value(section, key) == expectedValue(value, encoding));
    FUZZ_CHECK(without(reread.entries(), section, key) == without(before, section, key));
    return 0;
}
