/*
 * Turns a ScriptRequest into one compact JSON object and back, and checks its wait against the
 * allowed range. Kinds travel by name, recipients as an array of group/name objects and dates as
 * ISO strings; turnWaitSeconds is never written, so a parsed request keeps its default. fromJson
 * refuses only text that is not a JSON object or has an unknown kind; any other missing field
 * takes the value the struct starts with.
 */
#include "front/ScriptRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// A name's position is its Kind's value, so the list must follow the enum's order: toJson indexes
// it with the Kind and fromJson casts the found index back.
const QStringList &kindNames()
{
    static const QStringList names{u"page"_s, u"list"_s, u"update-lists"_s, u"report"_s,
                                   u"register"_s};
    return names;
}

} // namespace

// Empty when the wait lies in MinWaitSeconds..MaxWaitSeconds; otherwise a sentence for the user,
// e.g. a wait of 0 gives "--wait takes 1 to 3600 seconds, not 0."
QString ScriptRequest::waitProblem() const
{
    if (waitSeconds >= MinWaitSeconds && waitSeconds <= MaxWaitSeconds)
        return {};
    return u"--wait takes %1 to %2 seconds, not %3."_s.arg(MinWaitSeconds)
        .arg(MaxWaitSeconds)
        .arg(waitSeconds);
}

QByteArray ScriptRequest::toJson() const
{
    QJsonArray names;
    for (const Recipient &recipient : recipients)
        names.append(QJsonObject{{u"group"_s, recipient.group}, {u"name"_s, recipient.name}});
    // An invalid date is written as an empty string, which fromJson reads back as an invalid date.
    const QJsonObject object{
        {u"kind"_s, kindNames().at(static_cast<int>(kind))},
        {u"recipients"_s, names},
        {u"all"_s, everybody},
        {u"from"_s, sender},
        {u"message"_s, message},
        {u"truncate"_s, truncate},
        {u"wait"_s, waitSeconds},
        {u"list"_s, list},
        {u"start"_s, from.toString(Qt::ISODate)},
        {u"end"_s, to.toString(Qt::ISODate)},
        {u"server"_s, serverIp},
        {u"port"_s, serverPort},
        {u"client"_s, clientId},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ScriptRequest> ScriptRequest::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // indexOf gives -1 for a missing or unknown kind, which refuses the whole request.
    const qsizetype kind = kindNames().indexOf(object.value(u"kind"_s).toString());
    if (kind < 0)
        return std::nullopt;
    ScriptRequest request;
    request.kind = static_cast<Kind>(kind);
    // An entry that is not an object reads as an empty one: a person (group false) with an empty
    // name.
    for (const QJsonValue &value : object.value(u"recipients"_s).toArray()) {
        const QJsonObject entry = value.toObject();
        request.recipients.append(
            {entry.value(u"group"_s).toBool(), entry.value(u"name"_s).toString()});
    }
    request.everybody = object.value(u"all"_s).toBool();
    request.sender = object.value(u"from"_s).toString();
    request.message = object.value(u"message"_s).toString();
    request.truncate = object.value(u"truncate"_s).toBool();
    // A value no int holds stays out of range, and is refused as such.
    const double wait = object.value(u"wait"_s).toDouble(15);
    // Checked on the double before the cast, so a fraction is cut toward zero (2.7 becomes 2); a
    // missing wait reads as 15, and -1 marks a refused one for waitProblem to report.
    request.waitSeconds =
        wait >= MinWaitSeconds && wait <= MaxWaitSeconds ? static_cast<int>(wait) : -1;
    request.list = object.value(u"list"_s).toString();
    request.from = QDate::fromString(object.value(u"start"_s).toString(), Qt::ISODate);
    request.to = QDate::fromString(object.value(u"end"_s).toString(), Qt::ISODate);
    request.serverIp = object.value(u"server"_s).toString();
    request.serverPort = object.value(u"port"_s).toString();
    request.clientId = object.value(u"client"_s).toString();
    return request;
}
