// Placeholder implementation (the drawing comes with the meter work).
#include "meter/meterbar.h"

#include <QPainter>

MeterBar::MeterBar(QWidget *parent) : QWidget(parent) {}
// Each setter stores its value and calls update(), which only schedules a repaint; Qt merges these
// requests, so setting several values in a row paints the bar once.
void MeterBar::setBarValue(int value) { m_value = value; update(); }
void MeterBar::setBarShowPercent(int show) { m_showPercent = show; update(); }
void MeterBar::setBarBackColor(quint32 color) { m_back = color; update(); }
void MeterBar::setBarForeColor(quint32 color) { m_fore = color; update(); }
void MeterBar::setBarFillColor(int code) { m_fillCode = code; update(); }
quint32 MeterBar::fillColorForCode(int) { return 0x800080; }
QSize MeterBar::sizeHint() const { return {200, 14}; }
void MeterBar::paintEvent(QPaintEvent *) { QPainter p(this); p.fillRect(rect(), Qt::white); }
