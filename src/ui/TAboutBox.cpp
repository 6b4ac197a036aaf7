/*
 * Shows the About dialog, built from its window design. Each show made by the program runs
 * FormShow, which applies the captions for the session's current language. For a known language it
 * also sets the title and moves the product label and the two link labels to that language's
 * positions, and the version caption is always rewritten. The URL and e-mail labels act as links
 * through the event filter: the pointer entering makes the label bold, leaving makes it plain, and
 * a left-button release inside the label opens the home page or a mail message.
 */
#include "ui/TAboutBox.h"

#include "base/Version.h"
#include "lang/LangFile.h"
#include "lang/Languages.h"
#include "session/ClientSession.h"
#include "ui/AutoSizeLabel.h"
#include "ui/CaptionWalk.h"
#include "ui/DialogFrame.h"
#include "ui/Mnemonics.h"
#include "ui/WindowDesigns.h"

#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Links are always underlined; bold marks the one under the pointer.
void setLinkFont(QLabel &label, bool hovered)
{
    QFont font = label.font();
    font.setBold(hovered);
    font.setUnderline(true);
    label.setFont(font);
    // The label keeps fitting its caption, bold or not.
    if (auto *autoSized = qobject_cast<AutoSizeLabel *>(&label))
        autoSized->resize(autoSized->captionWidth(), autoSized->height());
}

void moveLeft(QWidget &widget, int left)
{
    widget.move(left, widget.y());
}

} // namespace

TAboutBox::TAboutBox(ClientSession &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(u"AboutBox"_s);
    setWindowTitle(u"About"_s);
    buildComponents(*this, *this, WindowDesigns::AboutBox());
    DialogFrame::fixToContent(*this, WindowDesigns::AboutBox());
    // The labels are resolved once here; the event filter and FormShow then use these pointers.
    m_ui = {require<QLabel>(u"ProductName"_s), require<AutoSizeLabel>(u"Version"_s),
            require<QLabel>(u"lblUrl"_s), require<QLabel>(u"lblEmail"_s)};

    connect(require<QPushButton>(u"OKButton"_s), &QPushButton::clicked, this, &QDialog::accept);
    for (QLabel *link : {m_ui.lblUrl, m_ui.lblEmail}) {
        link->setAttribute(Qt::WA_Hover);
        // The dialog filters the events of both link labels; see eventFilter.
        link->installEventFilter(this);
    }
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, such as restoring the window from the system, skip FormShow, so
    // captions and positions are applied only when the program shows the dialog.
    if (!event->spontaneous())
        FormShow();
}

void TAboutBox::FormShow()
{
    const QString language = m_session.currentLanguage();
    ApplyCaptions(inventory(), objectName(), m_session, language);
    // For a language missing from Languages, the captions are still applied, but the title and the
    // label positions stay as they were.
    if (const Language *known = Languages::find(language)) {
        setWindowTitle(known->about.caption.toString());
        moveLeft(*m_ui.lblUrl, known->about.urlLeft);
        moveLeft(*m_ui.lblEmail, known->about.emailLeft);
        moveLeft(*m_ui.ProductName, known->about.productLeft);
    }
    // This runs after ApplyCaptions, so it acts on the OK caption of the current language.
    Mnemonics::applyToWindow({}, {require<QPushButton>(u"OKButton"_s)});
    // The version is the program's, whatever the language file says.
    m_ui.Version->setCaption(Version::AboutText.toString());
}

void TAboutBox::lblUrlClick()
{
    QDesktopServices::openUrl(QUrl(HomePage.toString()));
}

void TAboutBox::lblEmailClick()
{
    QDesktopServices::openUrl(QUrl(u"mailto:"_s + EmailAddress));
}

void TAboutBox::lblUrlMouseEnter(QLabel *sender)
{
    setLinkFont(*sender, true);
}

void TAboutBox::lblUrlMouseLeave(QLabel *sender)
{
    setLinkFont(*sender, false);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    auto *link = qobject_cast<QLabel *>(watched);
    // Events of any other object go straight to the base filter.
    if (!link || (link != m_ui.lblUrl && link != m_ui.lblEmail))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        lblUrlMouseEnter(link);
        break;
    case QEvent::Leave:
        lblUrlMouseLeave(link);
        break;
    case QEvent::MouseButtonRelease:
        // A release counts only with the left button and inside the label, so pressing and then
        // dragging off the link opens nothing.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            link->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            if (link == m_ui.lblUrl)
                lblUrlClick();
            else
                lblEmailClick();
        }
        break;
    default:
        break;
    }
    // Events are never consumed; the labels still receive them after the handling above.
    return QDialog::eventFilter(watched, event);
}
