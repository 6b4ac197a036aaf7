// The floors of the source tree: every #include of src/, sim/, tools/,
// bench/ and fuzz/ points down (or sideways within a floor), never along an
// arrow the layout forbids, and no two folders use each other. Beside the
// floors, the session's one door: a front end (the windows, the script and
// command-line front end, the two programs) includes only the headers its
// allow-list names, so that reaching any part of the session fails here
// whatever the part is called.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Higher floors may use lower ones. sim, tools, bench and fuzz stand apart:
// sim uses the wire files only, the others sit above what they use.
const QHash<QString, int> &floors()
{
    static const QHash<QString, int> table{
        {u"main"_s, 6},      {u"ui"_s, 5},     {u"front"_s, 5},        {u"session"_s, 4},
        {u"paging"_s, 3},    {u"report"_s, 3}, {u"registration"_s, 3}, {u"lang"_s, 3},
        {u"discovery"_s, 3}, {u"link"_s, 2},   {u"store"_s, 2},        {u"wire"_s, 1},
        {u"base"_s, 0},
    };
    return table;
}

const QSet<QString> &standApart()
{
    static const QSet<QString> folders{u"tools"_s, u"bench"_s, u"fuzz"_s};
    return folders;
}

// Arrows forbidden even where the floors would allow them.
const QSet<QString> &forbidden()
{
    static const QSet<QString> arrows{u"ui>store"_s,   u"ui>link"_s,  u"store>link"_s,
                                      u"store>lang"_s, u"ui>front"_s, u"front>ui"_s};
    return arrows;
}

// Why `from` may not include `to`, or empty when it may.
QString refusal(const QString &from, const QString &to)
{
    if (from == to || standApart().contains(from))
        return {};
    if (from == u"sim"_s)
        return to == u"wire"_s || to == u"base"_s ? QString()
                                                  : u"the simulator uses the wire files only"_s;
    if (!floors().contains(from) || !floors().contains(to))
        return u"a folder outside the layout"_s;
    if (forbidden().contains(from + u'>' + to))
        return u"a forbidden arrow"_s;
    if (floors().value(to) > floors().value(from))
        return u"an arrow up the layers"_s;
    return {};
}

// What every front end may include of other folders: the session's door
// and the values, interfaces and pure rules it speaks in.
const QSet<QString> &doorHeaders()
{
    static const QSet<QString> headers{
        u"session/ClientSession.h"_s, u"session/SessionTypes.h"_s, u"base/Clock.h"_s,
        u"base/FileChooser.h"_s,      u"base/Messenger.h"_s,       u"base/OperatorError.h"_s,
        u"base/Registration.h"_s,     u"base/Version.h"_s,         u"lang/Messages.h"_s,
        u"lang/Languages.h"_s,        u"paging/PageDraft.h"_s,     u"paging/RecipientEntry.h"_s,
    };
    return headers;
}

// Per front end, what it may include beside the door headers and its own folder.
const QHash<QString, QSet<QString>> &frontEndHeaders()
{
    static const QHash<QString, QSet<QString>> table{
        // The windows: the view a language selection captions, the editor's
        // rows, the report grid's model and titles, the send panel's
        // recipient list and typing rules, the client-ID key rule.
        {u"ui"_s,
         {u"lang/LanguageView.h"_s, u"lang/LocaleSeparators.h"_s, u"lang/EditorTexts.h"_s,
          u"report/ReportTableModel.h"_s, u"report/ReportTitles.h"_s, u"paging/RecipientList.h"_s,
          u"paging/ComposeKeys.h"_s, u"paging/MessageText.h"_s,
          u"registration/RegistrationRules.h"_s}},
        // Scripts and the command line: the rules a data directory is
        // prepared and a defaults file read by.
        {u"front"_s, {u"base/PrivateFiles.h"_s, u"lang/BoundedFile.h"_s}},
        // The programs: quorvel-page builds on the front end only (not even
        // the door headers), the client on the windows and the front end.
        {u"quorvel_page.cpp"_s, {u"base/Version.h"_s, u"lang/Messages.h"_s}},
        {u"main.cpp"_s, {}},
    };
    return table;
}

// Folders a front end may include whole.
const QHash<QString, QSet<QString>> &frontEndFolders()
{
    static const QHash<QString, QSet<QString>> table{
        {u"ui"_s, {u"ui"_s}},
        {u"front"_s, {u"front"_s}},
        {u"quorvel_page.cpp"_s, {u"front"_s}},
        {u"main.cpp"_s, {u"ui"_s, u"front"_s}},
    };
    return table;
}

// The front end a file of src/ belongs to, or empty for the layers below.
QString frontEndOf(const QString &relativePath)
{
    const QStringList parts = relativePath.split(u'/');
    if (parts.first() != u"src"_s)
        return {};
    if (parts.size() == 2)
        return parts.at(1);
    return frontEndFolders().contains(parts.at(1)) ? parts.at(1) : QString();
}

// Why the front end `frontEnd` may not include `header` ("folder/File.h"), or empty when it may.
QString doorRefusal(const QString &frontEnd, const QString &header)
{
    if (!frontEndFolders().contains(frontEnd))
        return {};
    const QString folder = header.section(u'/', 0, 0);
    const bool throughTheDoor = doorHeaders().contains(header) && frontEnd != u"quorvel_page.cpp"_s;
    if (frontEndFolders().value(frontEnd).contains(folder) || throughTheDoor ||
        frontEndHeaders().value(frontEnd).contains(header))
        return {};
    return u"past the session's door: not on %1's allow-list"_s.arg(frontEnd);
}

struct Include {
    QString file; // relative to the repository
    int line = 0;
    QString from;
    QString to;
    QString header; // "folder/File.h" as included
};

// The folder a file belongs to: src/<folder>/..., src/main.cpp, or the top folder.
QString folderOf(const QString &relativePath)
{
    const QStringList parts = relativePath.split(u'/');
    if (parts.first() != u"src"_s)
        return parts.first();
    return parts.size() == 2 ? u"main"_s : parts.at(1);
}

QList<Include> includesOf(const QString &root, const QString &relativePath)
{
    static const QRegularExpression directive(uR"re(^\s*#\s*include\s*"(([^"/]+)/[^"]*)")re"_s);
    QFile file(root + u'/' + relativePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    QList<Include> found;
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        ++number;
        const QRegularExpressionMatch match = directive.match(line);
        // An include without a folder is its own folder's (or a fixture's) file.
        if (match.hasMatch())
            found.append({relativePath, number, folderOf(relativePath), match.captured(2),
                          match.captured(1)});
    }
    return found;
}

QList<Include> everyInclude(const QString &root)
{
    QList<Include> all;
    for (const QString &top : {u"src"_s, u"sim"_s, u"tools"_s, u"bench"_s, u"fuzz"_s}) {
        QDirIterator it(root + u'/' + top, {u"*.h"_s, u"*.cpp"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all += includesOf(root, QDir(root).relativeFilePath(it.next()));
    }
    return all;
}

// A cycle of folders through the arrows, as "a -> b -> a", or empty.
QString cycleIn(const QHash<QString, QSet<QString>> &arrows)
{
    enum class Mark { Open, Done };
    QHash<QString, Mark> marks;
    QStringList path;
    std::function<QString(const QString &)> visit = [&](const QString &folder) -> QString {
        marks.insert(folder, Mark::Open);
        path.append(folder);
        for (const QString &next : arrows.value(folder)) {
            if (marks.value(next, Mark::Done) == Mark::Open && marks.contains(next))
                return (path.mid(path.indexOf(next)) << next).join(u" -> "_s);
            if (!marks.contains(next))
                if (const QString cycle = visit(next); !cycle.isEmpty())
                    return cycle;
        }
        path.removeLast();
        marks.insert(folder, Mark::Done);
        return {};
    };
    for (auto it = arrows.cbegin(); it != arrows.cend(); ++it)
        if (!marks.contains(it.key()))
            if (const QString cycle = visit(it.key()); !cycle.isEmpty())
                return cycle;
    return {};
}

} // namespace

class TestLayers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("ui to session") << u"ui"_s << u"session"_s << true;
        QTest::newRow("ui to front") << u"ui"_s << u"front"_s << false;
        QTest::newRow("front to ui") << u"front"_s << u"ui"_s << false;
        QTest::newRow("session to front") << u"session"_s << u"front"_s << false;
        QTest::newRow("ui to store") << u"ui"_s << u"store"_s << false;
        QTest::newRow("ui to link") << u"ui"_s << u"link"_s << false;
        QTest::newRow("paging to session") << u"paging"_s << u"session"_s << false;
        QTest::newRow("report to ui") << u"report"_s << u"ui"_s << false;
        QTest::newRow("paging to lang") << u"paging"_s << u"lang"_s << true;
        QTest::newRow("store to lang") << u"store"_s << u"lang"_s << false;
        QTest::newRow("store to link") << u"store"_s << u"link"_s << false;
        QTest::newRow("store to wire") << u"store"_s << u"wire"_s << true;
        QTest::newRow("registration to session") << u"registration"_s << u"session"_s << false;
        QTest::newRow("wire to link") << u"wire"_s << u"link"_s << false;
        QTest::newRow("sim to wire") << u"sim"_s << u"wire"_s << true;
        QTest::newRow("sim to store") << u"sim"_s << u"store"_s << false;
        QTest::newRow("sim to session") << u"sim"_s << u"session"_s << false;
        QTest::newRow("bench to ui") << u"bench"_s << u"ui"_s << true;
        QTest::newRow("session to tests") << u"session"_s << u"support"_s << false;
    }

    void arrows()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(refusal(from, to).isEmpty(), allowed);
    }

    void frontEndDoor_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("window to the session")
            << u"src/ui/TForm1.cpp"_s << u"session/ClientSession.h"_s << true;
        QTest::newRow("window to the session's parts")
            << u"src/ui/TForm1.cpp"_s << u"session/SessionParts.h"_s << false;
        QTest::newRow("window to the store")
            << u"src/ui/TForm1.h"_s << u"store/ClientStore.h"_s << false;
        QTest::newRow("window to a flow")
            << u"src/ui/TfmRegSer.h"_s << u"registration/RegistrationFlow.h"_s << false;
        QTest::newRow("window to the script front end")
            << u"src/ui/TForm1.cpp"_s << u"front/ScriptChannel.h"_s << false;
        QTest::newRow("script job to the session")
            << u"src/front/ScriptJob.cpp"_s << u"session/ClientSession.h"_s << true;
        QTest::newRow("script job to the link")
            << u"src/front/ScriptJob.h"_s << u"link/ServerLink.h"_s << false;
        QTest::newRow("quorvel-page to the front end")
            << u"src/quorvel_page.cpp"_s << u"front/StandaloneRun.h"_s << true;
        QTest::newRow("quorvel-page to the session")
            << u"src/quorvel_page.cpp"_s << u"session/ClientSession.h"_s << false;
        QTest::newRow("quorvel-page to the store")
            << u"src/quorvel_page.cpp"_s << u"store/ClientStore.h"_s << false;
        QTest::newRow("client to the windows")
            << u"src/main.cpp"_s << u"ui/ClientWindows.h"_s << true;
        QTest::newRow("client to a part")
            << u"src/main.cpp"_s << u"session/StoreRetry.h"_s << false;
        QTest::newRow("layers below are not front ends")
            << u"src/session/SessionParts.cpp"_s << u"store/ClientStore.h"_s << true;
    }

    void frontEndDoor()
    {
        QFETCH(QString, file);
        QFETCH(QString, header);
        QFETCH(bool, allowed);
        QCOMPARE(doorRefusal(frontEndOf(file), header).isEmpty(), allowed);
    }

    void cycleIsFound()
    {
        const QStringList cycle =
            cycleIn({{u"a"_s, {u"b"_s}}, {u"b"_s, {u"c"_s}}, {u"c"_s, {u"a"_s}}}).split(u" -> "_s);
        QCOMPARE(cycle.size(), 4);
        QCOMPARE(cycle.first(), cycle.last());
        QVERIFY(cycleIn({{u"a"_s, {u"b"_s}}, {u"b"_s, {u"c"_s}}, {u"a"_s, {u"c"_s}}}).isEmpty());
    }

    // The tree itself: every include on an allowed arrow and through the
    // door, no folders in a cycle.
    void sourceTreeKeepsTheLayers()
    {
        const QList<Include> includes = everyInclude(QStringLiteral(QUORVEL_SOURCE_ROOT));
        QVERIFY(!includes.isEmpty());
        QStringList faults;
        QHash<QString, QSet<QString>> arrows;
        for (const Include &include : includes) {
            if (const QString why = refusal(include.from, include.to); !why.isEmpty())
                faults << u"%1:%2: %3 -> %4 is %5"_s.arg(include.file)
                              .arg(include.line)
                              .arg(include.from, include.to, why);
            if (const QString why = doorRefusal(frontEndOf(include.file), include.header);
                !why.isEmpty())
                faults << u"%1:%2: %3 is %4"_s.arg(include.file)
                              .arg(include.line)
                              .arg(include.header, why);
            if (include.from != include.to && !standApart().contains(include.from))
                arrows[include.from].insert(include.to);
        }
        if (const QString cycle = cycleIn(arrows); !cycle.isEmpty())
            faults << u"folders in a cycle: "_s + cycle;
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    }
};

QTEST_APPLESS_MAIN(TestLayers)
#include "test_layers.moc"
