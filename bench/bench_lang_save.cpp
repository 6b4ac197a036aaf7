// Saving the UI text editor's rows: every text of one language changed, as
// after loading a .lang file, written once for all rows against once per
// row (how the editor saved before), in alternating rounds. Two files: the
// shipped Language.ini, and the same padded with comments to 3 MiB, near
// the largest language file the client accepts.
#include "AlternatingRounds.h"
#include "Spread.h"
#include "lang/BoundedFile.h"
#include "lang/LangFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using Changes = QList<LangDocument::Change>;

QByteArray shippedFile()
{
    QFile file(QStringLiteral(QUORVEL_DATA_DIR "/Language.ini"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the shipped language file");
    return file.readAll();
}

QByteArray padded(QByteArray bytes, qsizetype size)
{
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "; a comment line that only makes the file larger, number " +
                 QByteArray::number(line) + "\r\n";
    return bytes;
}

// The language's row for every key the Command section lists, each changed.
Changes everyRowChanged(const QByteArray &bytes, const QString &language)
{
    const LangDocument document(bytes);
    Changes changes{{u"Setting"_s, u"Language"_s, language}};
    for (int n = 1;; ++n) {
        const auto key = document.value(u"Command"_s, u"cmd"_s + QString::number(n));
        if (!key || key->isEmpty())
            break;
        changes.append({language, *key, document.value(language, *key).value_or(QString()) + u'!'});
    }
    return changes;
}

double saveMs(const QByteArray &bytes, const Changes &changes, bool oneByOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(LangFile::FileName);
    if (!BoundedFile::writeWhole(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    const LangFile language(path);
    language.readValue(u"Setting"_s, u"Language"_s, {});
    QElapsedTimer timer;
    timer.start();
    if (oneByOne) {
        for (const LangDocument::Change &change : changes)
            language.writeValue(change.section, change.key, change.value);
    } else {
        language.writeValues(changes);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void compare(const char *name, const QByteArray &bytes)
{
    const Changes changes = everyRowChanged(bytes, u"German"_s);
    AlternatingRounds rounds;
    const int once = rounds.add([&] { return saveMs(bytes, changes, false); });
    const int perRow = rounds.add([&] { return saveMs(bytes, changes, true); });
    const int roundCount = AlternatingRounds::roundCount();
    rounds.run(roundCount);
    std::printf("%s: %.2f MiB, %lld values, %d alternating rounds\n", name,
                double(bytes.size()) / 1048576.0, static_cast<long long>(changes.size()),
                roundCount);
    Spread::of(rounds.figures(once)).print("one write for all rows", "ms");
    Spread::of(rounds.figures(perRow)).print("one write per row", "ms");
    std::printf("  median ratio per row / all at once: %.1f\n",
                Spread::of(Spread::ratios(rounds.figures(perRow), rounds.figures(once))).median);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray shipped = shippedFile();
    compare("editor save, shipped Language.ini", shipped);
    compare("editor save, padded Language.ini", padded(shipped, 3 * 1024 * 1024));
    return 0;
}
