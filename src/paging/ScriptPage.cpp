/*
 * Turns a script's page request into a PageDraft by the rules the send panel uses, collecting a
 * warning for each text it changes. draft checks recipients first. fitTexts then handles the
 * message and the sender, and resolve replaces each name with its stored spelling. The first
 * problem stops the rest, and the draft is filled in only when none arose.
 */
#include "paging/ScriptPage.h"

#include "lang/Messages.h"
#include "lang/Notifier.h"
#include "paging/AlertText.h"
#include "paging/MessageText.h"
#include "paging/NameMatch.h"

using namespace Qt::StringLiterals;

namespace {

// The message and the sender as a page carries them, into `page`; the
// problem when they cannot go, else empty.
QString fitTexts(const ScriptPageRequest &request, PageDraft &page, const Notifier &texts,
                 QStringList &warnings)
{
    QString message = AlertText::toPageText(request.message);
    // Comparing with the request means a warning appears only when the spelling actually changed
    // something.
    if (message != request.message)
        warnings.append(texts.langText(Messages::Page14).arg(message));
    // The limit applies after respelling, which can lengthen a text. A message of MaxLength + 10
    // characters with truncate set warns of 10 cut.
    if (message.size() > MessageText::MaxLength) {
        if (!request.truncate)
            return texts.langText(Messages::Page13).arg(message.size());
        warnings.append(
            texts.langText(Messages::Page22).arg(message.size() - MessageText::MaxLength));
        message.truncate(MessageText::MaxLength);
    }
    // Checked after respelling and cutting, so a message whose characters all have no ASCII
    // spelling is refused here.
    if (!PageSender::hasMessage(message))
        return texts.langText(Messages::Page12);
    const QString sender = AlertText::toPageText(request.sender);
    if (sender != request.sender)
        warnings.append(texts.langText(Messages::Page21).arg(sender));
    if (!PageSender::senderFits(sender))
        return texts.langText(Messages::Page15);
    page.message = message;
    page.sender = sender;
    return {};
}

// The entry's name as its stored list spells it; the problem when it has none.
QString resolve(RecipientEntry &entry, const ScriptPage::StoredNames &stored, const Notifier &texts)
{
    const bool group = entry.kind == RecipientKind::Group;
    // stored is called once per entry, so each recipient reads its list afresh.
    const QStringList names = stored(group);
    // Nothing to match against: say so rather than name no nearest entry.
    if (names.isEmpty())
        return texts.langText(group ? Messages::Page20 : Messages::Page19);
    const NameMatch::Result found = NameMatch::find(entry.text, names);
    if (!found.match)
        return texts.langText(group ? Messages::Page11 : Messages::Page10)
            .arg(entry.text, found.nearest.join(u", "_s));
    // A case-insensitive hit is sent under the name as the list stores it.
    entry.text = *found.match;
    return {};
}

} // namespace

ScriptPageDraft ScriptPage::draft(const ScriptPageRequest &request, const StoredNames &stored,
                                  const QString &clientId, const Notifier &texts)
{
    ScriptPageDraft made;
    PageDraft page;
    page.everybody = request.everybody;
    // With everybody set, the given names are dropped and never resolved.
    if (!page.everybody) {
        for (const ScriptPageRequest::Name &name : request.names)
            page.recipients.append(
                {name.name, name.group ? RecipientKind::Group : RecipientKind::Person});
    }
    if (!PageSender::hasRecipients(page)) {
        made.problem = texts.langText(Messages::Page09);
        return made;
    }
    made.problem = fitTexts(request, page, texts, made.warnings);
    for (qsizetype i = 0; made.problem.isEmpty() && i < page.recipients.size(); ++i)
        made.problem = resolve(page.recipients[i], stored, texts);
    if (!made.problem.isEmpty())
        return made;
    page.clientId = clientId;
    made.draft = page;
    return made;
}
