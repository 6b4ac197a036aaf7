#include "ui/SendPanel.h"

#include "paging/ComposeKeys.h"
#include "paging/MessageText.h"
#include "session/ClientSession.h"
#include "ui/AutoSizeLabel.h"
#include "ui/DesignedWindow.h"
#include "ui/EventHook.h"
#include "ui/RegistrationRelay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

void fillPickList(QComboBox *combo, const QStringList &items)
{
    // Filling and preselecting is not the operator's pick.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

bool isEnterKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// What kind of key the compose rules see: shortcuts (Ctrl without Alt, which
// would be AltGr) and keys that type nothing printable are never refused.
ComposeKeys::Key composeKey(const QKeyEvent &event)
{
    using Key = ComposeKeys::Key;
    if (isEnterKey(event))
        return Key::Enter;
    if (event.key() == Qt::Key_Backspace)
        return Key::Backspace;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier))
        return Key::Other;
    const QString text = event.text();
    const bool printable = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(),
                                                          [](QChar c) { return c.isPrint(); });
    return printable ? Key::Character : Key::Other;
}

// A focus entry the operator or the program caused, as against the window
// becoming active again or a popup (a combo's list, the memo's own context
// menu) closing.
bool isFocusEntry(const QFocusEvent &event)
{
    switch (event.reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        return true;
    }
}

} // namespace

SendPanel::SendPanel(ClientSession &session, const DesignedWindow &window,
                     const RegistrationRelay &registration)
    : m_session(session)
    , m_registration(registration)
    , m_send(window.require<QPushButton>(u"btnSend"_s))
    , m_persons(window.require<QComboBox>(u"cboRecpt"_s))
    , m_groups(window.require<QComboBox>(u"cboGroupList"_s))
    , m_canned(window.require<QComboBox>(u"cboPreMsg"_s))
    , m_recipientLines(window.require<QListWidget>(u"lstRecpt"_s))
    , m_kindLines(window.require<QListWidget>(u"listType"_s))
    , m_memo(window.require<QPlainTextEdit>(u"memMsg"_s))
    , m_everybody(window.require<QCheckBox>(u"chkGroupAll"_s))
    , m_sender(window.require<QLineEdit>(u"edtSender"_s))
    , m_focusSink(window.require<QLineEdit>(u"edtNull"_s))
    , m_counter(window.require<AutoSizeLabel>(u"lblLength"_s))
    , m_counterCaption(window.require<QLabel>(u"Label3"_s))
    , m_removeSelected(window.require<QPushButton>(u"Button1"_s))
    , m_removeAll(window.require<QPushButton>(u"Button2"_s))
    , m_clearMessage(window.require<QPushButton>(u"Button3"_s))
{
    connect(&m_session, &ClientSession::compositionCleared, this, &SendPanel::clearComposition);
    connect(&m_session, &ClientSession::listsChanged, this, &SendPanel::loadComposeLists);
    connect(&m_session, &ClientSession::registrationAccepted, this,
            [this] { m_send->setEnabled(true); });
    connectControls();
    hookKeys();
}

void SendPanel::connectControls()
{
    // activated: a pick by mouse or keyboard, also of the item already shown;
    // filling the lists does not emit it.
    connect(m_persons, &QComboBox::activated, this, &SendPanel::pickRecipient);
    connect(m_groups, &QComboBox::activated, this, &SendPanel::pickGroup);
    connect(m_canned, &QComboBox::activated, this, &SendPanel::pickCannedText);
    connect(m_removeSelected, &QPushButton::clicked, this, &SendPanel::removeSelectedRecipient);
    connect(m_removeAll, &QPushButton::clicked, this, &SendPanel::removeAllRecipients);
    connect(m_clearMessage, &QPushButton::clicked, this, &SendPanel::clearMessage);
    connect(m_send, &QPushButton::clicked, this, &SendPanel::send);
    connect(m_memo, &QPlainTextEdit::textChanged, this, &SendPanel::acceptMessage);
    connect(&m_recipients, &RecipientList::entryAppended, this, &SendPanel::showRecipientAppended);
    connect(&m_recipients, &RecipientList::entryRemoved, this, &SendPanel::showRecipientRemoved);
    connect(&m_recipients, &RecipientList::cleared, this, &SendPanel::showRecipientsCleared);
}

void SendPanel::hookKeys()
{
    hook(m_memo, QEvent::KeyPress, &SendPanel::memoKeyPress);
    hook(m_memo, QEvent::FocusIn, &SendPanel::memoEntered);
    hook(m_sender, QEvent::KeyPress, &SendPanel::senderKeyPress);
    // A name typed into the personal pick list is never used: Return there
    // would otherwise pick the item of that name.
    const EventHook::Handler swallowEnter = [](QEvent &event) {
        return isEnterKey(static_cast<const QKeyEvent &>(event));
    };
    EventHook::install(m_persons, QEvent::KeyPress, swallowEnter);
    if (QLineEdit *typed = m_persons->lineEdit())
        EventHook::install(typed, QEvent::KeyPress, swallowEnter);
}

void SendPanel::hook(QObject *target, QEvent::Type type, bool (SendPanel::*handler)(QEvent &))
{
    // The widgets outlive this panel: once it has gone, their events are theirs alone.
    EventHook::install(target, type, [panel = QPointer(this), handler](QEvent &event) {
        return panel && (panel->*handler)(event);
    });
}

void SendPanel::pickRecipient(int index)
{
    m_recipients.add(m_persons->itemText(index), RecipientKind::Person);
}

void SendPanel::pickGroup(int index)
{
    m_recipients.add(m_groups->itemText(index), RecipientKind::Group);
}

void SendPanel::pickCannedText(int index)
{
    m_memo->setPlainText(m_canned->itemText(index));
}

void SendPanel::removeSelectedRecipient()
{
    const QList<QListWidgetItem *> selected = m_recipientLines->selectedItems();
    if (!selected.isEmpty())
        m_recipients.removeAt(m_recipientLines->row(selected.first()));
}

void SendPanel::removeAllRecipients()
{
    m_recipients.clear();
}

void SendPanel::clearMessage()
{
    // Emptying an empty memo is no change: the counter keeps what it shows.
    if (!m_memo->toPlainText().isEmpty())
        m_memo->setPlainText(QString());
}

void SendPanel::clearComposition(bool alsoMessage)
{
    m_recipients.clear();
    if (alsoMessage)
        clearMessage();
}

void SendPanel::loadComposeLists()
{
    if (const std::optional<ComposeLists> lists = m_session.composeLists()) {
        fillPickList(m_persons, lists->recipients);
        fillPickList(m_groups, lists->groups);
        fillPickList(m_canned, lists->canned);
    }
}

void SendPanel::showRecipientAppended(const RecipientEntry &entry)
{
    m_recipientLines->addItem(entry.text);
    m_kindLines->addItem(kindLetter(entry.kind));
}

void SendPanel::showRecipientRemoved(qsizetype index)
{
    const int row = static_cast<int>(index);
    delete m_kindLines->takeItem(row);
    delete m_recipientLines->takeItem(row);
    // The list would select the next line; a second DEL must not remove it unseen.
    m_recipientLines->clearSelection();
}

void SendPanel::showRecipientsCleared()
{
    m_recipientLines->clear();
    m_kindLines->clear();
}

void SendPanel::acceptMessage()
{
    const QString text = m_memo->toPlainText();
    const MessageText::Accepted accepted = MessageText::accept(m_acceptedMessage, text);
    m_acceptedMessage = accepted.text;
    if (accepted.text != text) {
        // The corrected text is this same change, not another one.
        const QSignalBlocker blocker(m_memo);
        m_memo->setPlainText(accepted.text);
        QTextCursor cursor = m_memo->textCursor();
        cursor.setPosition(static_cast<int>(accepted.cursor));
        m_memo->setTextCursor(cursor);
    }
    m_counter->setCaption(QString::number(accepted.text.size()));
    nameCounter();
}

void SendPanel::keepCount()
{
    // The counter's caption stands only until something is typed.
    if (!m_acceptedMessage.isEmpty())
        m_counter->setCaption(QString::number(m_acceptedMessage.size()));
}

void SendPanel::nameCounter()
{
    m_counter->setAccessibleName(m_counterCaption->text() + u' ' + m_counter->text());
}

bool SendPanel::memoKeyPress(QEvent &event)
{
    if (ComposeKeys::memoKey(composeKey(static_cast<const QKeyEvent &>(event))) !=
        ComposeKeys::Verdict::LeaveField)
        return false;
    m_focusSink->setFocus();
    return true;
}

bool SendPanel::memoEntered(QEvent &event)
{
    // Entering the memo starts the message again, so a canned text is sent as picked.
    if (isFocusEntry(static_cast<const QFocusEvent &>(event)))
        clearMessage();
    return false;
}

bool SendPanel::senderKeyPress(QEvent &event)
{
    const auto &key = static_cast<const QKeyEvent &>(event);
    switch (ComposeKeys::senderKey(composeKey(key), m_sender->text())) {
    case ComposeKeys::Verdict::Pass:
        return false;
    case ComposeKeys::Verdict::Refuse:
        return true;
    case ComposeKeys::Verdict::LeaveField:
        m_focusSink->setFocus();
        return true;
    }
    return false;
}

void SendPanel::send()
{
    const PageDraft draft{m_recipients.entries(), m_everybody->isChecked(), m_sender->text(),
                          m_memo->toPlainText(), m_registration.clientId()};
    switch (m_session.sendPage(draft)) {
    case PageOutcome::NoRecipients:
        m_persons->setFocus();
        break;
    case PageOutcome::NoMessage:
        // The box had the focus, so the memo gets it back with the window,
        // which is no entry: it is emptied here, as an entry would.
        clearMessage();
        m_memo->setFocus();
        break;
    case PageOutcome::Sent:
    case PageOutcome::Refused:
        break;
    }
}
