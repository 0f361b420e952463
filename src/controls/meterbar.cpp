#include "controls/meterbar.h"

#include "platform/bgrcolor.h"

#include <QFont>
#include <QPainter>

#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor(int(a.red() + (b.red() - a.red()) * t + 0.5),
                  int(a.green() + (b.green() - a.green()) * t + 0.5),
                  int(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

// The LED pitch in pixels: four lit pixels and a one-pixel gap on a bar of usual width.
constexpr int kSegmentPitch = 5;

} // namespace

MeterBar::MeterBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int MeterBar::shownLevel(int value)
{
    return std::clamp(value, 0, 100);
}

void MeterBar::setBarValue(int value)
{
    if (value == m_value)
        return;
    // The meter writes every tick; a value that draws the same (say 120 and then 128) costs nothing.
    const bool same = shownLevel(value) == shownLevel(m_value) && (value > 100) == (m_value > 100);
    const int from = litEnd(m_value);
    const bool overRange = (value > 100) != (m_value > 100);
    m_value = value;
    if (same)
        return;
    // The percentage's text and the over-range mark may be anywhere; otherwise only the LEDs
    // between the old and the new level change.
    const int to = litEnd(value);
    if (m_showPercent != 0 || overRange) {
        update();
        return;
    }
    // The same LEDs lit: nothing to draw.
    if (from == to)
        return;
    const QRect leds = ledArea();
    update(QRect(std::min(from, to), leds.top(), std::abs(to - from), leds.height()));
}

void MeterBar::setBarShowPercent(int show)
{
    if (show == m_showPercent)
        return;
    m_showPercent = show;
    update();
}

void MeterBar::setBarBackColor(quint32 color)
{
    if (color == m_back)
        return;
    m_back = color;
    dropLayers();
    update();
}

void MeterBar::setBarForeColor(quint32 color)
{
    if (color == m_fore)
        return;
    m_fore = color;
    dropLayers();
    update();
}

void MeterBar::setClipMark(bool on)
{
    if (on == m_clipMark)
        return;
    m_clipMark = on;
    setAccessibleDescription(on ? QStringLiteral("Clipped") : QString());
    update();
}

void MeterBar::setBarFillColor(int code)
{
    if (code == m_fillCode)
        return;
    m_fillCode = code;
    dropLayers();
    update();
}

quint32 MeterBar::fillColorForCode(int code)
{
    // LED-like tones of the named colours, bright enough on the dark schemes and distinct from
    // the light Classic backlight.
    switch (code) {
    case 1:
        return 0x2020F0; // red
    case 2:
        return 0x20D820; // green
    case 3:
        return 0xFF6828; // blue
    case 4:
        return 0xF0E000; // cyan
    case 5:
        return 0x00E0FF; // yellow
    case 6:
        return 0xE030A8; // purple
    case 7:
        return 0xFFFFFF; // white
    default:
        return 0xE030A8; // an unknown code keeps the default purple
    }
}

QSize MeterBar::sizeHint() const
{
    return {200, 14};
}

QSize MeterBar::minimumSizeHint() const
{
    return {40, 8};
}

void MeterBar::setThresholdMark(double position)
{
    const double mark = position < 0.0 ? -1.0 : position;
    if (mark == m_threshold)
        return;
    m_threshold = mark;
    update();
}

QRect MeterBar::ledArea() const
{
    return rect().adjusted(2, 2, -2, -2);
}

int MeterBar::segmentCount() const
{
    return std::max(1, (ledArea().width() + kSegmentPitch / 2) / kSegmentPitch);
}

int MeterBar::litEnd(int value) const
{
    const QRect inner = ledArea();
    const int segments = segmentCount();
    const int lit = (shownLevel(value) * segments + 50) / 100;
    return inner.left() + lit * inner.width() / segments;
}

void MeterBar::makeLayers()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (pixels == m_layersFor && !m_lit.isNull())
        return;
    m_layersFor = pixels;
    const QColor back = colorFromBgr(m_back);
    const QColor fore = colorFromBgr(m_fore);
    const QColor fill = colorFromBgr(fillColorForCode(m_fillCode));
    const QRect inner = ledArea();
    const int segments = segmentCount();
    const QColor unlitLed = blend(back, fore, 0.13);
    // Each lit LED: a bright top edge, the fill colour, and a darker lower part, so that even a
    // white fill on the light Classic backlight reads as lit LEDs.
    const int h = inner.height();
    QList<QColor> rowColors(std::max(0, h), fill);
    if (h >= 4) {
        rowColors[0] = blend(fill, Qt::white, 0.45);
        const int shadeFrom = h * 3 / 5;
        for (int y = shadeFrom; y < h; ++y)
            rowColors[y] = blend(fill, Qt::black, 0.12 + 0.28 * (y - shadeFrom + 1) / double(h - shadeFrom));
    }
    // A fill close to the background colour gets an outline in the text colour's direction.
    const bool lowContrast = std::abs(qGray(fill.rgb()) - qGray(back.rgb())) < 48;
    const QColor outline = blend(fill, fore, 0.4);

    for (const bool lit : {true, false}) {
        QPixmap layer(pixels);
        layer.setDevicePixelRatio(dpr);
        QPainter p(&layer);
        p.fillRect(rect(), back);
        // A thin frame and dark, unlit LEDs make the empty bar visible on any backlight.
        p.setPen(blend(back, fore, 0.35));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (inner.width() >= 2 && inner.height() >= 1) {
            for (int i = 0; i < segments; ++i) {
                const int x0 = inner.left() + i * inner.width() / segments;
                const int x1 = inner.left() + (i + 1) * inner.width() / segments - 1; // one-pixel gap
                const int w = std::max(1, x1 - x0);
                if (!lit) {
                    p.fillRect(x0, inner.top(), w, h, unlitLed);
                    continue;
                }
                for (int y = 0; y < h; ++y)
                    p.fillRect(x0, inner.top() + y, w, 1, rowColors[y]);
                if (lowContrast && w >= 3 && h >= 4) {
                    p.setPen(outline);
                    p.drawRect(x0, inner.top(), w - 1, h - 1);
                }
            }
        }
        p.end();
        (lit ? m_lit : m_unlit) = layer;
    }
}

void MeterBar::paintEvent(QPaintEvent *)
{
    makeLayers();
    const QColor back = colorFromBgr(m_back);
    const QColor fore = colorFromBgr(m_fore);

    QPainter p(this);
    const QRect inner = ledArea();
    if (inner.width() < 2 || inner.height() < 1) {
        p.drawPixmap(0, 0, m_unlit);
        return;
    }
    // The lit LEDs from the one layer, the rest from the other: the gaps between LEDs are the
    // background in both.
    const int split = litEnd(m_value);
    p.setClipRect(QRect(0, 0, split, height()));
    p.drawPixmap(0, 0, m_lit);
    p.setClipRect(QRect(split, 0, width() - split, height()));
    p.drawPixmap(0, 0, m_unlit);
    p.setClipping(false);

    if (m_value > 100) {
        // Over range: the input is louder than the bar can show.
        p.fillRect(inner.right() - 1, inner.top(), 2, inner.height(), fore);
    }
    if (m_threshold >= 0.0) {
        // The threshold: a line in the text colour over lit and unlit LEDs alike, two pixels wide
        // so that it shows between two LEDs too.
        const int x = inner.left() + int(std::lround(std::min(1.0, m_threshold) * (inner.width() - 2)));
        p.fillRect(x, inner.top(), 2, inner.height(), fore);
    }
    if (m_clipMark) {
        // Clipped: the last LED's room in plain red, set off from the bar by a line in the text
        // colour so that it shows on a red fill too.
        const int w = std::min(inner.width(), kSegmentPitch + 2);
        const QRect mark(inner.right() + 1 - w, inner.top(), w, inner.height());
        p.fillRect(mark, QColor(0xE0, 0x10, 0x10));
        p.fillRect(mark.left(), mark.top(), 1, mark.height(), fore);
    }

    if (m_showPercent != 0) {
        const QString text = QString::number(shownLevel(m_value)) + QLatin1Char('%');
        QFont font = this->font();
        font.setPixelSize(std::clamp(inner.height(), 8, 14));
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        // A halo in the background colour keeps the text readable over lit LEDs of any colour.
        p.setPen(back);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx != 0 || dy != 0)
                    p.drawText(rect().translated(dx, dy), Qt::AlignCenter, text);
            }
        }
        p.setPen(fore);
        p.drawText(rect(), Qt::AlignCenter, text);
    }
}
