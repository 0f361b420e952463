/*
 * Implements a skinned button whose whole appearance lives in m_look. Property setters write a
 * field there, report it through changed(), and then refresh colours, layout, outline or drawing
 * as far as that property needs. paintEvent only copies the look's finished image, or fills with
 * the button colour while there is none. Mouse, space-key and focus events keep hover,
 * m_middleDown and m_spaceDown current, so currentState() picks 2 while pressed and 0 otherwise.
 * Drawing is turned on by showEvent and Refresh() and off by hideEvent, DisableRefresh() and the
 * destructor, and the properties are saved and restored under short keys through a PropertyBag.
 */
#include "controls/chameleonbutton.h"

#include "controls/propertybag.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

chameleonButton::chameleonButton(QWidget *parent) : SkinnedButton(parent)
{
    // The constructors all start from button type 2 and colour scheme 1 unless given others, the
    // same values readProperties falls back to for missing keys.
    init(QString(), 2, 1);
}

chameleonButton::chameleonButton(const QString &caption, QWidget *parent) : SkinnedButton(parent)
{
    init(caption, 2, 1);
}

chameleonButton::chameleonButton(const QString &caption, int buttonType, int colorScheme, QWidget *parent)
    : SkinnedButton(parent)
{
    init(caption, buttonType, colorScheme);
}

chameleonButton::~chameleonButton()
{
    // Marks the look as not drawable before the rest of the object is destroyed.
    m_look.drawingAllowed = false;
}

void chameleonButton::init(const QString &caption, int buttonType, int colorScheme)
{
    // A new control takes the desktop's face and text colours as plain values.
    m_look.BackColor = m_look.BackOver = SystemColors::resolvedValue(SystemColors::ButtonFace, palette());
    m_look.ForeColor = m_look.ForeOver = SystemColors::resolvedValue(SystemColors::ButtonText, palette());
    m_look.ColorScheme = colorScheme;
    m_look.ButtonType = buttonType;
    // Type 5 starts with a bold font; the font is copied into the look only after this, so its
    // layout measures the bold weight.
    if (buttonType == 5)
        setFontBold(true);
    m_look.setFont(font());
    // setCaption lays out and redraws, so it comes after every look field above has been set.
    setCaption(caption);
    // clicked arrives after the release, so onClicked gets a last forced redraw of the normal
    // state.
    connect(this, &QAbstractButton::clicked, this, &chameleonButton::onClicked);
}

int chameleonButton::currentState() const
{
    // Any of the three kinds of press (left mouse through isDown, middle mouse, space key) keeps
    // the pressed drawing, state 2.
    return isDown() || m_middleDown || m_spaceDown ? 2 : 0;
}

void chameleonButton::redraw(int state, bool forced)
{
    // The look decides whether its image changed; only then is a paint of the widget scheduled.
    if (m_look.redraw(state, forced))
        update();
}

void chameleonButton::recomputeColors()
{
    // The look also needs the parent's palette; a button without a parent passes its own palette
    // for both.
    m_look.setPalettes(palette(), parentWidget() ? parentWidget()->palette() : palette());
    m_look.recomputeColors();
}

void chameleonButton::layOut()
{
    m_look.setSize(size());
    m_look.setFont(font());
    m_look.layOut();
}

void chameleonButton::captureBackground()
{
    QWidget *container = parentWidget();
    // Only type 11 keeps a picture of what lies under it, and only with a parent and a non-empty
    // size to capture.
    if (m_look.ButtonType != 11 || !container || width() <= 0 || height() <= 0)
        return;
    // The window's own drawing under the button, without its other controls.
    QImage behind(size(), QImage::Format_RGB32);
    behind.fill(container->palette().color(QPalette::Window));
    // geometry() is in the parent's coordinates, so just the button's rectangle of the parent's
    // background is rendered into the image at 0,0; parts the parent leaves unpainted keep the
    // window colour filled above.
    container->render(&behind, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    m_look.background = behind;
}

void chameleonButton::applyCursor()
{
    // The hand overrides whatever cursor the base would take from MousePointer and MouseIcon.
    if (m_handPointer)
        setCursor(Qt::PointingHandCursor);
    else
        SkinnedButton::applyCursor();
}

void chameleonButton::restyle()
{
    // Colours are derived from the palettes, so they are recomputed before redrawing in the state
    // the look last drew.
    recomputeColors();
    redraw(m_look.lastState(), true);
}

void chameleonButton::setBackColor(quint32 color)
{
    m_look.BackColor = color;
    // While designing() is true, the hover colour follows the normal one, so a newly picked face
    // colour carries over to hovering.
    if (designing())
        m_look.BackOver = color;
    changed("BackColor");
    restyle();
}

void chameleonButton::setBackOver(quint32 color)
{
    store(m_look.BackOver, color, "BackOver");
    restyle();
}

void chameleonButton::setForeColor(quint32 color)
{
    m_look.ForeColor = color;
    if (designing())
        m_look.ForeOver = color;
    changed("ForeColor");
    restyle();
}

void chameleonButton::setForeOver(quint32 color)
{
    store(m_look.ForeOver, color, "ForeOver");
    restyle();
}

void chameleonButton::setMaskColor(quint32 color)
{
    store(m_look.MaskColor, color, "MaskColor");
    restyle();
}

void chameleonButton::setButtonType(int type)
{
    m_look.ButtonType = type;
    changed("ButtonType");
    if (designing() && type == 5)
        setFontBold(true);
    // Type 11 needs the captured background, but it is taken here only once drawing is allowed;
    // until then showEvent or Refresh captures it.
    if (type == 11 && m_look.drawingAllowed)
        captureBackground();
    // As a resize: focus rectangle, layout, outline, drawing.
    recomputeColors();
    layOut();
    // The look may give a non-rectangular outline, and the mask clips the widget to it.
    setMask(m_look.windowRegion());
    // A zero-height button has nothing to draw.
    if (height() != 0)
        redraw(0, true);
}

void chameleonButton::setCaption(const QString &caption)
{
    // layOut works from the look, so the caption goes there first; updateGeometry then lets
    // layouts read the new sizeHint.
    m_look.Caption = caption;
    applyCaption(caption);
    layOut();
    updateGeometry();
    redraw(0, true);
}

void chameleonButton::setFontBold(bool on)
{
    // Each font setter edits a copy and sets it back, which raises FontChange; changeEvent then
    // lays out and redraws.
    QFont f = font();
    f.setBold(on);
    setFont(f);
}

void chameleonButton::setFontItalic(bool on)
{
    QFont f = font();
    f.setItalic(on);
    setFont(f);
}

void chameleonButton::setFontUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void chameleonButton::setFontSize(double points)
{
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

void chameleonButton::setFontName(const QString &family)
{
    QFont f = font();
    f.setFamily(family);
    setFont(f);
}

void chameleonButton::setColorScheme(int scheme)
{
    store(m_look.ColorScheme, scheme, "ColorScheme");
    restyle();
}

void chameleonButton::setShowFocusRect(bool show)
{
    store(m_look.ShowFocusRect, show, "ShowFocusRect");
    // Only the drawing changes, so the colours are not recomputed.
    redraw(m_look.lastState(), true);
}

void chameleonButton::setHandPointer(bool on)
{
    m_handPointer = on;
    // The hand is the desktop's own pointing-hand cursor rather than a picture of one.
    if (on)
        setMouseCursorFields(99, MouseIcon());
    else
        setMouseCursorFields(1, QImage());
    changed("HandPointer");
    // Runs after m_handPointer and the pointer fields are set, so applyCursor sees the new choice;
    // with the hand off, the base applies the fields just set.
    applyCursor();
}

void chameleonButton::setSoftBevel(bool on)
{
    store(m_look.SoftBevel, on, "SoftBevel");
    restyle();
}

void chameleonButton::setPictureNormal(const QImage &picture)
{
    m_look.PictureNormal = picture;
    changed("PictureNormal");
    layOut();
    updateGeometry();
    redraw(m_look.lastState(), true);
}

void chameleonButton::setPictureOver(const QImage &picture)
{
    m_look.PictureOver = picture;
    changed("PictureOver");
    // The hover picture shows only while hovering, so otherwise nothing visible changes.
    if (m_look.hover)
        redraw(m_look.lastState(), true);
}

void chameleonButton::setPicturePosition(int position)
{
    m_look.PicturePosition = position;
    changed("PicturePosition");
    layOut();
    updateGeometry();
    redraw(m_look.lastState(), true);
}

void chameleonButton::setUseMaskColor(bool on)
{
    m_look.UseMaskColor = on;
    changed("UseMaskColor");
    // The mask colour matters only to a picture, so without one no redraw is needed; greyscale
    // below follows the same rule.
    if (!m_look.PictureNormal.isNull())
        redraw(m_look.lastState(), true);
}

void chameleonButton::setUseGreyscale(bool on)
{
    m_look.UseGreyscale = on;
    changed("UseGreyscale");
    if (!m_look.PictureNormal.isNull())
        redraw(m_look.lastState(), true);
}

void chameleonButton::setSpecialEffect(int effect)
{
    store(m_look.SpecialEffect, effect, "SpecialEffect");
    redraw(m_look.lastState(), true);
}

void chameleonButton::setCheckBoxBehaviour(bool on)
{
    store(m_look.CheckBoxBehaviour, on, "CheckBoxBehaviour");
    redraw(m_look.lastState(), true);
}

void chameleonButton::setValue(bool value)
{
    m_look.Value = value;
    changed("Value");
    // Value is visible only when the button behaves as a check box.
    if (m_look.CheckBoxBehaviour)
        redraw(0, true);
}

void chameleonButton::setDefault(bool on)
{
    m_look.isDefault = on;
    setDefaultKeys(on);
    redraw(m_look.lastState(), true);
}

void chameleonButton::DisableRefresh()
{
    m_look.drawingAllowed = false;
}

void chameleonButton::Refresh()
{
    // Rebuilds everything while drawing was held off, capturing the background before drawing is
    // allowed again.
    captureBackground();
    recomputeColors();
    layOut();
    m_look.drawingAllowed = true;
    redraw(m_look.lastState(), true);
}

void chameleonButton::nextCheckState()
{
    // A click toggles Value before the button is drawn again.
    if (m_look.CheckBoxBehaviour) {
        m_look.Value = !m_look.Value;
        changed("Value");
    }
}

void chameleonButton::onClicked()
{
    // repaint paints at once rather than waiting for the queued update.
    redraw(0, true);
    repaint();
}

void chameleonButton::writeProperties(PropertyBag &bag) const
{
    // The keys and value types here must match those readProperties expects; MousePointer is
    // stored as a 16-bit integer.
    bag.write(QStringLiteral("BTYPE"), m_look.ButtonType);
    bag.write(QStringLiteral("TX"), m_look.Caption);
    bag.write(QStringLiteral("ENAB"), isEnabled());
    bag.write(QStringLiteral("FONT"), font());
    bag.write(QStringLiteral("COLTYPE"), m_look.ColorScheme);
    bag.write(QStringLiteral("FOCUSR"), m_look.ShowFocusRect);
    bag.write(QStringLiteral("BCOL"), m_look.BackColor);
    bag.write(QStringLiteral("BCOLO"), m_look.BackOver);
    bag.write(QStringLiteral("FCOL"), m_look.ForeColor);
    bag.write(QStringLiteral("FCOLO"), m_look.ForeOver);
    bag.write(QStringLiteral("MCOL"), m_look.MaskColor);
    bag.write(QStringLiteral("MPTR"), qint16(MousePointer()));
    bag.write(QStringLiteral("MICON"), MouseIcon());
    bag.write(QStringLiteral("PICN"), m_look.PictureNormal);
    bag.write(QStringLiteral("PICH"), m_look.PictureOver);
    bag.write(QStringLiteral("UMCOL"), m_look.UseMaskColor);
    bag.write(QStringLiteral("SOFT"), m_look.SoftBevel);
    bag.write(QStringLiteral("PICPOS"), m_look.PicturePosition);
    bag.write(QStringLiteral("NGREY"), m_look.UseGreyscale);
    bag.write(QStringLiteral("FX"), m_look.SpecialEffect);
    bag.write(QStringLiteral("HAND"), m_handPointer);
    bag.write(QStringLiteral("CHECK"), m_look.CheckBoxBehaviour);
    bag.write(QStringLiteral("VALUE"), m_look.Value);
}

void chameleonButton::readProperties(const PropertyBag &bag)
{
    // Every key has a fallback, so a bag that lacks any of them still loads with these defaults.
    auto read = [&bag](const char *key, const QVariant &fallback) {
        return bag.read(QString::fromLatin1(key), fallback);
    };
    ChameleonLook &l = m_look;
    l.ButtonType = read("BTYPE", 2).toInt();
    l.Caption = read("TX", QString()).toString();
    const bool enabled = read("ENAB", true).toBool();
    // The font is replaced only when one was saved; otherwise the current font stays.
    if (bag.contains(QStringLiteral("FONT")))
        setFont(read("FONT", font()).value<QFont>());
    l.ColorScheme = read("COLTYPE", 1).toInt();
    l.ShowFocusRect = read("FOCUSR", true).toBool();
    l.BackColor = read("BCOL", SystemColors::resolvedValue(SystemColors::ButtonFace, palette())).toUInt();
    // The hover colours default to the normal colours just read, so they must be read after them.
    l.BackOver = read("BCOLO", l.BackColor).toUInt();
    l.ForeColor = read("FCOL", SystemColors::resolvedValue(SystemColors::ButtonText, palette())).toUInt();
    l.ForeOver = read("FCOLO", l.ForeColor).toUInt();
    l.MaskColor = read("MCOL", 12632256u).toUInt();
    setMouseCursorFields(read("MPTR", 0).toInt(), read("MICON", QImage()).value<QImage>());
    l.PictureNormal = read("PICN", QImage()).value<QImage>();
    l.PictureOver = read("PICH", QImage()).value<QImage>();
    l.UseMaskColor = read("UMCOL", true).toBool();
    l.SoftBevel = read("SOFT", false).toBool();
    l.PicturePosition = read("PICPOS", 0).toInt();
    l.UseGreyscale = read("NGREY", false).toBool();
    l.SpecialEffect = read("FX", 0).toInt();
    const bool hand = read("HAND", false).toBool();
    l.CheckBoxBehaviour = read("CHECK", false).toBool();
    l.Value = read("VALUE", false).toBool();

    // Pointer and icon first, then the hand through its setter, as a loaded control does.
    applyCursor();
    setHandPointer(hand);
    setEnabled(enabled);
    // setEnabled raises no EnabledChange when the state does not change, so the look's copy of the
    // flag is set here as well.
    l.Enabled = enabled;
    // Re-applies the caption and lays out with the loaded font and pictures before the outline and
    // final drawing.
    setCaption(l.Caption);
    recomputeColors();
    layOut();
    setMask(m_look.windowRegion());
    redraw(0, true);
}

QSize chameleonButton::sizeHint() const
{
    ensurePolished();
    // An empty caption still reserves the height of one line of text.
    QSize text = m_look.Caption.isEmpty() ? QSize(0, QFontMetrics(font()).height())
                                          : QFontMetrics(font()).size(Qt::TextShowMnemonic, m_look.Caption);
    const QImage &picture = m_look.PictureNormal;
    if (!picture.isNull()) {
        // Positions 0 and 1 set the picture beside the text, 2 and 3 stack it with the text, each
        // with 4 pixels between; any other position overlaps the two.
        if (m_look.PicturePosition == 0 || m_look.PicturePosition == 1)
            text = QSize(text.width() + picture.width() + 4, std::max(text.height(), picture.height()));
        else if (m_look.PicturePosition == 2 || m_look.PicturePosition == 3)
            text = QSize(std::max(text.width(), picture.width()), text.height() + picture.height() + 4);
        else
            text = text.expandedTo(picture.size());
    }
    // Adds 20 pixels across and 10 down around the content, never less than 23 by 23: a 40 by 15
    // caption gives 60 by 25, a 2 by 8 one gives 23 by 23.
    return QSize(std::max(text.width() + 20, 23), std::max(text.height() + 10, 23));
}

void chameleonButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QImage &image = m_look.image();
    // Before the look has drawn anything, the button colour fills the widget.
    if (image.isNull())
        p.fillRect(rect(), palette().color(QPalette::Button));
    else
        p.drawImage(0, 0, image);
}

void chameleonButton::resizeEvent(QResizeEvent *e)
{
    SkinnedButton::resizeEvent(e);
    // A resize redoes colours, layout and outline, then draws the normal state.
    recomputeColors();
    layOut();
    setMask(m_look.windowRegion());
    if (height() != 0)
        redraw(0, true);
}

void chameleonButton::showEvent(QShowEvent *e)
{
    SkinnedButton::showEvent(e);
    m_shownOnce = true;
    // Showing captures the background and turns drawing on before the first full redraw.
    captureBackground();
    m_look.drawingAllowed = true;
    recomputeColors();
    layOut();
    redraw(0, true);
}

void chameleonButton::hideEvent(QHideEvent *e)
{
    SkinnedButton::hideEvent(e);
    m_look.drawingAllowed = false;
    // Hover is cleared so the button does not come back drawn hovered when shown again.
    m_look.hover = false;
}

void chameleonButton::enterEvent(QEnterEvent *e)
{
    SkinnedButton::enterEvent(e);
    // No hover look while disabled, while already hovering, or while any mouse button is held, as
    // when a drag enters from elsewhere.
    if (!isEnabled() || m_look.hover || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    m_look.hover = true;
    redraw(0, true);
    emit MouseOver();
}

void chameleonButton::leaveEvent(QEvent *e)
{
    SkinnedButton::leaveEvent(e);
    if (!m_look.hover)
        return;
    m_look.hover = false;
    redraw(0, true);
    emit MouseOut();
}

void chameleonButton::mousePressEvent(QMouseEvent *e)
{
    // The middle button is kept from the base, so it draws a press but never clicks.
    if (e->button() == Qt::MiddleButton) {
        m_middleDown = true;
        redraw(2);
        e->accept();
        return;
    }
    SkinnedButton::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        redraw(2);
}

void chameleonButton::mouseMoveEvent(QMouseEvent *e)
{
    SkinnedButton::mouseMoveEvent(e);
    const Qt::MouseButtons buttons = e->buttons();
    // Moves with any button other than the left alone held are ignored.
    if (buttons != Qt::NoButton && buttons != Qt::LeftButton)
        return;
    if (rect().contains(e->position().toPoint())) {
        if (buttons == Qt::NoButton) {
            // A plain move inside can start the hover that enterEvent skipped while a button was
            // held.
            if (!m_look.hover && isEnabled()) {
                m_look.hover = true;
                redraw(0, true);
                emit MouseOver();
            }
        } else {
            // Dragged back over the button: pressed again, without the hover look staying.
            m_look.hover = true;
            redraw(currentState());
            m_look.hover = false;
        }
    } else {
        // Outside the button it is drawn in the normal state, whether or not it is being dragged.
        redraw(0);
    }
}

void chameleonButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::MiddleButton) {
        m_middleDown = false;
        redraw(0);
        e->accept();
        return;
    }
    SkinnedButton::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        redraw(0);
}

void chameleonButton::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Space:
        SkinnedButton::keyPressEvent(e);
        // Only a first press that the base took as a press (isDown) counts; auto-repeats are
        // ignored.
        if (!e->isAutoRepeat() && isDown()) {
            m_spaceDown = true;
            redraw(2);
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Arrow keys move focus as Tab and Shift+Tab do and never reach the base.
        focusNextPrevChild(false);
        e->accept();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusNextPrevChild(true);
        e->accept();
        return;
    default:
        // Return clicks the focused button.
        SkinnedButton::keyPressEvent(e);
        return;
    }
}

void chameleonButton::keyReleaseEvent(QKeyEvent *e)
{
    // Cleared before the base handles the release, so nothing it triggers sees the space key as
    // still held.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
        m_spaceDown = false;
    SkinnedButton::keyReleaseEvent(e);
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
        redraw(0);
}

void chameleonButton::focusInEvent(QFocusEvent *e)
{
    SkinnedButton::focusInEvent(e);
    // The look keeps its own focus flag for drawing the focus rectangle.
    m_look.hasFocus = true;
    redraw(m_look.lastState(), true);
}

void chameleonButton::focusOutEvent(QFocusEvent *e)
{
    SkinnedButton::focusOutEvent(e);
    m_look.hasFocus = false;
    // A space release would go to the widget that now has focus, so that press ends here along
    // with a middle press.
    m_spaceDown = false;
    m_middleDown = false;
    redraw(currentState(), true);
}

void chameleonButton::changeEvent(QEvent *e)
{
    SkinnedButton::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        m_look.Enabled = isEnabled();
        if (!isEnabled())
            m_look.hover = false;
        changed("Enabled");
        redraw(0, true);
        break;
    case QEvent::FontChange:
        changed("Font");
        layOut();
        updateGeometry();
        redraw(0, true);
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Scheme 2 does not follow palette or style changes.
        if (m_look.ColorScheme != 2) {
            recomputeColors();
            redraw(m_look.lastState(), true);
        }
        break;
    case QEvent::ParentChange:
        // A new parent brings a new parent palette for the derived colours.
        recomputeColors();
        redraw(m_look.lastState(), true);
        break;
    default:
        break;
    }
}
