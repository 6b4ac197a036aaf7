#include "ui/MessageBoxMessenger.h"

#include "lang/Messages.h"

#include <QMessageBox>

MessageBoxMessenger::MessageBoxMessenger(QObject *parent)
    : QObject(parent)
{
}

MessageBoxMessenger::~MessageBoxMessenger()
{
    delete m_box;
}

void MessageBoxMessenger::showWarning(const QString &title, const QString &text)
{
    m_waiting.enqueue({title, text});
    showNext();
}

void MessageBoxMessenger::showOver(QWidget *window)
{
    m_window = window;
    m_windowUp = true;
    showNext();
}

QMessageBox *MessageBoxMessenger::currentBox() const
{
    return m_box;
}

QStringList MessageBoxMessenger::takeWaiting()
{
    QStringList texts;
    while (!m_waiting.isEmpty())
        texts.append(m_waiting.dequeue().second);
    return texts;
}

void MessageBoxMessenger::showNext()
{
    if (!m_windowUp || m_box || m_waiting.isEmpty())
        return;
    const auto [title, text] = m_waiting.dequeue();
    // Before a language is chosen there is no title yet; the product's name
    // says whose box it is.
    const QString shownTitle = title.isEmpty() ? Messages::ProductTitle.defaultString() : title;
    auto *box = new QMessageBox(QMessageBox::Warning, shownTitle, text, QMessageBox::Ok, m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // In front of every window until acknowledged, as a box run in place was;
    // but shown, not run, so nothing waits for the OK.
    box->setWindowModality(Qt::ApplicationModal);
    m_box = box;
    connect(
        box, &QObject::destroyed, this, [this] { showNext(); }, Qt::QueuedConnection);
    box->show();
}
