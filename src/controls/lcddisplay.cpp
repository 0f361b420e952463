#include "controls/lcddisplay.h"

#include "platform/bgrcolor.h"
#include "platform/namedtimer.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kDotColumns = 5;
constexpr int kDotRows = 8; // seven rows for the letter and one for descenders, as on LCD modules
constexpr int kFirstGlyph = 0x20;
constexpr int kLastGlyph = 0x7E;

using GlyphRows = std::array<quint8, kDotRows>;

// Printable ASCII in 5x8 dots, top row first, bit 4 the leftmost dot.
// clang-format off
constexpr GlyphRows kFont[kLastGlyph - kFirstGlyph + 1] = {
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}, // ' '
    {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100, 0b00000}, // !
    {0b01010, 0b01010, 0b01010, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}, // "
    {0b01010, 0b01010, 0b11111, 0b01010, 0b11111, 0b01010, 0b01010, 0b00000}, // #
    {0b00100, 0b01111, 0b10100, 0b01110, 0b00101, 0b11110, 0b00100, 0b00000}, // $
    {0b11000, 0b11001, 0b00010, 0b00100, 0b01000, 0b10011, 0b00011, 0b00000}, // %
    {0b01100, 0b10010, 0b10100, 0b01000, 0b10101, 0b10010, 0b01101, 0b00000}, // &
    {0b01100, 0b00100, 0b01000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}, // '
    {0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00100, 0b00010, 0b00000}, // (
    {0b01000, 0b00100, 0b00010, 0b00010, 0b00010, 0b00100, 0b01000, 0b00000}, // )
    {0b00000, 0b00100, 0b10101, 0b01110, 0b10101, 0b00100, 0b00000, 0b00000}, // *
    {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000, 0b00000}, // +
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b00100, 0b01000}, // ,
    {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000, 0b00000}, // -
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100, 0b00000}, // .
    {0b00000, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b00000, 0b00000}, // /
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110, 0b00000}, // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110, 0b00000}, // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111, 0b00000}, // 2
    {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110, 0b00000}, // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010, 0b00000}, // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110, 0b00000}, // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110, 0b00000}, // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00000}, // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110, 0b00000}, // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100, 0b00000}, // 9
    {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000, 0b00000}, // :
    {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b00100, 0b01000, 0b00000}, // ;
    {0b00010, 0b00100, 0b01000, 0b10000, 0b01000, 0b00100, 0b00010, 0b00000}, // <
    {0b00000, 0b00000, 0b11111, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}, // =
    {0b01000, 0b00100, 0b00010, 0b00001, 0b00010, 0b00100, 0b01000, 0b00000}, // >
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100, 0b00000}, // ?
    {0b01110, 0b10001, 0b00001, 0b01101, 0b10101, 0b10101, 0b01110, 0b00000}, // @
    {0b01110, 0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b00000}, // A
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110, 0b00000}, // B
    {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110, 0b00000}, // C
    {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100, 0b00000}, // D
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111, 0b00000}, // E
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000, 0b00000}, // F
    {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111, 0b00000}, // G
    {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001, 0b00000}, // H
    {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110, 0b00000}, // I
    {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100, 0b00000}, // J
    {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001, 0b00000}, // K
    {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111, 0b00000}, // L
    {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001, 0b00000}, // M
    {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001, 0b00000}, // N
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110, 0b00000}, // O
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000, 0b00000}, // P
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101, 0b00000}, // Q
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001, 0b00000}, // R
    {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110, 0b00000}, // S
    {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000}, // T
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110, 0b00000}, // U
    {0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b01010, 0b00100, 0b00000}, // V
    {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010, 0b00000}, // W
    {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001, 0b00000}, // X
    {0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00000}, // Y
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111, 0b00000}, // Z
    {0b01110, 0b01000, 0b01000, 0b01000, 0b01000, 0b01000, 0b01110, 0b00000}, // [
    {0b00000, 0b10000, 0b01000, 0b00100, 0b00010, 0b00001, 0b00000, 0b00000}, // backslash
    {0b01110, 0b00010, 0b00010, 0b00010, 0b00010, 0b00010, 0b01110, 0b00000}, // ]
    {0b00100, 0b01010, 0b10001, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}, // ^
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b11111, 0b00000}, // _
    {0b01000, 0b00100, 0b00010, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}, // `
    {0b00000, 0b00000, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111, 0b00000}, // a
    {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b11110, 0b00000}, // b
    {0b00000, 0b00000, 0b01110, 0b10000, 0b10000, 0b10001, 0b01110, 0b00000}, // c
    {0b00001, 0b00001, 0b01101, 0b10011, 0b10001, 0b10001, 0b01111, 0b00000}, // d
    {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110, 0b00000}, // e
    {0b00110, 0b01001, 0b01000, 0b11100, 0b01000, 0b01000, 0b01000, 0b00000}, // f
    {0b00000, 0b00000, 0b01111, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110}, // g
    {0b10000, 0b10000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001, 0b00000}, // h
    {0b00100, 0b00000, 0b01100, 0b00100, 0b00100, 0b00100, 0b01110, 0b00000}, // i
    {0b00010, 0b00000, 0b00110, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}, // j
    {0b10000, 0b10000, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b00000}, // k
    {0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110, 0b00000}, // l
    {0b00000, 0b00000, 0b11010, 0b10101, 0b10101, 0b10001, 0b10001, 0b00000}, // m
    {0b00000, 0b00000, 0b10110, 0b11001, 0b10001, 0b10001, 0b10001, 0b00000}, // n
    {0b00000, 0b00000, 0b01110, 0b10001, 0b10001, 0b10001, 0b01110, 0b00000}, // o
    {0b00000, 0b00000, 0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000}, // p
    {0b00000, 0b00000, 0b01111, 0b10001, 0b10001, 0b01111, 0b00001, 0b00001}, // q
    {0b00000, 0b00000, 0b10110, 0b11001, 0b10000, 0b10000, 0b10000, 0b00000}, // r
    {0b00000, 0b00000, 0b01110, 0b10000, 0b01110, 0b00001, 0b11110, 0b00000}, // s
    {0b01000, 0b01000, 0b11100, 0b01000, 0b01000, 0b01001, 0b00110, 0b00000}, // t
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101, 0b00000}, // u
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00000}, // v
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10101, 0b10101, 0b01010, 0b00000}, // w
    {0b00000, 0b00000, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b00000}, // x
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110}, // y
    {0b00000, 0b00000, 0b11111, 0b00010, 0b00100, 0b01000, 0b11111, 0b00000}, // z
    {0b00010, 0b00100, 0b00100, 0b01000, 0b00100, 0b00100, 0b00010, 0b00000}, // {
    {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000}, // |
    {0b01000, 0b00100, 0b00100, 0b00010, 0b00100, 0b00100, 0b01000, 0b00000}, // }
    {0b00000, 0b00000, 0b01000, 0b10101, 0b00010, 0b00000, 0b00000, 0b00000}, // ~
};
// A character the module has no pattern for shows as an empty box, so the gap stays visible.
constexpr GlyphRows kUnknownGlyph = {0b11111, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11111, 0b00000};
// clang-format on

const GlyphRows &glyphFor(QChar ch)
{
    const char16_t code = ch.unicode();
    if (code >= kFirstGlyph && code <= kLastGlyph)
        return kFont[code - kFirstGlyph];
    return kUnknownGlyph;
}

// One step of the slide-in per 2000 / rate ms, counted in timer ticks.
int ticksPerStep(int rate)
{
    return std::max(1, int(std::lround(2000.0 / (double(rate) * LcdDisplay::animationTickMs))));
}

// Where the dots of one character cell go, in pixels from the cell's top left corner. Worked out
// once per widget size; every character cell uses the same placement, so the glyphs stay alike.
struct CellLayout {
    QSize widgetSize;
    int lines = 0;
    int columns = 0;
    QPoint origin;     // top left corner of the first cell
    int charPitch = 0; // from one cell to the next, gap included
    int linePitch = 0;
    QSize cell; // the 5x8 dot area
    // A lit dot fills its whole slot but the gap; an unlit dot may be drawn smaller (see below).
    std::array<QRect, kDotColumns * kDotRows> litDot, unlitDot;
};

// Splits `width` pixels over the five dot columns, the wider ones placed symmetrically so that
// both sides of a letter get strokes of the same weight. (A remainder of one is never asked for.)
std::array<int, kDotColumns> columnWidths(int width)
{
    const int base = width / kDotColumns;
    std::array<int, kDotColumns> w;
    w.fill(base);
    switch (width % kDotColumns) {
    case 2:
        w = {base + 1, base, base, base, base + 1};
        break;
    case 3:
        w = {base + 1, base, base + 1, base, base + 1};
        break;
    case 4:
        w = {base + 1, base + 1, base, base + 1, base + 1};
        break;
    default:
        break;
    }
    return w;
}

CellLayout computeLayout(QSize size, int lines, int columns)
{
    CellLayout l;
    l.widgetSize = size;
    l.lines = std::max(1, lines);
    l.columns = std::max(1, columns);

    const int margin = std::clamp(std::min(size.width(), size.height()) / 20, 2, 8);
    const int availW = std::max(1, size.width() - 2 * margin);
    const int availH = std::max(1, size.height() - 2 * margin);

    // A cell is five dots and a dot-wide gap across; eight rows and at least one row of gap down.
    l.charPitch = std::max(kDotColumns + 1, availW / l.columns);
    int charGap = std::max(1, l.charPitch / (kDotColumns + 1));
    // A single spare pixel would thicken only the middle column; it reads better as spacing.
    if ((l.charPitch - charGap) % kDotColumns == 1)
        ++charGap;
    const int glyphW = l.charPitch - charGap;
    const std::array<int, kDotColumns> colW = columnWidths(glyphW);
    // LCD dots are a little taller than wide, never much more.
    const double dotW = glyphW / double(kDotColumns);
    int rowH = availH / (l.lines * (kDotRows + 1));
    rowH = std::clamp(rowH, 1, std::max(2, int(std::floor(dotW * 1.7))));

    // From about three pixels a dot, the gaps between dots show, as on a real module. Smaller
    // dots would leave strokes too thin to read, so lit dots close up and only the unlit ones keep
    // a gap to show the grid.
    const int gapX = dotW >= 3.0 ? std::max(1, int(std::lround(dotW * 0.15))) : 0;
    const int gapY = rowH >= 3 ? std::max(1, int(std::lround(rowH * 0.15))) : 0;
    int x = 0;
    for (int c = 0; c < kDotColumns; ++c) {
        for (int r = 0; r < kDotRows; ++r) {
            const QRect slot(x, r * rowH, colW[std::size_t(c)], rowH);
            const int i = r * kDotColumns + c;
            l.litDot[std::size_t(i)] = slot.adjusted(0, 0, -gapX, -gapY);
            QRect unlit = l.litDot[std::size_t(i)];
            if (gapX == 0 && unlit.width() > 1)
                unlit.setWidth(unlit.width() - 1);
            if (gapY == 0 && unlit.height() > 1)
                unlit.setHeight(unlit.height() - 1);
            l.unlitDot[std::size_t(i)] = unlit;
        }
        x += colW[std::size_t(c)];
    }
    l.cell = QSize(glyphW, kDotRows * rowH);

    // Spread the lines over the height, but not so far apart that they stop reading as a block.
    const int rowsHeight = l.cell.height();
    int gap = l.lines > 1 ? (availH - l.lines * rowsHeight) / (l.lines - 1) : 0;
    gap = std::clamp(gap, 1, rowH * 4);
    l.linePitch = rowsHeight + gap;

    const int usedW = l.columns * l.charPitch - charGap;
    const int usedH = l.lines * l.linePitch - gap;
    l.origin = QPoint(margin + std::max(0, (availW - usedW) / 2), margin + std::max(0, (availH - usedH) / 2));
    return l;
}

} // namespace

struct LcdDisplay::Line {
    QString text;
    int effect = 0;
    int rate = 100;
    bool flagA = false;
    bool flagB = false;
    int pause = 0;

    bool animating = false;
    int offset = 0;    // cells the text still has to travel to its place
    int waitTicks = 0; // ticks left before the text starts to move
    int stepTicks = 0; // ticks left until the next step
};

struct LcdDisplay::Private {
    QMap<int, Line> lines;
    quint32 back = 0xE2FDFE, lit = 0x0F0F0F, unlit = 0xC0C0C0;
    int lineCount = 4;
    int columns = 24;
    QTimer *timer = nullptr;

    CellLayout layout;
    QHash<char16_t, QImage> glyphs; // rendered cells for `layout` and the current colours

    void dropGlyphs() { glyphs.clear(); }
    const QImage &glyphImage(QChar ch);
};

const QImage &LcdDisplay::Private::glyphImage(QChar ch)
{
    const char16_t key = ch.unicode();
    auto it = glyphs.constFind(key);
    if (it != glyphs.constEnd())
        return *it;

    QImage img(layout.cell, QImage::Format_RGB32);
    img.fill(colorFromBgr(back));
    const QColor litColor = colorFromBgr(lit);
    const QColor unlitColor = colorFromBgr(unlit);
    const GlyphRows &rows = glyphFor(ch);
    QPainter p(&img);
    for (int r = 0; r < kDotRows; ++r) {
        for (int c = 0; c < kDotColumns; ++c) {
            const bool on = rows[std::size_t(r)] & (1u << (kDotColumns - 1 - c));
            const std::size_t i = std::size_t(r * kDotColumns + c);
            p.fillRect(on ? layout.litDot[i] : layout.unlitDot[i], on ? litColor : unlitColor);
        }
    }
    p.end();
    return *glyphs.insert(key, img);
}

LcdDisplay::LcdDisplay(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    d->timer = makeNamedTimer(this, "LcdAnimationTimer", animationTickMs, false, &LcdDisplay::advanceAnimation);
    d->timer->setTimerType(Qt::PreciseTimer);
}

LcdDisplay::~LcdDisplay() = default;

void LcdDisplay::ConfigureLineEffect(int line, int effect, int rate, bool flagA, bool flagB, int pause)
{
    Line &l = d->lines[line];
    l.effect = effect;
    l.rate = rate;
    l.flagA = flagA;
    l.flagB = flagB;
    l.pause = pause;
}

void LcdDisplay::WriteLineAnimated(int line, const QString &text)
{
    Line &l = d->lines[line];
    l.text = text;
    if (l.effect != 4 || l.rate <= 0 || text.isEmpty()) {
        l.animating = false;
        updateLine(line);
        emit LineAnimationComplete(line);
        return;
    }
    // A new text replaces whatever was still sliding in on this line.
    l.animating = true;
    l.offset = visibleColumns();
    l.waitTicks = std::max(0, l.pause) / animationTickMs;
    l.stepTicks = ticksPerStep(l.rate);
    updateLine(line);
    if (!d->timer->isActive())
        d->timer->start();
}

void LcdDisplay::WriteLine(int line, const QString &text)
{
    Line &l = d->lines[line];
    if (l.text == text && !l.animating)
        return; // the readouts are rewritten every second, mostly with the same text
    l.text = text;
    l.animating = false;
    updateLine(line);
}

void LcdDisplay::advanceAnimation()
{
    QList<int> finished;
    bool anyLeft = false;
    for (auto it = d->lines.begin(); it != d->lines.end(); ++it) {
        Line &l = it.value();
        if (!l.animating)
            continue;
        if (l.waitTicks > 0) {
            --l.waitTicks;
        } else if (--l.stepTicks <= 0) {
            --l.offset;
            l.stepTicks = ticksPerStep(l.rate);
            updateLine(it.key());
        }
        if (l.offset <= 0)
            finished.append(it.key());
        else
            anyLeft = true;
    }
    if (!anyLeft)
        d->timer->stop();
    for (int line : finished)
        finishAnimation(line);
}

void LcdDisplay::finishAnimation(int line)
{
    Line &l = d->lines[line];
    l.animating = false;
    l.offset = 0;
    updateLine(line);
    emit LineAnimationComplete(line);
}

QString LcdDisplay::lineText(int line) const
{
    return d->lines.value(line).text;
}

int LcdDisplay::lineEffect(int line) const
{
    return d->lines.value(line).effect;
}

int LcdDisplay::lineRate(int line) const
{
    return d->lines.value(line).rate;
}

bool LcdDisplay::isAnimating(int line) const
{
    return d->lines.value(line).animating;
}

quint32 LcdDisplay::BacklightColor() const
{
    return d->back;
}

void LcdDisplay::setBacklightColor(quint32 color)
{
    if (d->back == color)
        return;
    d->back = color;
    d->dropGlyphs();
    update();
}

quint32 LcdDisplay::LitColor() const
{
    return d->lit;
}

void LcdDisplay::setLitColor(quint32 color)
{
    if (d->lit == color)
        return;
    d->lit = color;
    d->dropGlyphs();
    update();
}

quint32 LcdDisplay::UnlitColor() const
{
    return d->unlit;
}

void LcdDisplay::setUnlitColor(quint32 color)
{
    if (d->unlit == color)
        return;
    d->unlit = color;
    d->dropGlyphs();
    update();
}

int LcdDisplay::lineCount() const
{
    return d->lineCount;
}

int LcdDisplay::columnCount() const
{
    return d->columns;
}

void LcdDisplay::setGeometryInCells(int lines, int columns)
{
    d->lineCount = std::max(1, lines);
    d->columns = std::max(1, columns);
    updateGeometry();
    update();
}

void LcdDisplay::updateLine(int line)
{
    // A text that changes the width of the grid changes every line's cells.
    const CellLayout &lay = d->layout;
    if (lay.widgetSize != size() || lay.columns != visibleColumns() || lay.lines != d->lineCount) {
        update();
        return;
    }
    if (line < 1 || line > d->lineCount)
        return;
    update(0, lay.origin.y() + (line - 1) * lay.linePitch, width(), lay.cell.height());
}

int LcdDisplay::visibleColumns() const
{
    // A text longer than the configured width widens the grid rather than losing its end.
    int columns = d->columns;
    for (auto it = d->lines.cbegin(); it != d->lines.cend(); ++it) {
        if (it.key() >= 1 && it.key() <= d->lineCount)
            columns = std::max(columns, int(it.value().text.size()));
    }
    return columns;
}

QSize LcdDisplay::sizeHint() const
{
    // Dots of about 1.5 x 2 pixels: the size at which the panel reads comfortably.
    return {d->columns * 9 + 12, d->lineCount * 21 + 10};
}

QSize LcdDisplay::minimumSizeHint() const
{
    return {d->columns * (kDotColumns + 1) + 4, d->lineCount * (kDotRows + 2) + 4};
}

void LcdDisplay::paintEvent(QPaintEvent *event)
{
    const int columns = visibleColumns();
    if (d->layout.widgetSize != size() || d->layout.columns != columns || d->layout.lines != d->lineCount) {
        d->layout = computeLayout(size(), d->lineCount, columns);
        d->dropGlyphs();
    }
    const CellLayout &lay = d->layout;

    QPainter p(this);
    p.fillRect(event->rect(), colorFromBgr(d->back));
    // The edge of the glass: a faint line between the backlight and the dot colour.
    const QColor back = colorFromBgr(d->back), unlit = colorFromBgr(d->unlit);
    p.setPen(QColor((back.red() + unlit.red()) / 2, (back.green() + unlit.green()) / 2,
                    (back.blue() + unlit.blue()) / 2));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int line = 1; line <= d->lineCount; ++line) {
        const Line l = d->lines.value(line);
        const int y = lay.origin.y() + (line - 1) * lay.linePitch;
        const QRect lineRect(lay.origin.x(), y, columns * lay.charPitch, lay.cell.height());
        if (!event->rect().intersects(lineRect))
            continue;
        for (int col = 0; col < columns; ++col) {
            const int index = col - (l.animating ? l.offset : 0);
            const QChar ch = index >= 0 && index < l.text.size() ? l.text.at(index) : QLatin1Char(' ');
            p.drawImage(lay.origin.x() + col * lay.charPitch, y, d->glyphImage(ch));
        }
    }
}
