#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QFont;

// The persistent image a skinned button draws into, with the few drawing operations the buttons
// are made of. Everything is whole pixels and nothing is antialiased except text, so a drawing is
// the same pixels on every machine. Rectangles given as left, top, right, bottom exclude right and
// bottom, as do line end points; whatever falls outside the image is dropped.
class PixelCanvas
{
public:
    PixelCanvas() = default;
    explicit PixelCanvas(QSize size);

    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    void fill(const QColor &color);
    void pixel(int x, int y, const QColor &color);
    QColor pixelAt(int x, int y) const;
    // A 1-pixel line from the first point towards the second; the second is not drawn.
    void line(int x1, int y1, int x2, int y2, const QColor &color);
    void fillRect(int left, int top, int right, int bottom, const QColor &color);
    void frameRect(int left, int top, int right, int bottom, const QColor &color);
    // The dotted focus rectangle: every other pixel of the frame, starting at the top left.
    void focusRect(int left, int top, int right, int bottom, const QColor &color);
    // Text in rect, word-wrapped and centred, "&" marking the access key (underlined).
    void text(const QRect &rect, const QString &text, const QColor &color, const QFont &font);
    // source drawn at (x, y), leaving out the pixels of source that have the colour mask.
    void drawMasked(int x, int y, const QImage &source, const QColor &mask);
    void drawImage(int x, int y, const QImage &source);

    // Text flags of every caption: word-wrapped, centred both ways, "&" for the access key.
    static int textFlags();

private:
    QImage m_image;
};
