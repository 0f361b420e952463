#pragma once

#include <QPixmap>
#include <QWidget>

// One bar of the input level meter: a horizontal bar with the range 0 to 100. Values above 100
// (the meter passes 0..128 unscaled) show as a full bar with an over-range mark.
class MeterBar : public QWidget
{
    Q_OBJECT
public:
    explicit MeterBar(QWidget *parent = nullptr);

    int BarValue() const { return m_value; }
    void setBarValue(int value);
    int BarShowPercent() const { return m_showPercent; }
    void setBarShowPercent(int show);
    quint32 BarBackColor() const { return m_back; }
    void setBarBackColor(quint32 color);
    quint32 BarForeColor() const { return m_fore; }
    void setBarForeColor(quint32 color);
    // Fill colour code: 1 red, 2 green, 3 blue, 4 cyan, 5 yellow, 6 purple, 7 white.
    int BarFillColor() const { return m_fillCode; }
    void setBarFillColor(int code);
    // The colour a fill code stands for (0x00BBGGRR).
    static quint32 fillColorForCode(int code);
    // The input clipped: the bar's end shows a red mark, whatever the level, until cleared.
    bool clipMark() const { return m_clipMark; }
    void setClipMark(bool on);
    // A level the bar marks with a thin line (sound activation's threshold): where it falls, 0 to
    // 1 of the bar's length; negative for none.
    double thresholdMark() const { return m_threshold; }
    void setThresholdMark(double position);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The level the bar draws for a written value: the 0 to 100 range of the bar.
    static int shownLevel(int value);
    // The LEDs' area inside the frame, their number and where the lit ones of a value end.
    QRect ledArea() const;
    int segmentCount() const;
    int litEnd(int value) const;
    // The bar drawn all lit and all unlit, made again when the size or a colour changed: a
    // paint copies the two parts, where drawing LED by LED costs a rectangle per pixel row.
    void makeLayers();
    void dropLayers() { m_layersFor = QSize(); }

    int m_value = 0;
    int m_showPercent = 0;
    quint32 m_back = 0xFFFFFF;
    quint32 m_fore = 0;
    int m_fillCode = 6;
    bool m_clipMark = false;
    double m_threshold = -1.0;
    QPixmap m_lit;
    QPixmap m_unlit;
    QSize m_layersFor; // in device pixels; empty: to be made
};
