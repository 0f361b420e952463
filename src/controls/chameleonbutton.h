#pragma once

#include "controls/chameleonlook.h"
#include "controls/skinnedbutton.h"

#include <QImage>

class PropertyBag;

// The second skinned push button: fourteen looks (ButtonType) in four colour schemes
// (ColorScheme), drawn by ChameleonLook; optional normal and hover pictures, embossed text and
// picture effects, and a check-box behaviour (the button stays pressed while Value is true).
//
// Which look a window should use:
//  - push buttons of the Recording Setup Wizard, the Recording Source Selection Wizard and its
//    screenshot windows, the Options window's profile buttons, the autosave-directory chooser and
//    the update-check window: ButtonType 3, ColorScheme 1 (XP face, desktop colours);
//  - the source wizard's caption-less red square buttons (about 25 x 25): ButtonType 3,
//    ColorScheme 2, BackColor SystemColors::rgb(255, 0, 0);
//  - the setup wizard's "..." directory button on the unattended page: ButtonType 4.
// e.g. `new chameleonButton(QStringLiteral("&Next >"), 3, 1, this)`.
//
// A button is a QAbstractButton: connect to clicked(). Tab gives it the focus, Space presses it
// and clicks on release, Return clicks the focused one, the arrow keys move the focus to the
// previous (left, up) or next (right, down) control, the access key (Alt and the character after
// "&") clicks it; the right mouse button neither presses nor clicks. setDefault(true) marks it as
// its window's default button (types 2, 3 and 14 show it).
//
// Properties set before the button is first shown count as its window's design: setting
// BackColor or ForeColor then also sets BackOver or ForeOver, and ButtonType 5 makes the font
// bold. Colours are SystemColors values.
class chameleonButton : public SkinnedButton
{
    Q_OBJECT
public:
    explicit chameleonButton(QWidget *parent = nullptr);
    explicit chameleonButton(const QString &caption, QWidget *parent = nullptr);
    chameleonButton(const QString &caption, int buttonType, int colorScheme, QWidget *parent = nullptr);
    ~chameleonButton() override;

    quint32 BackColor() const { return m_look.BackColor; }
    void setBackColor(quint32 color);
    quint32 BackOver() const { return m_look.BackOver; }
    void setBackOver(quint32 color);
    quint32 ForeColor() const { return m_look.ForeColor; }
    void setForeColor(quint32 color);
    quint32 ForeOver() const { return m_look.ForeOver; }
    void setForeOver(quint32 color);
    quint32 MaskColor() const { return m_look.MaskColor; }
    void setMaskColor(quint32 color);
    int ButtonType() const { return m_look.ButtonType; }
    void setButtonType(int type);
    QString Caption() const override { return m_look.Caption; }
    void setCaption(const QString &caption);
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool on);
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool on);
    bool FontUnderline() const { return font().underline(); }
    void setFontUnderline(bool on);
    double FontSize() const { return font().pointSizeF(); }
    void setFontSize(double points);
    QString FontName() const { return font().family(); }
    void setFontName(const QString &family);
    int ColorScheme() const { return m_look.ColorScheme; }
    void setColorScheme(int scheme);
    bool ShowFocusRect() const { return m_look.ShowFocusRect; }
    void setShowFocusRect(bool show);
    bool HandPointer() const { return m_handPointer; }
    void setHandPointer(bool on);
    bool SoftBevel() const { return m_look.SoftBevel; }
    void setSoftBevel(bool on);
    QImage PictureNormal() const { return m_look.PictureNormal; }
    void setPictureNormal(const QImage &picture);
    QImage PictureOver() const { return m_look.PictureOver; }
    void setPictureOver(const QImage &picture);
    int PicturePosition() const { return m_look.PicturePosition; }
    void setPicturePosition(int position);
    bool UseMaskColor() const { return m_look.UseMaskColor; }
    void setUseMaskColor(bool on);
    bool UseGreyscale() const { return m_look.UseGreyscale; }
    void setUseGreyscale(bool on);
    int SpecialEffect() const { return m_look.SpecialEffect; }
    void setSpecialEffect(int effect);
    bool CheckBoxBehaviour() const { return m_look.CheckBoxBehaviour; }
    void setCheckBoxBehaviour(bool on);
    bool Value() const { return m_look.Value; }
    void setValue(bool value);
    QString version() const { return ChameleonLook::version(); }

    // Stops drawing until Refresh(), so that several properties change in one drawing.
    void DisableRefresh();
    // Takes the background again (type 11), recomputes colours and layout and draws.
    void Refresh();

    bool isDefault() const override { return m_look.isDefault; }
    void setDefault(bool on) override;
    bool isHovered() const { return m_look.hover; }

    // The persistent image as last drawn.
    const QImage &image() const { return m_look.image(); }
    const ChameleonLook &look() const { return m_look; }

    // The stored design under its keys ("BTYPE", "TX", ...), in their order.
    void writeProperties(PropertyBag &bag) const;
    // Keys are matched without regard to case; missing ones take their defaults.
    void readProperties(const PropertyBag &bag);

    QSize sizeHint() const override;

signals:
    void MouseOver();
    void MouseOut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void nextCheckState() override;

private:
    void init(const QString &caption, int buttonType, int colorScheme);
    bool designing() const { return !m_shownOnce; }
    void redraw(int state, bool forced = false);
    void recomputeColors();
    void layOut();
    void captureBackground();
    void applyCursor() override;
    // Colours and drawing again after a change of the look's colours.
    void restyle();
    void onClicked();
    int currentState() const;

    ChameleonLook m_look;
    bool m_handPointer = false;
    bool m_shownOnce = false;
    bool m_spaceDown = false;
};
