#pragma once

#include <QWidget>

class QTimer;

// A simulated LCD: numbered text lines (1-based) in segment-style characters on a backlight.
// Colours are 32-bit values with red in the low byte (0x00BBGGRR).
class LcdDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit LcdDisplay(QWidget *parent = nullptr);
    ~LcdDisplay() override;

    // How the next text written to `line` with WriteLineAnimated() comes in. Effect 4 is the
    // animated entry; rate sets its speed (50 is slower than 100).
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

signals:
    void LineAnimationComplete(int line);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line;
    struct Private;
    Private *d;
};
