#include "controls/xpbs.h"

#include "controls/accesskey.h"
#include "controls/buttoncursor.h"
#include "controls/buttonsound.h"
#include "controls/propertybag.h"
#include "platform/desktop/desktopservices.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QUrl>

XpBs::XpBs(QWidget *parent) : QAbstractButton(parent)
{
    init(QString(), 2);
}

XpBs::XpBs(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    init(caption, 2);
}

XpBs::XpBs(const QString &caption, int buttonStyle, QWidget *parent) : QAbstractButton(parent)
{
    init(caption, buttonStyle);
}

XpBs::~XpBs() = default;

void XpBs::init(const QString &caption, int buttonStyle)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover, false);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_look.ButtonStyle = buttonStyle;
    setCaption(caption);
    connect(this, &QAbstractButton::clicked, this, &XpBs::GoToURL);
}

void XpBs::changed(const char *name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

void XpBs::setCaption(const QString &caption)
{
    m_look.Caption = caption;
    setText(caption);
    // Our own rule, not Qt's: "Save && Exit" has no key, and the key is matched in lower case.
    const QChar key = accessKey();
    setShortcut(key.isNull() ? QKeySequence() : QKeySequence::mnemonic(QStringLiteral("&") + key));
    changed("Caption");
    updateGeometry();
    update();
}

QChar XpBs::accessKey() const
{
    return AccessKey::of(m_look.Caption);
}

void XpBs::setPicturePosition(int position)
{
    m_look.PicturePosition = position;
    changed("PicturePosition");
    updateGeometry();
    update();
}

void XpBs::setButtonStyle(int style)
{
    if (style == 3)
        m_look.TransparentBG = false;
    m_look.ButtonStyle = style;
    changed("ButtonStyle");
    applyRegion();
    update();
}

void XpBs::setPicture(const QImage &picture)
{
    m_look.setPicture(picture);
    changed("Picture");
    updateGeometry();
    update();
}

void XpBs::setPictureWidth(int width)
{
    m_look.PictureWidth = width;
    changed("PictureWidth");
    updateGeometry();
    update();
}

void XpBs::setPictureHeight(int height)
{
    m_look.PictureHeight = height;
    changed("PictureHeight");
    updateGeometry();
    update();
}

void XpBs::setPictureSize(int size)
{
    m_look.setPictureSize(size);
    changed("PictureSize");
    updateGeometry();
    update();
}

void XpBs::setPictureHover(const QImage &picture)
{
    m_look.PictureHover = picture;
    changed("PictureHover");
}

void XpBs::setMouseIcon(const QImage &icon)
{
    m_mouseIcon = icon;
    ButtonCursor::apply(this, m_mousePointer, m_mouseIcon);
    changed("MouseIcon");
}

void XpBs::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    ButtonCursor::apply(this, m_mousePointer, m_mouseIcon);
    changed("MousePointer");
}

void XpBs::setShowFocusRect(bool show)
{
    m_look.ShowFocusRect = show;
    changed("ShowFocusRect");
    update();
}

void XpBs::setURL(const QString &url)
{
    m_look.URL = url;
    changed("URL");
}

void XpBs::setXPColor_Pressed(quint32 color)
{
    m_look.XPColor_Pressed = color;
    changed("XPColor_Pressed");
}

void XpBs::setXPColor_Hover(quint32 color)
{
    m_look.XPColor_Hover = color;
    changed("XPColor_Hover");
}

void XpBs::setXPDefaultColors(bool on)
{
    m_look.XPDefaultColors = on;
    changed("XPDefaultColors");
}

void XpBs::setBackColor(quint32 color)
{
    m_look.BackColor = color;
    changed("BackColor");
    update();
}

void XpBs::setForeColor(quint32 color)
{
    m_look.ForeColor = color;
    changed("ForeColor");
    update();
}

void XpBs::setSoundOver(const QString &path)
{
    m_look.SoundOver = path;
    changed("SoundOver");
}

void XpBs::setSoundClick(const QString &path)
{
    m_look.SoundClick = path;
    changed("SoundClick");
}

void XpBs::setDefCurHand(bool on)
{
    m_look.DefCurHand = on;
    changed("DefCurHand");
}

void XpBs::setXPShowBorderAlways(bool on)
{
    m_look.XPShowBorderAlways = on;
    changed("XPShowBorderAlways");
}

void XpBs::setMaskColor(quint32 color)
{
    m_look.MaskColor = color;
    changed("MaskColor");
    update();
}

void XpBs::setTransparentBG(bool on)
{
    m_look.TransparentBG = on;
    changed("TransparentBG");
    captureBackground();
    update();
}

void XpBs::setBEVEL(qint16 rings)
{
    m_look.BEVEL = rings;
    changed("BEVEL");
    update();
}

void XpBs::setBEVELDEPTH(qint16 step)
{
    m_look.BEVELDEPTH = step;
    changed("BEVELDEPTH");
    update();
}

void XpBs::setDefault(bool on)
{
    if (m_default == on)
        return;
    m_default = on;
    if (on && !m_returnShortcut) {
        // Return anywhere in the window, unless a focused button takes it for itself.
        m_returnShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this);
        m_enterShortcut = new QShortcut(QKeySequence(Qt::Key_Enter), this);
        for (QShortcut *s : {m_returnShortcut, m_enterShortcut}) {
            s->setContext(Qt::WindowShortcut);
            connect(s, &QShortcut::activated, this, [this] {
                if (isEnabled() && isVisible())
                    animateClick();
            });
        }
    }
    if (m_returnShortcut) {
        m_returnShortcut->setEnabled(on);
        m_enterShortcut->setEnabled(on);
    }
    update();
}

void XpBs::Refresh()
{
    captureBackground();
    update();
}

void XpBs::GoToURL()
{
    if (m_look.URL.isEmpty())
        return;
    static XdgDesktopServices desktopOwn;
    DesktopServices *desktop = m_desktop ? m_desktop : &desktopOwn;
    desktop->openUrl(QUrl(m_look.URL));
}

XpBsLook::State XpBs::state() const
{
    XpBsLook::State s;
    s.enabled = isEnabled();
    s.focused = hasFocus();
    s.pressed = isDown() || m_middleDown;
    // A disabled button takes no notice of the mouse.
    s.hover = (m_hover || m_spaceHover) && isEnabled();
    s.isDefault = m_default;
    return s;
}

QImage XpBs::image() const
{
    return m_look.draw(size(), state(), palette(), font(), m_look.TransparentBG ? m_background : QImage());
}

void XpBs::captureBackground()
{
    m_background = QImage();
    QWidget *container = parentWidget();
    if (!m_look.TransparentBG || !container || width() <= 0 || height() <= 0)
        return;
    // The container's own drawing under the button, without its other children.
    QImage behind(size(), QImage::Format_RGB32);
    behind.fill(SystemColors::resolve(m_look.BackColor, palette()));
    container->render(&behind, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    m_background = behind;
}

void XpBs::applyRegion()
{
    if (m_look.ButtonStyle == 3)
        setMask(m_look.windowRegion(size()));
    else
        clearMask();
}

void XpBs::playClickSound()
{
    if (ButtonSound *sound = ButtonSound::current())
        sound->play(m_look.SoundClick);
}

void XpBs::writeProperties(PropertyBag &bag) const
{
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
    bag.write(QStringLiteral("MouseIcon"), m_mouseIcon);
    bag.write(QStringLiteral("MousePointer"), m_mousePointer);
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
    auto picture = [&bag](const char *name) { return bag.read(QString::fromLatin1(name)).value<QImage>(); };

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
    look.BEVEL = qint16(integer("BEVEL", defaults.BEVEL));
    look.BEVELDEPTH = qint16(integer("BEVELDEPTH", defaults.BEVELDEPTH));
    m_look = look;

    setEnabled(flag("Enabled", true));
    if (bag.contains(QStringLiteral("Font")))
        setFont(bag.read(QStringLiteral("Font")).value<QFont>());
    m_mouseIcon = picture("MouseIcon");
    m_mousePointer = integer("MousePointer", 0);
    ButtonCursor::apply(this, m_mousePointer, m_mouseIcon);
    setCaption(m_look.Caption);
    applyRegion();
    captureBackground();
    updateGeometry();
    update();
}

QSize XpBs::sizeHint() const
{
    ensurePolished();
    QSize text;
    if (!m_look.Caption.isEmpty())
        text = QFontMetrics(font()).size(Qt::TextShowMnemonic, m_look.Caption) + QSize(2, 0);
    const bool picture = !m_look.Picture.isNull() || !m_look.PictureHover.isNull();
    const int pw = picture ? m_look.PictureWidth : 0;
    const int ph = picture ? m_look.PictureHeight : 0;
    const int gap = picture && !text.isEmpty() ? 4 : 0;
    QSize content;
    if (m_look.PicturePosition == 0 || m_look.PicturePosition == 3)
        content = QSize(std::max(text.width(), pw), text.height() + gap + ph);
    else
        content = QSize(text.width() + gap + pw, std::max(text.height(), ph));
    // The inner rectangle keeps 4 pixels to each side; a little air beyond that reads better.
    return QSize(std::max(content.width() + 8 + 12, 23), std::max(content.height() + 8 + 6, 23));
}

QSize XpBs::minimumSizeHint() const
{
    return QSize(10, 10);
}

bool XpBs::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // The focused button takes Return itself, before any default button's shortcut.
        auto *key = static_cast<QKeyEvent *>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            e->accept();
            return true;
        }
    }
    return QAbstractButton::event(e);
}

void XpBs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, image());
}

void XpBs::resizeEvent(QResizeEvent *e)
{
    QAbstractButton::resizeEvent(e);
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
    QAbstractButton::moveEvent(e);
    if (m_look.TransparentBG)
        captureBackground();
}

void XpBs::showEvent(QShowEvent *e)
{
    QAbstractButton::showEvent(e);
    applyRegion();
    captureBackground();
}

void XpBs::hideEvent(QHideEvent *e)
{
    QAbstractButton::hideEvent(e);
    setHover(false);
}

void XpBs::setHover(bool hover)
{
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
    QAbstractButton::enterEvent(e);
    setHover(true);
}

void XpBs::leaveEvent(QEvent *e)
{
    QAbstractButton::leaveEvent(e);
    setHover(false);
}

void XpBs::mousePressEvent(QMouseEvent *e)
{
    m_pressModifiers = e->modifiers();
    if (e->button() == Qt::MiddleButton) {
        m_middleDown = true;
        update();
        e->accept();
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void XpBs::mouseMoveEvent(QMouseEvent *e)
{
    setHover(rect().contains(e->position().toPoint()));
    QAbstractButton::mouseMoveEvent(e);
}

void XpBs::mouseReleaseEvent(QMouseEvent *e)
{
    const bool inside = rect().contains(e->position().toPoint());
    if (e->button() == Qt::MiddleButton) {
        if (m_middleDown) {
            m_middleDown = false;
            update();
            if (inside && isEnabled()) {
                playClickSound();
                click();
            }
        }
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton && isDown() && inside)
        playClickSound();
    QAbstractButton::mouseReleaseEvent(e);
}

void XpBs::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && e->modifiers() == Qt::NoModifier)
        m_spaceHover = true;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (!e->isAutoRepeat())
            animateClick();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void XpBs::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        m_spaceHover = false;
        if (isDown())
            playClickSound();
        update();
    }
    QAbstractButton::keyReleaseEvent(e);
}

void XpBs::focusInEvent(QFocusEvent *e)
{
    QAbstractButton::focusInEvent(e);
    update();
}

void XpBs::focusOutEvent(QFocusEvent *e)
{
    m_spaceHover = false;
    m_middleDown = false;
    QAbstractButton::focusOutEvent(e);
    update();
}

void XpBs::changeEvent(QEvent *e)
{
    QAbstractButton::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            m_middleDown = false;
            m_spaceHover = false;
        }
        changed("Enabled");
        update();
        break;
    case QEvent::FontChange:
        changed("Font");
        updateGeometry();
        update();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        update();
        break;
    default:
        break;
    }
}
