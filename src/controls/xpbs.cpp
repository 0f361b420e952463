/*
 * Wires an XpBsLook to widget events and paints it. Setters change fields of m_look and then ask
 * for a new size hint, mask or repaint as the field needs. state() turns the enabled, focus,
 * pressed, hover and default flags into an XpBsLook::State, and paintEvent blits the image that
 * XpBsLook::draw builds from it on each paint. With TransparentBG, captureBackground keeps a
 * snapshot of the parent's drawing under the button; it is retaken on resize, move, show and
 * Refresh, and draw copies it into the face. The middle mouse button and a held Space are tracked
 * here (m_middleDown, m_spaceHover) so they press and light the face like the left button.
 */
#include "controls/xpbs.h"

#include "controls/propertybag.h"
#include "platform/desktop/desktopservices.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

XpBs::XpBs(QWidget *parent) : SkinnedButton(parent)
{
    // The constructors without a style start at ButtonStyle 2, the flat face that fills with the
    // hover and pressed colours.
    init(QString(), 2);
}

XpBs::XpBs(const QString &caption, QWidget *parent) : SkinnedButton(parent)
{
    init(caption, 2);
}

XpBs::XpBs(const QString &caption, int buttonStyle, QWidget *parent) : SkinnedButton(parent)
{
    init(caption, buttonStyle);
}

XpBs::~XpBs() = default;

void XpBs::init(const QString &caption, int buttonStyle)
{
    // Hover is tracked by enterEvent, leaveEvent and mouseMoveEvent through setHover, so WA_Hover
    // stays off.
    setAttribute(Qt::WA_Hover, false);
    m_look.ButtonStyle = buttonStyle;
    setCaption(caption);
    // Any clicked emission opens URL, whether it comes from the mouse, Space, Return, the access
    // key or the middle button through click(); GoToURL returns at once when URL is empty.
    connect(this, &QAbstractButton::clicked, this, &XpBs::GoToURL);
}

void XpBs::setCaption(const QString &caption)
{
    m_look.Caption = caption;
    // The caption lives in the look for drawing and storage; sizeHint measures it, hence
    // updateGeometry.
    applyCaption(caption);
    updateGeometry();
    update();
}

void XpBs::setPicturePosition(int position)
{
    // PicturePosition 0 and 3 stack picture and caption vertically in sizeHint, other values put
    // them side by side, so the hint changes.
    store(m_look.PicturePosition, position, "PicturePosition");
    updateGeometry();
    update();
}

void XpBs::setButtonStyle(int style)
{
    // The rounded style never copies a background in draw and is clipped to its own mask, so
    // TransparentBG is switched off for it; applyRegion then sets or clears that mask for the new
    // style.
    if (style == 3)
        m_look.TransparentBG = false;
    m_look.ButtonStyle = style;
    changed("ButtonStyle");
    applyRegion();
    update();
}

void XpBs::setPicture(const QImage &picture)
{
    // XpBsLook::setPicture also records the picture's own size, and with PictureSize 2 the drawn
    // size follows it, so the hint can change.
    m_look.setPicture(picture);
    changed("Picture");
    updateGeometry();
    update();
}

void XpBs::setPictureWidth(int width)
{
    store(m_look.PictureWidth, width, "PictureWidth");
    updateGeometry();
    update();
}

void XpBs::setPictureHeight(int height)
{
    store(m_look.PictureHeight, height, "PictureHeight");
    updateGeometry();
    update();
}

void XpBs::setPictureSize(int size)
{
    // 0 gives 16x16, 1 gives 32x32, 2 the picture's own size; any other value keeps PictureWidth
    // and PictureHeight as they are.
    m_look.setPictureSize(size);
    changed("PictureSize");
    updateGeometry();
    update();
}

void XpBs::setPictureHover(const QImage &picture)
{
    store(m_look.PictureHover, picture, "PictureHover");
}

void XpBs::setShowFocusRect(bool show)
{
    store(m_look.ShowFocusRect, show, "ShowFocusRect");
    update();
}

void XpBs::setURL(const QString &url)
{
    store(m_look.URL, url, "URL");
}

void XpBs::setXPColor_Pressed(quint32 color)
{
    store(m_look.XPColor_Pressed, color, "XPColor_Pressed");
}

void XpBs::setXPColor_Hover(quint32 color)
{
    store(m_look.XPColor_Hover, color, "XPColor_Hover");
}

void XpBs::setXPDefaultColors(bool on)
{
    store(m_look.XPDefaultColors, on, "XPDefaultColors");
}

void XpBs::setBackColor(quint32 color)
{
    store(m_look.BackColor, color, "BackColor");
    update();
}

void XpBs::setForeColor(quint32 color)
{
    store(m_look.ForeColor, color, "ForeColor");
    update();
}

void XpBs::setSoundOver(const QString &path)
{
    store(m_look.SoundOver, path, "SoundOver");
}

void XpBs::setSoundClick(const QString &path)
{
    store(m_look.SoundClick, path, "SoundClick");
}

void XpBs::setDefCurHand(bool on)
{
    store(m_look.DefCurHand, on, "DefCurHand");
}

void XpBs::setXPShowBorderAlways(bool on)
{
    store(m_look.XPShowBorderAlways, on, "XPShowBorderAlways");
}

void XpBs::setMaskColor(quint32 color)
{
    store(m_look.MaskColor, color, "MaskColor");
    update();
}

void XpBs::setTransparentBG(bool on)
{
    store(m_look.TransparentBG, on, "TransparentBG");
    // The snapshot is taken only while TransparentBG is on; switching it off empties m_background.
    captureBackground();
    update();
}

void XpBs::setBEVEL(qint16 rings)
{
    store(m_look.BEVEL, rings, "BEVEL");
    update();
}

void XpBs::setBEVELDEPTH(qint16 step)
{
    store(m_look.BEVELDEPTH, step, "BEVELDEPTH");
    update();
}

void XpBs::setDefault(bool on)
{
    // Setting the same value again does nothing, so setDefaultKeys runs only on a real change.
    if (m_default == on)
        return;
    m_default = on;
    setDefaultKeys(on);
    update();
}

void XpBs::Refresh()
{
    // Retakes the snapshot, for when the container's drawing changed without the button moving or
    // resizing.
    captureBackground();
    update();
}

void XpBs::GoToURL()
{
    if (m_look.URL.isEmpty())
        return;
    // A function-local static, built on first use and shared by every button, used only when no
    // DesktopServices was set.
    static XdgDesktopServices desktopOwn;
    DesktopServices *desktop = m_desktop ? m_desktop : &desktopOwn;
    desktop->openUrl(QUrl(m_look.URL));
}

XpBsLook::State XpBs::state() const
{
    XpBsLook::State s;
    s.enabled = isEnabled();
    s.focused = hasFocus();
    // isDown() covers the left button and Space; m_middleDown adds the middle button, which this
    // class handles itself.
    s.pressed = isDown() || m_middleDown;
    // A disabled button takes no notice of the mouse.
    s.hover = (m_hover || m_spaceHover) && isEnabled();
    s.isDefault = m_default;
    return s;
}

QImage XpBs::image() const
{
    // Builds the whole image afresh on every call; the snapshot is passed only while TransparentBG
    // is on.
    return m_look.draw(size(), state(), palette(), font(), m_look.TransparentBG ? m_background : QImage());
}

void XpBs::captureBackground()
{
    // The old snapshot is dropped first, so every early return leaves m_background null and draw
    // leaves the face plain.
    m_background = QImage();
    QWidget *container = parentWidget();
    if (!m_look.TransparentBG || !container || width() <= 0 || height() <= 0)
        return;
    // The container's own drawing under the button, without its other children.
    QImage behind(size(), QImage::Format_RGB32);
    // BackColor fills first so any part the container does not paint shows the face colour. render
    // draws the container's area under the button's geometry into the image at 0,0; with only
    // DrawWindowBackground and no DrawChildren, no child widget, this button included, appears in
    // it.
    behind.fill(SystemColors::resolve(m_look.BackColor, palette()));
    container->render(&behind, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    m_background = behind;
}

void XpBs::applyRegion()
{
    // Only the rounded style clips its corners (three pixels each, from windowRegion); every other
    // style uses the full rectangle.
    if (m_look.ButtonStyle == 3)
        setMask(m_look.windowRegion(size()));
    else
        clearMask();
}

void XpBs::playClickSound()
{
    playSound(m_look.SoundClick);
}

void XpBs::writeProperties(PropertyBag &bag) const
{
    // Each name matches the one readProperties reads; Enabled, Font, MouseIcon and MousePointer
    // come from the widget and base class rather than the look.
    bag.write(QStringLiteral("Caption"), m_look.Caption);
    bag.write(QStringLiteral("PicturePosition"), m_look.PicturePosition);
    bag.write(QStringLiteral("ButtonStyle"), m_look.ButtonStyle);
    bag.write(QStringLiteral("Picture"), m_look.Picture);
    bag.write(QStringLiteral("PictureWidth"), m_look.PictureWidth);
    bag.write(QStringLiteral("PictureHeight"), m_look.PictureHeight);
    bag.write(QStringLiteral("PictureSize"), m_look.PictureSize);
    bag.write(QStringLiteral("OriginalPicSizeW"), m_look.OriginalPicSizeW);
    bag.write(QStringLiteral("OriginalPicSizeH"), m_look.OriginalPicSizeH);
    bag.write(QStringLiteral("PictureHover"), m_look.PictureHover);
    bag.write(QStringLiteral("Enabled"), isEnabled());
    bag.write(QStringLiteral("Font"), font());
    bag.write(QStringLiteral("MouseIcon"), MouseIcon());
    bag.write(QStringLiteral("MousePointer"), MousePointer());
    bag.write(QStringLiteral("ShowFocusRect"), m_look.ShowFocusRect);
    bag.write(QStringLiteral("URL"), m_look.URL);
    bag.write(QStringLiteral("XPColor_Pressed"), m_look.XPColor_Pressed);
    bag.write(QStringLiteral("XPColor_Hover"), m_look.XPColor_Hover);
    bag.write(QStringLiteral("XPDefaultColors"), m_look.XPDefaultColors);
    bag.write(QStringLiteral("BackColor"), m_look.BackColor);
    bag.write(QStringLiteral("ForeColor"), m_look.ForeColor);
    bag.write(QStringLiteral("SoundOver"), m_look.SoundOver);
    bag.write(QStringLiteral("SoundClick"), m_look.SoundClick);
    bag.write(QStringLiteral("DefCurHand"), m_look.DefCurHand);
    bag.write(QStringLiteral("XPShowBorderAlways"), m_look.XPShowBorderAlways);
    bag.write(QStringLiteral("MaskColor"), m_look.MaskColor);
    bag.write(QStringLiteral("TransparentBG"), m_look.TransparentBG);
    bag.write(QStringLiteral("BEVEL"), m_look.BEVEL);
    bag.write(QStringLiteral("BEVELDEPTH"), m_look.BEVELDEPTH);
}

void XpBs::readProperties(const PropertyBag &bag)
{
    // A default-built look supplies the fallback of each missing property.
    const XpBsLook defaults;
    auto integer = [&bag](const char *name, int fallback) {
        return bag.read(QString::fromLatin1(name), fallback).toInt();
    };
    auto colour = [&bag](const char *name, quint32 fallback) {
        return bag.read(QString::fromLatin1(name), fallback).toUInt();
    };
    auto flag = [&bag](const char *name, bool fallback) {
        return bag.read(QString::fromLatin1(name), fallback).toBool();
    };
    auto text = [&bag](const char *name, const QString &fallback) {
        return bag.read(QString::fromLatin1(name), fallback).toString();
    };
    // A missing picture gives a null QImage, which draw and sizeHint treat as no picture.
    auto picture = [&bag](const char *name) { return bag.read(QString::fromLatin1(name)).value<QImage>(); };

    // The look is built aside and assigned in one step, bypassing the setters: OriginalPicSizeW/H
    // and PictureWidth/Height are kept as stored, not recomputed from the picture.
    XpBsLook look;
    look.Caption = text("Caption", objectName());
    look.PicturePosition = integer("PicturePosition", defaults.PicturePosition);
    look.ButtonStyle = integer("ButtonStyle", defaults.ButtonStyle);
    look.Picture = picture("Picture");
    look.PictureWidth = integer("PictureWidth", defaults.PictureWidth);
    look.PictureHeight = integer("PictureHeight", defaults.PictureHeight);
    look.PictureSize = integer("PictureSize", defaults.PictureSize);
    look.OriginalPicSizeW = integer("OriginalPicSizeW", defaults.OriginalPicSizeW);
    look.OriginalPicSizeH = integer("OriginalPicSizeH", defaults.OriginalPicSizeH);
    look.PictureHover = picture("PictureHover");
    look.ShowFocusRect = flag("ShowFocusRect", defaults.ShowFocusRect);
    look.URL = text("URL", defaults.URL);
    look.XPColor_Pressed = colour("XPColor_Pressed", defaults.XPColor_Pressed);
    look.XPColor_Hover = colour("XPColor_Hover", defaults.XPColor_Hover);
    look.XPDefaultColors = flag("XPDefaultColors", defaults.XPDefaultColors);
    look.BackColor = colour("BackColor", defaults.BackColor);
    look.ForeColor = colour("ForeColor", defaults.ForeColor);
    look.SoundOver = text("SoundOver", defaults.SoundOver);
    look.SoundClick = text("SoundClick", defaults.SoundClick);
    look.DefCurHand = flag("DefCurHand", defaults.DefCurHand);
    look.XPShowBorderAlways = flag("XPShowBorderAlways", defaults.XPShowBorderAlways);
    look.MaskColor = colour("MaskColor", defaults.MaskColor);
    look.TransparentBG = flag("TransparentBG", defaults.TransparentBG);
    // A stored value outside the qint16 range wraps in this cast.
    look.BEVEL = qint16(integer("BEVEL", defaults.BEVEL));
    look.BEVELDEPTH = qint16(integer("BEVELDEPTH", defaults.BEVELDEPTH));
    m_look = look;

    // Enabled defaults to true; Font is applied only when present, so an absent one keeps the
    // inherited font.
    setEnabled(flag("Enabled", true));
    if (bag.contains(QStringLiteral("Font")))
        setFont(bag.read(QStringLiteral("Font")).value<QFont>());
    // Missing values give MousePointer 0 and a null icon.
    setMouseCursorFields(integer("MousePointer", 0), picture("MouseIcon"));
    applyCursor();
    // With the new look in place, the caption is handed on again and the mask, snapshot and
    // geometry are redone for the new style and size.
    setCaption(m_look.Caption);
    applyRegion();
    captureBackground();
    updateGeometry();
    update();
}

QSize XpBs::sizeHint() const
{
    // Polishing first makes the font final before it is measured.
    ensurePolished();
    QSize text;
    if (!m_look.Caption.isEmpty())
        text = QFontMetrics(font()).size(Qt::TextShowMnemonic, m_look.Caption) + QSize(2, 0);
    // Either image counts, and then the set PictureWidth and PictureHeight are reserved even if
    // only the hover picture exists.
    const bool picture = !m_look.Picture.isNull() || !m_look.PictureHover.isNull();
    const int pw = picture ? m_look.PictureWidth : 0;
    const int ph = picture ? m_look.PictureHeight : 0;
    // The 4-pixel gap is added only when both a picture and a caption are shown, as layout does.
    const int gap = picture && !text.isEmpty() ? 4 : 0;
    QSize content;
    if (m_look.PicturePosition == 0 || m_look.PicturePosition == 3)
        content = QSize(std::max(text.width(), pw), text.height() + gap + ph);
    else
        content = QSize(text.width() + gap + pw, std::max(text.height(), ph));
    // The inner rectangle keeps 4 pixels to each side; a little air beyond that reads better.
    return QSize(std::max(content.width() + 8 + 12, 23), std::max(content.height() + 8 + 6, 23));
}

void XpBs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, image());
}

void XpBs::resizeEvent(QResizeEvent *e)
{
    SkinnedButton::resizeEvent(e);
    // Sizes under 10 pixels are grown back to 10; the resize brings another resizeEvent that
    // redoes the mask and snapshot, so this one stops here.
    if (width() < 10 || height() < 10) {
        resize(std::max(width(), 10), std::max(height(), 10));
        return;
    }
    applyRegion();
    captureBackground();
    update();
}

void XpBs::moveEvent(QMoveEvent *e)
{
    SkinnedButton::moveEvent(e);
    // Only the position changed, so the mask and repaint are left alone; the snapshot depends on
    // where the button sits.
    if (m_look.TransparentBG)
        captureBackground();
}

void XpBs::showEvent(QShowEvent *e)
{
    SkinnedButton::showEvent(e);
    // The mask and the snapshot are retaken on every show.
    applyRegion();
    captureBackground();
}

void XpBs::hideEvent(QHideEvent *e)
{
    SkinnedButton::hideEvent(e);
    // Hover is dropped on hide so the button does not come back lit; MouseOut fires if it was on.
    setHover(false);
}

void XpBs::setHover(bool hover)
{
    // A disabled button never turns hover on but can still turn it off; an unchanged value emits
    // nothing, so mouseMoveEvent can call this on every move.
    if (hover && !isEnabled())
        return;
    if (m_hover == hover)
        return;
    m_hover = hover;
    if (hover)
        emit MouseIn(QGuiApplication::keyboardModifiers());
    else
        emit MouseOut(m_pressModifiers);
    update();
}

void XpBs::enterEvent(QEnterEvent *e)
{
    SkinnedButton::enterEvent(e);
    setHover(true);
}

void XpBs::leaveEvent(QEvent *e)
{
    SkinnedButton::leaveEvent(e);
    setHover(false);
}

void XpBs::mousePressEvent(QMouseEvent *e)
{
    // Remembered for MouseOut.
    m_pressModifiers = e->modifiers();
    // The base class never sees the middle button; it only marks the face pressed here, and the
    // click is made on release.
    if (e->button() == Qt::MiddleButton) {
        m_middleDown = true;
        update();
        e->accept();
        return;
    }
    SkinnedButton::mousePressEvent(e);
}

void XpBs::mouseMoveEvent(QMouseEvent *e)
{
    // Leaving the rectangle while a button is held drops hover though the mouse stays grabbed;
    // coming back lights it again.
    setHover(rect().contains(e->position().toPoint()));
    SkinnedButton::mouseMoveEvent(e);
}

void XpBs::mouseReleaseEvent(QMouseEvent *e)
{
    const bool inside = rect().contains(e->position().toPoint());
    if (e->button() == Qt::MiddleButton) {
        if (m_middleDown) {
            m_middleDown = false;
            update();
            // A middle release clicks only over the button and only while enabled; the sound
            // starts before click() runs any connected slot.
            if (inside && isEnabled()) {
                playClickSound();
                click();
            }
        }
        e->accept();
        return;
    }
    // The sound plays only for a left release that becomes a click: the button is down and the
    // release is inside.
    if (e->button() == Qt::LeftButton && isDown() && inside)
        playClickSound();
    SkinnedButton::mouseReleaseEvent(e);
}

void XpBs::keyPressEvent(QKeyEvent *e)
{
    // Only a plain, first Space press lights the face; auto-repeat leaves it as it is.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && e->modifiers() == Qt::NoModifier)
        m_spaceHover = true;
    SkinnedButton::keyPressEvent(e);
}

void XpBs::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        m_spaceHover = false;
        // Releasing Space while down is when the base class clicks, so the sound plays here.
        if (isDown())
            playClickSound();
        update();
    }
    SkinnedButton::keyReleaseEvent(e);
}

void XpBs::focusInEvent(QFocusEvent *e)
{
    SkinnedButton::focusInEvent(e);
    update();
}

void XpBs::focusOutEvent(QFocusEvent *e)
{
    // Losing focus ends a Space or middle press without a click.
    m_spaceHover = false;
    m_middleDown = false;
    SkinnedButton::focusOutEvent(e);
    update();
}

void XpBs::changeEvent(QEvent *e)
{
    SkinnedButton::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        // Disabling drops a middle or Space press so re-enabling does not show the face pressed.
        if (!isEnabled()) {
            m_middleDown = false;
            m_spaceHover = false;
        }
        changed("Enabled");
        update();
        break;
    case QEvent::FontChange:
        // The font changes the caption's measure, so the size hint changes.
        changed("Font");
        updateGeometry();
        update();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Colours are resolved from the palette at draw time, so a repaint is enough.
        update();
        break;
    default:
        break;
    }
}
