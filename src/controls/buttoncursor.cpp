/*
 * Sets a widget's cursor from a MousePointer number: each listed number picks a Qt cursor shape,
 * 99 uses the supplied picture, and any other number unsets the widget's own cursor so that it
 * shows its parent's.
 */
#include "controls/buttoncursor.h"

#include <QCursor>
#include <QPixmap>
#include <QWidget>

void ButtonCursor::apply(QWidget *widget, int mousePointer, const QImage &mouseIcon)
{
    Qt::CursorShape shape;
    switch (mousePointer) {
    case 1:
    case 4:
        shape = Qt::ArrowCursor;
        break;
    case 2:
        shape = Qt::CrossCursor;
        break;
    case 3:
        shape = Qt::IBeamCursor;
        break;
    case 5:
    case 15:
        shape = Qt::SizeAllCursor;
        break;
    case 6:
        shape = Qt::SizeBDiagCursor;
        break;
    case 7:
        shape = Qt::SizeVerCursor;
        break;
    case 8:
        shape = Qt::SizeFDiagCursor;
        break;
    case 9:
        shape = Qt::SizeHorCursor;
        break;
    case 10:
        shape = Qt::UpArrowCursor;
        break;
    case 11:
        shape = Qt::WaitCursor;
        break;
    case 12:
        shape = Qt::ForbiddenCursor;
        break;
    case 13:
        shape = Qt::BusyCursor;
        break;
    case 14:
        shape = Qt::WhatsThisCursor;
        break;
    // Number 99 without a picture falls back to the default, the same as an unknown number.
    case 99:
        if (!mouseIcon.isNull()) {
            widget->setCursor(QCursor(QPixmap::fromImage(mouseIcon)));
            return;
        }
        widget->unsetCursor();
        return;
    default:
        widget->unsetCursor();
        return;
    }
    // Reached only from the cases that chose a shape, since every other path has already returned.
    widget->setCursor(shape);
}
