/*
 * Draws the dBFS scale under the meter bars. For each mark, positionOf turns the level into a
 * fraction of the bar and xOf turns that into a pixel x. paintEvent then draws a three-pixel tick
 * there and the number centred under it, working from the lowest mark to the highest.
 */
#include "controls/meterscale.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

MeterScale::MeterScale(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Meter scale in dBFS"));
    QFont f = font();
    f.setPixelSize(9);
    setFont(f);
}

double MeterScale::positionOf(double dbfs)
{
    // For example, -6 dBFS gives 10^(-0.3) ≈ 0.501, times 128 is 64.2 of the bar's 100, so 0.642.
    return 128.0 * std::pow(10.0, dbfs / 20.0) / 100.0;
}

int MeterScale::xOf(double dbfs, int width)
{
    // For a width of 200 the inner length is 196, so -6 dBFS lands at 2 + round(0.642 × 196) = 128
    // and -3 dBFS at 2 + 178 = 180.
    const int inner = width - 4;
    return 2 + int(std::lround(positionOf(dbfs) * inner));
}

void MeterScale::setTextColor(const QColor &color)
{
    m_text = color;
    update();
}

QSize MeterScale::sizeHint() const
{
    return {200, QFontMetrics(font()).height() + 4};
}

QSize MeterScale::minimumSizeHint() const
{
    return {40, QFontMetrics(font()).height() + 4};
}

void MeterScale::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_text);
    const QFontMetrics fm(font());
    // Starts far left so that the first number always has room.
    int lastRight = -1000;
    for (int db : marks()) {
        const int x = xOf(db, width());
        // A mark past the bar's end, as the higher levels are on a narrow scale, gets neither tick
        // nor number.
        if (x > width() - 2)
            continue;
        p.drawLine(x, 0, x, 2);
        const QString text = QString::number(db);
        const int w = fm.horizontalAdvance(text);
        const int left = std::clamp(x - w / 2, 0, width() - w);
        // Marks close together at a small width keep the numbers apart by leaving one out.
        if (left <= lastRight + 2)
            continue;
        p.drawText(left, 3 + fm.ascent(), text);
        lastRight = left + w;
    }
}
