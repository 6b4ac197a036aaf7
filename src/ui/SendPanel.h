#pragma once

#include "paging/RecipientList.h"

#include <QEvent>
#include <QObject>
#include <QString>

class AutoSizeLabel;
class ClientSession;
class DesignedWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class RegistrationRelay;

// The send panel: recipients, groups and canned texts picked from the
// lists, the recipient list with its kinds and DEL buttons, the memo's
// filter and counter, the sender field's rules, and Send.
class SendPanel final : public QObject {
    Q_OBJECT

public:
    SendPanel(ClientSession &session, const DesignedWindow &window,
              const RegistrationRelay &registration);
    Q_DISABLE_COPY_MOVE(SendPanel)

    void pickRecipient(int index);
    void pickGroup(int index);
    void pickCannedText(int index);
    // DEL: the selected line; DEL ALL: every line.
    void removeSelectedRecipient();
    void removeAllRecipients();
    // The memo's own clear button.
    void clearMessage();
    // The memo changed: its text is filtered and counted.
    void acceptMessage();
    void send();
    void loadComposeLists();
    void clearComposition(bool alsoMessage);
    // After new captions: a memo that holds text keeps its count.
    void keepCount();
    // Read as "Chars 19", not as a bare number.
    void nameCounter();

private:
    void connectControls();
    void hookKeys();
    void showRecipientAppended(const RecipientEntry &entry);
    void showRecipientRemoved(qsizetype index);
    void showRecipientsCleared();
    // Shows the target's events of this type to the handler first.
    void hook(QObject *target, QEvent::Type type, bool (SendPanel::*handler)(QEvent &));
    // Each returns true to keep the event from its control.
    bool memoKeyPress(QEvent &event);
    bool memoEntered(QEvent &event);
    bool senderKeyPress(QEvent &event);

    ClientSession &m_session;
    const RegistrationRelay &m_registration;
    QPushButton *m_send;
    QComboBox *m_persons;
    QComboBox *m_groups;
    QComboBox *m_canned;
    QListWidget *m_recipientLines;
    QListWidget *m_kindLines;
    QPlainTextEdit *m_memo;
    QCheckBox *m_everybody;
    QLineEdit *m_sender;
    QLineEdit *m_focusSink;
    AutoSizeLabel *m_counter;
    QLabel *m_counterCaption;
    QPushButton *m_removeSelected;
    QPushButton *m_removeAll;
    QPushButton *m_clearMessage;
    RecipientList m_recipients;
    // The memo's text as last accepted, against which the next change is measured.
    QString m_acceptedMessage;
};
