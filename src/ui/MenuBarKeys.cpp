#include "ui/MenuBarKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

namespace {

// The widget style decides whether a lone Alt reaches the menu bar and
// whether Return triggers its items; this one always lets it.
class AltNavigationStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

MenuBarKeys::MenuBarKeys(QWidget &window, QMenuBar &bar)
    : QObject(&window)
    , m_window(window)
    , m_bar(bar)
{
    auto *style = new AltNavigationStyle;
    style->setParent(&bar);
    bar.setStyle(style);
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    connect(f10, &QShortcut::activated, this, &MenuBarKeys::open);
}

void MenuBarKeys::install(QWidget &window, QMenuBar &bar)
{
    new MenuBarKeys(window, bar);
}

void MenuBarKeys::open()
{
    if (m_bar.activeAction())
        return;
    // F10 does what a lone Alt does: the bar watches for a press of Alt
    // followed by its release, and then enters keyboard mode.
    QWidget *focus = QApplication::focusWidget();
    QWidget *target = focus && focus->window() == &m_window ? focus : &m_window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}
