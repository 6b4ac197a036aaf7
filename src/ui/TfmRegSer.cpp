/*
 * Builds the registration dialog from its design table, hands its fields to the session and keeps
 * the client ID field within what the registration rules allow. The constructor looks up the seven
 * components by name, then sets up the keyboard and wires the buttons. Each show that the program
 * asks for re-applies the language file's captions. It then lets the session's registration flow
 * set the title, the control positions, the field texts, whether the client ID is editable and the
 * version label. Register and Version Update only call the session. The session's wait signal
 * turns a busy cursor on and off for the whole dialog.
 */
#include "ui/TfmRegSer.h"

#include "lang/LangFile.h"
#include "session/ClientSession.h"
#include "ui/CaptionWalk.h"
#include "ui/DialogFrame.h"
#include "ui/FocusChain.h"
#include "ui/Mnemonics.h"
#include "ui/WindowDesigns.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A key press that types a character; erasing, deleting, moving the cursor
// and shortcuts (Ctrl without Alt, which would be AltGr) type none.
bool addsCharacter(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier))
        return false;
    // Arrow keys give an empty text, and Backspace or Delete give a control character that isPrint
    // rejects, so neither counts as typing.
    const QString text = key.text();
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

} // namespace

TfmRegSer::TfmRegSer(ClientSession &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(u"fmRegSer"_s);
    setWindowTitle(u"Quorvel Client Register"_s);
    buildComponents(*this, *this, WindowDesigns::fmRegSer());
    DialogFrame::fixToContent(*this, WindowDesigns::fmRegSer());
    // Each name must match a row of the fmRegSer design, which buildComponents has just turned
    // into widgets; this must come before anything that uses m_ui.
    m_ui = {
        require<QLineEdit>(u"edtClientID"_s), require<QLineEdit>(u"txtIP"_s),
        require<QLineEdit>(u"edtPort"_s),     require<QLineEdit>(u"edtNull"_s),
        require<QPushButton>(u"btnReg"_s),    require<QPushButton>(u"btnRecpt"_s),
        require<QLabel>(u"lblVer"_s),
    };
    // Comes after m_ui is filled, because the buddies and the focus chain use its pointers.
    setUpKeyboard();
    connect(m_ui.btnReg, &QPushButton::clicked, this, &TfmRegSer::btnRegister);
    connect(m_ui.btnRecpt, &QPushButton::clicked, this, &TfmRegSer::btnRecptClick);
    // The filter sends the client ID's key presses to edtClientIDKeyPress before the line edit
    // sees them.
    m_ui.edtClientID->installEventFilter(this);
    connect(&m_session, &ClientSession::registrationWaitChanged, this, &TfmRegSer::showWait);
    // Built during a wait, it shows that wait too.
    showWait(m_session.registrationWaitText());
}

void TfmRegSer::setUpKeyboard()
{
    // Alt and their label's letter reach the fields, and the labels name
    // them for screen readers.
    require<QLabel>(u"Label4"_s)->setBuddy(m_ui.txtIP);
    require<QLabel>(u"Label1"_s)->setBuddy(m_ui.edtPort);
    require<QLabel>(u"Label2"_s)->setBuddy(m_ui.edtClientID);
    // Tab visits what can be seen, top to bottom: the fields, then the
    // buttons as they stand. The one-pixel field that takes the focus from a
    // full client ID is no stop.
    for (QWidget *field : {m_ui.txtIP, m_ui.edtPort, m_ui.edtClientID})
        field->setFocusPolicy(Qt::StrongFocus);
    m_ui.edtNull->setFocusPolicy(Qt::NoFocus);
    setFocusChain({m_ui.txtIP, m_ui.edtPort, m_ui.edtClientID, m_ui.btnReg, m_ui.btnRecpt});
    markCaptions();
}

void TfmRegSer::markCaptions()
{
    Mnemonics::applyToWindow(
        {require<QLabel>(u"Label4"_s), require<QLabel>(u"Label1"_s), require<QLabel>(u"Label2"_s)},
        {m_ui.btnReg, m_ui.btnRecpt});
}

TfmRegSer::Fields TfmRegSer::fields() const
{
    // The texts go out exactly as typed, with no trimming or number check; the port stays text
    // here.
    return {m_ui.txtIP->text(), m_ui.edtPort->text(), m_ui.edtClientID->text()};
}

void TfmRegSer::setFields(const Registration &registration)
{
    m_ui.edtClientID->setText(registration.clientName);
    m_ui.txtIP->setText(registration.serverIp);
    // The port arrives as a number and is shown in decimal, e.g. 1024 becomes "1024".
    m_ui.edtPort->setText(QString::number(registration.serverPort));
}

void TfmRegSer::setRegisterEnabled(bool enabled)
{
    m_ui.btnReg->setEnabled(enabled);
}

void TfmRegSer::setVersionUpdateEnabled(bool enabled)
{
    m_ui.btnRecpt->setEnabled(enabled);
}

void TfmRegSer::setVersionLabel(const QString &text)
{
    m_ui.lblVer->setText(text);
}

void TfmRegSer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimised; only shows
    // the program asks for re-read the captions and the opening.
    if (!event->spontaneous())
        FormShow();
}

void TfmRegSer::FormShow()
{
    // Captions are applied before markCaptions so that the Alt letters land on the translated
    // texts, not on the design ones.
    ApplyCaptions(inventory(), objectName(), m_session, m_session.currentLanguage());
    markCaptions();
    // Each part of the opening is optional; a part the flow leaves empty keeps what the dialog
    // already shows.
    const RegistrationFlow::Opening opening = m_session.openRegistration();
    if (opening.placement)
        place(*opening.placement);
    if (opening.fields) {
        m_ui.txtIP->setText(opening.fields->serverIp);
        m_ui.edtPort->setText(opening.fields->serverPort);
        m_ui.edtClientID->setText(opening.fields->clientId);
    }
    // A disabled client ID is still sent: btnRegister passes the enabled state along with the
    // fields.
    if (opening.clientIdEnabled)
        m_ui.edtClientID->setEnabled(*opening.clientIdEnabled);
    if (opening.versionLabel)
        m_ui.lblVer->setText(*opening.versionLabel);
    showWait(m_session.registrationWaitText());
}

void TfmRegSer::place(const RegistrationRules::Placement &placement)
{
    setWindowTitle(placement.title);
    // Only the left edges move, and each control keeps its own y; the button keeps its height and
    // changes only its width.
    m_ui.txtIP->move(placement.txtIPLeft, m_ui.txtIP->y());
    m_ui.edtPort->move(placement.edtPortLeft, m_ui.edtPort->y());
    m_ui.edtClientID->move(placement.edtPortLeft, m_ui.edtClientID->y());
    m_ui.lblVer->move(placement.lblVerLeft, m_ui.lblVer->y());
    m_ui.btnRecpt->resize(placement.btnRecptWidth, m_ui.btnRecpt->height());
}

void TfmRegSer::btnRegister()
{
    m_session.registerClient(fields(), m_ui.edtClientID->isEnabled());
}

void TfmRegSer::btnRecptClick()
{
    m_session.updateLists();
}

bool TfmRegSer::edtClientIDKeyPress(const QKeyEvent &key)
{
    // Keys the rules accept return false, so the line edit handles them as usual. A refused key is
    // swallowed, and the focus jumps to the one-pixel edtNull, out of the field.
    if (RegistrationRules::clientIdTakesKey(addsCharacter(key), m_ui.edtClientID->text()))
        return false;
    m_ui.edtNull->setFocus();
    return true;
}

bool TfmRegSer::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the client ID are intercepted; every other event goes to the base
    // filter.
    if (watched == m_ui.edtClientID && event->type() == QEvent::KeyPress)
        return edtClientIDKeyPress(*static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

void TfmRegSer::showWait(const QString &text)
{
    // An empty wait text means no wait; any other text, whatever it says, shows the busy cursor
    // over the whole dialog.
    if (text.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
}
