/*
 * Holds one RGB32 image and draws into it. pixel clips each point, and line and focusRect draw
 * point by point through it. fillRect clips its range and writes the rows directly, and frameRect
 * is four one-pixel fillRects. Only text and drawImage go through a QPainter.
 */
#include "controls/pixelcanvas.h"

#include <QFont>
#include <QPainter>

#include <cstdlib>

// A negative width or height becomes 0, giving an empty image. The black fill matters because a
// new QImage's pixels are not initialised.
PixelCanvas::PixelCanvas(QSize size) : m_image(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32)
{
    m_image.fill(Qt::black);
}

void PixelCanvas::fill(const QColor &color)
{
    m_image.fill(color.rgb());
}

void PixelCanvas::pixel(int x, int y, const QColor &color)
{
    // Writes the 32-bit value straight into the row, with no blending.
    if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
        reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = color.rgb();
}

QColor PixelCanvas::pixelAt(int x, int y) const
{
    return m_image.pixelColor(x, y);
}

void PixelCanvas::line(int x1, int y1, int x2, int y2, const QColor &color)
{
    // Bresenham, stopping one step short of the end point.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    // dy is negative, so err starts at dx minus the vertical distance. For (0,0) to (3,1) it
    // starts at 2, the loop plots (0,0), (1,0) and (2,1), and it stops on reaching (3,1). Equal
    // end points draw nothing.
    int err = dx + dy;
    int x = x1;
    int y = y1;
    while (x != x2 || y != y2) {
        pixel(x, y, color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void PixelCanvas::fillRect(int left, int top, int right, int bottom, const QColor &color)
{
    const int l = std::max(left, 0);
    const int t = std::max(top, 0);
    // Right and bottom are exclusive and clipped to the image; when r <= l or b <= t the loops do
    // nothing.
    const int r = std::min(right, m_image.width());
    const int b = std::min(bottom, m_image.height());
    const QRgb rgb = color.rgb();
    for (int y = t; y < b; ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = l; x < r; ++x)
            row[x] = rgb;
    }
}

void PixelCanvas::frameRect(int left, int top, int right, int bottom, const QColor &color)
{
    if (right <= left || bottom <= top)
        return;
    fillRect(left, top, right, top + 1, color);
    fillRect(left, bottom - 1, right, bottom, color);
    fillRect(left, top, left + 1, bottom, color);
    fillRect(right - 1, top, right, bottom, color);
}

void PixelCanvas::focusRect(int left, int top, int right, int bottom, const QColor &color)
{
    if (right <= left || bottom <= top)
        return;
    // Walk the frame once round so the dots keep their rhythm at the corners.
    int step = 0;
    auto dot = [&](int x, int y) {
        // step counts every frame pixel walked, including clipped ones, so the dots keep
        // alternating. A 3×3 frame at (0,0) gets dots at its four corners only.
        if (step++ % 2 == 0)
            pixel(x, y, color);
    };
    for (int x = left; x < right; ++x)
        dot(x, top);
    for (int y = top + 1; y < bottom; ++y)
        dot(right - 1, y);
    // The bottom and left edges are skipped when the frame is one pixel tall or wide, so the walk
    // does not cover the top row or right column again.
    for (int x = right - 2; x >= left && bottom - 1 > top; --x)
        dot(x, bottom - 1);
    for (int y = bottom - 2; y > top && right - 1 > left; --y)
        dot(left, y);
}

int PixelCanvas::textFlags()
{
    return Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

void PixelCanvas::text(const QRect &rect, const QString &text, const QColor &color, const QFont &font)
{
    if (text.isEmpty() || m_image.isNull())
        return;
    QPainter p(&m_image);
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, textFlags(), text);
}

void PixelCanvas::drawMasked(int x, int y, const QImage &source, const QColor &mask)
{
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    // Only red, green and blue are compared. mask.rgb() carries an opaque alpha, which would
    // otherwise never match.
    const QRgb key = mask.rgb() & 0x00FFFFFFu;
    for (int sy = 0; sy < src.height(); ++sy) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(sy));
        for (int sx = 0; sx < src.width(); ++sx) {
            if ((row[sx] & 0x00FFFFFFu) != key)
                pixel(x + sx, y + sy, QColor::fromRgb(row[sx]));
        }
    }
}

void PixelCanvas::drawImage(int x, int y, const QImage &source)
{
    QPainter p(&m_image);
    // Unlike drawMasked, this composes source over the image with its alpha and does not copy
    // pixels.
    p.drawImage(x, y, source);
}
