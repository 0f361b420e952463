// Placeholder implementation: text model only (the drawing comes with the LCD widget work).
#include "core/lcddisplay.h"

#include <QMap>
#include <QPainter>

// One line's state; a line never written or configured reads back with these defaults.
struct LcdDisplay::Line
{
    QString text;
    int effect = 0;
    int rate = 100;
};

// Lines are keyed by number and created on first write or configure; colours are stored as
// 0x00BBGGRR.
struct LcdDisplay::Private
{
    QMap<int, Line> lines;
    quint32 back = 0xE2FDFE, lit = 0x0F0F0F, unlit = 0xC0C0C0;
};

LcdDisplay::LcdDisplay(QWidget *parent) : QWidget(parent), d(new Private) {}
LcdDisplay::~LcdDisplay() { delete d; }

// Only effect and rate are stored; the two flags and the pause are accepted and dropped.
void LcdDisplay::ConfigureLineEffect(int line, int effect, int rate, bool, bool, int)
{
    d->lines[line].effect = effect;
    d->lines[line].rate = rate;
}

// No animation runs, so the whole text is stored and LineAnimationComplete is emitted before this
// returns.
void LcdDisplay::WriteLineAnimated(int line, const QString &text)
{
    d->lines[line].text = text;
    update();
    emit LineAnimationComplete(line);
}

void LcdDisplay::WriteLine(int line, const QString &text)
{
    d->lines[line].text = text;
    update();
}

// value() inserts nothing, so an unknown line gives empty text, effect 0 and rate 100.
QString LcdDisplay::lineText(int line) const { return d->lines.value(line).text; }
int LcdDisplay::lineEffect(int line) const { return d->lines.value(line).effect; }
int LcdDisplay::lineRate(int line) const { return d->lines.value(line).rate; }
bool LcdDisplay::isAnimating(int) const { return false; }
quint32 LcdDisplay::BacklightColor() const { return d->back; }
void LcdDisplay::setBacklightColor(quint32 c) { d->back = c; update(); }
quint32 LcdDisplay::LitColor() const { return d->lit; }
void LcdDisplay::setLitColor(quint32 c) { d->lit = c; update(); }
quint32 LcdDisplay::UnlitColor() const { return d->unlit; }
void LcdDisplay::setUnlitColor(quint32 c) { d->unlit = c; update(); }
// The grid is fixed at 4 by 24 cells; setGeometryInCells leaves it unchanged.
int LcdDisplay::lineCount() const { return 4; }
int LcdDisplay::columnCount() const { return 24; }
void LcdDisplay::setGeometryInCells(int, int) {}
QSize LcdDisplay::sizeHint() const { return {240, 80}; }

void LcdDisplay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The low byte is red, so 0xE2FDFE paints red 0xFE, green 0xFD, blue 0xE2.
    p.fillRect(rect(), QColor(d->back & 0xFF, (d->back >> 8) & 0xFF, (d->back >> 16) & 0xFF));
}
