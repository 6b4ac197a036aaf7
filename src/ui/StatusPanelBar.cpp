/*
 * Lays out the panels left to right by their widths and paints each as a sunken bevel that holds
 * its text or its owner's drawing. A child label per panel covers the same area, giving screen
 * readers and tooltips something to name. The setters ignore a panel index outside the range, and
 * the getters return 0, null or an empty value for one.
 */
#include "ui/StatusPanelBar.h"

#include <QLabel>
#include <QPainter>
#include <qdrawutil.h>

namespace {
constexpr int TopMargin = 2;
constexpr int PanelGap = 2;
constexpr int TextIndent = 2;
} // namespace

StatusPanelBar::StatusPanelBar(QWidget *parent)
    : QWidget(parent)
{
}

void StatusPanelBar::setPanelWidths(const QList<int> &widths)
{
    // Rebuilding deletes the old labels and drops every text, tooltip and painter, so each panel
    // starts over empty.
    for (const Panel &panel : std::as_const(m_panels))
        delete panel.label;
    m_panels = QList<Panel>(widths.size());
    for (qsizetype i = 0; i < widths.size(); ++i) {
        m_panels[i].width = widths.at(i);
        // Empty, so it paints nothing over the bar; its name is what is read out.
        m_panels[i].label = new QLabel(this);
    }
    placeLabels();
    update();
}

void StatusPanelBar::placeLabels()
{
    for (int i = 0; i < m_panels.size(); ++i)
        m_panels.at(i).label->setGeometry(bevelRect(i));
}

void StatusPanelBar::resizeEvent(QResizeEvent *)
{
    placeLabels();
}

QLabel *StatusPanelBar::panelLabel(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel).label : nullptr;
}

void StatusPanelBar::setPanelToolTip(int panel, const QString &text)
{
    if (QLabel *label = panelLabel(panel))
        label->setToolTip(text);
}

int StatusPanelBar::panelWidth(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel).width : 0;
}

QString StatusPanelBar::panelText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel).text : QString();
}

void StatusPanelBar::setPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= m_panels.size())
        return;
    m_panels[panel].text = text;
    m_panels[panel].label->setAccessibleName(text);
    update(bevelRect(panel));
}

void StatusPanelBar::setOwnerDrawn(int panel, PanelPainter painter)
{
    if (panel < 0 || panel >= m_panels.size())
        return;
    m_panels[panel].painter = std::move(painter);
    update(bevelRect(panel));
}

QRect StatusPanelBar::bevelRect(int panel) const
{
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += m_panels.at(i).width;
    const bool last = panel == m_panels.size() - 1;
    // For example, widths of 100, 80 and 50 on a bar 300 wide give bevels at x 0 with width 98, at
    // x 100 with width 78, and at x 180 with width 120. The last panel takes the rest of the bar
    // and ignores both its own width and the gap.
    const int width = last ? qMax(0, this->width() - left) : m_panels.at(panel).width - PanelGap;
    return QRect(left, TopMargin, width, height() - TopMargin);
}

QRect StatusPanelBar::panelRect(int panel) const
{
    if (panel < 0 || panel >= m_panels.size())
        return {};
    // One pixel in on every side, inside the bevel's line of width 1.
    return bevelRect(panel).adjusted(1, 1, -1, -1);
}

void StatusPanelBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < m_panels.size(); ++i) {
        const QRect bevel = bevelRect(i);
        qDrawShadePanel(&painter, bevel, palette(), true, 1);
        const QRect inside = panelRect(i);
        painter.save();
        // The clip keeps an owner's drawing and long text inside the panel; restore removes the
        // clip and the pen before the next panel.
        painter.setClipRect(inside);
        const Panel &panel = m_panels.at(i);
        if (panel.painter) {
            panel.painter(painter, i, inside);
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(inside.adjusted(TextIndent, 0, 0, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, panel.text);
        }
        painter.restore();
    }
}
