// quorvel-page: pages from scripts and monitoring systems. Through the
// client that runs in the data directory when there is one, else through a
// short session of its own; the outcome is the exit status.
#include "base/Version.h"
#include "front/DataDirectory.h"
#include "front/DataDirectoryError.h"
#include "front/ScriptChannel.h"
#include "front/ScriptRequest.h"
#include "front/ScriptResult.h"
#include "front/ServerDefaults.h"
#include "front/StandaloneRun.h"
#include "lang/Messages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void printError(const QString &text)
{
    // Line breaks become blanks so each error takes exactly one line on standard error.
    QString line = text;
    line.replace(u'\n', u' ');
    // Names and texts from the server are in it: nothing reaches the terminal raw.
    std::fputs(qPrintable(u"quorvel-page: "_s + ScriptResult::visible(line.trimmed()) + u'\n'),
               stderr);
}

int usage(const QString &text)
{
    printError(text);
    // Every bad usage ends with the BadInput status.
    return ScriptResult::BadInput;
}

QList<QCommandLineOption> options()
{
    // The data-directory options come from the same source the window client uses, so both read
    // the directory from the same flags.
    QList<QCommandLineOption> list = DataDirectory::options();
    // --wait defaults to 15 seconds, and --lock-wait to ScriptRequest's default; requestFrom
    // checks both ranges.
    list += {
        {{u"t"_s, u"to"_s}, u"A person of the stored recipients list (repeatable)."_s, u"NAME"_s},
        {{u"g"_s, u"group"_s}, u"A group of the stored group list (repeatable)."_s, u"NAME"_s},
        {{u"a"_s, u"all"_s}, u"Everybody."_s},
        {{u"f"_s, u"from"_s}, u"The sender's name (at most 12 characters)."_s, u"SENDER"_s},
        {u"truncate"_s, u"Cut a message longer than 256 characters instead of refusing it."_s},
        {{u"w"_s, u"wait"_s},
         u"Seconds to wait for each answer of the server."_s,
         u"SECONDS"_s,
         u"15"_s},
        {u"lock-wait"_s, u"Seconds to wait for other calls in the same data directory to finish."_s,
         u"SECONDS"_s, QString::number(ScriptRequest::DefaultTurnWaitSeconds)},
        {u"list"_s, u"Print a stored list (recipients, groups or canned), without the server."_s,
         u"LIST"_s},
        {u"update-lists"_s, u"Fetch the server's current lists and store them."_s},
        {u"report"_s, u"Fetch the delivery report FROM TO (YYYY-MM-DD) and print it as CSV."_s,
         u"FROM"_s},
        {{u"q"_s, u"quiet"_s}, u"Print nothing on success."_s},
        {u"register"_s, u"Register the data directory with --server HOST:PORT under --client-id "
                        u"ID, and fetch the lists."_s},
    };
    // --server and --client-id are only accepted with --register; requestFrom refuses them
    // otherwise.
    list += {
        {u"server"_s, u"With --register: the paging server."_s, u"HOST:PORT"_s},
        {u"client-id"_s, u"With --register: the client ID to register."_s, u"ID"_s},
    };
    return list;
}

// The persons and groups in the order the command line gives them.
QList<ScriptRequest::Recipient> recipientsInOrder(const QStringList &arguments)
{
    // Read from the raw arguments rather than the parser, which would give persons and groups in
    // separate lists and lose their order between each other.
    QList<ScriptRequest::Recipient> found;
    // Index 0 is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After -- every argument is message text, even one that looks like -t.
        if (argument == u"--")
            break;
        // Both kinds are tried on each argument. The accepted forms are -t NAME, --to NAME,
        // --to=NAME and -tNAME, and likewise -g and --group.
        for (const bool group : {false, true}) {
            const QString shortName = group ? u"-g"_s : u"-t"_s;
            const QString longName = group ? u"--group"_s : u"--to"_s;
            // ++i consumes the value so it is never taken for an option. A bare -t as the last
            // argument has no value and is skipped.
            if ((argument == shortName || argument == longName) && i + 1 < arguments.size())
                found.append({group, arguments.at(++i)});
            else if (argument.startsWith(longName + u'='))
                found.append({group, argument.mid(longName.size() + 1)});
            else if (argument.startsWith(shortName) && argument.size() > 2 &&
                     !argument.startsWith(u"--"))
                found.append({group, argument.mid(2)});
        }
    }
    return found;
}

QString standardInput()
{
    QFile input;
    // When standard input cannot be opened, the message is empty.
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(input.readAll());
    // The line end that closes the input is no part of the message.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

std::optional<QDate> dayOf(const QString &text)
{
    // Only the exact yyyy-MM-dd form is taken, and a day that does not exist, such as a thirtieth
    // of February, gives nothing.
    const QDate day = QDate::fromString(text, u"yyyy-MM-dd"_s);
    return day.isValid() ? std::optional(day) : std::nullopt;
}

// The request the command line makes, or the exit status of bad usage.
std::variant<ScriptRequest, int> requestFrom(const QCommandLineParser &parser,
                                             const QStringList &arguments)
{
    ScriptRequest request;
    QStringList words = parser.positionalArguments();
    bool isNumber = false;
    // Checked as written, before any arithmetic: no product of them can overflow.
    const qlonglong wait = parser.value(u"wait"_s).toLongLong(&isNumber);
    // Text that is not a number, and numbers outside the range, are refused before the narrowing
    // cast below.
    if (!isNumber || wait < ScriptRequest::MinWaitSeconds || wait > ScriptRequest::MaxWaitSeconds)
        return usage(
            u"--wait takes a number of seconds from %1 to %2."_s.arg(ScriptRequest::MinWaitSeconds)
                .arg(ScriptRequest::MaxWaitSeconds));
    request.waitSeconds = static_cast<int>(wait);
    const qlonglong turnWait = parser.value(u"lock-wait"_s).toLongLong(&isNumber);
    if (!isNumber || turnWait < ScriptRequest::MinTurnWaitSeconds ||
        turnWait > ScriptRequest::MaxTurnWaitSeconds)
        return usage(u"--lock-wait takes a number of seconds from %1 to %2."_s
                         .arg(ScriptRequest::MinTurnWaitSeconds)
                         .arg(ScriptRequest::MaxTurnWaitSeconds));
    request.turnWaitSeconds = static_cast<int>(turnWait);
    // The kinds are tried in a fixed order (register, list, update-lists, report) and the first
    // one set wins; other kind options on the same line are ignored.
    if (parser.isSet(u"register"_s)) {
        request.kind = ScriptRequest::Kind::Register;
        const ServerDefaults::CommandLine server = ServerDefaults::fromCommandLine(parser);
        if (!server.error.isEmpty())
            return usage(server.error);
        // An identity can come with an empty client ID, which registration refuses like a missing
        // server.
        if (!server.identity || server.identity->clientId.isEmpty())
            return usage(u"--register needs --server HOST:PORT and --client-id ID."_s);
        request.serverIp = server.identity->serverIp;
        request.serverPort = server.identity->serverPort;
        request.clientId = server.identity->clientId;
        return request;
    }
    if (parser.isSet(u"server"_s) || parser.isSet(u"client-id"_s))
        return usage(u"--server and --client-id go with --register."_s);
    if (parser.isSet(u"list"_s)) {
        request.kind = ScriptRequest::Kind::List;
        request.list = parser.value(u"list"_s);
        // Only these three names are accepted, spelled exactly.
        if (!QStringList{u"recipients"_s, u"groups"_s, u"canned"_s}.contains(request.list))
            return usage(u"--list takes recipients, groups or canned."_s);
        return request;
    }
    if (parser.isSet(u"update-lists"_s)) {
        request.kind = ScriptRequest::Kind::UpdateLists;
        return request;
    }
    if (parser.isSet(u"report"_s)) {
        request.kind = ScriptRequest::Kind::Report;
        const std::optional<QDate> from = dayOf(parser.value(u"report"_s));
        // The report's second date is the first positional word; any further words are ignored.
        const std::optional<QDate> to = words.isEmpty() ? std::nullopt : dayOf(words.first());
        if (!from || !to)
            return usage(u"--report takes two dates, FROM TO, as YYYY-MM-DD."_s);
        request.from = *from;
        request.to = *to;
        return request;
    }
    request.recipients = recipientsInOrder(arguments);
    request.everybody = parser.isSet(u"all"_s);
    request.sender = parser.value(u"from"_s);
    request.truncate = parser.isSet(u"truncate"_s);
    // The positional words joined by blanks form the message; standard input is read only when
    // there are none.
    request.message = words.isEmpty() ? standardInput() : words.join(u' ');
    return request;
}

// The directory the command line chooses, made ready as the window would.
std::optional<QString> dataDirectory(const QCommandLineParser &parser)
{
    try {
        // Found from the program's own folder, as the window client finds it.
        const QString installed = QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral(QUORVEL_DATA_FROM_BINDIR));
        // Only the path is used here: the tool neither changes into the directory nor warns about
        // files that are not installed.
        return DataDirectory::ready(parser, installed).path;
    } catch (const DataDirectoryError &error) {
        printError(error.text());
        return std::nullopt;
    }
}

// Long enough for the answers of one request through a running client:
// the page, the lists fetched anew and the page once more.
int answerMs(const ScriptRequest &request)
{
    // Eight answer waits plus ten seconds, in milliseconds. The default 15 seconds gives (15 × 8 +
    // 10) × 1000 = 130000 ms.
    return (std::clamp(request.waitSeconds, ScriptRequest::MinWaitSeconds,
                       ScriptRequest::MaxWaitSeconds) *
                8 +
            10) *
           1000;
}

int turnMs(const ScriptRequest &request)
{
    // Clamped to the range requestFrom checks, then scaled to milliseconds.
    return std::clamp(request.turnWaitSeconds, ScriptRequest::MinTurnWaitSeconds,
                      ScriptRequest::MaxTurnWaitSeconds) *
           1000;
}

// The request through the window that holds the directory, which may still
// be starting: its socket comes right after its lock.
ScriptResult askStartingWindow(const QString &directory, const ScriptRequest &request,
                               QIODevice *output)
{
    // The deadline is only checked after an attempt, so at least one ask is made.
    const QDeadlineTimer deadline(turnMs(request));
    do {
        if (std::optional<ScriptResult> result =
                ScriptChannel::ask(directory, request, turnMs(request), answerMs(request), output))
            return *result;
        // A short pause between attempts while the starting window opens its socket.
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    // No answer within the lock wait gives Unusable with an empty error, which main then fills in
    // with the directory's message.
    ScriptResult silent;
    silent.status = ScriptResult::Unusable;
    return silent;
}

ScriptResult carryOut(const QString &directory, const ScriptRequest &request)
{
    // A report goes to standard output as it is read, never whole in memory.
    QFile standardOutput;
    QIODevice *output = nullptr;
    // Only a report streams. For other kinds, or when standard output cannot be opened, output
    // stays null.
    if (request.kind == ScriptRequest::Kind::Report &&
        standardOutput.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        output = &standardOutput;
    // A running client is asked first, then a session of this process's own. Only when both give
    // nothing is a still-starting window waited for.
    if (std::optional<ScriptResult> result =
            ScriptChannel::ask(directory, request, turnMs(request), answerMs(request), output))
        return *result;
    if (std::optional<ScriptResult> result = StandaloneRun(directory, request, output).run())
        return *result;
    return askStartingWindow(directory, request, output);
}

int report(const ScriptRequest &request, const ScriptResult &result, bool quiet)
{
    // Warnings print even on success and under --quiet.
    for (const QString &warning : result.warnings)
        printError(warning);
    // Lists and reports are the data the caller asked for, so --quiet never holds them back; it
    // silences only other output.
    const bool forScript =
        request.kind == ScriptRequest::Kind::List || request.kind == ScriptRequest::Kind::Report;
    if (result.status == ScriptResult::Done && (forScript || !quiet))
        std::fwrite(result.output.constData(), 1, static_cast<size_t>(result.output.size()),
                    stdout);
    if (result.status != ScriptResult::Done && !result.error.isEmpty())
        printError(result.error);
    // The status becomes the exit code, so ScriptResult's values are the program's exit statuses.
    return result.status;
}

} // namespace

int main(int argc, char *argv[])
{
    // What a call writes holds recipients and page texts: the operator's alone.
    ::umask(077);
    QCoreApplication app(argc, argv);
    // The client's name: --user-data means the client's per-user directory.
    QCoreApplication::setApplicationName(u"quorvel-client"_s);
    QCoreApplication::setApplicationVersion(Version::Text.toString());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Sends a page through the Quorvel Client of a data directory."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(options());
    parser.addPositionalArgument(u"MESSAGE"_s,
                                 u"The page text; without it, standard input to its end."_s,
                                 u"[MESSAGE...]"_s);
    const QStringList arguments = QCoreApplication::arguments();
    // Parsed without process(), so an unknown option goes through usage and exits with BadInput.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (parser.isSet(u"help"_s))
        parser.showHelp(0);
    if (parser.isSet(u"version"_s)) {
        std::fputs(qPrintable(u"quorvel-page "_s + Version::Text.toString() + u'\n'), stdout);
        return 0;
    }

    const std::variant<ScriptRequest, int> made = requestFrom(parser, arguments);
    // A usage error has already printed its message; its status is the exit code.
    if (const int *status = std::get_if<int>(&made))
        return *status;
    const ScriptRequest &request = std::get<ScriptRequest>(made);
    const std::optional<QString> directory = dataDirectory(parser);
    // dataDirectory has already printed why the directory cannot be used.
    if (!directory)
        return ScriptResult::Unusable;

    ScriptResult result = carryOut(*directory, request);
    // Only an unusable result without an error of its own gets the general message naming the
    // directory in native separators.
    if (result.status == ScriptResult::Unusable && result.error.isEmpty())
        result.error = StandaloneRun::text(*directory, Messages::Page02)
                           .arg(QDir::toNativeSeparators(*directory));
    return report(request, result, parser.isSet(u"quiet"_s));
}
