#pragma once

#include <QWidget>

#include <memory>

class QTimer;

// A simulated LCD: numbered text lines (1-based) in segment-style characters on a backlight.
// Colours are 32-bit values with red in the low byte (0x00BBGGRR).
//
// Each character is a 5x8 dot cell, the way a character LCD module draws it: every dot of the
// grid is visible in the unlit colour and the dots that form the text take the lit colour. The
// dot size follows the widget size and the number of columns, so the longest line always fits.
class LcdDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit LcdDisplay(QWidget *parent = nullptr);
    ~LcdDisplay() override;

    // How the next text written to `line` with WriteLineAnimated() comes in. Effect 4 is the
    // animated entry; rate sets its speed (50 is slower than 100).
    //
    // Effect 4 slides the text in from the right edge one character cell per step; a step takes
    // 2000 / rate milliseconds (rate 100: 20 ms, rate 50: 40 ms). `pause` holds the cleared line
    // for that many milliseconds before the text starts to move. Any other effect, and a rate of
    // 0 or less, shows the text at once. The two flags are kept but change nothing.
    void ConfigureLineEffect(int line, int effect, int rate, bool flagA, bool flagB, int pause);
    void WriteLineAnimated(int line, const QString &text);
    void WriteLine(int line, const QString &text);

    // The text last written to the line (whole, even while its animation runs).
    QString lineText(int line) const;
    // The last configuration of the line, for callers that need to know it.
    int lineEffect(int line) const;
    int lineRate(int line) const;
    bool isAnimating(int line) const;

    quint32 BacklightColor() const;
    void setBacklightColor(quint32 color);
    quint32 LitColor() const;
    void setLitColor(quint32 color);
    quint32 UnlitColor() const;
    void setUnlitColor(quint32 color);

    int lineCount() const;
    int columnCount() const;
    void setGeometryInCells(int lines, int columns);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The interval of the animation timer; every tick is one call of advanceAnimation().
    static constexpr int animationTickMs = 10;

public slots:
    // Moves every running animation on by one tick and stops the timer when none is left.
    void advanceAnimation();

signals:
    void LineAnimationComplete(int line);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line;
    struct Private;
    std::unique_ptr<Private> d;

    int visibleColumns() const;
    void updateLine(int line);
    void finishAnimation(int line);
};
