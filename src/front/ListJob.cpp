#include "front/ListJob.h"

#include "session/ClientSession.h"
#include "session/SessionTypes.h"

void ListJob::run()
{
    QStringList lines;
    // The server's texts, made safe for the terminal they are printed on.
    if (request().list == u"canned") {
        for (const QString &text : session().cannedTexts())
            lines.append(ScriptResult::visible(text));
    } else {
        const bool groups = request().list == u"groups";
        for (const ListEntry &entry :
             groups ? session().groupEntries() : session().recipientEntries())
            lines.append(ScriptResult::visible(entry.serial) + u'\t' +
                         ScriptResult::visible(entry.name));
    }
    for (const QString &line : std::as_const(lines))
        result().output += (line + u'\n').toUtf8();
    finish();
}
