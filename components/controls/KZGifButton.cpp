/*
 * Holds the picture button's drawing and pointer logic, along with a cross-fade picture type,
 * in-memory WAV sounds with a player, and a navigation picture read from the program's picture
 * folder. A 100 ms timer moves tKZGifButton's fade level in 0.1 steps toward the active picture
 * while the pointer is over the button, and back when the pointer leaves. currentPicture blends
 * the up and active glyphs by that level through TEffectBmp, or shows the down glyph while the
 * button is held with the pointer over it. Press, move and release events keep the hot and pressed
 * flags in step, and a release while hot plays ClickSound and emits clicked(). All TKZNavImage
 * controls share one change-mode flag.
 */
#include "components/controls/KZGifButton.h"

#include "platform/text/KZUtils.h"
#include "platform/windows/DialogRunner.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>
#include <cmath>
#include <stdexcept>

// ---- cross-fade

TEffectBmp::TEffectBmp(const QImage& source)
    : m_image(source.convertToFormat(QImage::Format_RGB888)) {}

void TEffectBmp::Blend(const TEffectBmp& other, double amount) {
    // A size mismatch returns without touching this picture, so callers bring the other picture to
    // this size first, as currentPicture does.
    if (other.width() != width() || other.height() != height())
        return;
    const double x = std::clamp(amount, 0.0, 1.0);
    // Both images are RGB888 from the constructor, so width * 3 bytes per row are colour bytes;
    // any scanline padding past them is left alone.
    const int bytes = width() * 3;
    for (int row = 0; row < height(); ++row) {
        uchar* mine = m_image.scanLine(row);
        const uchar* theirs = other.m_image.constScanLine(row);
        for (int i = 0; i < bytes; ++i) {
            // nearbyint rounds half to even in the default rounding mode.
            const double v = std::nearbyint((1.0 - x) * mine[i] + x * theirs[i]);
            // Example: 101 and 102 at amount 0.5 give exactly 101.5, which rounds to 102; 100 and
            // 200 at 0.25 give 125. The clamp guards the cast.
            mine[i] = static_cast<uchar>(std::clamp(v, 0.0, 255.0));
        }
    }
}

// ---- sounds

void TepWave::LoadFromStream(QIODevice& in) {
    // Replaces the bytes wholly and marks the wave modified before OnChange runs.
    Data = in.readAll();
    Modified = true;
    if (OnChange)
        OnChange();
}

void TepWave::SaveToStream(QIODevice& out) const {
    out.write(Data);
}

bool TepWave::LoadFromFile(const QString& file) {
    // The QFile closes itself when it leaves scope, after LoadFromStream has read it.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    LoadFromStream(f);
    return true;
}

bool TepWave::SaveToFile(const QString& file) const {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    SaveToStream(f);
    return true;
}

// Copies the bytes into a fresh buffer. A null source or self-assignment keeps the bytes, yet
// OnChange still runs. Modified is not touched here, unlike LoadFromStream.
void TepWave::Assign(const TepWave* source) {
    if (source && source != this)
        Data = QByteArray(source->Data.constData(), source->Data.size());
    if (OnChange)
        OnChange();
}

TepWavePlayer::TepWavePlayer(QObject* parent) : QObject(parent) {}

TepWavePlayer::~TepWavePlayer() {
    // Playback stops before the QObject base deletes the effect as a child.
    if (m_effect)
        m_effect->stop();
}

bool TepWavePlayer::AudioAvailable() {
    // Queried once per process and cached, so outputs added or removed later do not change the
    // answer.
    static const bool available = !QMediaDevices::audioOutputs().isEmpty();
    return available;
}

void TepWavePlayer::Play() {
    // BeforePlay and AfterPlay are emitted on every call, also when nothing plays because the
    // player is disabled, the wave has no bytes or there is no audio output.
    Q_EMIT BeforePlay();
    if (Enabled && !m_wave.Data.isEmpty() && AudioAvailable()) {
        // The sound effect plays files: the bytes go to a file of their own first.
        m_file = std::make_unique<QTemporaryFile>();
        // A short write or a failed flush plays nothing and leaves the played count unchanged.
        if (m_file->open() && m_file->write(m_wave.Data) == m_wave.Data.size() && m_file->flush()) {
            // The effect is created on first use, reused afterwards and owned by this player.
            if (!m_effect)
                m_effect = new QSoundEffect(this);
            // Of the options only wpoLoop changes anything: it loops forever, otherwise the sound
            // plays once.
            m_effect->setLoopCount((Options & wpoLoop) ? QSoundEffect::Infinite : 1);
            m_effect->setSource(QUrl::fromLocalFile(m_file->fileName()));
            m_effect->play();
            ++m_played;
        }
    }
    Q_EMIT AfterPlay();
}

// ---- picture button

namespace {
// The picture with its bottom-left pixel's colour see-through.
QImage withTransparentCorner(const QImage& src) {
    // Conversion makes every pixel a 32-bit QRgb so a scanline can be read as QRgb; a null source
    // stays null.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    // Alpha is ignored in the comparison, and every matching pixel, the key pixel included,
    // becomes fully transparent black.
    const QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = 0;
    }
    return img;
}
}  // namespace

tKZGifButton::tKZGifButton(QWidget* parent) : QWidget(parent) {
    // The widget starts at 100 x 100, the sizeHint without an up glyph. With the 100 ms interval
    // and 0.1 steps, a full fade takes about ten ticks, roughly one second.
    resize(100, 100);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &tKZGifButton::fadeStep);
}

void tKZGifButton::setGlyphs(const QImage& up, const QImage& active, const QImage& down) {
    UpGlyph = up;
    ActiveGlyph = active;
    DownGlyph = down;
    // The widget takes the up glyph's size, because pictures are drawn unscaled at the top left.
    resize(sizeHint());
    update();
}

void tKZGifButton::fadeStep() {
    if (m_fadingIn)
        FadeIn();
    else
        FadeOut();
}

void tKZGifButton::FadeIn() {
    // Steps until the level is at least 1.0, then pins it to 1.0 and stops. Blend clamps its
    // amount, so a level slightly above 1 still draws the full active picture.
    if (m_fade >= 1.0) {
        m_timer.stop();
        m_fade = 1.0;
        return;
    }
    m_fade += 0.1;
    update();
}

void tKZGifButton::FadeOut() {
    // Mirrors FadeIn: steps down while the level is above 0, then pins it to 0.0 and stops on the
    // next tick.
    if (m_fade > 0.0) {
        m_fade -= 0.1;
        update();
        return;
    }
    m_timer.stop();
    m_fade = 0.0;
}

QImage tKZGifButton::currentPicture() const {
    // Without an up or an active glyph, only the background is drawn.
    if (UpGlyph.isNull() || ActiveGlyph.isNull())
        return {};
    QImage picture;
    // The down glyph needs both flags. A button held with the pointer outside shows the fade
    // picture instead.
    if (m_hot && m_pressed && !DownGlyph.isNull()) {
        picture = DownGlyph;
    } else {
        TEffectBmp up(UpGlyph);
        // The active glyph is scaled to the up glyph's size so Blend's size check passes. A level
        // of 0 shows the up glyph and 1 the active one.
        up.Blend(TEffectBmp(ActiveGlyph.scaled(UpGlyph.size())), m_fade);
        picture = up.image();
    }
    if (!isEnabled()) {
        // A button whose window is not part of the program: pale grey.
        picture = picture.convertToFormat(QImage::Format_Grayscale8)
                      .convertToFormat(QImage::Format_RGB888);
        // Grey values move 45% toward white: 0 becomes 115 (0.45 * 255 = 114.75) and 200 becomes
        // 225.
        TEffectBmp pale(picture);
        QImage white(picture.size(), QImage::Format_RGB888);
        white.fill(Qt::white);
        pale.Blend(TEffectBmp(white), 0.45);
        picture = pale.image();
    }
    // The transparency key comes from the final picture, so a disabled button keys on its pale
    // corner colour.
    return GlyphsTransparent ? withTransparentCorner(picture) : picture;
}

void tKZGifButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!Transparent)
        p.fillRect(rect(), Color);
    const QImage picture = currentPicture();
    if (!picture.isNull())
        p.drawImage(0, 0, picture);
}

void tKZGifButton::pointerEnters() {
    m_hot = true;
    // Setting the level to full while the button is held means a release over it leaves the whole
    // active picture.
    if (!m_pressed || DownGlyph.isNull()) {
        m_fadingIn = true;
        m_timer.start();
    } else {
        // Back over the held button: the down picture at once.
        m_fade = 1.0;
        update();
    }
    // ActiveSound plays on every entry, also when the pointer re-enters while the button is held.
    if (ActiveSound)
        ActiveSound->Play();
}

void tKZGifButton::pointerLeaves() {
    m_hot = false;
    // While the button is held with a down glyph the fade was frozen. Starting the fade-out from
    // 1.0 makes the active picture fade back to the up picture.
    if (m_pressed && !DownGlyph.isNull()) {
        m_fade = 1.0;
        update();
    }
    m_fadingIn = false;
    m_timer.start();
}

void tKZGifButton::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    // The m_hot guard keeps an entry from running twice when mouseMoveEvent has already reported
    // it during a press.
    if (!m_hot)
        pointerEnters();
}

void tKZGifButton::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (m_hot)
        pointerLeaves();
}

void tKZGifButton::mousePressEvent(QMouseEvent* e) {
    // A press also makes the button hot. With a down glyph the timer stops, so the level freezes
    // while the down glyph shows; without one the fade keeps running.
    if (e->button() == Qt::LeftButton && !m_pressed) {
        m_pressed = true;
        m_hot = true;
        if (!DownGlyph.isNull()) {
            m_timer.stop();
            update();
        }
    }
    QWidget::mousePressEvent(e);
}

void tKZGifButton::mouseMoveEvent(QMouseEvent* e) {
    // While the button is held the pointer is grabbed: no enter or leave events come.
    if (m_pressed) {
        const bool inside = rect().contains(e->position().toPoint());
        if (inside && !m_hot)
            pointerEnters();
        else if (!inside && m_hot)
            pointerLeaves();
    }
    QWidget::mouseMoveEvent(e);
}

void tKZGifButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        // A running fade is left to finish. Otherwise the level jumps to match the pointer: 1.0
        // over the button, 0.0 outside.
        if (!DownGlyph.isNull() && !m_timer.isActive()) {
            m_fade = m_hot ? 1.0 : 0.0;
            update();
        }
        // Releasing outside cancels the click: there is no sound and no clicked().
        if (m_hot) {
            if (ClickSound)
                ClickSound->Play();
            Q_EMIT clicked();
        }
    }
    QWidget::mouseReleaseEvent(e);
}

void tKZGifButton::changeEvent(QEvent* e) {
    // Enabling or disabling repaints, so currentPicture switches the pale grey look on or off.
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

// ---- navigation picture

TKZNavImage::TKZNavImage(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
}

bool& TKZNavImage::PictureChangeMode() {
    // One flag serves all navigation pictures. It is returned by reference so callers can switch
    // it, and it starts off.
    static bool on = false;
    return on;
}

bool TKZNavImage::LoadPicture() {
    // The control is made visible even when no file is found.
    setVisible(true);
    const QString base = AppPath(QStringLiteral("Bmp/") + objectName());
    // The folder may come from a case-blind file system: try the usual spellings.
    for (const char* ext : {".Bmp", ".bmp", ".BMP", ".JPG", ".jpg"}) {
        // The first spelling that exists wins. An existing file that does not decode returns false
        // without trying the later spellings.
        const QString file = base + QString::fromLatin1(ext);
        if (!QFile::exists(file))
            continue;
        QImage picture(file);
        // A file that is not a picture leaves the window's own.
        if (picture.isNull())
            return false;
        setPixmap(QPixmap::fromImage(picture));
        return true;
    }
    return false;
}

void TKZNavImage::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Outside change mode a click gets only QLabel's own handling.
    if (!PictureChangeMode())
        return;
    const QString chosen = ui::DialogRunner::instance().openFileName(
        this, QString(), AppDir(), QStringLiteral("图片 (*.bmp *.jpg)"));
    if (chosen.isEmpty())
        return;
    const QImage picture(chosen);
    if (picture.isNull())
        return;
    setPixmap(QPixmap::fromImage(picture));
    // The copy keeps the extension family. ".BMP" anywhere in the upper-cased path copies to
    // <name>.bmp, otherwise ".JPG" copies to <name>.JPG, which LoadPicture looks for at the next
    // start. Pictures with other extensions show but are not copied.
    const QString upper = chosen.toUpper();
    const QString base = AppPath(QStringLiteral("Bmp/") + objectName());
    try {
        if (upper.contains(QStringLiteral(".BMP")))
            CopyFileTo(chosen, base + QStringLiteral(".bmp"));
        else if (upper.contains(QStringLiteral(".JPG")))
            CopyFileTo(chosen, base + QStringLiteral(".JPG"));
    } catch (const std::runtime_error&) {
        // The picture shows now; it just will not come back at the next start.
    }
}
