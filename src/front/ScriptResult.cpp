/*
 * Carries a ScriptResult as one compact JSON object and back, and escapes text for a terminal. The
 * output bytes travel as a JSON string, decoded as UTF-8 on the way out and encoded again when
 * read; warnings travel as an array of strings.
 */
#include "front/ScriptResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QString ScriptResult::visible(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || (code >= 0x7f && code <= 0x9f))
            shown += u"\\x"_s + QString::number(code, 16).rightJustified(2, u'0');
        else if ((code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069))
            shown += u"\\u"_s + QString::number(code, 16);
        else
            shown += c;
    }
    return shown;
}

QByteArray ScriptResult::toJson() const
{
    const QJsonObject object{
        {u"status"_s, status},
        {u"output"_s, QString::fromUtf8(output)},
        {u"error"_s, error},
        {u"warnings"_s, QJsonArray::fromStringList(warnings)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ScriptResult> ScriptResult::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Only a numeric status makes a result; the other fields may be missing and then stay empty.
    if (!document.isObject() || !document.object().value(u"status"_s).isDouble())
        return std::nullopt;
    const QJsonObject object = document.object();
    ScriptResult result;
    result.status = object.value(u"status"_s).toInt();
    result.output = object.value(u"output"_s).toString().toUtf8();
    result.error = object.value(u"error"_s).toString();
    for (const QJsonValue &warning : object.value(u"warnings"_s).toArray())
        result.warnings.append(warning.toString());
    return result;
}
