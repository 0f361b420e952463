#pragma once

#include <QColor>
#include <QWidget>

// A dBFS scale to put under the level meter's bars, as wide as they are: the bars show the meter's
// level (0 to 128 of full scale) on 0 to 100, so a level of L dBFS stands at 128 * 10^(L/20) of
// the bar's 100. Marks at -40, -20, -10, -6 and -3 dBFS, each with its number.
class MeterScale : public QWidget
{
    Q_OBJECT
public:
    explicit MeterScale(QWidget *parent = nullptr);

    // Where a level stands on the bar, 0 (left) to 1 (right); above 1 it is past the bar's end.
    static double positionOf(double dbfs);
    static QList<int> marks() { return {-40, -20, -10, -6, -3}; }
    // The x of a level's mark in a scale of that width, with the bar's 2-pixel frame on each side.
    static int xOf(double dbfs, int width);

    void setTextColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_text{0x9f, 0xb0, 0xc8};
};
