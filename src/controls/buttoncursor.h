#pragma once

#include <QImage>

class QWidget;

// The mouse cursor of a skinned button from its MousePointer number: 0 the default, 1 arrow,
// 2 cross, 3 I-beam, 4 icon, 5 size, 6 size NE-SW, 7 size N-S, 8 size NW-SE, 9 size W-E, 10 up
// arrow, 11 hourglass, 12 no drop, 13 arrow and hourglass, 14 arrow and question mark, 15 size
// all, 99 the MouseIcon picture (the default when it has none). Other numbers give the default.
class ButtonCursor
{
public:
    static void apply(QWidget *widget, int mousePointer, const QImage &mouseIcon);
};
