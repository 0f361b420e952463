#pragma once

#include "controls/skinnedbutton.h"
#include "controls/xpbslook.h"

#include <QImage>

class DesktopServices;
class PropertyBag;

// The skinned push button of the main window, the post-save windows, the large-file warning and
// the Options window. It draws itself completely (XpBsLook): face, border in one of five styles,
// an optional picture, the caption with its access key and the focus mark; it lights up under the
// mouse, plays SoundClick on a click (on the player its window hands it, see SkinnedButton) and
// opens URL when clicked.
//
// Which look a window should use:
//  - the main window: ButtonStyle 3 (rounded XP face) with the window's dark BackColor and a
//    light ForeColor, so the face matches the skin;
//  - the post-save windows, the large-file warning and the Options window: ButtonStyle 3 with the
//    default (desktop) colours, so the buttons follow the desktop's palette.
//
// A button is a QAbstractButton: connect to clicked(); Tab gives it the focus, Space presses it
// (held, it clicks once on release), Return clicks the focused one, the access key (Alt and the
// character after "&" in the caption) clicks it, and setDefault(true) makes Return in its window
// click it. Pressing inside and releasing outside gives no click; the middle button clicks too.
// Setting the caption sets text() as well; set the tooltip and the accessible name as usual.
//
// Property names are those of the stored design (readProperties/writeProperties); colours are
// SystemColors values, so the defaults follow the desktop's palette.
class XpBs : public SkinnedButton
{
    Q_OBJECT
public:
    explicit XpBs(QWidget *parent = nullptr);
    explicit XpBs(const QString &caption, QWidget *parent = nullptr);
    XpBs(const QString &caption, int buttonStyle, QWidget *parent = nullptr);
    ~XpBs() override;

    QString Caption() const override { return m_look.Caption; }
    void setCaption(const QString &caption);
    int PicturePosition() const { return m_look.PicturePosition; }
    void setPicturePosition(int position);
    int ButtonStyle() const { return m_look.ButtonStyle; }
    void setButtonStyle(int style);
    QImage Picture() const { return m_look.Picture; }
    void setPicture(const QImage &picture);
    int PictureWidth() const { return m_look.PictureWidth; }
    void setPictureWidth(int width);
    int PictureHeight() const { return m_look.PictureHeight; }
    void setPictureHeight(int height);
    int PictureSize() const { return m_look.PictureSize; }
    void setPictureSize(int size);
    int OriginalPicSizeW() const { return m_look.OriginalPicSizeW; }
    int OriginalPicSizeH() const { return m_look.OriginalPicSizeH; }
    QImage PictureHover() const { return m_look.PictureHover; }
    void setPictureHover(const QImage &picture);
    bool ShowFocusRect() const { return m_look.ShowFocusRect; }
    void setShowFocusRect(bool show);
    QString URL() const { return m_look.URL; }
    void setURL(const QString &url);
    quint32 XPColor_Pressed() const { return m_look.XPColor_Pressed; }
    void setXPColor_Pressed(quint32 color);
    quint32 XPColor_Hover() const { return m_look.XPColor_Hover; }
    void setXPColor_Hover(quint32 color);
    bool XPDefaultColors() const { return m_look.XPDefaultColors; }
    void setXPDefaultColors(bool on);
    quint32 BackColor() const { return m_look.BackColor; }
    void setBackColor(quint32 color);
    quint32 ForeColor() const { return m_look.ForeColor; }
    void setForeColor(quint32 color);
    QString SoundOver() const { return m_look.SoundOver; }
    void setSoundOver(const QString &path);
    QString SoundClick() const { return m_look.SoundClick; }
    void setSoundClick(const QString &path);
    bool DefCurHand() const { return m_look.DefCurHand; }
    void setDefCurHand(bool on);
    bool XPShowBorderAlways() const { return m_look.XPShowBorderAlways; }
    void setXPShowBorderAlways(bool on);
    quint32 MaskColor() const { return m_look.MaskColor; }
    void setMaskColor(quint32 color);
    bool TransparentBG() const { return m_look.TransparentBG; }
    void setTransparentBG(bool on);
    qint16 BEVEL() const { return m_look.BEVEL; }
    void setBEVEL(qint16 rings);
    qint16 BEVELDEPTH() const { return m_look.BEVELDEPTH; }
    void setBEVELDEPTH(qint16 step);
    // The control's tag; not stored.
    QString version() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    // Redraws everything, taking what lies behind the button afresh (TransparentBG).
    void Refresh();
    // Opens URL through the desktop: a mail address or any other address; an empty URL does nothing.
    void GoToURL();

    bool isDefault() const override { return m_default; }
    void setDefault(bool on) override;
    bool isHovered() const { return m_hover; }
    // The desktop that opens URL; without one the desktop's own (xdg-open) does.
    void setDesktopServices(DesktopServices *desktop) { m_desktop = desktop; }

    // The button as it looks now.
    QImage image() const;
    const XpBsLook &look() const { return m_look; }

    void writeProperties(PropertyBag &bag) const;
    // Missing properties take their defaults; the caption defaults to the object name.
    void readProperties(const PropertyBag &bag);

    QSize sizeHint() const override;

signals:
    // The mouse came over the button; left it (with the keyboard modifiers of the last press).
    void MouseIn(Qt::KeyboardModifiers modifiers);
    void MouseOut(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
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

private:
    void init(const QString &caption, int buttonStyle);
    void setHover(bool hover);
    XpBsLook::State state() const;
    void captureBackground();
    void applyRegion();
    void playClickSound();

    XpBsLook m_look;
    QImage m_background;
    QString m_tag;
    DesktopServices *m_desktop = nullptr;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_hover = false;
    bool m_spaceHover = false;
    bool m_default = false;
};
