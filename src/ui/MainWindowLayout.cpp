#include "ui/MainWindowLayout.h"

#include "ui/DesignedWindow.h"
#include "ui/WindowDesigns.h"

#include <QLayout>
#include <QMainWindow>
#include <QScreen>

MainWindowLayout::MainWindowLayout(QMainWindow &window, const DesignedWindow &designed,
                                   const QStringList &excludedKinds)
    : m_window(window)
    , m_designed(designed)
    , m_scaler(window, designed.inventory(), excludedKinds)
{
}

void MainWindowLayout::fixDesignedSize()
{
    // The designed size is the smallest. A window manager maximizes only a
    // window whose size hints let it grow, so the window may grow, and its
    // controls grow with it (FormResize).
    m_window.centralWidget()->setMinimumSize(WindowDesigns::Form1ClientSize);
    m_window.layout()->activate();
    m_window.setMinimumSize(m_window.minimumSizeHint());
    m_window.resize(m_window.minimumSize());
    if (const QScreen *screen = m_window.screen())
        m_window.move(screen->availableGeometry().center() - m_window.rect().center());
}

void MainWindowLayout::place(const QList<Placement> &placements)
{
    for (const Placement &placement : placements) {
        auto *control = m_designed.require<QWidget>(placement.control.toString());
        if (placement.left)
            control->move(*placement.left, control->y());
        if (placement.width)
            control->resize(*placement.width, control->height());
    }
}

void MainWindowLayout::settle()
{
    // Only the window at its designed size takes the new positions as its
    // reference. Where the window manager lets the operator drag the window
    // larger (one that can be maximized can be resized), it counts as
    // maximized: the reference is scaled back to the present size.
    const bool designedSize = m_window.size() == m_window.minimumSize();
    if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized) || !designedSize)
        m_scaler.ScaleLayout();
    else
        m_scaler.RecordLayout();
}
